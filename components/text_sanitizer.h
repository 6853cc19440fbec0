// Text made fit to draw.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace gw {

// Turns any byte string into UTF-8 fit to draw: invalid sequences become
// U+FFFD, control characters are dropped, and at most maxCodePoints remain.
std::string SanitizeText(std::string_view text, std::size_t maxCodePoints);

}  // namespace gw

// The preview picture built into the program: a JPEG image of the scene,
// 153 x 115 pixels, rendered from the picture pack at build time.
#pragma once

#include <cstdint>
#include <vector>

namespace gw {

std::vector<std::uint8_t> PreviewPicture();

}  // namespace gw

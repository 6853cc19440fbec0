// A font as a drawing back end is asked for it.
#pragma once

#include <cstdint>
#include <string>

namespace gw {

// A font as the renderer knows it; 0 stands for "no font" (texts draw nothing).
using FontId = std::int32_t;
inline constexpr FontId kNoFont = 0;

struct FontRequest {
    std::string face;
    std::int32_t pixelHeight = 12;  // the character height
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    friend bool operator==(const FontRequest&, const FontRequest&) = default;
};

}  // namespace gw

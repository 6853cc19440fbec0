// A picture of the SDL back end: a BMP file decoded by SDL and converted to
// the back buffer's format, of which only the painted pixels are kept.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "components/geometry.h"

namespace gw {

struct SdlPicture {
    // Only the painted pixels are kept, in the back buffer's format: the
    // runs of each row one after the other. Row y's runs are runs[rowStart[y]
    // .. rowStart[y + 1]), each the columns [first, second); offsets[i] is
    // where run i's pixels start in `pixels`, counted in pixels.
    std::int32_t w = 0;
    std::int32_t h = 0;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint32_t> rowStart;
    std::vector<std::pair<std::int32_t, std::int32_t>> runs;
    std::vector<std::uint32_t> offsets;
    Box painted;  // the box of all runs
};

// Loads a BMP file into a picture of SDL's pixel format `format` (RGB888
// when 0). colourKey: the colour of the top-left pixel is see-through.
// `pixelsLeft` is how many pixels the pictures loaded so far leave of the
// pack's limit. Null, and a one-line reason in `error`, when it cannot.
std::unique_ptr<SdlPicture> LoadSdlPicture(const std::string& path, bool colourKey, std::uint32_t format,
                                           std::int64_t pixelsLeft, std::string& error);

}  // namespace gw

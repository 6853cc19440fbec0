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

// The file a picture's pixels are still to be read from.
struct UnreadPixels;

// Leaves the elements a vector grows by unset: a picture's pixels are all
// written right after room is made for them.
template <typename T>
struct UnsetOnGrowth : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UnsetOnGrowth<U>;
    };
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args) {
        if constexpr (sizeof...(Args) == 0) {
            ::new (static_cast<void*>(at)) U;
        } else {
            ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
        }
    }
};

struct SdlPicture {
    SdlPicture();
    ~SdlPicture();

    // Only the painted pixels are kept, in the back buffer's format: the
    // runs of each row one after the other. Row y's runs are runs[rowStart[y]
    // .. rowStart[y + 1]), each the columns [first, second); offsets[i] is
    // where run i's pixels start in `pixels`, counted in pixels.
    std::int32_t w = 0;
    std::int32_t h = 0;
    std::vector<std::uint8_t, UnsetOnGrowth<std::uint8_t>> pixels;
    std::vector<std::uint32_t> rowStart;
    std::vector<std::pair<std::int16_t, std::int16_t>> runs;  // no side is longer than kMaxPictureSide
    std::vector<std::uint32_t> offsets;
    Box painted;  // the box of all runs

    // Set while only the size is known (see ReadPixels): everything else
    // above is still empty.
    std::unique_ptr<UnreadPixels> unread;
};

// Loads a BMP file into a picture of SDL's pixel format `format` (RGB888
// when 0). colourKey: the colour of the top-left pixel is see-through.
// `pixelsLeft` is how many pixels the pictures loaded so far leave of the
// pack's limit. Null, and a one-line reason in `error`, when it cannot.
//
// A file whose headers alone show that its pixels can be read (an
// uncompressed 24-bit BMP, long enough for them, as every picture of the
// shipped pack is) is kept open and its pixels are left unread: the saver's
// first frame needs only a few of its pictures.
std::unique_ptr<SdlPicture> LoadSdlPicture(const std::string& path, bool colourKey, std::uint32_t format,
                                           std::int64_t pixelsLeft, std::string& error);

// Reads the pixels of a picture left unread, if it is; to be called before
// its runs or pixels are looked at. Should its file no longer give them (it
// was cut short since it was loaded) the picture paints nothing, which is
// reported once on stderr.
void ReadPixels(SdlPicture& p);

}  // namespace gw

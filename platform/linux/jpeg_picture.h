// Decoding of the preview picture, a small JPEG stored with the program,
// with libjpeg (the decoder SDL_image itself would call, at its default
// settings, so the pixels are the same) without loading SDL_image and its
// other formats' libraries into the preview.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "components/bmp_header.h"

namespace gw {

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // rows top down, 3 bytes a pixel: red, green, blue
};

// The largest side a picture may have (as for the BMP pictures); a larger
// one counts as damaged.
inline constexpr int kMaxJpegSide = kMaxPictureSide;

// False, with `error` set and `picture` untouched, for data that is not a
// whole, readable JPEG.
bool DecodeJpeg(const std::vector<std::uint8_t>& bytes, RgbPicture& picture, std::string& error);

}  // namespace gw

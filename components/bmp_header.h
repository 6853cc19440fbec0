// A check of what a BMP file's headers claim, made before a decoder reads
// the file, so that a damaged or hostile header never makes it allocate a
// huge picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gw {

// The largest picture the saver takes (and the largest back buffer it
// makes): no side longer than kMaxPictureSide and no more than
// kMaxPicturePixels pixels, 2048 x 2048; the largest picture of the shipped
// pack, the background, has 786,432.
inline constexpr std::int32_t kMaxPictureSide = 8192;
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 22;
// The pixels that all pictures of one session may decode to together, 64
// million (256 MB at 32 bits a pixel); the shipped pack's 175 frames have
// 11,529,744.
inline constexpr std::int64_t kMaxPackPixels = std::int64_t{1} << 26;
// The largest picture file read at all, 256 MB: far more than the largest
// picture takes.
inline constexpr std::uint64_t kMaxPictureFileBytes = std::uint64_t{256} * 1024 * 1024;
// How many bytes from the start of the file the check reads.
inline constexpr std::size_t kBmpHeaderBytes = 54;

// Whether a picture of this size is taken (as above).
bool PictureSizeFits(std::int64_t width, std::int64_t height);

// `head` holds the file's first bytes (kBmpHeaderBytes, or the whole file
// when it is shorter); `fileSize` is the size of the whole file;
// `pixelsLeft`, what the session's pictures may still decode to. Returns
// why the file cannot be a sound picture, or an empty string when it looks
// sound. Compressed or not, a picture is judged by the size it claims.
std::string CheckBmpHeader(const std::vector<std::uint8_t>& head, std::uint64_t fileSize,
                           std::int64_t pixelsLeft = kMaxPackPixels);

}  // namespace gw

// A check of what a BMP file's headers claim, made before a decoder reads
// the file, so that a damaged or hostile header never makes it allocate a
// huge picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gw {

// The longest side of a picture the saver takes.
inline constexpr std::int32_t kMaxPictureSide = 8192;
// How many bytes from the start of the file the check reads.
inline constexpr std::size_t kBmpHeaderBytes = 54;

// `head` holds the file's first bytes (kBmpHeaderBytes, or the whole file
// when it is shorter); `fileSize` is the size of the whole file. Returns
// why the file cannot be a sound picture, or an empty string when it looks
// sound.
std::string CheckBmpHeader(const std::vector<std::uint8_t>& head, std::uint64_t fileSize);

}  // namespace gw

/*
 * Reads the size, depth, compression and data offset out of a BMP file's first bytes and returns
 * the first objection found, as a phrase to follow the file's name, or an empty string. The tests
 * run in a fixed order: each field is read only once enough bytes are known to be there, and the
 * size limits come before the arithmetic that relies on them.
 */
#include "components/bmp_header.h"

namespace gw {

namespace {

std::uint32_t ReadLe32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more never
    // reaches a sign bit.
    return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16) |
           (std::uint32_t{b[at + 3]} << 24);
}

std::uint16_t ReadLe16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

}  // namespace

bool PictureSizeFits(std::int64_t width, std::int64_t height) {
    // The sides are tested before the product, which therefore cannot overflow; 8192 x 512 just
    // fits, 8192 x 513 does not.
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

std::string CheckBmpHeader(const std::vector<std::uint8_t>& head, std::uint64_t fileSize, std::int64_t pixelsLeft) {
    // 26 bytes reach the end of the 12-byte header's depth field, at offsets 24 and 25.
    if (head.size() < 26) return "too short to be a BMP picture";
    if (head[0] != 'B' || head[1] != 'M') return "not a BMP picture";
    const std::uint32_t dataOffset = ReadLe32(head, 10);
    const std::uint32_t infoSize = ReadLe32(head, 14);
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t bpp = 0;
    std::uint32_t compression = 0;
    // This short form has 16-bit sizes and no compression field, so compression stays 0.
    if (infoSize == 12) {
        width = ReadLe16(head, 18);
        height = static_cast<std::int16_t>(ReadLe16(head, 20));
        bpp = ReadLe16(head, 24);
    } else if (infoSize >= 40) {
        if (head.size() < kBmpHeaderBytes) return "is truncated";
        width = static_cast<std::int32_t>(ReadLe32(head, 18));
        height = static_cast<std::int32_t>(ReadLe32(head, 22));
        bpp = ReadLe16(head, 28);
        compression = ReadLe32(head, 30);
    } else {
        return "has an unknown BMP header";
    }
    // In 64 bits even the lowest 32-bit height can be negated.
    const std::int64_t rows = height < 0 ? -height : height;
    if (width <= 0 || rows == 0 || width > kMaxPictureSide || rows > kMaxPictureSide) {
        return "claims an absurd size of " + std::to_string(width) + " x " + std::to_string(height);
    }
    if (!PictureSizeFits(width, rows)) {
        return "claims " + std::to_string(width) + " x " + std::to_string(rows) + " pixels, more than the " +
               std::to_string(kMaxPicturePixels) + " a picture may have";
    }
    if (width * rows > pixelsLeft) {
        return "would take the pictures past the " + std::to_string(kMaxPackPixels) + " pixels they may have in all";
    }
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
        return "has an unsupported depth of " + std::to_string(bpp) + " bits";
    }
    // The codings a BMP file may have at its depth: run-length coded rows
    // are stored bottom row first, 8-bit runs at 8 bits a pixel, 4-bit runs
    // at 4; colour masks come with 16 or 32 bits a pixel.
    const bool runs = compression == 1 || compression == 2;
    const bool fits = compression == 0 || (compression == 1 && bpp == 8) || (compression == 2 && bpp == 4) ||
                      ((compression == 3 || compression == 6) && (bpp == 16 || bpp == 32));
    if (!fits) {
        return "has an unsupported compression " + std::to_string(compression) + " at " + std::to_string(bpp) +
               " bits a pixel";
    }
    // A negative height means the top row is stored first.
    if (runs && height < 0) return "has run-length coded rows stored top row first";
    if (dataOffset >= fileSize) return "is truncated";
    // BI_RGB and BI_BITFIELDS keep every row in full; the run-length
    // encodings are checked by the decoder as it reads.
    if (compression == 0 || compression == 3 || compression == 6) {
        // Rows are padded to whole 4-byte units: 3 pixels at 24 bits are 72 bits, so 12 bytes.
        const std::int64_t rowBytes = ((width * bpp + 31) / 32) * 4;
        if (std::uint64_t(std::int64_t{dataOffset} + rowBytes * rows) > fileSize) {
            return "is truncated";
        }
    }
    return {};
}

}  // namespace gw

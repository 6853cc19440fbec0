// Picture files that no back end may draw: damaged, absurd or too large.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/contract/bmp_files.h"

namespace gw::contract {

// A picture that claims to be `width` x `height`: run-length pictures keep
// their few runs (the rest of the picture is left unpainted), others get
// every row the size asks for.
inline std::vector<std::uint8_t> Claiming(int bpp, Coding coding, std::uint32_t width, std::uint32_t height) {
    auto b = MakeBmp(bpp == 1 ? kTwoColours : kColours, bpp, coding);
    auto put = [&b](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put(18, width);
    put(22, height);
    if (coding == Coding::Rgb) {
        const std::size_t offset = b[10] | (b[11] << 8);
        b.resize(offset + ((std::size_t{width} * static_cast<std::size_t>(bpp) + 31) / 32) * 4 * height);
    }
    return b;
}

inline std::vector<std::uint8_t> Truncated() {
    auto b = MakeBmp(kColours, 24);
    b.resize(b.size() - 10);
    return b;
}
inline std::vector<std::uint8_t> AbsurdWidth() {
    auto b = MakeBmp(kColours, 24);
    b[18] = 0x00, b[19] = 0x00, b[20] = 0x00, b[21] = 0x40;  // 2^30 pixels wide
    return b;
}
inline std::vector<std::uint8_t> AbsurdHeight() {
    auto b = MakeBmp(kColours, 24);
    b[22] = 0x00, b[23] = 0x00, b[24] = 0x01, b[25] = 0x00;  // 65536 rows
    return b;
}
inline std::vector<std::uint8_t> NegativeWidth() {
    auto b = MakeBmp(kColours, 24);
    b[18] = 0xFC, b[19] = 0xFF, b[20] = 0xFF, b[21] = 0xFF;
    return b;
}
inline std::vector<std::uint8_t> OddDepth() {
    auto b = MakeBmp(kColours, 24);
    b[28] = 7;
    return b;
}
inline std::vector<std::uint8_t> HeaderOnly() {
    auto b = MakeBmp(kColours, 8);
    b.resize(20);
    return b;
}
// A sound header that claims 100000 x 100000 pixels, and nothing after it.
inline std::vector<std::uint8_t> HugeHeaderOnly() {
    std::vector<std::uint8_t> header(54, 0);
    header[0] = 'B', header[1] = 'M', header[10] = 54, header[14] = 40;
    for (int at : {18, 22}) {
        header[static_cast<std::size_t>(at)] = 0xA0, header[static_cast<std::size_t>(at) + 1] = 0x86,
        header[static_cast<std::size_t>(at) + 2] = 0x01;  // 100000
    }
    header[26] = 1, header[28] = 24;
    return header;
}
// Sound headers over pixels that no decoder takes: a compression no BMP
// file has, runs of 8-bit indices at 24 bits a pixel, and runs stored top
// row first.
inline std::vector<std::uint8_t> UnknownCompression() {
    auto b = MakeBmp(kColours, 24);
    b[30] = 9;
    return b;
}
inline std::vector<std::uint8_t> RunsAt24Bits() {
    auto b = MakeBmp(kColours, 8, Coding::Rle8);
    b[28] = 24;
    return b;
}
inline std::vector<std::uint8_t> RunsTopDown() { return MakeBmp(kColours, 8, Coding::Rle8, true); }
inline std::vector<std::uint8_t> Text(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}
inline std::vector<std::uint8_t> NotABmp() { return Text("\x89PNG\r\n\x1a\n and then some more bytes of nothing"); }
inline std::vector<std::uint8_t> Damaged() { return Text("BM this is not a bitmap"); }
inline std::vector<std::uint8_t> Empty() { return {}; }
inline std::vector<std::uint8_t> Rle8Claiming8192Squared() { return Claiming(8, Coding::Rle8, 8192, 8192); }
inline std::vector<std::uint8_t> Rle4Claiming8192Squared() { return Claiming(4, Coding::Rle4, 8192, 8192); }
// One row more than 2048 x 2048.
inline std::vector<std::uint8_t> RgbPastThePixelLimit() { return Claiming(1, Coding::Rgb, 2048, 2049); }

struct BadFile {
    const char* name;
    std::vector<std::uint8_t> (*make)();
    // The reason every back end gives, where they share it; empty: each its own.
    const char* reason;
    friend void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }
};

inline const BadFile kBadFiles[] = {
    {"truncated", Truncated, ""},
    {"absurd_width", AbsurdWidth, ""},
    {"absurd_height", AbsurdHeight, ""},
    {"negative_width", NegativeWidth, ""},
    {"odd_depth", OddDepth, ""},
    {"header_only", HeaderOnly, ""},
    {"huge_header_only", HugeHeaderOnly, ""},
    {"not_a_bmp", NotABmp, ""},
    {"damaged", Damaged, ""},
    {"empty", Empty, ""},
    {"unknown_compression", UnknownCompression, "has an unsupported compression 9 at 24 bits a pixel"},
    {"runs_at_24_bits", RunsAt24Bits, "has an unsupported compression 1 at 24 bits a pixel"},
    {"runs_top_down", RunsTopDown, "has run-length coded rows stored top row first"},
    {"rle8_claiming_8192_by_8192", Rle8Claiming8192Squared,
     "claims 8192 x 8192 pixels, more than the 4194304 a picture may have"},
    {"rle4_claiming_8192_by_8192", Rle4Claiming8192Squared,
     "claims 8192 x 8192 pixels, more than the 4194304 a picture may have"},
    {"uncompressed_past_the_pixel_limit", RgbPastThePixelLimit,
     "claims 2048 x 2049 pixels, more than the 4194304 a picture may have"},
};

}  // namespace gw::contract

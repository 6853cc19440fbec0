// BMP files of every common kind, written by the tests themselves: the
// pictures the contract tests load.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace gw::contract {

// Colours as the surface takes them: red + 256 * green + 65536 * blue.
constexpr std::int32_t Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

inline constexpr std::int32_t kMagenta = Rgb(255, 0, 255);
inline constexpr std::int32_t kRed = Rgb(255, 0, 0);
inline constexpr std::int32_t kGreen = Rgb(0, 255, 0);
inline constexpr std::int32_t kBlue = Rgb(0, 0, 255);
inline constexpr std::int32_t kWhite = Rgb(255, 255, 255);
inline constexpr std::int32_t kBlack = Rgb(0, 0, 0);
inline constexpr std::int32_t kYellow = Rgb(255, 255, 0);
inline constexpr std::int32_t kGrey = Rgb(128, 128, 128);

// A picture as rows of colours, top row first.
using Grid = std::vector<std::vector<std::int32_t>>;

// Four by two; the top-left corner (the key colour) comes back at the right
// end of the bottom row.
inline const Grid kColours = {{kMagenta, kRed, kGreen, kBlue}, {kWhite, kBlack, kYellow, kMagenta}};
// Two colours only, for one bit a pixel; five wide so rows need padding.
inline const Grid kTwoColours = {{kMagenta, kWhite, kWhite, kMagenta, kWhite},
                                 {kWhite, kMagenta, kWhite, kWhite, kMagenta}};

enum class Coding { Rgb, Rle8, Rle4 };

namespace detail {
inline void Put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
}  // namespace detail

// A BMP file (BITMAPINFOHEADER) of the grid at the given depth; a palette
// of the grid's colours at 8 bits a pixel and fewer.
inline std::vector<std::uint8_t> MakeBmp(const Grid& grid, int bpp, Coding coding = Coding::Rgb, bool topDown = false) {
    using detail::Put16;
    using detail::Put32;
    const int height = static_cast<int>(grid.size());
    const int width = static_cast<int>(grid[0].size());
    std::vector<std::int32_t> palette;
    std::map<std::int32_t, int> index;
    if (bpp <= 8) {
        for (const auto& row : grid) {
            for (std::int32_t c : row) {
                if (index.emplace(c, static_cast<int>(palette.size())).second) palette.push_back(c);
            }
        }
    }
    std::vector<std::uint8_t> pixels;
    for (int r = 0; r < height; ++r) {
        const auto& row = grid[static_cast<std::size_t>(topDown ? r : height - 1 - r)];
        if (coding == Coding::Rle8 || coding == Coding::Rle4) {
            // Encoded mode, one run per pixel, then the end of the line.
            for (std::int32_t c : row) {
                const int i = index[c];
                pixels.push_back(1);
                pixels.push_back(static_cast<std::uint8_t>(coding == Coding::Rle4 ? (i << 4) | i : i));
            }
            pixels.push_back(0);
            pixels.push_back(0);
            continue;
        }
        std::vector<std::uint8_t> line;
        int bits = 0;
        std::uint32_t acc = 0;
        for (std::int32_t c : row) {
            const std::uint8_t red = static_cast<std::uint8_t>(c & 0xFF);
            const std::uint8_t green = static_cast<std::uint8_t>((c >> 8) & 0xFF);
            const std::uint8_t blue = static_cast<std::uint8_t>((c >> 16) & 0xFF);
            switch (bpp) {
            case 1:
            case 4:
            case 8:
                acc = (acc << bpp) | static_cast<std::uint32_t>(index[c]);
                bits += bpp;
                if (bits == 8) {
                    line.push_back(static_cast<std::uint8_t>(acc));
                    acc = 0;
                    bits = 0;
                }
                break;
            case 16:  // X1R5G5B5
                Put16(line, static_cast<std::uint32_t>(((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3)));
                break;
            case 24: line.insert(line.end(), {blue, green, red}); break;
            case 32: line.insert(line.end(), {blue, green, red, 0}); break;
            }
        }
        if (bits > 0) line.push_back(static_cast<std::uint8_t>(acc << (8 - bits)));
        while (line.size() % 4 != 0) line.push_back(0);
        pixels.insert(pixels.end(), line.begin(), line.end());
    }
    if (coding != Coding::Rgb) {
        pixels.push_back(0);
        pixels.push_back(1);  // end of the picture
    }
    const std::uint32_t paletteBytes = static_cast<std::uint32_t>(palette.size()) * 4;
    const std::uint32_t offset = 14 + 40 + paletteBytes;
    std::vector<std::uint8_t> file;
    file.push_back('B');
    file.push_back('M');
    Put32(file, offset + static_cast<std::uint32_t>(pixels.size()));
    Put32(file, 0);
    Put32(file, offset);
    Put32(file, 40);
    Put32(file, static_cast<std::uint32_t>(width));
    Put32(file, static_cast<std::uint32_t>(topDown ? -height : height));
    Put16(file, 1);
    Put16(file, static_cast<std::uint32_t>(bpp));
    Put32(file, coding == Coding::Rle8 ? 1u : coding == Coding::Rle4 ? 2u : 0u);
    Put32(file, static_cast<std::uint32_t>(pixels.size()));
    Put32(file, 2835);
    Put32(file, 2835);
    Put32(file, static_cast<std::uint32_t>(palette.size()));
    Put32(file, 0);
    for (std::int32_t c : palette) {
        file.insert(file.end(), {static_cast<std::uint8_t>((c >> 16) & 0xFF),
                                 static_cast<std::uint8_t>((c >> 8) & 0xFF), static_cast<std::uint8_t>(c & 0xFF), 0});
    }
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

// One colour all over, 24 bits a pixel.
inline std::vector<std::uint8_t> PlainBmp(int w, int h, std::int32_t colour) {
    return MakeBmp(Grid(static_cast<std::size_t>(h), std::vector<std::int32_t>(static_cast<std::size_t>(w), colour)),
                   24);
}

}  // namespace gw::contract

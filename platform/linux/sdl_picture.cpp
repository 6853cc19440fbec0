#include "platform/linux/sdl_picture.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "components/bmp_header.h"
#include "platform/linux/sdl_convert.h"

namespace gw {

namespace {

constexpr long kMaxPictureFile = 256L * 1024 * 1024;

// Finds the runs of a decoded surface (every pixel, or, with a key,
// every pixel whose colour differs from the key's) and keeps their pixels.
template <typename Pixel>
void TakeRuns(SdlPicture& p, const SDL_Surface* surface, bool keyed, Uint32 key, Uint32 colourBits) {
    p.w = surface->w;
    p.h = surface->h;
    p.rowStart.assign(1, 0);
    p.runs.clear();
    p.offsets.clear();
    std::int64_t left = p.w, right = 0, top = p.h, bottom = 0;
    std::size_t count = 0;
    const auto rowOf = [surface](int y) {
        return reinterpret_cast<const Pixel*>(static_cast<const std::uint8_t*>(surface->pixels) +
                                              static_cast<std::ptrdiff_t>(y) * surface->pitch);
    };
    for (int y = 0; y < p.h; ++y) {
        const Pixel* row = rowOf(y);
        int x = 0;
        while (x < p.w) {
            if (keyed) {
                while (x < p.w && (row[x] & colourBits) == key) ++x;
            }
            const int first = x;
            if (keyed) {
                while (x < p.w && (row[x] & colourBits) != key) ++x;
            } else {
                x = p.w;
            }
            if (x > first) {
                p.runs.emplace_back(first, x);
                p.offsets.push_back(static_cast<std::uint32_t>(count));
                count += static_cast<std::size_t>(x - first);
                left = std::min<std::int64_t>(left, first);
                right = std::max<std::int64_t>(right, x);
                top = std::min<std::int64_t>(top, y);
                bottom = y + 1;
            }
        }
        p.rowStart.push_back(static_cast<std::uint32_t>(p.runs.size()));
    }
    p.pixels.resize(count * sizeof(Pixel));
    auto* out = reinterpret_cast<Pixel*>(p.pixels.data());
    for (int y = 0; y < p.h; ++y) {
        const Pixel* row = rowOf(y);
        for (std::uint32_t r = p.rowStart[static_cast<std::size_t>(y)]; r < p.rowStart[static_cast<std::size_t>(y) + 1]; ++r) {
            std::memcpy(out + p.offsets[r], row + p.runs[r].first,
                        static_cast<std::size_t>(p.runs[r].second - p.runs[r].first) * sizeof(Pixel));
        }
    }
    p.runs.shrink_to_fit();
    p.offsets.shrink_to_fit();
    p.painted = right > left ? Box{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                                   static_cast<std::int32_t>(right - left), static_cast<std::int32_t>(bottom - top)}
                             : Box{};
}

}  // namespace

std::unique_ptr<SdlPicture> LoadSdlPicture(const std::string& path, bool colourKey, std::uint32_t format,
                                           std::int64_t pixelsLeft, std::string& error) {
    // A folder (or a pipe) of the picture's name is no picture; a pipe would
    // never give its end.
    std::error_code kind;
    if (std::filesystem::exists(path, kind) && !std::filesystem::is_regular_file(path, kind)) {
        error = "is not a file";
        return nullptr;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot open " + path;
        return nullptr;
    }
    // The headers are checked before the decoder reads the file, which it
    // then reads straight from the same open file.
    std::vector<std::uint8_t> head(kBmpHeaderBytes);
    head.resize(std::fread(head.data(), 1, head.size(), file));
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    if (length < 0 || length > kMaxPictureFile || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        error = length > kMaxPictureFile ? "file too large" : "cannot read " + path;
        return nullptr;
    }
    error = CheckBmpHeader(head, static_cast<std::uint64_t>(length), pixelsLeft);
    if (!error.empty()) {
        std::fclose(file);
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromFP(file, SDL_TRUE);
    if (rw == nullptr) std::fclose(file);
    SDL_Surface* decoded = rw == nullptr ? nullptr : SDL_LoadBMP_RW(rw, 1);
    if (decoded == nullptr) {
        error = std::string("cannot be decoded: ") + SDL_GetError();
        return nullptr;
    }
    SDL_Surface* surface =
        SDL_ConvertSurfaceFormat(decoded, format != 0 ? format : static_cast<Uint32>(SDL_PIXELFORMAT_RGB888), 0);
    if (surface == nullptr) {
        error = std::string("cannot be converted: ") + SDL_GetError();
        SDL_FreeSurface(decoded);
        return nullptr;
    }
    auto picture = std::make_unique<SdlPicture>();
    const SDL_PixelFormat& f = *surface->format;
    const Uint32 colourBits = f.Rmask | f.Gmask | f.Bmask;
    Uint32 key = 0;
    if (colourKey) {
        const std::int32_t corner = PixelColour(decoded, 0, 0);
        const SDL_Color c = ToSdlColour(static_cast<std::uint32_t>(std::max(corner, 0)));
        key = SDL_MapRGB(surface->format, c.r, c.g, c.b) & colourBits;
    }
    SDL_FreeSurface(decoded);
    if (f.BytesPerPixel == 4) {
        TakeRuns<std::uint32_t>(*picture, surface, colourKey, key, colourBits);
    } else if (f.BytesPerPixel == 2) {
        TakeRuns<std::uint16_t>(*picture, surface, colourKey, key, colourBits);
    } else {
        error = "has a pixel format the back buffer does not use";
        SDL_FreeSurface(surface);
        return nullptr;
    }
    SDL_FreeSurface(surface);
    error.clear();
    return picture;
}

}  // namespace gw

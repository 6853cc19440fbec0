// Renders the saver's scene without a display: the real saver window on the
// test platform's virtual clock, drawn by the headless sprite surface from
// the picture pack. Writes the frame at a chosen moment as a PNG and, scaled
// down by area averaging, as the JPEG preview picture.
//
//   gw_scene_render --drive-c DIR [--ms N] [--png FILE] [--jpeg FILE]
//                   [--size WxH] [--quality Q]
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/scene_render/headless_platform.h"
#include "startup/module1.h"

namespace {

// Scales a 32-bit surface down by averaging the source pixels under each
// target pixel.
SDL_Surface* AreaScale(SDL_Surface* source, int width, int height) {
    SDL_Surface* src = SDL_ConvertSurfaceFormat(source, SDL_PIXELFORMAT_RGB888, 0);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    if (!src || !out) return nullptr;
    for (int y = 0; y < height; ++y) {
        const int y0 = y * src->h / height, y1 = std::max(y0 + 1, (y + 1) * src->h / height);
        for (int x = 0; x < width; ++x) {
            const int x0 = x * src->w / width, x1 = std::max(x0 + 1, (x + 1) * src->w / width);
            unsigned long r = 0, g = 0, b = 0, n = 0;
            for (int sy = y0; sy < y1; ++sy) {
                const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) +
                                                                  sy * src->pitch);
                for (int sx = x0; sx < x1; ++sx) {
                    r += (row[sx] >> 16) & 0xFF;
                    g += (row[sx] >> 8) & 0xFF;
                    b += row[sx] & 0xFF;
                    ++n;
                }
            }
            auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
            dst[x] = static_cast<Uint32>(((r / n) << 16) | ((g / n) << 8) | (b / n));
        }
    }
    SDL_FreeSurface(src);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::string driveC, png, jpeg;
    unsigned long ms = 2600;
    int width = 153, height = 115, quality = 92;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--drive-c" && v) driveC = argv[++i];
        else if (a == "--ms" && v) ms = std::strtoul(argv[++i], nullptr, 10);
        else if (a == "--png" && v) png = argv[++i];
        else if (a == "--jpeg" && v) jpeg = argv[++i];
        else if (a == "--quality" && v) quality = std::atoi(argv[++i]);
        else if (a == "--size" && v && std::sscanf(argv[++i], "%dx%d", &width, &height) == 2) {
        } else {
            std::fprintf(stderr, "usage: %s --drive-c DIR [--ms N] [--png FILE] [--jpeg FILE] [--size WxH]\n", argv[0]);
            return 2;
        }
    }
    if (driveC.empty() || width <= 0 || height <= 0) {
        std::fprintf(stderr, "gw_scene_render: --drive-c is needed\n");
        return 2;
    }

    gw::HeadlessPlatform platform(driveC);
    platform.commandLine = "/s";
    gw::Module1 module(platform);
    try {
        module.StartUp();
        // Frames come from the virtual clock while the surface's session is open.
        platform.Advance(ms);
    } catch (const gw::ProgramExit& exit) {
        std::fprintf(stderr, "gw_scene_render: the saver ended (%d)\n", exit.status);
        return 1;
    }
    if (!platform.headless) return 1;
    const std::string full = png.empty() ? jpeg + ".full.png" : png;
    if (!platform.headless->SavePng(full)) {
        std::fprintf(stderr, "gw_scene_render: cannot write %s\n", full.c_str());
        return 1;
    }
    if (!jpeg.empty()) {
        SDL_Surface* frame = IMG_Load(full.c_str());
        SDL_Surface* small = frame ? AreaScale(frame, width, height) : nullptr;
        if (!small || IMG_SaveJPG(small, jpeg.c_str(), quality) != 0) {
            std::fprintf(stderr, "gw_scene_render: cannot write %s\n", jpeg.c_str());
            return 1;
        }
        SDL_FreeSurface(small);
        SDL_FreeSurface(frame);
        if (png.empty()) std::remove(full.c_str());
    }
    return 0;
}

/*
 * Composes sprites through an SDL renderer and reads the result back from memory, as single pixels
 * or as a PNG; both factories create the renderer themselves.
 */
#include "platform/linux/headless_surface.h"

#include <SDL_image.h>

#include <utility>

#include "platform/linux/sdl_renderer.h"

namespace gw {

// The base class is initialised first and takes the renderer, so `renderer` is already null when
// sdl_ is set; the pointer is fetched back from the base. The cast holds because only an
// SdlRenderer can be passed in.
HeadlessSurface::HeadlessSurface(std::unique_ptr<SdlRenderer> renderer, PathResolver resolve,
                                 SpriteBook::TickSource ticks, std::unique_ptr<FramePacer> pacer)
    : ComposingSurface(std::move(renderer), std::move(resolve), std::move(ticks), std::move(pacer)),
      sdl_(static_cast<SdlRenderer*>(&GetRenderer())) {}

std::int32_t HeadlessSurface::ReadPixel(std::int32_t x, std::int32_t y) const { return sdl_->ReadPixel(x, y); }

// Only tests and tools save pictures: SDL_image stays out of the program.
bool HeadlessSurface::SavePng(const std::string& path) const {
    SDL_Surface* back = sdl_->BackBuffer();
    // Without a back buffer this is false and SDL_image is not called; IMG_SavePNG returns 0 on
    // success.
    return back != nullptr && IMG_SavePNG(back, path.c_str()) == 0;
}

std::unique_ptr<HeadlessSurface> CreateHeadlessSurface(std::unique_ptr<FramePacer> pacer, SpriteBook::TickSource ticks,
                                                       ComposingSurface::PathResolver resolve) {
    return std::make_unique<HeadlessSurface>(std::make_unique<SdlRenderer>(), std::move(resolve), std::move(ticks),
                                             std::move(pacer));
}

std::unique_ptr<HeadlessSurface> CreateHeadlessSurface(ComposingSurface::PathResolver resolve,
                                                       SpriteBook::TickSource ticks) {
    // Calling an empty std::function throws, so an identity mapping stands in; the overload above
    // hands its `resolve` on unchanged.
    if (!resolve) resolve = [](const std::string& path) { return path; };
    return std::make_unique<HeadlessSurface>(std::make_unique<SdlRenderer>(), std::move(resolve), std::move(ticks));
}

}  // namespace gw

#include "platform/linux/headless_surface.h"

#include <SDL_image.h>

#include <utility>

#include "platform/linux/sdl_renderer.h"

namespace gw {

HeadlessSurface::HeadlessSurface(std::unique_ptr<SdlRenderer> renderer, PathResolver resolve,
                                 SpriteBook::TickSource ticks)
    : ComposingSurface(std::move(renderer), std::move(resolve), std::move(ticks)),
      sdl_(static_cast<SdlRenderer*>(&GetRenderer())) {}

HeadlessSurface::~HeadlessSurface() {
    if (pacer_ != nullptr && SessionOpen()) pacer_->StopFrames(window_);
}

void HeadlessSurface::PaceFrames(Platform& platform, WindowHandle window) {
    pacer_ = &platform;
    window_ = window;
}

bool HeadlessSurface::OpenSession(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel,
                                  const std::string& options) {
    const bool open = ComposingSurface::OpenSession(width, height, bitsPerPixel, options);
    if (open && pacer_ != nullptr) pacer_->StartFrames(window_);
    return open;
}

void HeadlessSurface::CloseSession() {
    ComposingSurface::CloseSession();
    if (pacer_ != nullptr) pacer_->StopFrames(window_);
}

std::int32_t HeadlessSurface::ReadPixel(std::int32_t x, std::int32_t y) const { return sdl_->ReadPixel(x, y); }

// Only tests and tools save pictures: SDL_image stays out of the program.
bool HeadlessSurface::SavePng(const std::string& path) const {
    SDL_Surface* back = sdl_->BackBuffer();
    return back != nullptr && IMG_SavePNG(back, path.c_str()) == 0;
}

std::unique_ptr<HeadlessSurface> CreateHeadlessSurface(Platform& platform, WindowHandle window,
                                                       ComposingSurface::PathResolver resolve) {
    auto surface = CreateHeadlessSurface(std::move(resolve), [&platform] { return platform.GetTickCount(); });
    surface->PaceFrames(platform, window);
    return surface;
}

std::unique_ptr<HeadlessSurface> CreateHeadlessSurface(ComposingSurface::PathResolver resolve,
                                                       SpriteBook::TickSource ticks) {
    if (!resolve) resolve = [](const std::string& path) { return path; };
    return std::make_unique<HeadlessSurface>(std::make_unique<SdlRenderer>(), std::move(resolve), std::move(ticks));
}

}  // namespace gw

// A sprite surface without any window: the same SDL compositing as the saver
// window's, into a back buffer that stays in memory. For tests, screenshots,
// benchmarks and the preview picture; it needs no display and no SDL video.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/composing_surface.h"
#include "contract/platform.h"

namespace gw {

class SdlRenderer;

class HeadlessSurface : public ComposingSurface {
public:
    HeadlessSurface(std::unique_ptr<SdlRenderer> renderer, PathResolver resolve, SpriteBook::TickSource ticks);
    ~HeadlessSurface() override;

    // While a session is open, `platform` raises FrameDue on `window`: its
    // clock paces the frames, as a display paces a window's.
    void PaceFrames(Platform& platform, WindowHandle window);
    bool OpenSession(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel,
                     const std::string& options) override;
    void CloseSession() override;

    // The colour (red + 256 * green + 65536 * blue) of a pixel of the frame
    // last flipped; -1 outside the session or while none is open.
    std::int32_t ReadPixel(std::int32_t x, std::int32_t y) const;
    // Writes the frame last flipped as a PNG file.
    bool SavePng(const std::string& path) const;

private:
    SdlRenderer* sdl_;
    Platform* pacer_ = nullptr;
    WindowHandle window_ = 0;
};

// The sprite surface of `platform`'s window `window`: ticks and frames come
// from the platform, paths are mapped by `resolve`.
std::unique_ptr<HeadlessSurface> CreateHeadlessSurface(Platform& platform, WindowHandle window,
                                                       ComposingSurface::PathResolver resolve);
// Paths are mapped by `resolve` (null: used as they are); ticks come from
// `ticks` (null: a clock that stands at 0).
std::unique_ptr<HeadlessSurface> CreateHeadlessSurface(ComposingSurface::PathResolver resolve,
                                                       SpriteBook::TickSource ticks);

}  // namespace gw

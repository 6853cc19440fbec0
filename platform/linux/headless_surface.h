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

namespace gw {

class SdlRenderer;

class HeadlessSurface : public ComposingSurface {
public:
    // While a session is open, `pacer` (if any) has frames raised: a
    // platform's clock paces them, as a display paces a window's.
    HeadlessSurface(std::unique_ptr<SdlRenderer> renderer, PathResolver resolve, SpriteBook::TickSource ticks,
                    std::unique_ptr<FramePacer> pacer = nullptr);

    // The colour (red + 256 * green + 65536 * blue) of a pixel of the frame
    // last flipped; -1 outside the session or while none is open.
    std::int32_t ReadPixel(std::int32_t x, std::int32_t y) const;
    // Writes the frame last flipped as a PNG file.
    bool SavePng(const std::string& path) const;

private:
    SdlRenderer* sdl_;
};

// The sprite surface of a platform's window: its frames paced by `pacer`,
// its sprites stepped by `ticks`, paths mapped by `resolve`.
std::unique_ptr<HeadlessSurface> CreateHeadlessSurface(std::unique_ptr<FramePacer> pacer, SpriteBook::TickSource ticks,
                                                       ComposingSurface::PathResolver resolve);
// Paths are mapped by `resolve` (null: used as they are); ticks come from
// `ticks` (null: a clock that stands at 0).
std::unique_ptr<HeadlessSurface> CreateHeadlessSurface(ComposingSurface::PathResolver resolve,
                                                       SpriteBook::TickSource ticks);

}  // namespace gw

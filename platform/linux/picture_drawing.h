// Drawing a picture of the SDL back end: its runs copied into a surface of
// its format, at its own size or stretched by the very nearest-pixel map
// SDL's stretch uses.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "components/geometry.h"
#include "platform/linux/sdl_picture.h"

struct SDL_Surface;

namespace gw {

// The part of the picture drawn at 0, 0 with `scale` that the draw can
// change (empty when it paints nothing).
Box PaintedBoxOf(const SdlPicture& p, std::int32_t scale);
// For each row of the picture drawn at 0, 0 with `scale`, the columns from
// its first to its last painted pixel; false when the scaled picture has no
// rows or more than any screen.
bool PaintedRowsOf(const SdlPicture& p, std::int32_t scale, std::vector<std::pair<std::int32_t, std::int32_t>>& rows);
// Draws the picture with its top-left corner at x, y and `scale`, only
// inside the target's clip rectangle.
void DrawSdlPicture(const SdlPicture& p, SDL_Surface* target, std::int32_t x, std::int32_t y, std::int32_t scale);

}  // namespace gw

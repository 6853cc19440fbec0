// The core's colours and boxes as SDL takes them, and a pixel read back.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "components/geometry.h"

namespace gw {

// A colour red + 256 * green + 65536 * blue, opaque.
inline SDL_Color ToSdlColour(std::uint32_t colour) {
    return SDL_Color{static_cast<Uint8>(colour & 0xFF), static_cast<Uint8>((colour >> 8) & 0xFF),
                     static_cast<Uint8>((colour >> 16) & 0xFF), 255};
}

inline SDL_Rect ToSdlRect(const Box& b) { return SDL_Rect{b.x, b.y, b.w, b.h}; }

// The colour of one pixel of any surface, as red + 256 * green + 65536 * blue.
std::int32_t PixelColour(SDL_Surface* surface, int x, int y);

}  // namespace gw

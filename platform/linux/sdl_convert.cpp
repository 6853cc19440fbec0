/*
 * Reads one pixel of a surface in whatever format it has by letting SDL blit it into a 1 by 1 ARGB
 * surface. The source's colour key and blend mode are changed for the blit and put back
 * afterwards.
 */
#include "platform/linux/sdl_convert.h"

namespace gw {

std::int32_t PixelColour(SDL_Surface* surface, int x, int y) {
    SDL_Surface* one = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    if (one == nullptr) return -1;
    SDL_Rect from{x, y, 1, 1};
    // Copy the pixel as it is, whatever key or blending the surface carries.
    Uint32 key = 0;
    // With its key on, a pixel of the key colour would be skipped by the blit and read as black.
    const bool keyed = SDL_GetColorKey(surface, &key) == 0;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_GetSurfaceBlendMode(surface, &blend);
    if (keyed) SDL_SetColorKey(surface, SDL_FALSE, 0);
    SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(surface, &from, one, nullptr);
    if (keyed) SDL_SetColorKey(surface, SDL_TRUE, key);
    SDL_SetSurfaceBlendMode(surface, blend);
    const Uint32 argb = *static_cast<const Uint32*>(one->pixels);
    SDL_FreeSurface(one);
    const Uint32 r = (argb >> 16) & 0xFF;
    const Uint32 g = (argb >> 8) & 0xFF;
    const Uint32 b = argb & 0xFF;
    // Swaps the order of red and blue: 0xFF102030 gives 0x302010.
    return static_cast<std::int32_t>(r | (g << 8) | (b << 16));
}

}  // namespace gw

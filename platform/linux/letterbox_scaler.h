// Scales a back buffer into a window of another size, keeping its aspect
// (black bars on two sides) with a nearest-pixel map fixed for the whole
// buffer: a part scaled alone gives exactly the window pixels that scaling
// the whole buffer would, so only the changed parts need copying.
//
// The map is in 16.16 fixed point: pixel i of the place shows buffer pixel
// (i * step + (step + 1) / 2) >> 16, the step being the buffer's side over
// the place's, rounded down. That is the map an X server's picture
// transform of that step samples with (nearest pixel, centres rounded
// down), so the server can scale a frame to the very same pixels.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "components/geometry.h"

namespace gw {

class LetterboxScaler {
public:
    // Sets the sizes; returns the place of the buffer in the window.
    SDL_Rect Resize(int windowW, int windowH, int bufferW, int bufferH);
    const SDL_Rect& Place() const { return place_; }
    // The steps of the map across and down, 16.16 fixed point.
    std::uint32_t StepX() const { return stepX_; }
    std::uint32_t StepY() const { return stepY_; }
    // The window rectangle whose pixels show buffer pixels of `part`
    // (empty when none).
    SDL_Rect WindowRect(const Box& part) const;
    // The buffer pixels that the window rectangle shows (empty when it
    // shows none, as a bar); `whole` says whether it shows nothing else.
    Box BufferPart(const SDL_Rect& window, bool& whole) const;
    // Copies the window pixels whose buffer pixel lies in `part`. Both
    // surfaces have 4 bytes a pixel and the same format. Returns the window
    // rectangle written (empty when none).
    SDL_Rect Copy(const SDL_Surface* source, SDL_Surface* target, const Box& part) const;

private:
    SDL_Rect place_{0, 0, 0, 0};
    std::uint32_t stepX_ = 0;
    std::uint32_t stepY_ = 0;
    std::vector<int> xMap_;  // window column inside the place -> buffer column
    std::vector<int> yMap_;
};

}  // namespace gw

// Scales a back buffer into a window of another size, keeping its aspect
// (black bars on two sides) with a nearest-pixel map fixed for the whole
// buffer: a part scaled alone gives exactly the window pixels that scaling
// the whole buffer would, so only the changed parts need copying.
#pragma once

#include <SDL.h>

#include <vector>

#include "components/geometry.h"

namespace gw {

class LetterboxScaler {
public:
    // Sets the sizes; returns the place of the buffer in the window.
    SDL_Rect Resize(int windowW, int windowH, int bufferW, int bufferH);
    const SDL_Rect& Place() const { return place_; }
    // Copies the window pixels whose buffer pixel lies in `part`. Both
    // surfaces have 4 bytes a pixel and the same format. Returns the window
    // rectangle written (empty when none).
    SDL_Rect Copy(const SDL_Surface* source, SDL_Surface* target, const Box& part) const;

private:
    SDL_Rect place_{0, 0, 0, 0};
    std::vector<int> xMap_;  // window column inside the place -> buffer column
    std::vector<int> yMap_;
};

}  // namespace gw

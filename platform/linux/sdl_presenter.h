// How the SDL back end's back buffer reaches a window: a presenter shows
// the changed parts of the back buffer in one window, letterboxed to the
// window's size.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "components/geometry.h"

namespace gw {

class SdlPresenter {
public:
    virtual ~SdlPresenter() = default;
    // Shows the parts of the back buffer; `full` when the whole window must
    // be drawn again (first frame, new size, exposed).
    virtual void Present(SDL_Surface* back, const std::vector<Box>& parts, bool full) = 0;
    // The surface that shows itself, when frames can be composed straight
    // into it instead of into `own` (same size and format); null otherwise.
    virtual SDL_Surface* DirectTarget(int /*w*/, int /*h*/, Uint32 /*format*/) { return nullptr; }
    // Whether it draws through SDL's window surface (which must then exist).
    virtual bool UsesWindowSurface() const { return false; }
    // The part of a w x h back buffer that a rectangle of the window shows,
    // as the last present placed it; false when it shows more than the
    // buffer (a bar), or nothing is known yet: the window is then shown
    // whole again.
    virtual bool BufferPart(const SDL_Rect& /*window*/, int /*w*/, int /*h*/, Box& /*part*/) const { return false; }
};

// Scales the changed parts into SDL's window surface (no OpenGL).
std::unique_ptr<SdlPresenter> MakeSurfacePresenter(SDL_Window* window);
// Uploads the changed parts into a streaming texture of w x h that an
// SDL_Renderer (accelerated or software) draws over the whole window; null,
// and why in `error`, when the window cannot have one.
std::unique_ptr<SdlPresenter> MakeTexturePresenter(SDL_Window* window, bool accelerated, int w, int h,
                                                   std::string& error);

}  // namespace gw

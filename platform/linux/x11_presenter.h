// Showing the back buffer in an X window without a round trip a frame.
//
// The presenter keeps a connection of its own to the window's X server and
// a shared-memory image of the buffer's size, into which frames are
// composed. The server copies the changed parts from it straight into the
// window or, when the window is larger or smaller than the buffer, scales
// them there itself (X Render, the letterbox scaler's very map), so the
// cost of a frame follows the changed parts of the scene, not the window's
// size. The server reports when it has read the image; the next frame waits
// for that report only if it has not come yet.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/linux/sdl_presenter.h"

namespace gw {

// Shows back buffers of w x h in `window`. Null, and why in `error`, when
// the window is no X11 window or its server cannot share memory with this
// process or lacks X Render or a 24-bit true-colour visual; the caller then
// presents through SDL's surface.
std::unique_ptr<SdlPresenter> MakeX11Presenter(SDL_Window* window, int w, int h, std::string& error);

}  // namespace gw

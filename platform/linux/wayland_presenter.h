// Showing the back buffer in a window on Wayland without OpenGL.
//
// SDL has no framebuffer of its own on Wayland: its window surface is an
// OpenGL texture drawn whole at every update, which without a GPU means
// Mesa's software rasteriser. This presenter instead hands the compositor
// buffers of the window's size in shared memory (wl_shm), into which only
// the changed parts of each frame are scaled, the letterbox scaler's map.
// Two buffers take turns; each remembers what changed since it was last
// drawn, so that a buffer the compositor still reads is never written.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/linux/sdl_presenter.h"

namespace gw {

// Shows back buffers in SDL's RGB888 in `window`. Null, and why in `error`,
// when the window is no Wayland window or its compositor shares no memory;
// the caller then presents through SDL's surface.
std::unique_ptr<SdlPresenter> MakeWaylandPresenter(SDL_Window* window, std::string& error);

}  // namespace gw

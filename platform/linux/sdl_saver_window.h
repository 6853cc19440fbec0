// What the Linux back end hands the SDL renderer of a saver window when it
// makes it: the window to draw into and how the renderer is to treat it.
// The renderer only draws: the sprite surface paces the frames.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "components/frame_pacer.h"
#include "contract/platform.h"

struct SDL_Window;

namespace gw {

class SdlOutputs;
class SpriteSurface;

struct SdlSaverWindow {
    WindowHandle handle = 0;  // the saver window, as the platform names it
    SDL_Window* sdl = nullptr;  // its SDL window; null when there is no display
    // Whether the frames cover the displays, one window on each (not in the
    // windowed mode, nor in a window that belongs to another program, as
    // when running as an xscreensaver hack).
    bool fullScreen = false;
    // Hands the back end the windows that show the frames on the other
    // displays (null: none any more); they are shown, hidden and put aside
    // with the saver window, and the keyboard focus moving among them stays
    // with the saver.
    std::function<void(SdlOutputs*)> setOutputs;
};

// The sprite surface of a saver window: the SDL renderer composing for
// `window`, the paths of its pictures mapped by `resolve`, its sprites
// stepped by `ticks`, its frames paced by `pacer`.
std::unique_ptr<SpriteSurface> CreateSdlSpriteSurface(SdlSaverWindow window,
                                                      std::function<std::string(const std::string&)> resolve,
                                                      std::function<std::uint32_t()> ticks,
                                                      std::unique_ptr<FramePacer> pacer);

}  // namespace gw

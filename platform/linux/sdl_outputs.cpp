#include "platform/linux/sdl_outputs.h"

#include <cstdio>

#include "components/monitor_layout.h"

namespace gw {

namespace {

// Lays a window over a display's rectangle. It is first placed by hand (as a
// plain window, since SDL ignores sizes given to a full-screen one), for X
// servers without a window manager, where the full-screen request alone
// changes only SDL's idea of the window's size; the display's mode never
// changes.
void Place(SDL_Window* window, const Box& bounds) {
    SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowPosition(window, bounds.x, bounds.y);
    SDL_SetWindowSize(window, bounds.w, bounds.h);
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace

SdlOutputs::SdlOutputs(SDL_Window* main, const std::vector<SDL_Window*>& others) : windows_{main} {
    windows_.insert(windows_.end(), others.begin(), others.end());
    ownFrom_ = windows_.size();
}

SdlOutputs::~SdlOutputs() {
    for (std::size_t i = ownFrom_; i < windows_.size(); ++i) SDL_DestroyWindow(windows_[i]);
}

void SdlOutputs::Cover() {
    coverDue_ = false;
    if (ownFrom_ != 1) return;  // the caller's windows stay as they are
    // Focus moving between our own windows must not put them aside.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    std::vector<Monitor> monitors;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect r{0, 0, 0, 0};
        // SDL lists the primary display first.
        if (SDL_GetDisplayBounds(i, &r) == 0) monitors.push_back(Monitor{Box{r.x, r.y, r.w, r.h}, i == 0});
    }
    const std::vector<OutputPlace> places = PlaceOutputs(monitors, 1024, 768);
    if (places.empty()) {
        // No display known: the saver's window goes full screen where it is.
        SDL_SetWindowFullscreen(windows_[0], SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    while (windows_.size() > places.size()) {
        SDL_DestroyWindow(windows_.back());
        windows_.pop_back();
    }
    const bool shown = (SDL_GetWindowFlags(windows_[0]) & SDL_WINDOW_SHOWN) != 0;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const Box& b = places[i].window;
        if (i == windows_.size()) {
            SDL_Window* window = SDL_CreateWindow("Gravewaltz", b.x, b.y, b.w, b.h,
                                                  SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
            if (window == nullptr) {
                std::fprintf(stderr, "gravewaltz: cannot cover a display: %s\n", SDL_GetError());
                break;
            }
            windows_.push_back(window);
        }
        Place(windows_[i], b);
        if (i > 0 && shown) {
            SDL_ShowWindow(windows_[i]);
            if (topmost_) SDL_SetWindowAlwaysOnTop(windows_[i], SDL_TRUE);
        }
    }
}

bool SdlOutputs::Shows(std::uint32_t windowId) const {
    for (SDL_Window* window : windows_) {
        if (SDL_GetWindowID(window) == windowId) return true;
    }
    return false;
}

void SdlOutputs::Show(bool topmost) {
    topmost_ = topmost_ || topmost;
    for (std::size_t i = 1; i < windows_.size(); ++i) {
        if (topmost_) SDL_SetWindowAlwaysOnTop(windows_[i], SDL_TRUE);
        SDL_ShowWindow(windows_[i]);
    }
}

void SdlOutputs::Hide() {
    for (std::size_t i = 1; i < windows_.size(); ++i) SDL_HideWindow(windows_[i]);
}

void SdlOutputs::Minimize() {
    for (std::size_t i = 1; i < windows_.size(); ++i) {
        SDL_SetWindowAlwaysOnTop(windows_[i], SDL_FALSE);
        SDL_MinimizeWindow(windows_[i]);
    }
}

}  // namespace gw

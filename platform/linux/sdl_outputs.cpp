#include "platform/linux/sdl_outputs.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <tuple>

#include "components/monitor_layout.h"

namespace gw {

namespace {

// Whether a window manager looks after the window's X server: every one
// that follows the desktop conventions names its check window on the root.
// Other video drivers are taken to have one.
bool HasWindowManager(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* display = info.info.x11.display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const bool named = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data) == Success &&
                       type == XA_WINDOW && count == 1;
    if (data != nullptr) XFree(data);
    return named;
}

// Lays a window over a display's rectangle. It is first placed by hand (as a
// plain window, since SDL ignores sizes given to a full-screen one), for X
// servers without a window manager, where the full-screen request alone
// changes only SDL's idea of the window's size; the display's mode never
// changes. Without a window manager the window placed so is all that full
// screen means, and it stays a plain window: asked for full screen there,
// SDL waits 100 ms for an answer that never comes each time it is shown.
void Place(SDL_Window* window, const Box& bounds) {
    SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowPosition(window, bounds.x, bounds.y);
    SDL_SetWindowSize(window, bounds.w, bounds.h);
    if (HasWindowManager(window)) SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// How long SDL may take to see a change of the monitors that RandR reports.
constexpr std::uint32_t kCatchUpMs = 1500;
constexpr std::uint32_t kWatchEveryMs = 200;

// Takes copies to sort them, so that the same displays listed in another order do not count as a
// change.
bool SameBoxes(std::vector<Box> a, std::vector<Box> b) {
    const auto order = [](const Box& l, const Box& r) {
        return std::tie(l.x, l.y, l.w, l.h) < std::tie(r.x, r.y, r.w, r.h);
    };
    std::sort(a.begin(), a.end(), order);
    std::sort(b.begin(), b.end(), order);
    return a == b;
}

}  // namespace

SdlOutputs::SdlOutputs(SDL_Window* main, const std::vector<SDL_Window*>& others) : windows_{main} {
    windows_.insert(windows_.end(), others.begin(), others.end());
    // Windows before this index belong to the caller and are never destroyed here. With others
    // given it exceeds 1, which also makes Cover leave the layout alone.
    ownFrom_ = windows_.size();
}

SdlOutputs::~SdlOutputs() {
    for (std::size_t i = ownFrom_; i < windows_.size(); ++i) SDL_DestroyWindow(windows_[i]);
    if (randr_ != nullptr) XCloseDisplay(randr_);
}

std::vector<Box> SdlOutputs::SdlDisplays() const {
    std::vector<Box> displays;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect r{0, 0, 0, 0};
        // A display whose bounds cannot be read is left out, so the list may be shorter than
        // count.
        if (SDL_GetDisplayBounds(i, &r) == 0) displays.push_back(Box{r.x, r.y, r.w, r.h});
    }
    return displays;
}

std::vector<Box> SdlOutputs::RandrMonitors() const {
    std::vector<Box> monitors;
    if (randr_ == nullptr) return monitors;
    int count = 0;
    // True asks for active monitors only.
    XRRMonitorInfo* info = XRRGetMonitors(randr_, DefaultRootWindow(randr_), True, &count);
    for (int i = 0; info != nullptr && i < count; ++i) {
        monitors.push_back(Box{info[i].x, info[i].y, info[i].width, info[i].height});
    }
    if (info != nullptr) XRRFreeMonitors(info);
    return monitors;
}

void SdlOutputs::Watch() {
    // randr_ is opened by Cover alone, so there is nothing to watch before it or off X11.
    if (randr_ == nullptr || endDue_) return;
    const std::uint32_t now = SDL_GetTicks();
    // Unsigned subtraction stays right when the tick counter wraps: from 4294967200 to 150 it
    // gives 246, which is past the 200.
    if (now - lastWatch_ < kWatchEveryMs) return;
    lastWatch_ = now;
    bool changed = false;
    while (XPending(randr_) > 0) {
        XEvent event;
        XNextEvent(randr_, &event);
        XRRUpdateConfiguration(&event);
        changed = true;
    }
    // An event alone proves no new layout, so the boxes are compared too. The time of the first
    // change is kept while one is pending, and tick 0 is stored as 1 because 0 means none.
    if (changed && !SameBoxes(RandrMonitors(), randrCovered_) && changeSince_ == 0) changeSince_ = now == 0 ? 1 : now;
    if (changeSince_ == 0) return;
    if (!SameBoxes(SdlDisplays(), sdlCovered_)) {
        // SDL has heard of it: the windows follow.
        coverDue_ = true;
        changeSince_ = 0;
    } else if (SameBoxes(RandrMonitors(), randrCovered_)) {
        changeSince_ = 0;  // changed back
    } else if (now - changeSince_ > kCatchUpMs) {
        std::fprintf(stderr, "gravewaltz: the monitors changed in a way the saver cannot follow; it ends\n");
        endDue_ = true;
    }
}

// May destroy windows and add others, so pointers taken from Windows before the call can be stale
// after it.
void SdlOutputs::Cover() {
    coverDue_ = false;
    if (ownFrom_ != 1) return;  // the caller's windows stay as they are
    const char* driver = SDL_GetCurrentVideoDriver();
    if (randr_ == nullptr && driver != nullptr && std::strcmp(driver, "x11") == 0) {
        int eventBase = 0, errorBase = 0, major = 1, minor = 5;
        randr_ = XOpenDisplay(nullptr);
        if (randr_ != nullptr && XRRQueryExtension(randr_, &eventBase, &errorBase) &&
            XRRQueryVersion(randr_, &major, &minor) && (major > 1 || minor >= 5)) {
            // Events are requested before the monitors are read below, so a change in between
            // still shows up as an event. RandR 1.5 is required because that version brought the
            // monitor list.
            XRRSelectInput(randr_, DefaultRootWindow(randr_),
                           RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
            XFlush(randr_);
        } else if (randr_ != nullptr) {
            XCloseDisplay(randr_);
            randr_ = nullptr;
        }
    }
    // Focus moving between our own windows must not put them aside.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    sdlCovered_ = SdlDisplays();
    randrCovered_ = RandrMonitors();
    changeSince_ = 0;
    // SDL lists the primary display first.
    std::vector<Monitor> monitors;
    for (const Box& display : sdlCovered_) monitors.push_back(Monitor{display, monitors.empty()});
    const std::vector<OutputPlace> places = PlaceOutputs(monitors, 1024, 768);
    if (places.empty()) {
        // No display known: the saver's window goes full screen where it is.
        SDL_SetWindowFullscreen(windows_[0], SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    // places is not empty here, so the caller's window 0 survives; the ones closed are all ours.
    while (windows_.size() > places.size()) {
        SDL_DestroyWindow(windows_.back());
        windows_.pop_back();
    }
    // New windows are made hidden. They are shown here only if the saver's window already is;
    // otherwise Show does it later.
    const bool shown = (SDL_GetWindowFlags(windows_[0]) & SDL_WINDOW_SHOWN) != 0;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const Box& b = places[i].window;
        if (i == windows_.size()) {
            SDL_Window* window = SDL_CreateWindow("Gravewaltz", b.x, b.y, b.w, b.h,
                                                  SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
            if (window == nullptr) {
                std::fprintf(stderr, "gravewaltz: cannot cover a display: %s\n", SDL_GetError());
                // Going on would index windows_ past its end, as no window was added for this
                // place.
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
    // Once set it stays set: a later Show(false) keeps the windows on top, and those Cover adds
    // get the same.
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
        // topmost_ is left as it was, so the next Show puts the windows on top again if they were
        // before.
        SDL_SetWindowAlwaysOnTop(windows_[i], SDL_FALSE);
        SDL_MinimizeWindow(windows_[i]);
    }
}

}  // namespace gw

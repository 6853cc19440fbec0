// The message loop of the Linux back end: it waits on SDL's event queue
// until input arrives or the event clock has a tick or a frame due, so that
// timers, input and frames are delivered one at a time and an idle saver
// sleeps.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <cstdint>

#include "platform/linux/linux_platform_impl.h"
#include "platform/linux/sdl_key_codes.h"
#include "platform/linux/sdl_outputs.h"

// Xlib's output buffer, as its extension libraries read it; last, since it
// defines min and max.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace gw {

namespace {

// The connection to the X server that SDL reads the window's events from;
// none when SDL runs on another video driver.
Display* SdlX11Display(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    return info.info.x11.display;
}

bool TakeEvent(SDL_Event& event) { return SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0; }

// How often SDL pumps its queue while the server sends nothing, for what
// it does of its own accord (a signal that ends the program becomes its
// SDL_QUIT there, a focus change it holds back is sent).
constexpr std::uint64_t kQuietPumpMs = 100;

// The next event, waiting for one at most `timeoutMs`. On X11 the wait
// reads the server's connection only when it has something to read: SDL's
// own wait pumps its queue twice and reads the connection again before it
// sleeps, and each pump reads it several times, finding nothing. Here the
// loop sleeps on the connection until it has something to read, and SDL
// pumps only then (and every kQuietPumpMs while nothing comes).
bool NextEvent(Display* x, SDL_Event& event, int timeoutMs) {
    if (x == nullptr) return SDL_WaitEventTimeout(&event, timeoutMs) != 0;
    if (TakeEvent(event)) return true;
    static std::uint64_t lastPumpMs = 0;
    const auto pump = [] {
        SDL_PumpEvents();
        lastPumpMs = MonotonicMs();
    };
    // Events that came with a reply wait in Xlib's queue.
    if (XEventsQueued(x, QueuedAlready) > 0 || MonotonicMs() - lastPumpMs >= kQuietPumpMs) {
        pump();
        if (TakeEvent(event)) return true;
    }
    // Whatever was asked of the server on this connection goes out before
    // a sleep (Xlib's flush also reads the connection, so it is made only
    // when there is something to send); events that came with a reply wait
    // in Xlib's queue and are not slept over.
    if (timeoutMs > 0 && x->bufptr != x->buffer) XFlush(x);
    if (XEventsQueued(x, QueuedAlready) == 0) {
        pollfd connection{ConnectionNumber(x), POLLIN, 0};
        if (poll(&connection, 1, std::max(timeoutMs, 0)) == 0) return false;
    }
    pump();
    return TakeEvent(event);
}

// Whether the event shows that a window's image may be new or drawn over
// (shown, exposed, resized, its renderer's target lost): the renderer shows
// it whole or in part with the next frame, and a still scene's resting
// frames come at their rate again so that the window is whole at once.
bool WakesFrames(const SDL_Event& event) {
    switch (event.type) {
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED: return true;
        default: return false;
        }
    case SDL_SYSWMEVENT:
        return event.syswm.msg != nullptr && event.syswm.msg->subsystem == SDL_SYSWM_X11 &&
               event.syswm.msg->msg.x11.event.type == Expose;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET: return true;
    default: return false;
    }
}

}  // namespace

TimerId LinuxLoop::CreateTimer(std::uint32_t intervalMs, bool enabled, std::function<void()> onTick) {
    return impl_->clock.CreateTimer(intervalMs, enabled, std::move(onTick));
}

void LinuxLoop::SetTimerEnabled(TimerId timer, bool enabled) { impl_->clock.SetTimerEnabled(timer, enabled); }

std::unique_ptr<FramePacer> LinuxLoop::FramePacerOf(WindowHandle window) {
    return std::make_unique<FramePacerOfCalls>([this, window] { StartFrames(window); },
                                               [this, window] { impl_->StopFrames(window); },
                                               [this, window](bool changed) { FrameShown(window, changed); });
}

void LinuxLoop::StartFrames(WindowHandle window) {
    impl_->frameWindow = window;
    if (impl_->clock.FramesActive()) return;
    // Frames follow the display's refresh where it is known, else 60 a second.
    int rate = 60;
    SDL_DisplayMode mode;
    if (Impl::Form* form = impl_->Find(window); form && form->sdl) {
        const int display = std::max(SDL_GetWindowDisplayIndex(form->sdl), 0);
        if (SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 30 && mode.refresh_rate <= 360) {
            rate = mode.refresh_rate;
        }
    }
    // The first frame is due at once.
    Impl* m = impl_.get();
    m->clock.StartFrames(1000000u / static_cast<unsigned>(rate), MonotonicUs(), [m] {
        if (Impl::Form* form = m->Find(m->frameWindow); form && form->events) form->events->FrameDue();
    });
}

// A still scene lets its frames rest (the event clock's rule).
void LinuxLoop::FrameShown(WindowHandle window, bool changed) {
    if (window == impl_->frameWindow) impl_->clock.FrameShown(changed);
}

int LinuxLoop::RunMessageLoop() {
    Impl& m = *impl_;
    // The preview lives until its host window is gone.
    for (auto& [handle, form] : m.forms) {
        if (form.preview) return form.preview->RunUntilHostGone();
    }
    if (!m.sdlVideo) return 0;
    Display* x = nullptr;
    bool xKnown = false;
    HeldKeys held;
    int keyCount = 0;
    const Uint8* keys = SDL_GetKeyboardState(&keyCount);
    held.KeyboardCame(keys, keyCount);
    for (;;) {
        const std::uint64_t nowMs = MonotonicMs();
        // The first whole millisecond at which a tick or a frame counts as
        // due, so that the wait never ends just short of it and spins.
        std::uint64_t wake = nowMs + 1000;
        if (const auto due = m.clock.NextDueUs()) wake = std::min(wake, (*due + 999) / 1000);
        // Input goes to the saver window.
        WindowEvents* events = nullptr;
        SdlOutputs* outputs = nullptr;
        for (auto& [handle, f] : m.forms) {
            if (f.sdl && f.events) {
                events = f.events;
                outputs = f.outputs;
            }
            if (f.sdl && !xKnown) {
                x = SdlX11Display(f.sdl);
                xKnown = true;
            }
        }

        // The monitors, watched beside the input: a change that the saver's
        // windows cannot follow ends it as when its window is closed.
        if (outputs != nullptr) outputs->Watch();
        if (outputs != nullptr && outputs->EndDue() && events != nullptr) {
            events->Unload();
            return 0;
        }

        SDL_Event event;
        const int timeout = wake > nowMs ? static_cast<int>(wake - nowMs) : 0;
        if (NextEvent(x, event, timeout) && events != nullptr) {
            EventResult ended = kGoOn;
            if (WakesFrames(event)) m.clock.FrameShown(true);
            switch (event.type) {
            case SDL_KEYDOWN:
                if (held.Pressed(event.key.keysym.scancode, event.key.repeat != 0)) {
                    ended = events->KeyDown(VirtualKey(event.key.keysym), ShiftState(event.key.keysym.mod));
                }
                break;
            case SDL_KEYUP: held.Released(event.key.keysym.scancode); break;
            case SDL_MOUSEMOTION:
                    // SDL reports the pointer's place when the window appears,
                    // with no movement: that is not a move of the mouse.
                if (event.motion.xrel != 0 || event.motion.yrel != 0) ended = events->MouseMoved();
                break;
            case SDL_MOUSEBUTTONDOWN: ended = events->MouseButton(); break;
            case SDL_WINDOWEVENT:
                // SDL's state already holds the keys it found down as the
                // keyboard came; their presses follow this event.
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) held.KeyboardCame(keys, keyCount);
                    // The keyboard moving to another of the saver's windows
                    // (those on the other displays) is no lost focus.
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && SDL_GetKeyboardFocus() == nullptr) {
                    events->LostFocus();
                }
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                    events->Unload();
                    return 0;
                }
                break;
            case SDL_SYSWMEVENT:
                // The other program's window the saver drew into is gone:
                // the saver goes with it.
                if (event.syswm.msg != nullptr && event.syswm.msg->subsystem == SDL_SYSWM_X11 &&
                    event.syswm.msg->msg.x11.event.type == DestroyNotify &&
                    m.ForeignWindowGone(event.syswm.msg->msg.x11.event.xdestroywindow.window)) {
                    events->Unload();
                    return 0;
                }
                break;
            case SDL_QUIT: events->Unload(); return 0;
            default: break;
            }
            if (ended.endProgram) return ended.status;
        }
        // Then whatever has fallen due, so that a stream of input never holds
        // back the timers and the frames.
        m.clock.RunDue();
    }
}

}  // namespace gw

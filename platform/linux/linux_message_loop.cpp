// The message loop of the Linux back end: it waits on SDL's event queue
// until input arrives or the event clock has a tick or a frame due, so that
// timers, input and frames are delivered one at a time and an idle saver
// sleeps.
#include <SDL.h>

#include <algorithm>
#include <cstdint>

#include "platform/linux/linux_platform_impl.h"
#include "platform/linux/sdl_key_codes.h"

namespace gw {

TimerId LinuxPlatform::CreateTimer(std::uint32_t intervalMs, bool enabled, std::function<void()> onTick) {
    return impl_->clock.CreateTimer(intervalMs, enabled, std::move(onTick));
}

void LinuxPlatform::SetTimerEnabled(TimerId timer, bool enabled) { impl_->clock.SetTimerEnabled(timer, enabled); }

void LinuxPlatform::StartFrames(WindowHandle window) {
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

void LinuxPlatform::StopFrames(WindowHandle window) {
    if (window == impl_->frameWindow) impl_->clock.StopFrames();
}

int LinuxPlatform::RunMessageLoop() {
    Impl& m = *impl_;
    // The preview lives until its host window is gone.
    for (auto& [handle, form] : m.forms) {
        if (form.preview) return form.preview->RunUntilHostGone();
    }
    if (!m.sdlVideo) return 0;
    for (;;) {
        const std::uint64_t nowMs = MonotonicMs();
        // The first whole millisecond at which a tick or a frame counts as
        // due, so that the wait never ends just short of it and spins.
        std::uint64_t wake = nowMs + 1000;
        if (const auto due = m.clock.NextDueUs()) wake = std::min(wake, (*due + 999) / 1000);
        // Input goes to the saver window.
        WindowEvents* events = nullptr;
        for (auto& [handle, f] : m.forms) {
            if (f.sdl && f.events) events = f.events;
        }

        SDL_Event event;
        const int timeout = wake > nowMs ? static_cast<int>(wake - nowMs) : 0;
        if (SDL_WaitEventTimeout(&event, timeout) && events != nullptr) {
            switch (event.type) {
                case SDL_KEYDOWN:
                    events->KeyDown(VirtualKey(event.key.keysym), ShiftState(event.key.keysym.mod));
                    break;
                case SDL_MOUSEMOTION:
                    // SDL reports the pointer's place when the window appears,
                    // with no movement: that is not a move of the mouse.
                    if (event.motion.xrel != 0 || event.motion.yrel != 0) events->MouseMoved();
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    events->MouseButton();
                    break;
                case SDL_WINDOWEVENT:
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
                case SDL_QUIT:
                    events->Unload();
                    return 0;
                default:
                    break;
            }
        }
        // Then whatever has fallen due, so that a stream of input never holds
        // back the timers and the frames.
        m.clock.RunDue();
    }
}

}  // namespace gw

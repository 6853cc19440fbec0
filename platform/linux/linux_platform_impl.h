// The state of the Linux back end, shared by the files that implement its
// concerns (linux_platform.cpp, linux_windows.cpp, linux_message_loop.cpp,
// linux_message_boxes.cpp, instance_locks.cpp). Nothing outside the back
// end includes it.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "contract/event_clock.h"
#include "contract/rnd.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/preview_window.h"

namespace gw {

class SdlOutputs;

// Microseconds of the system's monotonic clock.
inline std::uint64_t MonotonicUs() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

inline std::uint64_t MonotonicMs() { return MonotonicUs() / 1000; }

struct LinuxState {
    std::vector<std::string> args;
    // How the saver's window is had: its own, full screen (the screen-saver
    // arguments); its own in a plain window (-window, or GRAVEWALTZ_WINDOWED);
    // or another program's window, as xscreensaver gives its hacks (-root,
    // -window-id ID).
    enum class SaverWindow { FullScreen, Windowed, Foreign } saverWindow = SaverWindow::FullScreen;
    unsigned long foreignWindow = 0;  // 0 with -root: the root window
    int previewPane = -1;             // whether the foreign window is smaller than its screen; -1: not yet known
    UnseededRandom random;
    // The local time of the second last asked for: the scene asks for the
    // date and the time several times a frame.
    std::time_t localSecond = -1;
    std::tm local{};
    const std::tm& LocalNow() {
        const std::time_t t = std::time(nullptr);
        if (t != localSecond) {
            localtime_r(&t, &local);
            localSecond = t;
        }
        return local;
    }
    int instanceLock = -1;
    int musicLock = -1;
    bool musicRole = false;
    bool musicWaited = false;  // another instance held the music role once
    int cursorCount = 0;
    bool sdlVideo = false;
    bool videoTried = false;

    struct Form {
        WindowEvents* events = nullptr;
        SDL_Window* sdl = nullptr;
        bool foreign = false;  // another program's window: never moved, sized or hidden
        unsigned long foreignXid = 0;  // that window's X11 id, while it is there (0: gone)
        std::unique_ptr<PreviewWindow> preview;
        std::int32_t style = 0;
        SdlOutputs* outputs = nullptr;  // the sprite surface's, while its session is open
    };
    std::map<WindowHandle, Form> forms;
    WindowHandle nextHandle = 1;

    // The loop waits in whole milliseconds; a tick or a frame is delivered
    // from this long before it is due.
    static constexpr std::uint64_t kEarlyUs = 500;
    EventClock clock{&MonotonicUs, kEarlyUs};
    WindowHandle frameWindow = 0;
    // The window's frames stop (its sprite surface's session closed, or the
    // window unloaded).
    void StopFrames(WindowHandle window) {
        if (window == frameWindow) clock.StopFrames();
    }

    // SDL's video, started once (linux_platform.cpp).
    bool InitVideo();

    // A window of another program that is smaller than its screen, as the
    // preview pane of xscreensaver's settings: a preview, silent and
    // without the instance lock (instance_locks.cpp).
    bool InPreviewPane();

    // Whether `xid` was the other program's window of a form, which then
    // knows it is gone.
    bool ForeignWindowGone(unsigned long xid) {
        for (auto& [handle, form] : forms) {
            if (form.foreignXid != 0 && form.foreignXid == xid) {
                form.foreignXid = 0;
                return true;
            }
        }
        return false;
    }

    Form* Find(WindowHandle window) {
        auto it = forms.find(window);
        return it == forms.end() ? nullptr : &it->second;
    }
};

}  // namespace gw

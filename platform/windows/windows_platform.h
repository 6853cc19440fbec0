// The Windows back end of the platform interface.
//
// Windows are real Win32 windows whose handles are the WindowHandle values;
// the style, parent, owner and placement calls go straight to the system.
// The message loop delivers one message at a time and, after each, the
// timer ticks and, while frames are started, the FrameDue that the event
// clock (contract/event_clock.h) finds due, sleeping until the next is due.
// The settings store is the registry under
// HKEY_CURRENT_USER\Software\VB and VBA Program Settings\<app>\<section>.
//
// Each concern is a small class of its own (WindowsStartUp,
// WindowsWindows, WindowsDisplay, WindowsSystem, WindowsLoop, WindowsClock,
// WindowsStore, WindowsPictures), in the file that holds its code, sharing
// the windows, their window procedure and the event clock through
// WindowsShared; WindowsPlatform assembles them and makes the hosted
// components.
//
// Implemented:
//  - start-up: one full-screen saver at a time (a named mutex)
//  - windows: Win32 windows, the saver covering every monitor; styles,
//    parents, owners, placement, the cursor, windows found by title
//  - display: depth and modes from the system, the screen in twips
//  - system: message boxes, the screen-saver-running flag, the saver's
//    password through the system's provider where there is one (9x)
//  - loop, clock, frames: one message at a time with the event clock;
//    frames at the display's refresh, resting while the scene is still
//  - store: the registry; the picture folder looked at for the dialog
//  - components: the GDI sprite surface, the MCI player, the Win32
//    settings dialog
// Left at the contract's defaults: Arguments (the command line split at
// its blanks), UseHackWindow (no hacks), DisplayProblem (the display can
// always be reached), TakeMusicRole and RecordMusicPosition (every
// instance plays).
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "components/frame_pacer.h"
#include "contract/event_clock.h"
#include "contract/platform.h"
#include "contract/rnd.h"
#include "platform/windows/win32.h"

namespace gw {

// What the parts of the Windows back end share: the instance, the windows
// of the program and their window procedure, the event clock, and the
// guard that keeps a handler's exception across the system's frames. Each
// part derives from it virtually, so that the assembled platform has one;
// it is made before any part (registering the window classes) and goes
// after them all (destroying the windows left).
class WindowsShared {
public:
    WindowsShared(const WindowsShared&) = delete;
    WindowsShared& operator=(const WindowsShared&) = delete;

    static HWND Hwnd(WindowHandle window) { return reinterpret_cast<HWND>(static_cast<std::intptr_t>(window)); }
    static WindowHandle Handle(HWND window) {
        return static_cast<WindowHandle>(reinterpret_cast<std::intptr_t>(window));
    }

    HINSTANCE Instance() const { return instance_; }

    // ---- what the Windows components need of the platform -----------------
    // Runs a handler of the core from inside a window procedure. An
    // exception cannot cross the system's frames: it is kept, no further
    // event is delivered, and the message loop throws it again.
    void Guard(const std::function<void()>& handler);
    // An input handler's result: when it ends the program, no further event
    // is delivered and the message loop returns its status (WM_QUIT).
    void EndIf(EventResult result);
    // Throws the exception a guarded handler kept, if any.
    void RethrowPending();
    bool Ending() const { return static_cast<bool>(pending_) || ended_; }

protected:
    // Registers the window classes of the instance. Only the assembled
    // platform names it: a virtual base is made by the most derived class,
    // and the parts' own constructors name none.
    explicit WindowsShared(HINSTANCE instance);
    WindowsShared() : WindowsShared(nullptr) {}
    virtual ~WindowsShared();

    struct Form;
    static LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleFormMessage(Form& form, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    Form* Find(WindowHandle window);
    // Who repaints the window, or one of its outputs, when the system asks
    // for it (null: black). The painter is given the window painted.
    void SetPainter(WindowHandle window, std::function<void(HWND, HDC)> painter);
    // The windows that show a window's frames: the window itself and, while
    // the full-screen saver covers the desktop, one more window for each
    // monitor beyond the first (see CoverMonitors).
    std::vector<HWND> OutputsOf(WindowHandle window);
    // The form a window belongs to: its own window or one of its outputs.
    Form* FormOf(HWND hwnd);
    // Lays the saver window over the primary monitor and one output window
    // over each other monitor, in the monitors' physical pixels; made anew
    // whenever the monitors change.
    void CoverMonitors(Form& form);
    void DestroyOutputs(Form& form);
    // The window's frames stop (its sprite surface's session closed, or the
    // window unloaded).
    void StopFrames(WindowHandle window);

    HINSTANCE instance_;
    std::map<WindowHandle, std::unique_ptr<Form>> forms_;
    std::map<HWND, WindowHandle> outputOwners_;  // output window -> its saver window
    std::vector<std::unique_ptr<Form>> retired_;
    EventClock clock_;
    WindowHandle frameWindow_ = 0;
    HANDLE instanceMutex_ = nullptr;  // of PreviousInstance, held until the platform ends
    std::exception_ptr pending_;
    bool ended_ = false;  // a handler's result ended the program
};

// Start-up (windows_platform.cpp).
class WindowsStartUp : public virtual PlatformStartUp, public virtual WindowsShared {
public:
    std::string CommandLine() override;
    bool PreviousInstance() override;
};

// Windows (windows_windows.cpp).
class WindowsWindows : public virtual PlatformWindows, public virtual WindowsShared {
public:
    WindowHandle LoadForm(FormKind kind, WindowEvents* events) override;
    void UnloadForm(WindowHandle window) override;
    void SetWindowText(WindowHandle window, const std::string& text) override;
    void SetWindowVisible(WindowHandle window, bool visible) override;
    bool GetClientRect(WindowHandle window, Rect& rect) override;
    bool GetWindowRect(WindowHandle window, Rect& rect) override;
    WindowHandle GetDesktopWindow() override;
    std::int32_t GetWindowStyle(WindowHandle window) override;
    void SetWindowStyle(WindowHandle window, std::int32_t style) override;
    void SetParent(WindowHandle child, WindowHandle parent) override;
    void SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int cx, int cy,
                      std::uint32_t flags) override;
    void SetOwner(WindowHandle window, WindowHandle owner) override;
    WindowHandle FindWindowByTitle(const std::string& title) override;
    int ShowCursor(bool show) override;
};

// The display (windows_windows.cpp).
class WindowsDisplay : public virtual PlatformDisplay, public virtual WindowsShared {
public:
    std::int32_t GetBitsPerPixel(WindowHandle window) override;
    bool EnumDisplayMode(std::int32_t index, DisplayMode& mode) override;
    ScreenMetrics Screen() override;
};

// The system around the saver (message boxes in windows_windows.cpp, the
// rest in windows_platform.cpp).
class WindowsSystem : public virtual PlatformSystem, public virtual WindowsShared {
public:
    void MessageBox(const std::string& text, const std::string& title, std::uint32_t flags) override;
    void SetScreenSaverRunning(bool running) override;
    void ChangePassword(WindowHandle owner) override;
};

// Timers, frames and the loop (windows_message_loop.cpp).
class WindowsLoop : public virtual PlatformLoop, public virtual WindowsShared {
public:
    TimerId CreateTimer(std::uint32_t intervalMs, bool enabled, std::function<void()> onTick) override;
    void SetTimerEnabled(TimerId timer, bool enabled) override;
    // The pacing of a window's frames, for its sprite surface.
    std::unique_ptr<FramePacer> FramePacerOf(WindowHandle window);
    int RunMessageLoop() override;

private:
    // Frames follow the display's refresh rate, 60 a second where the
    // system names none.
    void StartFrames(WindowHandle window);
    // A still scene lets its frames rest (the event clock's rule).
    void FrameShown(WindowHandle window, bool changed);
    int RunPreviewLoop(Form& preview);
};

// Time and chance (windows_platform.cpp).
class WindowsClock : public virtual PlatformClock, public virtual WindowsShared {
public:
    std::uint32_t GetTickCount() override;
    double SecondsSinceMidnight() override;
    std::string FormatDate(const std::string& pattern) override;
    std::string FormatTime() override;
    float Rnd() override;

private:
    UnseededRandom random_;
};

// The registry store (windows_platform.cpp).
class WindowsStore : public virtual PlatformStore, public virtual WindowsShared {
public:
    std::string GetSetting(const std::string& app, const std::string& section, const std::string& key,
                           const std::string& def) override;
    std::string SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                            const std::string& value) override;
};

// The picture folder (windows_platform.cpp).
class WindowsPictures : public virtual PlatformPictures, public virtual WindowsShared {
public:
    // Whether the folder holds a picture (*.bmp).
    std::string PicturesProblem(const std::string& folder) override;
};

// The Windows platform: the parts above, and the hosted components, made
// here (windows_platform.cpp; the preview's picture in windows_windows.cpp).
class WindowsPlatform : public Platform,
                        public WindowsStartUp,
                        public WindowsWindows,
                        public WindowsDisplay,
                        public WindowsSystem,
                        public WindowsLoop,
                        public WindowsClock,
                        public WindowsStore,
                        public WindowsPictures {
public:
    explicit WindowsPlatform(HINSTANCE instance) : WindowsShared(instance) {}
    ~WindowsPlatform() override;

    // ---- hosted components -----------------------------------------------------------
    std::unique_ptr<SpriteSurface> CreateSpriteSurface(WindowHandle window) override;
    std::unique_ptr<MidiPlayer> CreateMidiPlayer(WindowHandle window) override;
    std::unique_ptr<SetupView> CreateSetupView() override;
    void SetPreviewPicture(WindowHandle window, const std::vector<std::uint8_t>& jpeg) override;
};

// Factories of the Windows components (each in its own source file).
// The MCI player reads only the clock (its tune's start).
std::unique_ptr<MidiPlayer> CreateMciMidiPlayer(PlatformClock& clock);
// The settings dialog, laid out for `dpi` pixels per inch (0: the screen's).
std::unique_ptr<SetupView> CreateWin32SetupView(WindowsPlatform& platform, int dpi = 0);

// The registry path of a section of the settings store, below HKEY_CURRENT_USER.
std::wstring SettingsKeyPath(const std::string& app, const std::string& section);

}  // namespace gw

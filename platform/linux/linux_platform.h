// The Linux back end of the platform interface.
//
// Windows are SDL windows (the saver) or plain X11 windows (the preview
// inside a host window); the message loop waits on SDL's event queue with a
// timeout, so that timers, input and frames are delivered one at a time and
// an idle saver sleeps. The settings store is a GLib key file.
//
// Each concern is a small class of its own (LinuxStartUp, LinuxWindows,
// LinuxDisplay, LinuxSystem, LinuxLoop, LinuxClock, LinuxStore), in the
// file that holds its code, sharing the back end's state through
// LinuxShared; LinuxPlatform assembles them and makes the hosted
// components.
//
// Implemented:
//  - start-up: the arguments one by one, xscreensaver hack windows (-root,
//    -window-id, -window), the display's problem told, one full-screen
//    saver per user (a lock file)
//  - windows: SDL windows for the saver, one more over each other monitor;
//    X11 windows for the preview in another program's window; styles kept,
//    parents, placement, the cursor, windows found by title
//  - display: depth and modes from SDL, the screen in twips
//  - system: message boxes (X11, or SDL where there is no X server); no
//    saver password of its own (ChangePassword says so)
//  - loop, clock, frames: SDL's events with the event clock; frames at the
//    display's refresh, resting while the scene is still
//  - store: a GLib key file; music role: one player per user and display
//  - components: the SDL sprite surface, the FluidSynth player, the GTK
//    settings dialog (a module loaded when it shows)
// Left at the contract's defaults: SetOwner (no owner windows),
// SetScreenSaverRunning (the system keeps no such state), PicturesProblem
// (the dialog does not look at the folder).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "components/frame_pacer.h"
#include "contract/platform.h"
#include "platform/linux/keyfile_store.h"

struct SDL_Window;

namespace gw {

struct LinuxState;  // the back end's state (linux_platform_impl.h)

// What the parts of the Linux back end share: its state. Each part derives
// from it virtually, so that the assembled platform has one; it is made
// before any part and goes after them all.
class LinuxShared {
public:
    LinuxShared(const LinuxShared&) = delete;
    LinuxShared& operator=(const LinuxShared&) = delete;

protected:
    LinuxShared();
    virtual ~LinuxShared();
    using Impl = LinuxState;
    std::unique_ptr<Impl> impl_;
};

// Start-up (linux_platform.cpp; the instance lock in instance_locks.cpp).
class LinuxStartUp : public virtual PlatformStartUp, protected virtual LinuxShared {
public:
    std::string CommandLine() override;
    std::vector<std::string> Arguments() override;
    void UseHackWindow(HackWindow how, unsigned long windowId) override;
    std::string DisplayProblem(DisplayUse use) override;
    bool PreviousInstance() override;
};

// Windows (linux_windows.cpp).
class LinuxWindows : public virtual PlatformWindows, protected virtual LinuxShared {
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
    WindowHandle FindWindowByTitle(const std::string& title) override;
    int ShowCursor(bool show) override;
};

// The display (linux_platform.cpp); the screen is the desktop window's.
class LinuxDisplay : public virtual PlatformDisplay, public virtual PlatformWindows, protected virtual LinuxShared {
public:
    std::int32_t GetBitsPerPixel(WindowHandle window) override;
    bool EnumDisplayMode(std::int32_t index, DisplayMode& mode) override;
    ScreenMetrics Screen() override;
};

// The system around the saver (linux_message_boxes.cpp).
class LinuxSystem : public virtual PlatformSystem, protected virtual LinuxShared {
public:
    void MessageBox(const std::string& text, const std::string& title, std::uint32_t flags) override;
    void ChangePassword(WindowHandle owner) override;
};

// Timers, frames and the loop (linux_message_loop.cpp).
class LinuxLoop : public virtual PlatformLoop, protected virtual LinuxShared {
public:
    TimerId CreateTimer(std::uint32_t intervalMs, bool enabled, std::function<void()> onTick) override;
    void SetTimerEnabled(TimerId timer, bool enabled) override;
    // The pacing of a window's frames, for its sprite surface.
    std::unique_ptr<FramePacer> FramePacerOf(WindowHandle window);
    int RunMessageLoop() override;

private:
    // Frames follow the refresh of the window's display where SDL knows it.
    void StartFrames(WindowHandle window);
    void FrameShown(WindowHandle window, bool changed);
};

// Time and chance (linux_platform.cpp).
class LinuxClock : public virtual PlatformClock, protected virtual LinuxShared {
public:
    std::uint32_t GetTickCount() override;
    double SecondsSinceMidnight() override;
    std::string FormatDate(const std::string& pattern) override;
    std::string FormatTime() override;
    float Rnd() override;
};

// The settings store (keyfile_store.cpp) and the music role
// (instance_locks.cpp).
class LinuxStore : public virtual PlatformStore, protected virtual LinuxShared {
public:
    std::string GetSetting(const std::string& app, const std::string& section, const std::string& key,
                           const std::string& def) override;
    std::string SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                            const std::string& value) override;
    bool TakeMusicRole(std::int16_t& position) override;
    void RecordMusicPosition(std::int16_t position) override;

private:
    KeyFileStore keyFile_{KeyFileStore::DefaultConfigHome()};
};

// The Linux platform: the parts above, and the hosted components, made
// here (linux_platform.cpp).
class LinuxPlatform : public Platform,
                      public LinuxStartUp,
                      public LinuxWindows,
                      public LinuxDisplay,
                      public LinuxSystem,
                      public LinuxLoop,
                      public LinuxClock,
                      public LinuxStore {
public:
    LinuxPlatform(int argc, char** argv);
    ~LinuxPlatform() override;

    // ---- what the Linux components, tests and tools need -------------------------
    // The SDL window of a saver window, or null when there is no display.
    SDL_Window* SdlWindowOf(WindowHandle window);
    // Maps a path of the saver's own form ("C:\\Corvantis\\Gravewaltz\\bg.bmp")
    // onto a file below the drive C folder; empty when the path leads out of it.
    std::string ResolvePath(const std::string& path);

    // ---- hosted components -----------------------------------------------------------
    std::unique_ptr<SpriteSurface> CreateSpriteSurface(WindowHandle window) override;
    std::unique_ptr<MidiPlayer> CreateMidiPlayer(WindowHandle window) override;
    std::unique_ptr<SetupView> CreateSetupView() override;
    void SetPreviewPicture(WindowHandle window, const std::vector<std::uint8_t>& jpeg) override;
};

}  // namespace gw

// The Linux back end of the platform interface.
//
// Windows are SDL windows (the saver) or plain X11 windows (the preview
// inside a host window); the message loop waits on SDL's event queue with a
// timeout, so that timers, input and frames are delivered one at a time and
// an idle saver sleeps. The settings store is a GLib key file.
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

struct SDL_Window;

namespace gw {

class LinuxPlatform : public Platform {
public:
    LinuxPlatform(int argc, char** argv);
    ~LinuxPlatform() override;

    // ---- what the Linux components, tests and tools need -------------------------
    // The SDL window of a saver window, or null when there is no display.
    SDL_Window* SdlWindowOf(WindowHandle window);
    // Maps a path of the saver's own form ("C:\\Corvantis\\Gravewaltz\\bg.bmp")
    // onto a file below the drive C folder; empty when the path leads out of it.
    std::string ResolvePath(const std::string& path);

    // ---- Platform: start-up (linux_platform.cpp, instance_locks.cpp) --------------
    std::string CommandLine() override;
    std::vector<std::string> Arguments() override;
    void UseHackWindow(HackWindow how, unsigned long windowId) override;
    std::string DisplayProblem(DisplayUse use) override;
    bool PreviousInstance() override;
    // ---- windows (linux_windows.cpp) ------------------------------------------------------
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
    // ---- display (linux_platform.cpp) --------------------------------------------------------
    std::int32_t GetBitsPerPixel(WindowHandle window) override;
    bool EnumDisplayMode(std::int32_t index, DisplayMode& mode) override;
    ScreenMetrics Screen() override;
    // ---- the system around the saver (linux_message_boxes.cpp) -------------------------------
    void MessageBox(const std::string& text, const std::string& title, std::uint32_t flags) override;
    void ChangePassword(WindowHandle owner) override;
    // ---- timers, frames and the loop (linux_message_loop.cpp) -------------------------------
    TimerId CreateTimer(std::uint32_t intervalMs, bool enabled, std::function<void()> onTick) override;
    void SetTimerEnabled(TimerId timer, bool enabled) override;
    // The pacing of a window's frames, for its sprite surface.
    std::unique_ptr<FramePacer> FramePacerOf(WindowHandle window);
    int RunMessageLoop() override;
    // ---- time and chance (linux_platform.cpp) --------------------------------------------------
    std::uint32_t GetTickCount() override;
    double SecondsSinceMidnight() override;
    std::string FormatDate(const std::string& pattern) override;
    std::string FormatTime() override;
    float Rnd() override;
    // ---- settings store (linux_platform.cpp) and music role (instance_locks.cpp) -------------
    std::string GetSetting(const std::string& app, const std::string& section, const std::string& key,
                           const std::string& def) override;
    std::string SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                            const std::string& value) override;
    bool TakeMusicRole(std::int16_t& position) override;
    void RecordMusicPosition(std::int16_t position) override;
    // ---- hosted components (linux_platform.cpp) --------------------------------------------------
    std::unique_ptr<SpriteSurface> CreateSpriteSurface(WindowHandle window) override;
    std::unique_ptr<MidiPlayer> CreateMidiPlayer(WindowHandle window) override;
    std::unique_ptr<SetupView> CreateSetupView() override;
    void SetPreviewPicture(WindowHandle window, const std::vector<std::uint8_t>& jpeg) override;

private:
    // Frames follow the refresh of the window's display where SDL knows it.
    void StartFrames(WindowHandle window);
    void FrameShown(WindowHandle window, bool changed);
    void StopFrames(WindowHandle window);

    struct Impl;  // the back end's state (linux_platform_impl.h)
    std::unique_ptr<Impl> impl_;
};

}  // namespace gw

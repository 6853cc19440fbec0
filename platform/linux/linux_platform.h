// The Linux back end of the platform interface.
//
// Windows are SDL windows (the saver) or plain X11 windows (the preview
// inside a host window); the message loop waits on SDL's event queue with a
// timeout, so that timers, input and frames are delivered one at a time and
// an idle saver sleeps. The settings store is a GLib key file.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "contract/platform.h"

struct SDL_Window;

namespace gw {

class KeyFileStore;
class InstanceLock;
class SdlOutputs;

class LinuxPlatform : public Platform {
public:
    LinuxPlatform(int argc, char** argv);
    ~LinuxPlatform() override;

    // ---- what the Linux components need of the platform -------------------
    // The SDL window of a saver window, or null when there is no display.
    SDL_Window* SdlWindowOf(WindowHandle window);
    // While active, the message loop raises FrameDue on the window once per
    // frame, paced to the display's refresh (60 a second where unknown).
    void SetFrameSource(WindowHandle window, bool active);
    // The windows that show a saver window's frames on the other displays
    // (null: none); they are shown, hidden and put aside with it, and the
    // keyboard focus moving among them stays with the saver.
    void SetOutputs(WindowHandle window, SdlOutputs* outputs);
    // Whether the sprite surface should make the window cover the display
    // (not in the windowed mode, nor in a window that belongs to another
    // program, as when running as an xscreensaver hack).
    bool WantsFullScreen(WindowHandle window);
    // Runs a mode that has its own view outside the SDL windows (the
    // settings dialog); true when a display can be reached.
    bool HasDisplay();

    // ---- Platform -------------------------------------------------------------
    std::string CommandLine() override;
    std::vector<std::string> Arguments() override;
    void UseHackWindow(HackWindow how, unsigned long windowId) override;
    std::string DisplayProblem(bool saver) override;
    bool TakeMusicRole(std::int16_t& position) override;
    void RecordMusicPosition(std::int16_t position) override;
    WindowHandle LoadForm(FormKind kind, WindowEvents* events) override;
    void UnloadForm(WindowHandle window) override;
    void SetWindowText(WindowHandle window, const std::string& text) override;
    void SetWindowVisible(WindowHandle window, bool visible) override;
    WindowHandle FindWindowByTitle(const std::string& title) override;
    bool GetClientRect(WindowHandle window, Rect& rect) override;
    std::int32_t GetWindowStyle(WindowHandle window) override;
    void SetWindowStyle(WindowHandle window, std::int32_t style) override;
    void SetParent(WindowHandle child, WindowHandle parent) override;
    void SetOwner(WindowHandle window, WindowHandle owner) override;
    void SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int cx, int cy,
                      std::uint32_t flags) override;
    WindowHandle GetDesktopWindow() override;
    bool GetWindowRect(WindowHandle window, Rect& rect) override;
    int ShowCursor(bool show) override;
    void SetScreenSaverRunning(bool running) override;
    bool PreviousInstance() override;
    void ChangePassword(WindowHandle owner) override;
    std::int32_t GetBitsPerPixel(WindowHandle window) override;
    bool EnumDisplayMode(std::int32_t index, DisplayMode& mode) override;
    ScreenMetrics Screen() override;
    void MessageBox(const std::string& text, const std::string& title, std::uint32_t flags) override;
    TimerId CreateTimer(std::uint32_t intervalMs, bool enabled, std::function<void()> onTick) override;
    void SetTimerEnabled(TimerId timer, bool enabled) override;
    bool TimerEnabled(TimerId timer) override;
    std::uint32_t GetTickCount() override;
    double SecondsSinceMidnight() override;
    std::string FormatDate(const std::string& pattern) override;
    std::string FormatTime() override;
    float Rnd() override;
    std::string ResolvePath(const std::string& path) override;
    std::string GetSetting(const std::string& app, const std::string& section, const std::string& key,
                           const std::string& def) override;
    void SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                     const std::string& value) override;
    std::unique_ptr<SpriteSurface> CreateSpriteSurface(WindowHandle window) override;
    std::unique_ptr<MidiPlayer> CreateMidiPlayer(WindowHandle window) override;
    std::unique_ptr<SetupView> CreateSetupView() override;
    void SetPreviewPicture(WindowHandle window, const std::vector<std::uint8_t>& jpeg) override;
    int RunMessageLoop() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Factories of the Linux components (each in its own source file).
std::unique_ptr<SpriteSurface> CreateSdlSpriteSurface(LinuxPlatform& platform, WindowHandle window);
std::unique_ptr<MidiPlayer> CreateFluidMidiPlayer(Platform& platform);

}  // namespace gw

// The narrow interface through which the portable core reaches the operating
// system. Each back end (linux, windows, test) implements it; the core never
// includes a system header of its own.
//
// Nothing here assumes Win32, X11 or SDL: a handle is an opaque number, a
// style is a set of bits the back end maps as well as it can. The constants
// keep the values they have on Windows, where the back end passes them on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gw {

class SpriteSurface;
class MidiPlayer;
class SetupView;

// A window handle. Signed and 64 bits wide so that a Win32 HWND and an X11
// window id both fit; 0 means "no window" (and the desktop where a parent is
// expected).
using WindowHandle = std::int64_t;

struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// The three members of a display mode record that the display check reads.
struct DisplayMode {
    std::int16_t bitsPerPel = 0;
    std::int32_t pelsWidth = 0;
    std::int32_t pelsHeight = 0;
};

// The screen object: its size in twips and the twips per pixel of each axis.
struct ScreenMetrics {
    double widthTwips = 0;
    double heightTwips = 0;
    double twipsPerPixelX = 15;
    double twipsPerPixelY = 15;
};

// Window style bits and placement constants of the saver's windows.
namespace style {
inline constexpr std::int32_t kChild = 0x40000000;  // a window inside its parent's client area
}
namespace placement {
inline constexpr WindowHandle kTop = 0;       // above its siblings
inline constexpr WindowHandle kTopmost = -1;  // above every window that is not topmost itself
inline constexpr std::uint32_t kNoZOrder = 0x4;    // the stacking order stays
inline constexpr std::uint32_t kNoActivate = 0x10; // the window does not take the keyboard
inline constexpr std::uint32_t kShowWindow = 0x40; // the window is shown
}  // namespace placement

// Message box icon and buttons, as flags.
namespace msgbox {
inline constexpr std::uint32_t kOk = 0x0;
inline constexpr std::uint32_t kIconCritical = 0x10;
inline constexpr std::uint32_t kIconInformation = 0x40;
}  // namespace msgbox

// The windows of the program that the back end creates on request.
enum class FormKind {
    Saver,    // Form1: the full-screen saver window that hosts the controls
    Preview,  // Preview: the picture-only window of the preview mode
};

using TimerId = int;

// The window the saver draws into when it runs as an xscreensaver hack.
enum class HackWindow {
    NoHack,    // not a hack: the screen-saver arguments decide
    Root,      // -root: the window in $XSCREENSAVER_WINDOW, else the root window
    WindowId,  // -window-id ID: a window of another program
    Window,    // -window: a window of its own
};

// What the program is about to show on the display.
enum class DisplayUse {
    Dialog,   // the settings dialog
    Preview,  // the picture inside another program's window
    Saver,    // the full-screen saver, or the hack in the window it was given
};

// What an input handler asks of the message loop: to go on, or to end the
// program with an exit status (the handler has closed everything down).
struct EventResult {
    bool endProgram = false;
    int status = 0;
};
inline constexpr EventResult kGoOn{};
constexpr EventResult EndProgram(int status) { return EventResult{true, status}; }

// Receives the events of the saver window. The back end delivers them one at
// a time from its message loop, never while another handler runs. An input
// handler's result can end the program: the loop then delivers nothing more
// and RunMessageLoop returns its status.
class WindowEvents {
public:
    virtual ~WindowEvents() = default;
    virtual void FrameDue() {}
    virtual EventResult MouseMoved() { return kGoOn; }
    virtual EventResult MouseButton() { return kGoOn; }
    // keyCode: Windows virtual-key code (letters and digits as upper-case
    // ASCII); shift: the shift state (bit 0 shift, bit 1 control, bit 2 alt).
    virtual EventResult KeyDown(std::int16_t keyCode, std::int16_t shift) {
        (void)keyCode;
        (void)shift;
        return kGoOn;
    }
    virtual void LostFocus() {}
    virtual void Unload() {}
};

// The platform's start-up: the arguments, the hack window, whether the display can be reached, the previous instance.
class PlatformStartUp {
public:
    virtual ~PlatformStartUp() = default;

    // The arguments the program was started with, joined by single blanks,
    // without the program's own path.
    virtual std::string CommandLine() = 0;
    // The same arguments one by one, as the program was given them. Default:
    // the command line split at its blanks (where the system hands over one
    // text only).
    virtual std::vector<std::string> Arguments() {
        std::vector<std::string> words;
        std::string word;
        for (char c : CommandLine() + ' ') {
            if (c != ' ') {
                word += c;
                continue;
            }
            if (!word.empty()) words.push_back(word);
            word.clear();
        }
        return words;
    }
    // Run as an xscreensaver hack: where the saver window goes. Called by
    // start-up before any window is loaded. Default: ignored (no hacks).
    virtual void UseHackWindow(HackWindow how, unsigned long windowId) {
        (void)how;
        (void)windowId;
    }
    // Empty when the program can reach its display; otherwise what stands
    // in the way, for the line "cannot open display ...", for what `use`
    // is to show there. Default: the display can always be reached.
    virtual std::string DisplayProblem(DisplayUse use) {
        (void)use;
        return "";
    }
    // True when another full-screen saver of this user runs already; the
    // first call of an instance that finds none claims the place until the
    // process ends. Default: false (every instance runs).
    virtual bool PreviousInstance() { return false; }
};

// The platform's windows: the program's own and other programs'.
class PlatformWindows {
public:
    virtual ~PlatformWindows() = default;

    // Creates (loads) a window of the given kind; it starts invisible.
    // `events` receives its input; it may be null.
    virtual WindowHandle LoadForm(FormKind kind, WindowEvents* events) = 0;
    // Destroys a window created by LoadForm; its frames stop (its Unload
    // event is not raised by the back end; the core raises it itself).
    virtual void UnloadForm(WindowHandle window) = 0;
    virtual void SetWindowText(WindowHandle window, const std::string& text) = 0;
    virtual void SetWindowVisible(WindowHandle window, bool visible) = 0;
    // The client area (origin 0, 0) of a window of the program or of another
    // program's; false when there is no such window.
    virtual bool GetClientRect(WindowHandle window, Rect& rect) = 0;
    // The outer rectangle on the screen; of GetDesktopWindow(): the screen.
    virtual bool GetWindowRect(WindowHandle window, Rect& rect) = 0;
    // The window that stands for the whole desktop.
    virtual WindowHandle GetDesktopWindow() = 0;
    // The style bits (style::kChild ...) as last set; a back end without
    // window styles keeps them only.
    virtual std::int32_t GetWindowStyle(WindowHandle window) = 0;
    virtual void SetWindowStyle(WindowHandle window, std::int32_t style) = 0;
    // Puts the window inside `parent` (0: back over the desktop, top level).
    virtual void SetParent(WindowHandle child, WindowHandle parent) = 0;
    // Places and sizes the window; `insertAfter` a placement::k* stacking
    // place, `flags` placement::k* bits (kShowWindow also shows it).
    virtual void SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int cx, int cy,
                              std::uint32_t flags) = 0;
    // The window that owns a top-level window: it stays above its owner and
    // goes with it. Default: ignored (no owner windows beyond the parent).
    virtual void SetOwner(WindowHandle window, WindowHandle owner) {
        (void)window;
        (void)owner;
    }
    // A top-level window of any program with exactly this title, else 0.
    // Default: 0 (no title search).
    virtual WindowHandle FindWindowByTitle(const std::string& title) {
        (void)title;
        return 0;
    }
    // Moves the cursor's display count by one (shown while it is 0 or more);
    // returns the new count.
    virtual int ShowCursor(bool show) = 0;
};

// The platform's display: its depth, its modes and the screen's size.
class PlatformDisplay {
public:
    virtual ~PlatformDisplay() = default;

    // The colour depth of the display the window is on; 0 when unknown.
    virtual std::int32_t GetBitsPerPixel(WindowHandle window) = 0;
    // The display mode numbered `index` (from 0); false once no mode has
    // this number. The display check needs at least one to let the saver run.
    virtual bool EnumDisplayMode(std::int32_t index, DisplayMode& mode) = 0;
    // The screen: its size in twips and the twips per pixel of each axis.
    virtual ScreenMetrics Screen() = 0;
};

// The platform's system around the saver: message boxes, the running
// flag, the password.
class PlatformSystem {
public:
    virtual ~PlatformSystem() = default;

    // Shows a modal message box (msgbox::k* flags) and returns when the user
    // has closed it.
    virtual void MessageBox(const std::string& text, const std::string& title, std::uint32_t flags) = 0;
    // Tells the system that a saver covers the screen (so that it starts no
    // other and keeps its own shortcuts away), or no longer does. Default:
    // ignored (the system keeps no such state).
    virtual void SetScreenSaverRunning(bool running) { (void)running; }
    // Lets the user change the saver's own password, in a dialog owned by
    // `owner`. Default: nothing happens (the system keeps no such password).
    virtual void ChangePassword(WindowHandle owner) { (void)owner; }
};

// The platform's timers and message loop.
class PlatformLoop {
public:
    virtual ~PlatformLoop() = default;

    // A timer that, while enabled, calls onTick every interval from the
    // message loop; enabling a disabled timer starts its interval afresh.
    virtual TimerId CreateTimer(std::uint32_t intervalMs, bool enabled, std::function<void()> onTick) = 0;
    virtual void SetTimerEnabled(TimerId timer, bool enabled) = 0;
    // Frames are paced by the window's sprite surface, through the
    // FramePacer (components/frame_pacer.h) that its back end hands it when
    // it makes the surface; the loop raises FrameDue on the window's events.
    // Delivers events, ticks and frames one at a time until a window ends the
    // program (an input handler's EventResult, or ProgramExit thrown by a
    // handler) or no window of the program is left (for the preview, once
    // its host is gone). Returns the exit status.
    virtual int RunMessageLoop() = 0;
};

// The platform's time and chance.
class PlatformClock {
public:
    virtual ~PlatformClock() = default;

    // Milliseconds since the system started, wrapping at 2^32.
    virtual std::uint32_t GetTickCount() = 0;
    // Seconds since local midnight, with the fraction of a second.
    virtual double SecondsSinceMidnight() = 0;
    // Formats today's date with "dddd" (weekday name), "d" (day without a
    // leading zero) or "mmm" (abbreviated month), in the user's language.
    virtual std::string FormatDate(const std::string& pattern) = 0;
    // The current time of day in the user's regional time format.
    virtual std::string FormatTime() = 0;
    // A uniform random number in [0, 1), from a generator never seeded.
    virtual float Rnd() = 0;
};

// The platform's settings store and music role.
class PlatformStore {
public:
    virtual ~PlatformStore() = default;

    // A value of the user's settings (`def` when none is stored), kept per
    // application and section.
    virtual std::string GetSetting(const std::string& app, const std::string& section, const std::string& key,
                                   const std::string& def) = 0;
    // Stores a value; returns empty when it was kept, else why not, as one
    // line that names the file or key and the system's reason ("cannot
    // write ~/.config/Spookreel/settings.ini: No space left on device").
    // The back end itself reports nothing: its caller tells the user.
    virtual std::string SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                                    const std::string& value) = 0;
    // Whether this instance may play music now: of all instances of the
    // same user on the same display only one plays at a time. Once the
    // role comes to this instance, `position` becomes the playlist position
    // that the previous player recorded, when there is one. Default: true
    // (every instance plays).
    virtual bool TakeMusicRole(std::int16_t& position) {
        (void)position;
        return true;
    }
    // The player notes its playlist position for whoever plays after it.
    // Default: ignored.
    virtual void RecordMusicPosition(std::int16_t position) { (void)position; }
};

// The platform's picture folder.
class PlatformPictures {
public:
    virtual ~PlatformPictures() = default;

    // Empty when the folder (of the saver's own form, "C:\\Corvantis\\Gravewaltz\\")
    // holds pictures; else what stands in the way, worded to follow the
    // folder's name ("is missing", "holds no pictures"), for the settings
    // dialog to tell. Default: empty (the back end does not look).
    virtual std::string PicturesProblem(const std::string& folder) {
        (void)folder;
        return "";
    }
};

// The platform's hosted components.
class PlatformComponents {
public:
    virtual ~PlatformComponents() = default;

    // The sprite surface and the MIDI player hosted on a saver window. File
    // paths given to them are of the saver's own form
    // ("C:\\Corvantis\\Gravewaltz\\bg.bmp"); each back end maps them onto
    // files of its machine.
    virtual std::unique_ptr<SpriteSurface> CreateSpriteSurface(WindowHandle window) = 0;
    virtual std::unique_ptr<MidiPlayer> CreateMidiPlayer(WindowHandle window) = 0;
    // The view of the settings dialog, which the portable dialog logic
    // drives. Never null: when the dialog cannot be shown (no display, a
    // part missing) it throws std::runtime_error saying why, and the core
    // reports that as a run-time error.
    virtual std::unique_ptr<SetupView> CreateSetupView() = 0;
    // Gives the preview window its picture (a JPEG image), drawn unscaled at
    // the top-left corner of its client area.
    virtual void SetPreviewPicture(WindowHandle window, const std::vector<std::uint8_t>& jpeg) = 0;
};


// The operating system as the core sees it: one interface to a concern
// (above), and the platform that has them all. Core code that needs one
// concern only takes that interface, and its test fakes only that. A call
// marked "default" need not be implemented: a back end without that
// feature inherits the behaviour stated there, once, here. Every other
// call is pure, and each back end states how it maps it.
//
// The concerns are virtual bases, so that a back end can implement each in
// a small class of its own (deriving virtually from that one concern) and
// assemble its Platform from those classes: their calls are the final
// ones, and no back end restates the whole list.
class Platform : public virtual PlatformStartUp,
                 public virtual PlatformWindows,
                 public virtual PlatformDisplay,
                 public virtual PlatformSystem,
                 public virtual PlatformLoop,
                 public virtual PlatformClock,
                 public virtual PlatformStore,
                 public virtual PlatformPictures,
                 public virtual PlatformComponents {
public:
    ~Platform() override = default;
};

// Thrown by the core to end the program at once where no handler's result
// can carry the end (start-up, the display check); caught by main.
struct ProgramExit {
    int status = 0;
};

}  // namespace gw

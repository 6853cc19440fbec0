// A deterministic platform for behaviour tests: a virtual clock drives the
// timers and the frames, every call is recorded in order with its
// arguments, the settings store lives in memory, the display and the
// answers of the system are scripted, and message boxes are captured.
//
// Implemented, each call recorded, each concern in a small class of its
// own (TestStartUp, TestWindows, TestDisplay, TestSystem, TestClock,
// TestStore, TestPictures; TestPlatform assembles them and makes the
// hosted components): the display's problem, the previous instance, the
// music role and position and the picture folder's problem as scripted;
// windows as numbers with their styles, parents and owners; a scripted
// display and screen; message boxes captured; the event clock on a virtual
// clock (frames every framePeriodMs, never resting); the store in memory;
// a recording sprite surface and a fake player.
// Left at the contract's defaults: Arguments (the command line split at
// its blanks), UseHackWindow (no hacks); no FrameShown of its pacer (frames
// keep their rate).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "components/frame_pacer.h"
#include "components/midi_player.h"
#include "components/sprite_book.h"
#include "components/sprite_surface.h"
#include "contract/event_clock.h"
#include "contract/platform.h"
#include "contract/rnd.h"

namespace gw::test {

class TestPlatform;

// A sprite surface that keeps the sprites' bookkeeping in the component's
// own SpriteBook and records every call on the platform's log.
class RecordingSurface : public SpriteSurface {
public:
    // Frames run, paced by `pacer`, while a session is open.
    RecordingSurface(TestPlatform& platform, std::unique_ptr<FramePacer> pacer);

    // What was loaded into each sprite, as the calls gave it.
    struct Loaded {
        std::map<FrameNumber, std::string> frames;  // frame number -> path
        std::map<FrameNumber, std::int32_t> transparency;
        std::int32_t delay = 0;
    };
    std::map<SpriteId, Loaded> loaded;  // by sprite number
    SpriteBook book;
    bool open = false;

    bool OpenSession(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel,
                     const std::string& options) override;
    void CloseSession() override;
    SpriteId CreateSprite() override;
    void LoadSpriteFrame(SpriteId sprite, FrameNumber frame, const std::string& path,
                         std::int32_t transparency) override;
    void SetSpriteX(SpriteId sprite, std::int32_t x) override;
    void SetSpriteY(SpriteId sprite, std::int32_t y) override;
    std::int32_t GetSpriteX(SpriteId sprite) override;
    std::int32_t GetSpriteY(SpriteId sprite) override;
    void MoveSpriteX(SpriteId sprite, std::int32_t dx) override;
    void MoveSpriteY(SpriteId sprite, std::int32_t dy) override;
    void SetAnimation(SpriteId sprite, std::int32_t on) override;
    void SetFrameDelay(SpriteId sprite, std::int32_t milliseconds) override;
    bool FrameDelayElapsed(SpriteId sprite) override;
    void NextFrame(SpriteId sprite) override;
    void SetSpriteScale(SpriteId sprite, std::int32_t scale) override;
    void ClearScreen(std::int32_t colour) override;
    void DrawSprite(SpriteId sprite) override;
    void SetFont(const std::string& face, std::int32_t size, std::int32_t weight, bool italic, bool underline,
                 bool strikeout) override;
    void DrawText(const std::string& text, std::int32_t x, std::int32_t y, std::int32_t colour) override;
    // The font's size times the platform's textHeightPerPixel.
    std::int32_t TextHeight(const std::string& text) override;
    void Flip() override;

private:
    TestPlatform& platform_;
    std::unique_ptr<FramePacer> pacer_;
    std::int32_t fontSize_ = 0;
};

// A MIDI player whose files play for a scripted time of the virtual clock.
class FakePlayer : public MidiPlayer {
public:
    explicit FakePlayer(TestPlatform& platform) : platform_(platform) {}
    void Play(const std::string& path, std::int32_t from, std::int32_t repeat) override;
    void Stop() override;
    bool IsPlaying() override;

    std::vector<std::string> played;  // paths in the order they were started
    std::uint64_t playMs = 5000;      // how long every file plays
    std::uint64_t endsAt = 0;
    bool playing = false;

private:
    TestPlatform& platform_;
};

// The test clock's date.
struct CalendarDate {
    int year = 1970;
    int month = 1;    // 1 ... 12
    int day = 1;      // 1 ... 31
    int weekday = 4;  // 0 = Sunday ... 6 = Saturday
};

struct MessageBoxCall {
    std::string text;
    std::string title;
    std::uint32_t flags = 0;
};

// What every part of the test platform shares: the log of the calls, in
// order, and the virtual clock's time. Each part below derives from it
// virtually, so that the assembled platform has one log and one clock.
class TestLog {
public:
    virtual ~TestLog() = default;

    std::vector<std::string> calls;  // every call, in order
    // The virtual clock (milliseconds).
    std::uint64_t now = 0;

    // Calls whose text starts with the prefix, in order.
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const;
    void ClearCalls() { calls.clear(); }
    void Record(const std::string& call) { calls.push_back(call); }
};

// Start-up as scripted: the command line, the display's problem, the
// previous instance.
class TestStartUp : public virtual PlatformStartUp, public virtual TestLog {
public:
    std::string commandLine;
    bool previousInstance = false;
    std::string displayProblem;  // what DisplayProblem answers

    std::string CommandLine() override;
    std::string DisplayProblem(DisplayUse use) override;
    bool PreviousInstance() override;
};

// A scripted display and screen.
class TestDisplay : public virtual PlatformDisplay, public virtual TestLog {
public:
    std::int32_t bitsPerPixel = 32;
    std::vector<DisplayMode> modes{{32, 1024, 768}};
    ScreenMetrics screen{1024 * 15.0, 768 * 15.0, 15, 15};

    std::int32_t GetBitsPerPixel(WindowHandle window) override;
    bool EnumDisplayMode(std::int32_t index, DisplayMode& mode) override;
    ScreenMetrics Screen() override;
};

// Message boxes captured, the running flag kept, the password recorded.
class TestSystem : public virtual PlatformSystem, public virtual TestLog {
public:
    std::vector<MessageBoxCall> messageBoxes;
    bool screenSaverRunning = false;

    void MessageBox(const std::string& text, const std::string& title, std::uint32_t flags) override;
    void SetScreenSaverRunning(bool running) override;
    void ChangePassword(WindowHandle owner) override;
};

// Windows as numbers with their styles, parents and owners, and the loop
// that delivers their events, ticks and frames on the virtual clock.
class TestWindows : public virtual PlatformWindows, public virtual PlatformLoop, public virtual TestLog {
public:
    // ---- the script -----------------------------------------------------------
    std::set<std::string> topLevelTitles;      // titles FindWindowByTitle finds
    std::map<WindowHandle, Rect> clientRects;  // host windows and their client areas
    Rect desktop{0, 0, 1920, 1080};
    std::uint32_t framePeriodMs = 16;

    // ---- what happened ------------------------------------------------------------
    int cursorCount = 0;

    // ---- driving it -----------------------------------------------------------------
    // Runs the clock forward, delivering every timer tick and frame that falls
    // due, in time order. A timer or frame handler may end the program by
    // throwing ProgramExit.
    // Once an input handler's result ended it, the clock only moves on.
    void Advance(std::uint64_t ms);
    // Input on the saver window; ignored once the program ended. A handler
    // whose result ends the program counts in `endings` with its status.
    int endings = 0;
    int endStatus = 0;
    void Key(std::int16_t keyCode, std::int16_t shift = 0);
    void MouseMove();
    void MouseClick();
    void FocusLost();
    WindowEvents* EventsOf(WindowHandle window);
    WindowHandle LastWindow() const { return nextWindow_ - 1; }
    bool TimerEnabled(TimerId timer) const { return clock_.TimerEnabled(timer); }
    // The pacing of a window's frames, for its sprite surface.
    std::unique_ptr<FramePacer> FramePacerOf(WindowHandle window);

    // ---- windows ----------------------------------------------------------------------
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
    // ---- the loop -----------------------------------------------------------------------
    TimerId CreateTimer(std::uint32_t intervalMs, bool enabled, std::function<void()> onTick) override;
    void SetTimerEnabled(TimerId timer, bool enabled) override;
    int RunMessageLoop() override;

private:
    // The product's event clock, read on the virtual clock.
    EventClock clock_{[this] { return now * 1000; }};
    WindowHandle frameWindow_ = 0;
    // The saver window's events, none once the program ended.
    WindowEvents* InputTarget();
    void Deliver(EventResult result);
    // The first frame falls due one period after the start.
    void StartFrames(WindowHandle window);
    void StopFrames(WindowHandle window);
    std::map<WindowHandle, WindowEvents*> events_;
    std::map<WindowHandle, std::int32_t> styles_;
    WindowHandle nextWindow_ = 0x100;
};

// Time and chance on the virtual clock. The tick counter starts at
// tickStart; the time of day at daySecondsStart; both run with `now`.
class TestClock : public virtual PlatformClock, public virtual TestLog {
public:
    std::uint32_t tickStart = 1000000;
    double daySecondsStart = 12 * 3600.0;
    CalendarDate date{2026, 10, 31, 6};
    std::vector<float> scriptedRandoms;  // used first, in order, when given

    std::uint32_t GetTickCount() override;
    double SecondsSinceMidnight() override;
    std::string FormatDate(const std::string& pattern) override;
    std::string FormatTime() override;
    float Rnd() override;

private:
    UnseededRandom random_;
    std::size_t randomsUsed_ = 0;
};

// The store in memory, and the music role and position as scripted.
class TestStore : public virtual PlatformStore, public virtual TestLog {
public:
    std::map<std::string, std::string> store;  // key name -> text (app and section fixed)
    // When not empty, every write is refused with this reason and keeps nothing.
    std::string storeRefusal;
    std::vector<std::string> storeWrites;  // "key=value" in order
    // The music role: whether this instance may play, and the playlist
    // position that a previous player left behind (0: none).
    bool musicRole = true;
    std::int16_t recordedMusicPosition = 0;

    std::string GetSetting(const std::string& app, const std::string& section, const std::string& key,
                           const std::string& def) override;
    std::string SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                            const std::string& value) override;
    bool TakeMusicRole(std::int16_t& position) override;
    void RecordMusicPosition(std::int16_t position) override;

private:
    bool musicRoleHeld_ = false;
};

// The picture folder's problem as scripted.
class TestPictures : public virtual PlatformPictures, public virtual TestLog {
public:
    std::string picturesProblem;  // what PicturesProblem answers

    std::string PicturesProblem(const std::string& folder) override;
};

// The test platform: the parts above, and the hosted components, a
// recording sprite surface and a fake player, made here.
class TestPlatform : public Platform,
                     public TestStartUp,
                     public TestWindows,
                     public TestDisplay,
                     public TestSystem,
                     public TestClock,
                     public TestStore,
                     public TestPictures {
public:
    TestPlatform();
    ~TestPlatform() override;

    // ---- the script -----------------------------------------------------------
    bool sessionOpens = true;
    // Makes the settings dialog's view; without it CreateSetupView throws,
    // as a back end does that cannot show the dialog.
    std::function<std::unique_ptr<SetupView>()> setupViewFactory;
    // How tall a text is drawn, per pixel of its font's size (Arial's is
    // about 1.15); 0: the sprite surface cannot tell.
    double textHeightPerPixel = 0;

    // ---- what happened ------------------------------------------------------------
    RecordingSurface* surface = nullptr;  // of the last saver window
    FakePlayer* player = nullptr;

    // Paths are used as they are; a platform that reads real files maps them.
    virtual std::string ResolvePath(const std::string& path) { return path; }

    // ---- hosted components -------------------------------------------------------------
    std::unique_ptr<SpriteSurface> CreateSpriteSurface(WindowHandle window) override;
    std::unique_ptr<MidiPlayer> CreateMidiPlayer(WindowHandle window) override;
    std::unique_ptr<SetupView> CreateSetupView() override;
    void SetPreviewPicture(WindowHandle window, const std::vector<std::uint8_t>& jpeg) override;
};

}  // namespace gw::test

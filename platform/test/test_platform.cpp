/*
 * Stands in for the platform under test: calls made through it are written to a log as text, and
 * answers come from fields the test sets. Time is virtual: Advance moves `now`, and timers,
 * frames, the tick count, the time of day and the end of a piece of music all follow from it.
 * Input methods pass an event to a window's WindowEvents, and a result that ends the program stops
 * further input and frames. The sprite surface and the music player are created by TestPlatform
 * and hold a reference to it, so they write to the same log and must not outlive it.
 */
#include "platform/test/test_platform.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "settings/setup_view.h"

namespace gw::test {

namespace {

// These overloads must stand before Call: for built-in types and std::string, a template finds
// only the functions declared ahead of it. Quotes inside the text are not escaped.
std::string Str(const std::string& s) { return "\"" + s + "\""; }
// Without this overload a literal would go to the template below, and std::to_string takes no
// pointer.
std::string Str(const char* s) { return Str(std::string(s)); }
// Keeps flags readable in the log; the template below would write 1 and 0.
std::string Str(bool b) { return b ? "true" : "false"; }
std::string Str(SpriteId sprite) { return std::to_string(Number(sprite)); }
std::string Str(FrameNumber frame) { return std::to_string(Number(frame)); }
template <typename T>
std::string Str(T value) {
    return std::to_string(value);
}

// Writes a call as it would look in source: the name "SetSpriteX" with sprite 2 and 40 gives
// SetSpriteX(2, 40). With no arguments the fold does nothing and the result is just the name and
// ().
template <typename... Args>
std::string Call(const std::string& name, const Args&... args) {
    std::string out = name + "(";
    // The fold runs from left to right and clears this after each argument, so a comma goes before
    // every argument but the first.
    bool first = true;
    ((out += (first ? "" : ", ") + Str(args), first = false), ...);
    return out + ")";
}

// Indexed by `date.weekday`, so 0 is Sunday.
const char* const kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

// ---- RecordingSurface ----------------------------------------------------------

RecordingSurface::RecordingSurface(TestPlatform& platform, std::unique_ptr<FramePacer> pacer)
    : book([&platform] { return platform.GetTickCount(); }), platform_(platform), pacer_(std::move(pacer)) {}

// The attempt is logged even when the test has it fail, but frames start only for a session that
// opened.
bool RecordingSurface::OpenSession(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel,
                                   const std::string& options) {
    platform_.Record(Call("OpenSession", width, height, bitsPerPixel, options));
    open = platform_.sessionOpens;
    if (open) pacer_->StartFrames();
    return open;
}

void RecordingSurface::CloseSession() {
    platform_.Record(Call("CloseSession"));
    open = false;
    pacer_->StopFrames();
}

SpriteId RecordingSurface::CreateSprite() {
    // Created before it is logged, because the log line carries the new number.
    const SpriteId n = book.CreateSprite();
    platform_.Record(Call("CreateSprite") + " -> " + Str(n));
    return n;
}

void RecordingSurface::LoadSpriteFrame(SpriteId sprite, FrameNumber frame, const std::string& path,
                                       std::int32_t transparency) {
    platform_.Record(Call("LoadSpriteFrame", sprite, frame, path, transparency));
    // Indexing `loaded` would create an entry, so a sprite the book does not know is left out
    // here; the call itself is already in the log.
    if (!book.Exists(sprite)) return;
    loaded[sprite].frames[frame] = path;
    loaded[sprite].transparency[frame] = transparency;
    book.SetFrame(sprite, frame, PictureId{Number(frame)});  // the frame number stands for its picture
}

void RecordingSurface::SetSpriteX(SpriteId sprite, std::int32_t x) {
    platform_.Record(Call("SetSpriteX", sprite, x));
    book.SetX(sprite, x);
}

void RecordingSurface::SetSpriteY(SpriteId sprite, std::int32_t y) {
    platform_.Record(Call("SetSpriteY", sprite, y));
    book.SetY(sprite, y);
}

// Answers from the book, which SetSpriteX and MoveSpriteX update, and logs the question but not
// the answer.
std::int32_t RecordingSurface::GetSpriteX(SpriteId sprite) {
    platform_.Record(Call("GetSpriteX", sprite));
    return book.X(sprite);
}

std::int32_t RecordingSurface::GetSpriteY(SpriteId sprite) {
    platform_.Record(Call("GetSpriteY", sprite));
    return book.Y(sprite);
}

void RecordingSurface::MoveSpriteX(SpriteId sprite, std::int32_t dx) {
    platform_.Record(Call("MoveSpriteX", sprite, dx));
    book.MoveX(sprite, dx);
}

void RecordingSurface::MoveSpriteY(SpriteId sprite, std::int32_t dy) {
    platform_.Record(Call("MoveSpriteY", sprite, dy));
    book.MoveY(sprite, dy);
}

void RecordingSurface::SetAnimation(SpriteId sprite, std::int32_t on) {
    platform_.Record(Call("SetAnimation", sprite, on));
    // The log keeps the number as passed, while the book gets a flag: 2 is logged as 2 and counts
    // as on.
    book.SetAnimation(sprite, on != 0);
}

void RecordingSurface::SetFrameDelay(SpriteId sprite, std::int32_t milliseconds) {
    platform_.Record(Call("SetFrameDelay", sprite, milliseconds));
    // The check keeps an unknown sprite from gaining an entry in `loaded`; the book is told either
    // way.
    if (book.Exists(sprite)) loaded[sprite].delay = milliseconds;
    book.SetFrameDelay(sprite, milliseconds);
}

bool RecordingSurface::FrameDelayElapsed(SpriteId sprite) {
    platform_.Record(Call("FrameDelayElapsed", sprite));
    // The book was given the platform's tick count as its clock, so the answer depends on how far
    // the test has advanced the time.
    return book.FrameDelayElapsed(sprite);
}

void RecordingSurface::NextFrame(SpriteId sprite) {
    platform_.Record(Call("NextFrame", sprite));
    book.NextFrame(sprite);
}

void RecordingSurface::SetSpriteScale(SpriteId sprite, std::int32_t scale) {
    platform_.Record(Call("SetSpriteScale", sprite, scale));
    book.SetScale(sprite, scale);
}

void RecordingSurface::ClearScreen(std::int32_t colour) { platform_.Record(Call("ClearScreen", colour)); }

void RecordingSurface::DrawSprite(SpriteId sprite) { platform_.Record(Call("DrawSprite", sprite)); }

void RecordingSurface::SetFont(const std::string& face, std::int32_t size, std::int32_t weight, bool italic,
                               bool underline, bool strikeout) {
    platform_.Record(Call("SetFont", face, size, weight, italic, underline, strikeout));
    // Kept for TextHeight, which measures with the size set last.
    fontSize_ = size;
}

std::int32_t RecordingSurface::TextHeight(const std::string& text) {
    if (text.empty()) return 0;
    // Neither the length of the text nor its line breaks count. With size 13 and a factor of 1.2,
    // 15.6 is rounded to 16.
    return static_cast<std::int32_t>(std::lround(fontSize_ * platform_.textHeightPerPixel));
}

void RecordingSurface::DrawText(const std::string& text, std::int32_t x, std::int32_t y, std::int32_t colour) {
    platform_.Record(Call("DrawText", text, x, y, colour));
}

void RecordingSurface::Flip() { platform_.Record(Call("Flip")); }

// ---- FakePlayer ---------------------------------------------------------------------

void FakePlayer::Play(const std::string& path, std::int32_t from, std::int32_t repeat) {
    platform_.Record(Call("Play", path, from, repeat));
    played.push_back(path);
    playing = true;
    // Neither `from` nor `repeat` changes the length. With `now` at 2000 and `playMs` at 5000 the
    // piece ends at 7000; playing again before then sets a new end.
    endsAt = platform_.now + playMs;
}

void FakePlayer::Stop() {
    platform_.Record(Call("Stop"));
    playing = false;
}

bool FakePlayer::IsPlaying() {
    // The end is noticed only when somebody asks, so `playing` can still be true after `endsAt`
    // until this runs. At exactly `endsAt` the piece is over.
    if (playing && platform_.now >= endsAt) playing = false;
    platform_.Record(Call("IsPlaying") + " -> " + Str(playing));
    return playing;
}

// ---- TestLog ----------------------------------------------------------------

std::vector<std::string> TestLog::CallsStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& c : calls) {
        // Looks at position 0 only, so a match further on does not count. The prefix CreateSprite
        // also finds CreateSpriteSurface; add the opening bracket to pick out one method.
        if (c.rfind(prefix, 0) == 0) out.push_back(c);
    }
    return out;
}

// ---- TestStartUp ------------------------------------------------------------

std::string TestStartUp::CommandLine() { return commandLine; }

// The use only affects the log line; the answer is the same for each.
std::string TestStartUp::DisplayProblem(DisplayUse use) {
    Record(Call("DisplayProblem", use == DisplayUse::Saver     ? "saver"
                                  : use == DisplayUse::Preview ? "preview"
                                                               : "dialog"));
    return displayProblem;
}

bool TestStartUp::PreviousInstance() {
    Record(Call("PreviousInstance") + " -> " + Str(previousInstance));
    return previousInstance;
}

// ---- TestWindows ------------------------------------------------------------

std::unique_ptr<FramePacer> TestWindows::FramePacerOf(WindowHandle window) {
    // Both callbacks keep `this`, so the pacer must not be used once this object is gone.
    return std::make_unique<FramePacerOfCalls>([this, window] { StartFrames(window); },
                                               [this, window] { StopFrames(window); });
}

void TestWindows::StartFrames(WindowHandle window) {
    // There is one frame clock for all windows, and the window that asked last gets the frames.
    frameWindow_ = window;
    // A running clock keeps its rhythm, and only the receiver changes. Otherwise, with `now` at
    // 100 and a period of 16 ms, the first frame is due at 116000 microseconds.
    if (clock_.FramesActive()) return;
    // The first frame is due one period from now.
    clock_.StartFrames(framePeriodMs * 1000ull, (now + framePeriodMs) * 1000, [this] {
        // Looked up anew at each frame, so a change of window takes effect at once and a window no
        // longer loaded gets nothing.
        if (WindowEvents* events = EventsOf(frameWindow_)) events->FrameDue();
    });
}

void TestWindows::StopFrames(WindowHandle window) {
    // A window that has lost the frames to another must not stop them for the new one.
    if (window == frameWindow_) clock_.StopFrames();
}

void TestWindows::Advance(std::uint64_t ms) {
    // The event clock's own loop without input: the virtual clock jumps to
    // whatever falls due next. Due times are whole milliseconds, since the
    // virtual clock only ever stands on them.
    if (endings > 0) {
        // After the program has ended time still passes, but no timer or frame fires.
        now += ms;
        return;
    }
    // The clock counts in microseconds from the same zero as `now`: advancing 50 ms from 100 runs
    // it until 150000. Setting `now` from inside the run lets handlers read the time at which they
    // fell due.
    clock_.RunUntil((now + ms) * 1000, [this](std::uint64_t us) { now = us / 1000; });
}

WindowEvents* TestWindows::EventsOf(WindowHandle window) {
    auto it = events_.find(window);
    return it == events_.end() ? nullptr : it->second;
}

// Null once the program has ended, so later keys and mouse events are dropped.
WindowEvents* TestWindows::InputTarget() { return endings > 0 ? nullptr : EventsOf(LastWindow()); }

void TestWindows::Deliver(EventResult result) {
    if (!result.endProgram) return;
    ++endings;
    endStatus = result.status;
}

void TestWindows::Key(std::int16_t keyCode, std::int16_t shift) {
    if (auto* e = InputTarget()) Deliver(e->KeyDown(keyCode, shift));
}

void TestWindows::MouseMove() {
    if (auto* e = InputTarget()) Deliver(e->MouseMoved());
}

void TestWindows::MouseClick() {
    if (auto* e = InputTarget()) Deliver(e->MouseButton());
}

void TestWindows::FocusLost() {
    // Does not go through InputTarget, so the window hears of it even after the program has ended.
    if (auto* e = EventsOf(LastWindow())) e->LostFocus();
}

WindowHandle TestWindows::LoadForm(FormKind kind, WindowEvents* events) {
    const WindowHandle window = nextWindow_++;
    Record(Call("LoadForm", kind == FormKind::Saver ? "Saver" : "Preview") + " -> " + Str(window));
    // The pointer is borrowed: the handler must live until UnloadForm removes it.
    events_[window] = events;
    styles_[window] = 0;
    return window;
}

void TestWindows::UnloadForm(WindowHandle window) {
    Record(Call("UnloadForm", window));
    // Acts only if this window is the one receiving frames.
    StopFrames(window);
    events_.erase(window);
}

void TestWindows::SetWindowText(WindowHandle window, const std::string& text) {
    Record(Call("SetWindowText", window, text));
}

void TestWindows::SetWindowVisible(WindowHandle window, bool visible) {
    Record(Call("SetWindowVisible", window, visible));
}

WindowHandle TestWindows::FindWindowByTitle(const std::string& title) {
    // Every listed title gets the same handle, so tests cannot tell two found windows apart by it.
    const WindowHandle found = topLevelTitles.count(title) ? 0x9000 : 0;
    Record(Call("FindWindowByTitle", title) + " -> " + Str(found));
    return found;
}

bool TestWindows::GetClientRect(WindowHandle window, Rect& rect) {
    Record(Call("GetClientRect", window));
    auto it = clientRects.find(window);
    // A window the test gave no rectangle fails, and `rect` keeps what it held.
    if (it == clientRects.end()) return false;
    rect = it->second;
    return true;
}

std::int32_t TestWindows::GetWindowStyle(WindowHandle window) {
    Record(Call("GetWindowStyle", window));
    return styles_[window];
}

void TestWindows::SetWindowStyle(WindowHandle window, std::int32_t style) {
    Record(Call("SetWindowStyle", window, style));
    styles_[window] = style;
}

void TestWindows::SetParent(WindowHandle child, WindowHandle parent) { Record(Call("SetParent", child, parent)); }

void TestWindows::SetOwner(WindowHandle window, WindowHandle owner) { Record(Call("SetOwner", window, owner)); }

void TestWindows::SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int cx, int cy,
                               std::uint32_t flags) {
    Record(Call("SetWindowPos", window, insertAfter, x, y, cx, cy, flags));
}

WindowHandle TestWindows::GetDesktopWindow() {
    Record(Call("GetDesktopWindow"));
    // GetWindowRect compares against this same number, so the two must change together.
    return 0x10;
}

bool TestWindows::GetWindowRect(WindowHandle window, Rect& rect) {
    Record(Call("GetWindowRect", window));
    if (window == 0x10) rect = desktop;
    return window == 0x10;
}

int TestWindows::ShowCursor(bool show) {
    // A count rather than a flag, as in Windows: after two hides it takes two shows to get back.
    cursorCount += show ? 1 : -1;
    Record(Call("ShowCursor", show));
    return cursorCount;
}

TimerId TestWindows::CreateTimer(std::uint32_t intervalMs, bool enabled, std::function<void()> onTick) {
    // The timer comes first since its id goes into the log. `onTick` is moved away here and must
    // not be used below.
    const TimerId id = clock_.CreateTimer(intervalMs, enabled, std::move(onTick));
    Record(Call("CreateTimer", intervalMs, enabled) + " -> " + Str(id));
    return id;
}

void TestWindows::SetTimerEnabled(TimerId timer, bool enabled) {
    Record(Call("SetTimerEnabled", timer, enabled));
    clock_.SetTimerEnabled(timer, enabled);
}

// Returns at once; the test plays the part of the loop through Advance and the input methods.
int TestWindows::RunMessageLoop() {
    Record(Call("RunMessageLoop"));
    return 0;
}

// ---- TestDisplay ------------------------------------------------------------

std::int32_t TestDisplay::GetBitsPerPixel(WindowHandle window) {
    Record(Call("GetBitsPerPixel", window));
    return bitsPerPixel;
}

bool TestDisplay::EnumDisplayMode(std::int32_t index, DisplayMode& mode) {
    Record(Call("EnumDisplayMode", index));
    // Callers can count up from 0 until this fails: with three modes, 0 to 2 succeed and 3 returns
    // false, leaving `mode` untouched.
    if (index < 0 || index >= static_cast<std::int32_t>(modes.size())) return false;
    mode = modes[static_cast<std::size_t>(index)];
    return true;
}

ScreenMetrics TestDisplay::Screen() {
    Record(Call("Screen"));
    return screen;
}

// ---- TestSystem -------------------------------------------------------------

void TestSystem::SetScreenSaverRunning(bool running) {
    Record(Call("SetScreenSaverRunning", running));
    screenSaverRunning = running;
}

void TestSystem::ChangePassword(WindowHandle owner) { Record(Call("ChangePassword", owner)); }

void TestSystem::MessageBox(const std::string& text, const std::string& title, std::uint32_t flags) {
    // The text is left out of the log line and can be read in `messageBoxes`.
    Record(Call("MessageBox", title, flags));
    messageBoxes.push_back({text, title, flags});
}

// ---- TestClock --------------------------------------------------------------

std::uint32_t TestClock::GetTickCount() {
    // Wraps at 32 bits like the Windows tick count: a start of 4294967040 with `now` at 512 gives
    // 256. A start near the top lets a test cross the wrap.
    return static_cast<std::uint32_t>(tickStart + static_cast<std::uint32_t>(now));
}

double TestClock::SecondsSinceMidnight() {
    // Starts over at midnight: a start of 86399.5 plus 1000 ms gives 0.5.
    return std::fmod(daySecondsStart + static_cast<double>(now) / 1000.0, 86400.0);
}

// Knows three patterns; any other comes back unchanged and so shows up in the text.
std::string TestClock::FormatDate(const std::string& pattern) {
    if (pattern == "dddd") return kWeekdays[date.weekday % 7];
    if (pattern == "d") return std::to_string(date.day);
    // Months count from 1, so `date.month` must be at least 1.
    if (pattern == "mmm") return kMonths[(date.month - 1) % 12];
    return pattern;
}

std::string TestClock::FormatTime() {
    // Fractions are cut off, not rounded: 3725.9 becomes 3725 and is written 01:02:05.
    const auto s = static_cast<long>(SecondsSinceMidnight());
    char text[48];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    return text;
}

float TestClock::Rnd() {
    // Scripted values go first, in order. The generator is not touched until they run out, so they
    // do not shift its sequence.
    if (randomsUsed_ < scriptedRandoms.size()) return scriptedRandoms[randomsUsed_++];
    return random_.Next();
}

// ---- TestStore --------------------------------------------------------------

bool TestStore::TakeMusicRole(std::int16_t& position) {
    // Only the call that gains the role reads the recorded position; later calls while it is held
    // leave `position` alone, as does a recorded 0.
    if (musicRole && !musicRoleHeld_) {
        musicRoleHeld_ = true;
        if (recordedMusicPosition != 0) position = recordedMusicPosition;
    }
    // Losing the role is remembered too, so gaining it again reads the recorded position once
    // more.
    musicRoleHeld_ = musicRole;
    return musicRole;
}

void TestStore::RecordMusicPosition(std::int16_t position) { recordedMusicPosition = position; }

std::string TestStore::GetSetting(const std::string& app, const std::string& section, const std::string& key,
                                  const std::string& def) {
    Record(Call("GetSetting", app, section, key, def));
    // Found by key alone: `app` and `section` are only logged, so the same key in two sections
    // shares one value.
    auto it = store.find(key);
    return it == store.end() ? def : it->second;
}

std::string TestStore::SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                                   const std::string& value) {
    Record(Call("SaveSetting", app, section, key, value));
    // A refused write is in the call log but changes neither `store` nor `storeWrites`.
    if (!storeRefusal.empty()) return storeRefusal;
    store[key] = value;
    storeWrites.push_back(key + "=" + value);
    return {};
}

// ---- TestPictures -----------------------------------------------------------

std::string TestPictures::PicturesProblem(const std::string& folder) {
    Record(Call("PicturesProblem", folder));
    return picturesProblem;
}

// ---- TestPlatform -----------------------------------------------------------

TestPlatform::TestPlatform() = default;
TestPlatform::~TestPlatform() = default;

std::unique_ptr<SpriteSurface> TestPlatform::CreateSpriteSurface(WindowHandle window) {
    Record(Call("CreateSpriteSurface", window));
    auto s = std::make_unique<RecordingSurface>(*this, FramePacerOf(window));
    // The caller owns the surface; this plain pointer is valid only as long as the caller keeps
    // it, and the next surface replaces it. `player` below works the same way.
    surface = s.get();
    return s;
}

std::unique_ptr<MidiPlayer> TestPlatform::CreateMidiPlayer(WindowHandle window) {
    Record(Call("CreateMidiPlayer", window));
    auto p = std::make_unique<FakePlayer>(*this);
    player = p.get();
    return p;
}

std::unique_ptr<SetupView> TestPlatform::CreateSetupView() {
    Record(Call("CreateSetupView"));
    // Without a factory the dialog fails by exception, so tests that open it must set one first.
    if (!setupViewFactory) throw std::runtime_error("the settings dialog cannot be shown without a display");
    return setupViewFactory();
}

void TestPlatform::SetPreviewPicture(WindowHandle window, const std::vector<std::uint8_t>& jpeg) {
    // Logs the size of the picture in bytes, not its contents.
    Record(Call("SetPreviewPicture", window, jpeg.size()));
}

}  // namespace gw::test

// The saver window's life: its load steps, its input rules and its
// close-down.
#include "scene/form1.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace gw {

namespace {
constexpr std::int16_t kKeyQ = 81;
constexpr std::int16_t kKeyS = 83;
}  // namespace

std::int32_t RoundHalfEven(double value) { return static_cast<std::int32_t>(std::nearbyint(value)); }

Form1::Form1(Platform& platform, OtherForms& others) : platform_(platform), others_(others) {}

Form1::~Form1() = default;

WindowHandle Form1::hWnd() {
    Load();
    return window_;
}

void Form1::Load() {
    if (loaded_) return;
    loaded_ = true;
    window_ = platform_.LoadForm(FormKind::Saver, this);
    sprites_ = platform_.CreateSpriteSurface(window_);
    player_ = platform_.CreateMidiPlayer(window_);
    TimerMidi = platform_.CreateTimer(1200, true, [this] { TimerMidiTick(); });
    Timer2 = platform_.CreateTimer(1000, false, [this] { Timer2Tick(); });
    LoadSteps();
}

void Form1::LoadSteps() {
    // 1. First run and settings. A store that refuses the first-run values
    // is told of once; the saver cannot wait on a box, so it runs on what
    // the store holds, a missing key as its first run would have stored it.
    MissingKeys missing = MissingKeys::ReadDefault;
    if (FirstRunPending(platform_)) {
        const std::string problem = SetRegistry(platform_);
        if (!problem.empty()) {
            std::fprintf(stderr, "gravewaltz: %s; the settings are not saved, and the saver runs on those it read\n",
                         problem.c_str());
            std::fflush(stderr);
            missing = MissingKeys::FirstRunValue;
        }
    }
    Settings = GetSettings(
        platform_, [this] { platform_.SetTimerEnabled(TimerMidi, false); }, Overrides, missing);
    // 2. The cursor hides for the whole run.
    platform_.ShowCursor(false);
    cursorHidden_ = true;
    // 3. Where the pictures and tunes lie.
    AssetFolder = kAssetFolder;
    // 4, 5. The hosted controls and the window stay invisible until start-up
    // places the window.
    platform_.SetWindowVisible(window_, false);
    // 6. First values of the motion.
    Ghost1DirX = 1;
    Ghost1DirY = 1;
    Ghost2DirX = 1;
    Ghost2DirY = 1;
    HallowScale = 146;
    HallowScaleDir = 1;
    // 7. The sound-off count.
    if (Settings.SoundOff != 0) {
        SoundOff();
        platform_.SetTimerEnabled(Timer2, true);
    }
    // 8. The display and the cast.
    OpenDirectDrawSession();
    // 9.
    SceneReady = true;
}

EventResult Form1::MouseMoved() {
    if (!SceneReady) return kGoOn;
    if (MouseMoves < std::numeric_limits<std::int16_t>::max()) ++MouseMoves;
    if (MouseMoves == Settings.MouseSen) return CloseDown();
    if (MouseMoveStart == 0) {
        MouseMoveStart = RoundHalfEven(platform_.SecondsSinceMidnight());
    } else if (platform_.SecondsSinceMidnight() - MouseMoveStart > 10.0) {
        MouseMoveStart = 0;
        MouseMoves = 0;
    }
    return kGoOn;
}

EventResult Form1::MouseButton() { return CloseDown(); }

EventResult Form1::KeyDown(std::int16_t keyCode, std::int16_t /*shift*/) {
    if (keyCode == kKeyQ) {
        platform_.SetTimerEnabled(TimerMidi, false);
        player_->Stop();
    } else if (keyCode == kKeyS) {
        platform_.SetTimerEnabled(TimerMidi, true);
    } else {
        return CloseDown();
    }
    return kGoOn;
}

void Form1::LostFocus() { platform_.ShowCursor(true); }

void Form1::Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    if (player_) player_->Stop();
    platform_.ShowCursor(true);
    cursorHidden_ = false;
}

EventResult Form1::CloseDown() {
    platform_.ShowCursor(true);
    sprites_->CloseSession();
    platform_.SetScreenSaverRunning(false);
    screenSaverFlagSet_ = false;
    player_->Stop();
    others_.UnloadSetup();
    others_.UnloadPreview();
    Unload();
    platform_.UnloadForm(window_);
    return EndProgram(0);
}

void Form1::RestoreAfterError() {
    if (cursorHidden_) {
        platform_.ShowCursor(true);
        cursorHidden_ = false;
    }
    if (screenSaverFlagSet_) {
        platform_.SetScreenSaverRunning(false);
        screenSaverFlagSet_ = false;
    }
}

SpriteId Form1::Spr(const std::string& slot) const {
    // The slot keeps the number as text; an empty slot names no sprite.
    std::int32_t value = 0;
    for (char c : slot) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
    }
    return SpriteId{value};
}

}  // namespace gw

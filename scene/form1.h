// Form1: the full-screen saver window. It hosts the sprite surface, the MIDI
// player, the mode list and two timers, and owns all run-time state of the
// saver: the settings record, the sprite slots, the motion fields and the
// music fields. Its procedures are spread over the files of scene/, one
// file for each of its jobs; its music procedures run those of music/ on
// its music fields.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/midi_player.h"
#include "components/sprite_surface.h"
#include "contract/platform.h"
#include "music/music.h"
#include "settings/settings_store.h"

namespace gw {

// A list box that only stores texts and one selected entry.
struct ListBox {
    std::vector<std::string> items;
    int selected = -1;

    int AddItem(const std::string& text) {
        items.push_back(text);
        return static_cast<int>(items.size()) - 1;
    }
    std::string SelectedText() const {
        return selected >= 0 && selected < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(selected)]
                                                                          : std::string();
    }
};

// The other windows of the program that the close-down unloads.
class OtherForms {
public:
    virtual ~OtherForms() = default;
    virtual void UnloadSetup() = 0;
    virtual void UnloadPreview() = 0;
};

class Form1 : public WindowEvents, public MusicFields {
public:
    Form1(Platform& platform, OtherForms& others);
    ~Form1() override;

    // Loads the window: its load steps run once; loading it again does
    // nothing. May end the program (ProgramExit) when the display is refused.
    void Load();
    bool Loaded() const { return loaded_; }
    // The window's handle; reading it loads the window.
    WindowHandle hWnd();

    // Events of the window and of its sprite surface.
    void FrameDue() override;
    EventResult MouseMoved() override;
    EventResult MouseButton() override;
    EventResult KeyDown(std::int16_t keyCode, std::int16_t shift) override;
    void LostFocus() override;
    void Unload() override;

    // Ends the program: cursor, session, screen-saver flag, music, windows;
    // the result tells the message loop to end it with status 0.
    EventResult CloseDown();

    // Puts back what the program changed when a run-time error ends it.
    void RestoreAfterError();
    // Start-up reports here that it told the system a saver is running.
    void NoteScreenSaverRunning() { screenSaverFlagSet_ = true; }

    // ---- the window's state (read by tests and benchmarks) ---------------
    static constexpr const char* kAssetFolder = "C:\\Corvantis\\Gravewaltz\\";
    // The drawing session's size: the scene's coordinates.
    static constexpr std::int32_t kSessionWidth = 1024;
    static constexpr std::int32_t kSessionHeight = 768;

    // Load steps and input.
    std::string AssetFolder;
    bool SceneReady = false;
    std::int16_t MouseMoves = 0;
    std::int32_t MouseMoveStart = 0;
    SettingsRecord Settings;
    // Set by start-up from the command line before the window loads: texts
    // that stand in for stored settings this run, and the message's size.
    SettingsOverrides Overrides;
    static constexpr std::int16_t kMessageSize = 38;  // the scene's own size of the message
    std::int16_t MessageSize = kMessageSize;

    // Display check.
    std::vector<DisplayMode> DisplayModes;
    std::int32_t ModeIndex = 0;
    ListBox List1;

    // Sprite slots: each holds its sprite's number as decimal text.
    std::string SprBackground, SprCalendar, SprHalloween, SprSkel1, SprSkel2, SprSkel3, SprGhost1, SprWitchDance,
        SprCrow, SprGhost2, SprWitchFly;

    // Frame composition.
    std::uint32_t HallowTick = 0;
    std::uint32_t WitchTick = 0;
    std::uint32_t GhostTick = 0;

    // Motion.
    std::int16_t HallowScale = 0;
    std::int16_t HallowScaleDir = 0;
    float WitchPhase = 0;
    std::int16_t WitchX = 0;
    std::int16_t Ghost1DirX = 0, Ghost1DirY = 0, Ghost1X = 0, Ghost1Y = 0;
    std::int16_t Ghost2DirX = 0, Ghost2DirY = 0, Ghost2X = 0, Ghost2Y = 0;

    // Music: MidiIndex, SoundOffLimit, SoundOffCount, TimerMidi and Timer2
    // (MusicFields, music/music.h).

    // ---- procedures ----------------------------------------------------------
    void OpenDirectDrawSession();
    void ScaleHallow();
    void MoveWitch();
    void MoveGhost1();
    void MoveGhost2();
    // The music procedures (music/music.h) on this window's fields.
    void MidiSounds() { gw::MidiSounds(Music()); }
    void MidiSoundsCheckedNext() { gw::MidiSoundsCheckedNext(Music()); }
    void SoundOff() { gw::SoundOff(Music()); }
    void TimerMidiTick() { gw::TimerMidiTick(Music()); }
    void Timer2Tick() { gw::Timer2Tick(Music()); }

private:
    void LoadSteps();
    // Second half of OpenDirectDrawSession: creates and loads every sprite.
    void LoadSprites();
    void FrameStep(const std::string& slot);
    // A ghost's fields as MoveGhost reads and turns them: where the ghost
    // stood when it was read, and its step on each axis. Two types, so that
    // the one cannot be passed for the other.
    struct GhostPosition {
        std::int16_t& x;
        std::int16_t& y;
    };
    struct GhostStep {
        std::int16_t& dirX;
        std::int16_t& dirY;
    };
    void MoveGhost(const std::string& slot, GhostPosition position, GhostStep step);
    [[noreturn]] void RefuseDisplay(const std::string& message);
    SpriteId Spr(const std::string& slot) const;
    MusicContext Music() { return {*this, Settings, AssetFolder, *player_, platform_, platform_}; }

    Platform& platform_;
    OtherForms& others_;
    WindowHandle window_ = 0;
    bool loaded_ = false;
    bool unloaded_ = false;
    bool cursorHidden_ = false;
    bool screenSaverFlagSet_ = false;
    std::unique_ptr<SpriteSurface> sprites_;
    std::unique_ptr<MidiPlayer> player_;
};

// Whole seconds of a time of day, a half rounded to the even neighbour.
std::int32_t RoundHalfEven(double value);

}  // namespace gw

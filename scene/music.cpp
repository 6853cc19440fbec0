// The playlist of up to seven tunes, polled every 1200 ms, and the count
// that switches the music off after the chosen number of minutes.
#include <cstdint>

#include "scene/form1.h"
#include "settings/settings_keys.h"

namespace gw {

namespace {

// The sound-off table: each time the settings dialog offers
// (kSoundOffMinutes) allows that many minutes of 60 seconds; any other
// value allows none.
constexpr std::int16_t kSecondsPerMinute = 60;
static_assert(kSoundOffMinutes.back() <= INT16_MAX / kSecondsPerMinute, "the seconds fit the limit");

constexpr std::int32_t kCountWraps = 86398;

std::int16_t NextPlace(std::int16_t index) { return index == 7 ? 1 : static_cast<std::int16_t>(index + 1); }

}  // namespace

void Form1::SoundOff() {
    for (std::int16_t minutes : kSoundOffMinutes) {
        if (minutes == Settings.SoundOff) SoundOffLimit = static_cast<std::int16_t>(minutes * kSecondsPerMinute);
    }
}

void Form1::MidiSoundsCheckedNext() {
    if (Settings.MIDI[static_cast<std::size_t>(MidiIndex)] == 0) MidiIndex = NextPlace(MidiIndex);
}

void Form1::MidiSounds() {
    const std::int16_t n = MidiIndex;
    const std::int16_t flag = Settings.MIDI[static_cast<std::size_t>(n)];
    if (flag == 1) {
        player_->Play(AssetFolder + "midi" + std::to_string(n) + ".mid", 0, -1);
    } else if (flag == 0) {
        MidiIndex = NextPlace(MidiIndex);
    }
    platform_.SetTimerEnabled(TimerMidi, true);
}

void Form1::TimerMidiTick() {
    if (player_->IsPlaying()) return;
    // One instance plays for all screens; the others keep polling, so that
    // one of them goes on with the playlist once the player has gone.
    std::int16_t position = MidiIndex;
    if (!platform_.TakeMusicRole(position)) return;
    if (position >= 0 && position <= 7) MidiIndex = position;
    ++MidiIndex;
    if (MidiIndex == 8) MidiIndex = 1;
    MidiSoundsCheckedNext();
    MidiSounds();
    platform_.RecordMusicPosition(MidiIndex);
}

void Form1::Timer2Tick() {
    if (Settings.SoundOff == 0) return;
    ++SoundOffCount;
    if (SoundOffCount >= SoundOffLimit) {
        player_->Stop();
        platform_.SetTimerEnabled(TimerMidi, false);
    }
    if (SoundOffCount > kCountWraps) SoundOffCount = 0;
}

}  // namespace gw

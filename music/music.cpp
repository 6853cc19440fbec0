// The playlist of up to seven tunes, polled every 1200 ms, and the count
// that switches the music off after the chosen number of minutes.
#include <cstdint>

#include "music/music.h"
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

void SoundOff(const MusicContext& music) {
    for (std::int16_t minutes : kSoundOffMinutes) {
        if (minutes == music.settings.SoundOff)
            music.fields.SoundOffLimit = static_cast<std::int16_t>(minutes * kSecondsPerMinute);
    }
}

void MidiSoundsCheckedNext(const MusicContext& music) {
    MusicFields& f = music.fields;
    if (music.settings.MIDI[static_cast<std::size_t>(f.MidiIndex)] == 0) f.MidiIndex = NextPlace(f.MidiIndex);
}

void MidiSounds(const MusicContext& music) {
    MusicFields& f = music.fields;
    const std::int16_t n = f.MidiIndex;
    const std::int16_t flag = music.settings.MIDI[static_cast<std::size_t>(n)];
    if (flag == 1) {
        music.player.Play(music.assetFolder + "midi" + std::to_string(n) + ".mid", 0, -1);
    } else if (flag == 0) {
        f.MidiIndex = NextPlace(f.MidiIndex);
    }
    music.loop.SetTimerEnabled(f.TimerMidi, true);
}

void TimerMidiTick(const MusicContext& music) {
    MusicFields& f = music.fields;
    if (music.player.IsPlaying()) return;
    // One instance plays for all screens; the others keep polling, so that
    // one of them goes on with the playlist once the player has gone.
    std::int16_t position = f.MidiIndex;
    if (!music.store.TakeMusicRole(position)) return;
    if (position >= 0 && position <= 7) f.MidiIndex = position;
    ++f.MidiIndex;
    if (f.MidiIndex == 8) f.MidiIndex = 1;
    MidiSoundsCheckedNext(music);
    MidiSounds(music);
    music.store.RecordMusicPosition(f.MidiIndex);
}

void Timer2Tick(const MusicContext& music) {
    MusicFields& f = music.fields;
    if (music.settings.SoundOff == 0) return;
    ++f.SoundOffCount;
    if (f.SoundOffCount >= f.SoundOffLimit) {
        music.player.Stop();
        music.loop.SetTimerEnabled(f.TimerMidi, false);
    }
    if (f.SoundOffCount > kCountWraps) f.SoundOffCount = 0;
}

}  // namespace gw

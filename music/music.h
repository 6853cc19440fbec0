// The saver's music: the playlist of up to seven tunes, polled every 1200 ms,
// and the count that switches the music off after the chosen number of
// minutes. The fields are the saver window's music fields (Form1 holds them);
// the procedures act on them through the window's player, the platform's
// loop and store, and the settings record.
#pragma once

#include <cstdint>
#include <string>

#include "components/midi_player.h"
#include "contract/platform.h"
#include "settings/settings_store.h"

namespace gw {

// The saver window's music fields.
struct MusicFields {
    std::int16_t MidiIndex = 0;
    std::int16_t SoundOffLimit = 0;
    std::int32_t SoundOffCount = 0;
    TimerId TimerMidi = 0;
    TimerId Timer2 = 0;
};

// What the music procedures work with: the fields above and the parts of the
// window they read or drive.
struct MusicContext {
    MusicFields& fields;
    const SettingsRecord& settings;
    const std::string& assetFolder;
    MidiPlayer& player;
    PlatformLoop& loop;    // the playlist poll's timer
    PlatformStore& store;  // the music role and the position left behind
};

// Sets SoundOffLimit from the chosen minutes.
void SoundOff(const MusicContext& music);
// Skips the current playlist place when its tune is not chosen.
void MidiSoundsCheckedNext(const MusicContext& music);
// Plays the tune of the current place, or moves on when it is not chosen.
void MidiSounds(const MusicContext& music);
// The playlist poll: when the player is silent, the next tune.
void TimerMidiTick(const MusicContext& music);
// The sound-off count: once the time has passed, the music stops.
void Timer2Tick(const MusicContext& music);

}  // namespace gw

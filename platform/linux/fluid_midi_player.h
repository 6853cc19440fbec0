// The Linux MIDI player: FluidSynth renders the tunes with a General MIDI
// soundfont, SDL's audio device (or a WAV file) carries the sound out.
//
// Pieces, from the bottom up:
//   audio_format.h     - the rendered format: rate, channels, block size;
//   sound_logs.h       - ALSA's log kept off stderr;
//   soundfont_search.h - FindSoundfont, the soundfont the player uses;
//   synth_engine.h     - SynthEngine: synthesizer + soundfont + file player,
//                        without output; its calls must be serialized by
//                        the owner; FluidEngine (fluid_engine.h) in the
//                        music module, loaded by the first Play;
//   wav_writer.h       - WavWriter: the real-time WAV file output;
//   CreateFluidMidiPlayer - the MidiPlayer the saver uses.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "components/midi_player.h"
#include "platform/linux/soundfont_search.h"
#include "platform/linux/synth_engine.h"

namespace gw {

// Options of the player, normally taken from the environment.
struct FluidPlayerOptions {
    std::string soundfont;   // empty: no soundfont, silent
    std::string audioFile;   // non-empty: write the music to this WAV file
                             // instead of the sound device
    SynthEngineFactory makeEngine;  // empty: the music module's (LoadSynthEngine)
};

// Options from the environment: GRAVEWALTZ_SOUNDFONT, GRAVEWALTZ_AUDIO_FILE.
FluidPlayerOptions FluidPlayerOptionsFromEnvironment();

// Maps a path of the saver's own form onto a file of this machine; empty
// when the path lies outside the saver's asset folder.
using MidiPathResolver = std::function<std::string(const std::string&)>;

std::unique_ptr<MidiPlayer> CreateFluidMidiPlayer(MidiPathResolver resolve, const FluidPlayerOptions& options);
// The player the saver uses: options from the environment.
std::unique_ptr<MidiPlayer> CreateFluidMidiPlayer(MidiPathResolver resolve);

}  // namespace gw

// The Linux player's synthesizer: FluidSynth with a General MIDI soundfont
// and its file player, rendering into memory (audio_format.h); the player
// (fluid_midi_player.h) carries the sound out. It is built into the music
// module (synth_engine.h), which alone links FluidSynth.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "components/smf_info.h"
#include "platform/linux/audio_format.h"
#include "platform/linux/soundfont_search.h"
#include "platform/linux/synth_engine.h"

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_player_t fluid_player_t;
typedef struct _fluid_voice_t fluid_voice_t;

namespace gw {

// The synthesizer's gain. The tunes are arranged to one loudness (about
// -24 LUFS at FluidSynth's default gain of 0.2, their loudest true peak
// -4.3 dBTP); at this gain they play near -22 LUFS with every peak under
// -1 dBTP, so the limiter is a safety only and never shapes a tune. The
// tunes' loudness test renders at this gain.
constexpr double kFluidGain = 0.27;

// Synthesizer, soundfont and file player. Not thread-safe: the owner
// serializes every call, rendering included, except UseSoundfont, Prepare
// and Playing (see there).
class FluidEngine final : public SynthEngine {
public:
    // Loads the soundfont (samples on demand): the engine's own, which plays
    // every tune that is given no other (UseSoundfont). Null with `error`
    // set when the synthesizer cannot be made or the soundfont cannot be
    // loaded.
    // `dynamicSamples` false reads every sample at once (for comparison).
    static std::unique_ptr<FluidEngine> Create(const std::string& soundfont, std::string& error,
                                               bool dynamicSamples = true);
    ~FluidEngine() override;
    FluidEngine(const FluidEngine&) = delete;
    FluidEngine& operator=(const FluidEngine&) = delete;

    // The soundfont the next tune plays with: a tune's own (made from the
    // engine's own, soundfont_search.h, which holds its samples: they are
    // read from there where `font.samples` says, fluid_tune_font.h), or the
    // engine's own (`font.samples` empty). Loaded in place of the one in
    // use unless it is that one; a tune's own is let go by the Stop after
    // its tune, so that its instruments are held only while it plays. Only
    // after Stop and before the Prepare of the tune, and like Prepare it may
    // run while another thread renders. False with `error` set when the
    // soundfont cannot be loaded: the engine then has none until the next
    // call (the player asks for its own then), and a Start without one
    // loads the engine's own.
    bool UseSoundfont(const SoundfontChoice& font, std::string& error) override;
    // Reads the samples of the instruments a tune uses into memory, so that
    // its program changes find them there instead of reading them from the
    // soundfont in the rendering thread, and notes where its last note
    // lies. Only after Stop and before the Start of that very file;
    // may run while another thread renders (FluidSynth's own lock covers
    // it, and no file player runs then to contend for that lock).
    void Prepare(const SmfInfo& info) override;
    // Starts a checked MIDI file from its start, ending whatever played.
    // Prepares it first unless Prepare was called since the last Stop.
    bool Start(const std::vector<std::uint8_t>& smf) override;
    // Ends the file at once: the player is dropped and every voice cut, and
    // the instruments' samples are let go, their memory given back to the
    // system.
    void Stop() override;
    // True from a Start until the tune has been heard to its end: its last
    // note has started and its sound has died away (no voice is left, or
    // every note is released and the output has fallen below kSilence), or
    // kTailSeconds of audio have passed since its last event (a bell rings
    // for twenty seconds, a note without its note-off for ever). Events
    // that follow the last sound (note-offs of notes long faded, a closing
    // rest) are not waited for: they cannot be heard. Decided by the
    // rendering, block by block; the one call that any thread may make at
    // any time.
    bool Playing() const override { return playing_.load(std::memory_order_acquire); }
    // True once the file player has passed the file's last event (its last
    // notes may still ring).
    bool EventsDone();

    // Renders interleaved stereo frames; this is also what moves the file
    // player on, so the sequencing runs in the rendering thread.
    void RenderFloat(float* out, int frames) override;
    void RenderS16(std::int16_t* out, int frames) override;
    // FluidSynth writes its own errors to stderr; from the first Create on
    // they are kept instead of printed: the last one, for the player to
    // quote.
    std::string TakeError() override;

    // Output level (of full scale) below which a released note is no longer
    // heard: -60 dB.
    static constexpr float kSilence = 0.001f;
    // The longest a tune goes on after its last event.
    static constexpr int kTailSeconds = 3;

private:
    FluidEngine() = default;
    void DropPlayer();
    void Reset();
    bool Load(const std::string& soundfont, std::string& error);
    void Unload();
    float Limit(float* out, int frames);
    void Follow(float peak, int frames);
    bool NoteHeld();

    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    fluid_player_t* player_ = nullptr;
    int sfontId_ = -1;  // FLUID_FAILED: none loaded
    std::string ownSoundfont_;  // the one of Create
    std::string loaded_;  // the one loaded
    bool dirty_ = false;  // a tune was started since the last reset
    bool prepared_ = false;  // Prepare ran since the last reset
    std::atomic<bool> playing_{false};
    std::int64_t tailFrames_ = 0;  // rendered since the last event
    std::uint64_t lastNoteTick_ = 0;  // of the file prepared
    // Where the tune's own font loaded reads its samples.
    std::shared_ptr<const TuneFontSamples> samples_;
    std::vector<fluid_voice_t*> voices_;
    std::vector<float> floats_;
    float limiterGain_ = 1.0f;
};

}  // namespace gw

// The Linux player's synthesizer. See fluid_engine.h.

#include "platform/linux/fluid_engine.h"

#include <fluidsynth.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/linux/fluid_tune_font.h"

namespace gw {

namespace {

// The limiter: output never exceeds this level; the gain it takes away
// comes back with this time constant.
constexpr float kCeiling = 0.95f;
constexpr double kLimiterReleaseSeconds = 0.25;
// The channels of a MIDI file, and the synthesizer's extra channels that
// hold the instruments of the coming tune.
constexpr int kMidiChannels = 16;
constexpr int kHoldChannels = 16;
// A bank offset past every bank a MIDI file can select (14 bits, and the
// drum bank 128).
constexpr int kBanksOutOfReach = 1 << 20;

std::mutex g_fluidLogMutex;
std::string g_fluidLastError;

void FluidLog(int level, const char* message, void*) {
    if (level <= FLUID_ERR && message) {
        std::lock_guard lock(g_fluidLogMutex);
        g_fluidLastError = message;
    }
}

// From the first call on (in any thread, any number of times) FluidSynth's
// messages are kept instead of printed.
void QuietFluidLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
            fluid_set_log_function(level, FluidLog, nullptr);
        }
    });
}

std::string TakeFluidError() {
    std::lock_guard lock(g_fluidLogMutex);
    std::string e;
    e.swap(g_fluidLastError);
    return e;
}

}  // namespace

std::unique_ptr<FluidEngine> FluidEngine::Create(const std::string& soundfont, std::string& error,
                                                 bool dynamicSamples) {
    // The player has looked at the soundfont's header (CheckSoundfont);
    // loading it tells the rest.
    QuietFluidLog();
    std::unique_ptr<FluidEngine> e(new FluidEngine);
    e->settings_ = new_fluid_settings();
    if (!e->settings_) {
        error = "the synthesizer cannot be set up";
        return nullptr;
    }
    fluid_settings_setnum(e->settings_, "synth.sample-rate", kSampleRate);
    fluid_settings_setnum(e->settings_, "synth.gain", kFluidGain);
    // Only the samples of the instruments a tune selects are read into
    // memory: some 40 MB instead of the whole 140 MB font.
    fluid_settings_setint(e->settings_, "synth.dynamic-sample-loading", dynamicSamples ? 1 : 0);
    // The file player runs off the synthesizer's sample clock, that is in
    // whichever thread renders, not in a timer thread of its own.
    fluid_settings_setstr(e->settings_, "player.timing-source", "sample");
    // The player would reset the synthesizer when it loads a file, giving
    // every channel its power-on piano again; Start resets it instead.
    fluid_settings_setint(e->settings_, "player.reset-synth", 0);
    // Channels 17 to 32 hold the instruments of the coming tune (Prepare).
    fluid_settings_setint(e->settings_, "synth.midi-channels", kMidiChannels + kHoldChannels);
    e->synth_ = new_fluid_synth(e->settings_);
    if (!e->synth_) {
        std::string why = TakeFluidError();
        error = "the synthesizer cannot be started" + (why.empty() ? "" : " (" + why + ")");
        return nullptr;
    }
    // Every soundfont is read through the engine's loader: a tune's own
    // takes its samples from the engine's own soundfont.
    AddTuneFontLoader(e->settings_, e->synth_);
    e->ownSoundfont_ = soundfont;
    if (!e->Load(soundfont, error)) return nullptr;
    // Until a tune plays, no samples are needed at all.
    e->Reset();
    return e;
}

bool FluidEngine::Load(const std::string& soundfont, std::string& error) {
    // Not given to the channels here: they have no instrument, and a
    // tune's are chosen by its Prepare.
    sfontId_ = fluid_synth_sfload(synth_, soundfont.c_str(), 0);
    if (sfontId_ == FLUID_FAILED) {
        std::string why = TakeFluidError();
        error = "soundfont " + soundfont + " cannot be loaded" + (why.empty() ? "" : " (" + why + ")");
        return false;
    }
    loaded_ = soundfont;
    return true;
}

// The channels hold no instrument of it (Reset): its instruments and
// samples go at once.
void FluidEngine::Unload() {
    if (sfontId_ == FLUID_FAILED) return;
    fluid_synth_sfunload(synth_, sfontId_, 0);
    sfontId_ = FLUID_FAILED;
    loaded_.clear();
    samples_.reset();
    malloc_trim(0);
}

bool FluidEngine::UseSoundfont(const SoundfontChoice& font, std::string& error) {
    if (sfontId_ != FLUID_FAILED && font.soundfont == loaded_) return true;
    Unload();
    if (!font.samples.soundfont.empty()) samples_ = RegisterTuneFont(font.soundfont, font.samples);
    if (Load(font.soundfont, error)) return true;
    samples_.reset();
    return false;
}

FluidEngine::~FluidEngine() {
    DropPlayer();
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
}

void FluidEngine::DropPlayer() {
    playing_ = false;
    if (!player_) return;
    fluid_player_stop(player_);
    delete_fluid_player(player_);
    player_ = nullptr;
}

// Controllers, programs and effects back to their power-on state, then
// every voice off at once, so that nothing of a tune hangs on. In this
// order: the reset alone lets the voices ring out their release, and a
// reset after the cut would bring that release back. Last, every channel
// loses its instrument: with samples loaded on demand, an instrument on a
// channel holds its samples in memory, and between tunes none is needed.
// The reset would give every channel the power-on piano and drum kit, and
// read their samples (some 18 MB) only for them to be let go: while it
// runs the soundfont's banks lie out of reach (a bank offset no MIDI bank
// reaches), so that it finds no instrument to give and reads nothing. The
// state after it is the same: the channels end without an instrument
// either way.
void FluidEngine::Reset() {
    const auto letGo = [this] {
        fluid_synth_all_sounds_off(synth_, -1);
        for (int c = 0; c < kMidiChannels + kHoldChannels; ++c) fluid_synth_unset_program(synth_, c);
    };
    letGo();
    if (sfontId_ != FLUID_FAILED) fluid_synth_set_bank_offset(synth_, sfontId_, kBanksOutOfReach);
    fluid_synth_system_reset(synth_);
    if (sfontId_ != FLUID_FAILED) fluid_synth_set_bank_offset(synth_, sfontId_, 0);
    letGo();
    prepared_ = false;
    // What was let go goes back to the system: the allocator would keep
    // the freed samples that had no pages of their own and, after the
    // soundfont's load, the parser's lists (some 2 MB), so that the saver
    // went on holding its largest tune's memory between tunes. About a
    // millisecond; the next tune's samples take their pages afresh.
    malloc_trim(0);
}

void FluidEngine::Prepare(const SmfInfo& info) {
    // Channels that play before choosing an instrument get the power-on
    // one (piano, or the standard kit on the drum channel).
    for (int c = 0; c < kMidiChannels; ++c) {
        if (info.defaultProgramChannels & (1u << c)) fluid_synth_program_change(synth_, c, 0);
    }
    // The instruments of the program changes wait on the holding channels;
    // a tune with more of them than there are holding channels reads the
    // rest when it selects them.
    int hold = kMidiChannels;
    for (const auto& [bank, program] : info.instruments) {
        if (hold == kMidiChannels + kHoldChannels) break;
        if (fluid_synth_program_select(synth_, hold, sfontId_, bank, program) == FLUID_OK) ++hold;
    }
    lastNoteTick_ = info.lastNoteTick;
    prepared_ = true;
}

bool FluidEngine::Start(const std::vector<std::uint8_t>& smf) {
    DropPlayer();
    if (dirty_) Reset();
    if (sfontId_ == FLUID_FAILED) {
        std::string error;
        if (!Load(ownSoundfont_, error)) return false;
    }
    if (!prepared_) Prepare(ReadSmfInfo(smf));
    dirty_ = true;
    player_ = new_fluid_player(synth_);
    if (!player_) return false;
    if (fluid_player_add_mem(player_, smf.data(), smf.size()) != FLUID_OK || fluid_player_play(player_) != FLUID_OK) {
        DropPlayer();
        return false;
    }
    tailFrames_ = 0;
    playing_ = true;
    return true;
}

void FluidEngine::Stop() {
    if (dirty_ || prepared_) {
        DropPlayer();
        Reset();
        dirty_ = false;
    }
    // A tune's own soundfont serves that tune alone.
    if (loaded_ != ownSoundfont_) Unload();
}

bool FluidEngine::EventsDone() {
    if (!player_) return true;
    int total = fluid_player_get_total_ticks(player_);  // 0 until the file is loaded
    return total > 0 && fluid_player_get_current_tick(player_) >= total;
}

void FluidEngine::RenderFloat(float* out, int frames) {
    fluid_synth_write_float(synth_, frames, out, 0, kChannels, out, 1, kChannels);
    Follow(Limit(out, frames), frames);
}

// A peak limiter without look-ahead: the gain drops at once to whatever
// keeps the frame at the ceiling and recovers exponentially, so the output
// never clips and the music between the loud chords keeps its level.
// Returns the block's peak output level.
float FluidEngine::Limit(float* out, int frames) {
    static const float release = float(1.0 - std::exp(-1.0 / (kLimiterReleaseSeconds * kSampleRate)));
    float blockPeak = 0;
    for (int i = 0; i < frames; ++i) {
        float* frame = out + std::ptrdiff_t(i) * kChannels;
        float peak = std::max(std::fabs(frame[0]), std::fabs(frame[1]));
        limiterGain_ += (1.0f - limiterGain_) * release;
        if (peak * limiterGain_ > kCeiling) limiterGain_ = kCeiling / peak;
        frame[0] *= limiterGain_;
        frame[1] *= limiterGain_;
        blockPeak = std::max(blockPeak, peak * limiterGain_);
    }
    return blockPeak;
}

// After each block: has the tune been heard to its end? FluidSynth's own
// player says so only two seconds after its last voice has gone, and a
// released voice lives on far below hearing: an organ's for more than a
// second after the output has fallen under -60 dB. The level of the output
// tells sooner; it counts only once every note is released, so that a last
// note still swelling in is not taken for silence. Both count from the
// start of the last note on: what comes after it only ends notes.
void FluidEngine::Follow(float peak, int frames) {
    if (!playing_.load(std::memory_order_relaxed)) return;
    // Done at once: FluidSynth gave up on the file.
    bool ended = fluid_player_get_status(player_) == FLUID_PLAYER_DONE;
    const int total = fluid_player_get_total_ticks(player_);  // 0 until the file is loaded
    const int tick = fluid_player_get_current_tick(player_);
    if (!ended && total > 0 && std::uint64_t(tick) >= lastNoteTick_) {
        ended = fluid_synth_get_active_voice_count(synth_) == 0 || (peak < kSilence && !NoteHeld());
    }
    if (!ended && total > 0 && tick >= total) {
        tailFrames_ += frames;
        ended = tailFrames_ >= std::int64_t(kTailSeconds) * kSampleRate;
    }
    if (ended) playing_.store(false, std::memory_order_release);
}

// Whether some voice still holds its note (not released, nor held only by
// the sustain pedal).
bool FluidEngine::NoteHeld() {
    voices_.resize(std::size_t(fluid_synth_get_polyphony(synth_)) + 1);
    fluid_synth_get_voicelist(synth_, voices_.data(), int(voices_.size()), -1);
    for (fluid_voice_t* voice : voices_) {
        if (!voice) break;
        if (fluid_voice_is_on(voice)) return true;
    }
    return false;
}

std::string FluidEngine::TakeError() { return TakeFluidError(); }

void FluidEngine::RenderS16(std::int16_t* out, int frames) {
    // Rendered as float and rounded here: FluidSynth's own 16-bit output
    // adds dither, which would turn the silence between tunes into hiss.
    floats_.resize(std::size_t(frames) * kChannels);
    RenderFloat(floats_.data(), frames);
    for (std::size_t i = 0; i < floats_.size(); ++i) {
        float v = std::clamp(floats_[i] * 32768.0f, -32768.0f, 32767.0f);
        out[i] = std::int16_t(std::lrint(v));
    }
}

}  // namespace gw

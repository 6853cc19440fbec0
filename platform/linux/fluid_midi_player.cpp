// The MIDI player of the Linux back end. See fluid_midi_player.h.
//
// Why SDL's audio and not FluidSynth's own audio drivers: the program
// already runs on SDL for its window and input, and SDL's audio layer
// speaks PulseAudio, PipeWire and ALSA and picks whichever the desktop
// has, with the same environment knobs (SDL_AUDIODRIVER) as the rest of the
// program. FluidSynth's drivers would be a second audio stack with its own
// choice of back end ("audio.driver") and its own rendering thread that we
// could not share with the WAV output. With SDL, the synthesizer is just a
// sample source: the device callback pulls blocks from it, and the WAV
// writer pulls the very same blocks from its own clock-paced thread.
//
// Threads: Play, Stop and IsPlaying come from the user-interface thread,
// which only queues the calls and reads their outcome. The player's own
// thread carries them out in order: it reads and checks the file, starts and
// stops the engine and sets the device going or resting. Rendering (and with
// it the file player, which FluidSynth drives from the synthesizer's sample
// clock) runs in the SDL audio thread or in the WAV thread, and decides
// there when a tune has been heard to its end. One mutex serializes the
// player's thread and the rendering around every engine call. It does what
// SDL_LockAudioDevice would do for the device, and the same lock serves the
// WAV thread, which has no SDL device to lock. The calls made outside it
// are FluidEngine::UseSoundfont and Prepare, which load the tune's
// soundfont (its own, soundfont_search.h, or the player's) and read the
// tune's samples (from the player's soundfont either way) before the tune
// starts: FluidSynth's own API lock covers them, rendering goes on
// meanwhile, and no file player exists then that would wait for that lock
// from the audio thread. The user-interface thread never takes that mutex:
// it reads only the engine's Playing, and the clock.

#include "platform/linux/fluid_midi_player.h"

#include <SDL.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "components/player_thread.h"
#include "components/smf_info.h"
#include "components/whole_file.h"
#include "platform/linux/audio_format.h"
#include "platform/linux/module_loader.h"
#include "platform/linux/sound_logs.h"
#include "platform/linux/wav_writer.h"

namespace gw {

namespace {

using Clock = std::chrono::steady_clock;

// A tune whose events are still not over this long after its computed
// length means an output that has stalled (a suspended sound server, say):
// the clock then ends it.
constexpr auto kStalled = std::chrono::seconds(30);

void Complain(const std::string& line) {
    std::fprintf(stderr, "gravewaltz: %s\n", line.c_str());
    std::fflush(stderr);
}

// A tune's bytes, or false with `error` saying why not, worded to follow
// the file's name.
bool ReadTuneFile(const std::string& file, std::vector<std::uint8_t>& bytes, std::string& error) {
    // A folder (or a pipe) of the tune's name is no tune; a pipe would never
    // give its end.
    std::error_code kind;
    if (std::filesystem::exists(file, kind) && !std::filesystem::is_regular_file(file, kind)) {
        error = "is not a file";
        return false;
    }
    const FileRead read = ReadWholeFile(file, bytes, kMaxMidiFileBytes);
    if (!read) error = read.status == FileRead::Status::TooLarge ? "is too large for a MIDI file" : read.Reason();
    return bool(read);
}

class FluidMidiPlayer final : public MidiPlayer {
public:
    FluidMidiPlayer(MidiPathResolver resolve, const FluidPlayerOptions& options)
        : resolve_(std::move(resolve)),
          soundfont_(options.soundfont),
          makeEngine_(options.makeEngine ? options.makeEngine : LoadSynthEngine) {
        // Only the soundfont's header is looked at here: the synthesizer
        // (and with it FluidSynth's libraries), the soundfont's instruments
        // and the sound device come with the first Play, on the player's
        // thread, so that a saver whose music is off holds none of them.
        std::string why;
        canSound_ = CheckSoundfont(options.soundfont, why);
        if (!options.audioFile.empty()) {
            // The WAV file is written even without a soundfont (it then
            // holds silence), so that it always shows what was heard.
            std::string wavWhy;
            wav_ = WavWriter::Open(
                options.audioFile, [this](std::int16_t* out, int frames) { RenderS16(out, frames); }, wavWhy);
            if (!wav_) {
                if (why.empty()) why = wavWhy;
                canSound_ = false;
            }
        }
        if (!canSound_ && !why.empty()) Complain("music is silent: " + why);
        PlayerThread::Work work;
        // As a batch thread it never preempts the thread that woke it: the
        // user-interface thread goes on at once, and the work waits for its
        // turn (a few milliseconds at most on a busy machine).
        work.begin = [] {
            sched_param batch{};
            pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
        };
        work.carry = [this](const PlayerThread::Call& call) {
            Silence(/*rest=*/!call);
            return call && Start(*call);
        };
        // SDL keeps its error text and the like per thread, and gives them
        // back itself only on threads that it made: this one gives its own.
        work.end = [this] {
            Silence(true);
            SDL_TLSCleanup();
        };
        thread_.emplace(std::move(work));
    }

    ~FluidMidiPlayer() override {
        thread_.reset();
        wav_.reset();
        if (device_) {
            SDL_CloseAudioDevice(device_);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        alsaQuiet_.reset();
    }

    // Play and Stop only hand the call to the player's thread and return at
    // once: the file is read, checked and started there, and stopping (which
    // waits for the rendering thread) happens there too.
    void Play(const std::string& path, std::int32_t from, std::int32_t repeat) override {
        // The saver always passes 0 and -1: from the start, once. Other
        // values are accepted and mean the same.
        (void)from;
        (void)repeat;
        thread_->Post(path);
    }

    void Stop() override { thread_->Post(std::nullopt); }

    // What the calls left behind, then the clock and the rendering, read
    // without waiting for either.
    bool IsPlaying() override {
        if (!thread_->Playing()) return false;
        auto now = Clock::now();
        const SynthEngine* engine = live_.load(std::memory_order_acquire);
        if (engine ? !engine->Playing() : now >= tailEnds_) {
            thread_->Over();
            return false;
        }
        if (engine && now >= stalled_) {
            if (!stallReported_) Complain("the sound output has stalled; the tune was ended by the clock");
            stallReported_ = true;
            Stop();
            return false;
        }
        return true;
    }

private:
    // Ends whatever plays; the device rests when nothing is to follow, so
    // that a saver without music renders no silence.
    void Silence(bool rest) {
        if (engine_) {
            std::lock_guard lock(mutex_);
            engine_->Stop();
        }
        // Outside the lock: the device's own lock is taken first by the
        // audio thread.
        if (device_ && rest) SDL_PauseAudioDevice(device_, 1);
    }

    // Reads, checks and starts a file; false (with one line the first time
    // this file fails) when it cannot be played.
    bool Start(const std::string& path) {
        if (!woken_) Wake();
        std::string file = resolve_(path);
        if (file.empty()) return Refuse(path, "is not in the asset folder");
        std::vector<std::uint8_t> bytes;
        std::string error;
        if (!ReadTuneFile(file, bytes, error)) return Refuse(file, error);
        SmfInfo info = ReadSmfInfo(bytes);
        if (!info.ok) return Refuse(file, "is not a playable MIDI file: " + info.error);
        auto now = Clock::now();
        auto length = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(info.seconds));
        if (!engine_) {
            tailEnds_ = now + length;
            return true;
        }
        // Silence left the engine idle: reading the soundfont and the
        // samples here, outside the lock, keeps the disk off the audio
        // thread.
        if (!UseSoundfont(file, bytes, error)) return Refuse(file, "cannot be played: " + error);
        engine_->Prepare(info);
        bool started;
        {
            std::lock_guard lock(mutex_);
            started = engine_->Start(bytes);
        }
        if (!started) {
            std::string why = engine_->TakeError();
            return Refuse(file, "was refused by the synthesizer" + (why.empty() ? "" : ": " + why));
        }
        stalled_ = now + length + kStalled;
        if (device_) SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    // The first Play: the synthesizer loads the soundfont (its instruments;
    // samples follow on demand) and the sound device opens, paused. Without
    // them the player goes on silently, on the clock.
    void Wake() {
        woken_ = true;
        if (!canSound_) return;
        std::string why;
        std::unique_ptr<SynthEngine> engine = makeEngine_(soundfont_, why);
        // The device opens paused: its callback runs only once a tune has
        // set it going, by which time the engine is in place.
        if (engine && !wav_ && !OpenDevice(why)) engine.reset();
        if (!engine) {
            Complain("music is silent: " + why);
            return;
        }
        std::lock_guard lock(mutex_);
        engine_ = std::move(engine);
        live_.store(engine_.get(), std::memory_order_release);
    }

    // The tune's own soundfont when it really is this tune's, else the
    // player's (soundfont_search.h); a damaged one is told of once.
    bool UseSoundfont(const std::string& file, const std::vector<std::uint8_t>& bytes, std::string& why) {
        const SoundfontChoice choice = ChooseSoundfont(file, bytes, soundfont_);
        if (!choice.complaint.empty() && reported_.insert(choice.complaint).second) Complain(choice.complaint);
        if (engine_->UseSoundfont(choice, why)) return true;
        if (choice.soundfont == soundfont_) return false;
        const std::string line = "the tune's own " + why + "; the tune plays with " + soundfont_;
        if (reported_.insert(line).second) Complain(line);
        return engine_->UseSoundfont({soundfont_, {}, {}}, why);
    }

    // One line per faulty file, the first time it is met: the playlist
    // tries it again on every round.
    bool Refuse(const std::string& file, const std::string& why) {
        if (reported_.insert(file).second) Complain("music file " + file + " " + why);
        if (device_) SDL_PauseAudioDevice(device_, 1);
        return false;
    }

    bool OpenDevice(std::string& why) {
        alsaQuiet_ = std::make_unique<AlsaQuiet>();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = std::string("no sound system (") + SDL_GetError() + ")";
            return false;
        }
        SDL_AudioSpec want{};
        SDL_AudioSpec have{};
        want.freq = kSampleRate;
        want.format = AUDIO_F32SYS;
        want.channels = kChannels;
        want.samples = kBlockFrames;
        want.callback = &FluidMidiPlayer::AudioCallback;
        want.userdata = this;
        // No changes allowed: SDL converts to whatever the device takes.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!device_) {
            why = std::string("no sound device (") + SDL_GetError() + ")";
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        // The device starts paused; the first tune sets it going.
        return true;
    }

    static void SDLCALL AudioCallback(void* userdata, Uint8* stream, int len) {
        auto* self = static_cast<FluidMidiPlayer*>(userdata);
        std::lock_guard lock(self->mutex_);
        if (!self->engine_) {
            std::memset(stream, 0, std::size_t(len));
            return;
        }
        self->engine_->RenderFloat(reinterpret_cast<float*>(stream), len / int(sizeof(float) * kChannels));
    }

    void RenderS16(std::int16_t* out, int frames) {
        std::lock_guard lock(mutex_);
        if (engine_) {
            engine_->RenderS16(out, frames);
        } else {
            std::fill(out, out + std::ptrdiff_t(frames) * kChannels, std::int16_t(0));
        }
    }

    MidiPathResolver resolve_;
    const std::string soundfont_;
    const SynthEngineFactory makeEngine_;
    bool canSound_ = false;  // the soundfont looked usable and the output opened
    bool woken_ = false;     // the player's thread only: the first Play came
    std::mutex mutex_;  // serializes engine_ calls between the player's and the rendering thread
    std::unique_ptr<SynthEngine> engine_;  // null: silent, the clock stands in
    // The engine once the first Play made it, for the user-interface thread.
    std::atomic<const SynthEngine*> live_{nullptr};
    std::unique_ptr<AlsaQuiet> alsaQuiet_;
    SDL_AudioDeviceID device_ = 0;
    std::unique_ptr<WavWriter> wav_;

    // Written by the player's thread while it carries a call out, read by
    // IsPlaying only when none is being carried out.
    Clock::time_point tailEnds_{};  // without an engine: the end of the tune's time
    Clock::time_point stalled_{};
    std::set<std::string> reported_;   // the player's thread only
    bool stallReported_ = false;       // user-interface thread only
    // Last: the thread goes first, while all it uses is still there.
    std::optional<PlayerThread> thread_;
};

}  // namespace

std::unique_ptr<SynthEngine> LoadSynthEngine(const std::string& soundfont, std::string& error) {
    using Create = SynthEngine* (*)(const std::string&, std::string&);
    struct Entry {
        Create create = nullptr;
        std::string why;
    };
    // Looked for once, by whichever player's thread comes first.
    static const Entry entry = [] {
        Entry e;
        e.create = reinterpret_cast<Create>(LoadModuleEntry("gravewaltz-music.so", "gw_create_synth_engine", e.why));
        return e;
    }();
    if (entry.create == nullptr) {
        error = "the synthesizer cannot be started: " + entry.why;
        return nullptr;
    }
    return std::unique_ptr<SynthEngine>(entry.create(soundfont, error));
}

FluidPlayerOptions FluidPlayerOptionsFromEnvironment() {
    FluidPlayerOptions options;
    options.soundfont = FindSoundfont();
    if (const char* env = std::getenv("GRAVEWALTZ_AUDIO_FILE"); env && *env) options.audioFile = env;
    return options;
}

std::unique_ptr<MidiPlayer> CreateFluidMidiPlayer(MidiPathResolver resolve, const FluidPlayerOptions& options) {
    return std::make_unique<FluidMidiPlayer>(std::move(resolve), options);
}

std::unique_ptr<MidiPlayer> CreateFluidMidiPlayer(MidiPathResolver resolve) {
    return CreateFluidMidiPlayer(std::move(resolve), FluidPlayerOptionsFromEnvironment());
}

}  // namespace gw

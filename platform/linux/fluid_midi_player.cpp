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
// WAV thread, which has no SDL device to lock. The one call made outside it
// is FluidEngine::Prepare, which reads a tune's samples from the soundfont
// before the tune starts: FluidSynth's own API lock covers it, rendering
// goes on meanwhile, and no file player exists then that would wait for
// that lock from the audio thread. The user-interface thread never takes
// that mutex: it reads only the engine's Playing, and the clock.

#include "platform/linux/fluid_midi_player.h"

#include <SDL.h>
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <fluidsynth.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <unistd.h>

#include "components/player_thread.h"
#include "platform/linux/linux_platform.h"

namespace gw {

namespace {

using Clock = std::chrono::steady_clock;

// A tune whose events are still not over this long after its computed
// length means an output that has stalled (a suspended sound server, say):
// the clock then ends it.
constexpr auto kStalled = std::chrono::seconds(30);
// FluidSynth's default gain of 0.2 is quiet next to other programs. At 0.6
// a full orchestral tune plays near -19 dBFS RMS, a normal level, but its
// loudest chords would go some 6 dB past full scale: the limiter below
// takes those peaks down.
constexpr double kGain = 0.6;
// The limiter: output never exceeds this level; the gain it takes away
// comes back with this time constant.
constexpr float kCeiling = 0.95f;
constexpr double kLimiterReleaseSeconds = 0.25;
// The channels of a MIDI file, and the synthesizer's extra channels that
// hold the instruments of the coming tune.
constexpr int kMidiChannels = 16;
constexpr int kHoldChannels = 16;
// Frames per block, for the device (about 23 ms of latency) and the WAV writer.
constexpr int kBlockFrames = 1024;

void Complain(const std::string& line) {
    std::fprintf(stderr, "gravewaltz: %s\n", line.c_str());
    std::fflush(stderr);
}

// ---- FluidSynth's log --------------------------------------------------------
// FluidSynth writes its own errors to stderr. The player reports every fault
// in one line of its own, so FluidSynth's messages are kept (the last error,
// to quote) instead of printed.
std::mutex g_fluidLogMutex;
std::string g_fluidLastError;

void FluidLog(int level, const char* message, void*) {
    if (level <= FLUID_ERR && message) {
        std::lock_guard lock(g_fluidLogMutex);
        g_fluidLastError = message;
    }
}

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

// ---- ALSA's log ------------------------------------------------------------------
// When SDL falls back to ALSA on a machine without a sound card, libasound
// prints a dozen lines of its configuration errors. It is the same library
// SDL loads, so a quiet error handler installed here silences it.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler);

void QuietAlsaHandler(const char*, int, const char*, int, const char*, ...) {}

class AlsaQuiet {
public:
    AlsaQuiet() {
        lib_ = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (!lib_) return;
        set_ = reinterpret_cast<AlsaSetErrorHandler>(dlsym(lib_, "snd_lib_error_set_handler"));
        if (set_) set_(QuietAlsaHandler);
    }
    ~AlsaQuiet() {
        if (set_) set_(nullptr);
        if (lib_) dlclose(lib_);
    }
    AlsaQuiet(const AlsaQuiet&) = delete;
    AlsaQuiet& operator=(const AlsaQuiet&) = delete;

private:
    void* lib_ = nullptr;
    AlsaSetErrorHandler set_ = nullptr;
};

// ---- Standard MIDI File reading ------------------------------------------------

bool ReadWholeFile(const std::string& file, std::vector<std::uint8_t>& bytes, std::string& error) {
    // A folder (or a pipe) of the tune's name is no tune; a pipe would never
    // give its end.
    std::error_code kind;
    if (std::filesystem::exists(file, kind) && !std::filesystem::is_regular_file(file, kind)) {
        error = "is not a file";
        return false;
    }
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = std::string("cannot be opened (") + std::strerror(errno ? errno : ENOENT) + ")";
        return false;
    }
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0) {
        error = "cannot be read";
        return false;
    }
    if (std::size_t(size) > kMaxMidiFileBytes) {
        error = "is too large for a MIDI file";
        return false;
    }
    in.seekg(0, std::ios::beg);
    bytes.resize(std::size_t(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        error = "cannot be read";
        return false;
    }
    return true;
}

// ---- WAV output --------------------------------------------------------------------
// Renders the music in real time into a 16-bit stereo WAV file. The header's
// sizes are brought up to date after every block, so the file stays valid
// however the program ends.
class WavWriter {
public:
    using Source = std::function<void(std::int16_t* out, int frames)>;

    static std::unique_ptr<WavWriter> Open(const std::string& path, Source source, std::string& error) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) {
            error = "cannot write the audio file " + path + " (" + std::strerror(errno) + ")";
            return nullptr;
        }
        std::unique_ptr<WavWriter> w(new WavWriter(f, std::move(source)));
        if (!w->WriteHeader()) {
            error = "cannot write the audio file " + path + " (" + std::strerror(errno) + ")";
            return nullptr;
        }
        w->thread_ = std::thread([raw = w.get()] { raw->Run(); });
        return w;
    }

    ~WavWriter() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
        WriteHeader();
        std::fclose(file_);
    }

    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

private:
    WavWriter(std::FILE* f, Source source) : file_(f), source_(std::move(source)) {}

    static void Put16(std::uint8_t* p, std::uint32_t v) {
        p[0] = std::uint8_t(v);
        p[1] = std::uint8_t(v >> 8);
    }
    static void Put32(std::uint8_t* p, std::uint32_t v) {
        Put16(p, v);
        Put16(p + 2, v >> 16);
    }

    // Writes the 44-byte header for the data written so far and returns to
    // the end of the file.
    bool WriteHeader() {
        std::uint8_t h[44];
        std::memcpy(h, "RIFF", 4);
        Put32(h + 4, 36 + dataBytes_);
        std::memcpy(h + 8, "WAVEfmt ", 8);
        Put32(h + 16, 16);
        Put16(h + 20, 1);  // PCM
        Put16(h + 22, kChannels);
        Put32(h + 24, kSampleRate);
        Put32(h + 28, kSampleRate * kChannels * 2);
        Put16(h + 32, kChannels * 2);
        Put16(h + 34, 16);
        std::memcpy(h + 36, "data", 4);
        Put32(h + 40, dataBytes_);
        bool ok = std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(h, sizeof h, 1, file_) == 1;
        ok = std::fseek(file_, 0, SEEK_END) == 0 && ok;
        return std::fflush(file_) == 0 && ok;
    }

    void Run() {
        std::vector<std::int16_t> block(std::size_t(kBlockFrames) * kChannels);
        auto start = Clock::now();
        std::uint64_t frames = 0;
        bool failed = false;
        for (;;) {
            auto due = start + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(double(frames) / kSampleRate));
            {
                std::unique_lock lock(mutex_);
                if (wake_.wait_until(lock, due, [this] { return quit_; })) return;
            }
            // After a long stall (a stopped process) carry on from now
            // rather than render the missed time in one burst.
            if (Clock::now() - due > std::chrono::seconds(1)) {
                start = Clock::now();
                frames = 0;
            }
            source_(block.data(), kBlockFrames);
            frames += kBlockFrames;
            if (failed) continue;
            std::size_t bytes = block.size() * sizeof(std::int16_t);
            // Data first, then the sizes: if the program ends in between,
            // the header is one block short, which is still a valid file.
            if (std::fwrite(block.data(), bytes, 1, file_) != 1 ||
                (dataBytes_ += std::uint32_t(bytes), !WriteHeader())) {
                Complain(std::string("the audio file cannot be written any more (") + std::strerror(errno) + ")");
                failed = true;
            }
            if (dataBytes_ > 0xFFFF0000u - bytes) failed = true;  // a WAV file ends at 4 GB
        }
    }

    std::FILE* file_;
    Source source_;
    std::uint32_t dataBytes_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool quit_ = false;
};

// ---- the player -------------------------------------------------------------------

class FluidMidiPlayer final : public MidiPlayer {
public:
    FluidMidiPlayer(MidiPathResolver resolve, const FluidPlayerOptions& options)
        : resolve_(std::move(resolve)), soundfont_(options.soundfont) {
        // Only the soundfont's header is looked at here: the synthesizer,
        // the soundfont's instruments and the sound device come with the
        // first Play, on the player's thread, so that a saver whose music
        // is off holds none of them.
        std::string why;
        canSound_ = FluidEngine::CheckSoundfont(options.soundfont, why);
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
        work.end = [this] { Silence(true); };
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
        const FluidEngine* engine = live_.load(std::memory_order_acquire);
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
        if (!ReadWholeFile(file, bytes, error)) return Refuse(file, error);
        SmfInfo info = ReadSmfInfo(bytes);
        if (!info.ok) return Refuse(file, "is not a playable MIDI file: " + info.error);
        auto now = Clock::now();
        auto length = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(info.seconds));
        if (!engine_) {
            tailEnds_ = now + length;
            return true;
        }
        // Silence left the engine idle: reading the samples here, outside
        // the lock, keeps the disk off the audio thread.
        engine_->Prepare(info);
        bool started;
        {
            std::lock_guard lock(mutex_);
            started = engine_->Start(bytes);
        }
        if (!started) {
            std::string why = TakeFluidError();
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
        std::unique_ptr<FluidEngine> engine = FluidEngine::Create(soundfont_, why);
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
        self->engine_->RenderFloat(reinterpret_cast<float*>(stream),
                                   len / int(sizeof(float) * kChannels));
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
    bool canSound_ = false;  // the soundfont looked usable and the output opened
    bool woken_ = false;     // the player's thread only: the first Play came
    std::mutex mutex_;  // serializes engine_ calls between the player's and the rendering thread
    std::unique_ptr<FluidEngine> engine_;  // null: silent, the clock stands in
    // The engine once the first Play made it, for the user-interface thread.
    std::atomic<const FluidEngine*> live_{nullptr};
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

// ---- soundfont and options ----------------------------------------------------------------

std::string FindSoundfont() {
    if (const char* env = std::getenv("GRAVEWALTZ_SOUNDFONT"); env && *env) return env;
    // Debian's default General MIDI soundfont (an alternatives link), then
    // the FluidR3 font it normally points to, then other distributions' names.
    for (const char* candidate : {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
                                  "/usr/share/soundfonts/default.sf2", "/usr/share/soundfonts/FluidR3_GM.sf2"}) {
        if (access(candidate, R_OK) == 0) return candidate;
    }
    return {};
}

FluidPlayerOptions FluidPlayerOptionsFromEnvironment() {
    FluidPlayerOptions options;
    options.soundfont = FindSoundfont();
    if (const char* env = std::getenv("GRAVEWALTZ_AUDIO_FILE"); env && *env) options.audioFile = env;
    return options;
}

// ---- FluidEngine ----------------------------------------------------------------------------

bool FluidEngine::CheckSoundfont(const std::string& soundfont, std::string& error) {
    QuietFluidLog();
    if (soundfont.empty()) {
        error = "no General MIDI soundfont is installed (package fluid-soundfont-gm; or set GRAVEWALTZ_SOUNDFONT)";
        return false;
    }
    if (access(soundfont.c_str(), R_OK) != 0) {
        error = "soundfont " + soundfont + " cannot be read (" + std::strerror(errno) + ")";
        return false;
    }
    if (!fluid_is_soundfont(soundfont.c_str())) {
        error = "soundfont " + soundfont + " is not a SoundFont 2 file";
        return false;
    }
    return true;
}

std::unique_ptr<FluidEngine> FluidEngine::Create(const std::string& soundfont, std::string& error,
                                                 bool dynamicSamples) {
    if (!CheckSoundfont(soundfont, error)) return nullptr;
    std::unique_ptr<FluidEngine> e(new FluidEngine);
    e->settings_ = new_fluid_settings();
    if (!e->settings_) {
        error = "the synthesizer cannot be set up";
        return nullptr;
    }
    fluid_settings_setnum(e->settings_, "synth.sample-rate", kSampleRate);
    fluid_settings_setnum(e->settings_, "synth.gain", kGain);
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
    e->sfontId_ = fluid_synth_sfload(e->synth_, soundfont.c_str(), 1);
    if (e->sfontId_ == FLUID_FAILED) {
        std::string why = TakeFluidError();
        error = "soundfont " + soundfont + " cannot be loaded" + (why.empty() ? "" : " (" + why + ")");
        return nullptr;
    }
    // Loading gave every channel its power-on instrument; until a tune
    // plays, no samples are needed at all.
    e->Reset();
    return e;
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
// channel holds its samples in memory (the power-on piano and drum kit
// alone are some 12 MB), and between tunes none is needed.
void FluidEngine::Reset() {
    fluid_synth_system_reset(synth_);
    fluid_synth_all_sounds_off(synth_, -1);
    for (int c = 0; c < kMidiChannels + kHoldChannels; ++c) fluid_synth_unset_program(synth_, c);
    prepared_ = false;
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
    if (!prepared_) Prepare(ReadSmfInfo(smf));
    dirty_ = true;
    player_ = new_fluid_player(synth_);
    if (!player_) return false;
    if (fluid_player_add_mem(player_, smf.data(), smf.size()) != FLUID_OK ||
        fluid_player_play(player_) != FLUID_OK) {
        DropPlayer();
        return false;
    }
    tailFrames_ = 0;
    playing_ = true;
    return true;
}

void FluidEngine::Stop() {
    if (!dirty_ && !prepared_) return;
    DropPlayer();
    Reset();
    dirty_ = false;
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

// ---- factories ------------------------------------------------------------------------------

std::unique_ptr<MidiPlayer> CreateFluidMidiPlayer(MidiPathResolver resolve, const FluidPlayerOptions& options) {
    return std::make_unique<FluidMidiPlayer>(std::move(resolve), options);
}

std::unique_ptr<MidiPlayer> CreateFluidMidiPlayer(MidiPathResolver resolve) {
    return CreateFluidMidiPlayer(std::move(resolve), FluidPlayerOptionsFromEnvironment());
}

}  // namespace gw

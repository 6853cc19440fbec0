// Costs of the MIDI player: loading the soundfont, the CPU share of one core
// while a tune plays, the time from Play to the first sound, the time the
// user-interface thread spends in Play, Stop and IsPlaying, and the memory
// held with and without loading samples on demand.
//
//   midi_bench                                    all of them
//   midi_bench --benchmark_filter=Memory/dynamic  one memory case per process:
//   midi_bench --benchmark_filter=Memory/whole    the RSS figures are absolute
//   midi_bench --benchmark_filter=Memory/playlist
//
// The tunes are the generated midi1.mid ... midi7.mid when they exist, else
// a dense stand-in written here (ten instruments, chords in eighths).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/core/smf_fixture.h"
#include "tests/files.h"
#include "tests/temp_folder.h"
#include "platform/linux/fluid_engine.h"
#include "platform/linux/fluid_midi_player.h"
#include "platform/linux/linux_platform.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

using gw::test::Vlq;

// Format 0, 480 ticks a quarter at 120 bpm: `seconds` of three-note chords
// in eighths on ten channels (drums on channel 10), each chord held 1/8.
Bytes DenseTune(double seconds, int firstProgram = 0) {
    Bytes t;
    const int programs[10] = {48, 45, 60, 56, 43, 58, 47, 70, 73, 0};
    for (std::uint8_t ch = 0; ch < 10; ++ch) {
        Vlq(t, 0);
        t.insert(t.end(), {std::uint8_t(0xC0 | ch), std::uint8_t((programs[ch] + firstProgram) & 0x7F)});
    }
    int eighths = int(seconds * 4);
    for (int e = 0; e < eighths; ++e) {
        for (std::uint8_t ch = 0; ch < 10; ++ch) {
            std::uint8_t root = ch == 9 ? std::uint8_t(35 + e % 12) : std::uint8_t(40 + ch * 3 + (e % 8));
            for (std::uint8_t k : {root, std::uint8_t(root + 4), std::uint8_t(root + 7)}) {
                Vlq(t, 0);
                t.insert(t.end(), {std::uint8_t(0x90 | ch), k, 100});
            }
        }
        for (std::uint8_t ch = 0; ch < 10; ++ch) {
            std::uint8_t root = ch == 9 ? std::uint8_t(35 + e % 12) : std::uint8_t(40 + ch * 3 + (e % 8));
            for (std::uint8_t k : {root, std::uint8_t(root + 4), std::uint8_t(root + 7)}) {
                Vlq(t, (ch == 0 && k == root) ? 240 : 0);
                t.insert(t.end(), {std::uint8_t(0x80 | ch), k, 0});
            }
        }
    }
    return gw::test::Smf(0, 480, {gw::test::Join(t, gw::test::kEnd)});
}

// A tune and where it lies (empty for the stand-in, which has no font of
// its own).
struct Tune {
    std::string file;
    Bytes bytes;
};

std::vector<Tune> Tunes() {
    std::vector<Tune> tunes;
    for (int n = 1; n <= 7; ++n) {
        const fs::path file = fs::path(GW_ASSET_DIR) / ("midi" + std::to_string(n) + ".mid");
        Bytes tune = gw::ReadBytes(file);
        if (!tune.empty()) tunes.push_back({file.string(), std::move(tune)});
    }
    if (tunes.empty()) tunes.push_back({{}, DenseTune(60)});
    return tunes;
}

// Starts a tune as the player does: with its own soundfont when it has one
// (soundfont_search.h), else with the engine's.
void StartAsPlayer(gw::FluidEngine& engine, const Tune& tune) {
    std::string error;
    const std::string soundfont = gw::FindSoundfont();
    const gw::SoundfontChoice choice = tune.file.empty() ? gw::SoundfontChoice{soundfont, {}, {}}
                                                         : gw::ChooseSoundfont(tune.file, tune.bytes, soundfont);
    if (!engine.UseSoundfont(choice, error)) engine.UseSoundfont({soundfont, {}, {}}, error);
    engine.Prepare(gw::ReadSmfInfo(tune.bytes));
    engine.Start(tune.bytes);
}

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The process's resident memory now (VmRSS), or its peak (VmHWM).
double RssMegabytes(const char* field = "VmRSS:") {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == field) {
            double kb = 0;
            in >> kb;
            return kb / 1024.0;
        }
        in.ignore(1 << 12, '\n');
    }
    return 0;
}

std::unique_ptr<gw::FluidEngine> MakeEngine(benchmark::State& state, bool dynamicSamples = true) {
    std::string error;
    auto engine = gw::FluidEngine::Create(gw::FindSoundfont(), error, dynamicSamples);
    if (!engine) state.SkipWithError(error.c_str());
    return engine;
}

// Creating the player's synthesizer and reading the soundfont's directory
// (the samples come later, on demand): the delay at the saver's start.
void BM_SoundfontLoad(benchmark::State& state) {
    for (auto _ : state) {
        auto engine = MakeEngine(state);
        if (!engine) return;
        benchmark::DoNotOptimize(engine.get());
    }
}
BENCHMARK(BM_SoundfontLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

// Rendering one second of audio, with the file player running, as the audio
// thread does it; core_share = CPU time / audio time over all the tunes.
void BM_RenderCpu(benchmark::State& state) {
    auto engine = MakeEngine(state);
    if (!engine) return;
    std::vector<Tune> tunes = Tunes();
    std::size_t next = 0;
    std::vector<float> block(1024 * 2);
    double cpu = 0;
    double audio = 0;
    engine->Start(tunes[next++ % tunes.size()].bytes);
    for (auto _ : state) {
        double before = ThreadCpuSeconds();
        for (int b = 0; b < gw::kSampleRate / 1024; ++b) {
            if (!engine->Playing()) engine->Start(tunes[next++ % tunes.size()].bytes);
            engine->RenderFloat(block.data(), 1024);
        }
        cpu += ThreadCpuSeconds() - before;
        audio += double(gw::kSampleRate / 1024 * 1024) / gw::kSampleRate;
        benchmark::DoNotOptimize(block.data());
    }
    state.counters["core_share"] = cpu / audio;
    state.counters["tunes"] = double(tunes.size());
}
BENCHMARK(BM_RenderCpu)->Unit(benchmark::kMillisecond)->Iterations(120);

// The same with nothing playing: the sound device keeps pulling blocks
// (silence and the effects' tails) between tunes and after Q.
void BM_RenderIdle(benchmark::State& state) {
    auto engine = MakeEngine(state);
    if (!engine) return;
    std::vector<float> block(1024 * 2);
    double cpu = 0;
    double audio = 0;
    for (auto _ : state) {
        double before = ThreadCpuSeconds();
        for (int b = 0; b < gw::kSampleRate / 1024; ++b) engine->RenderFloat(block.data(), 1024);
        cpu += ThreadCpuSeconds() - before;
        audio += double(gw::kSampleRate / 1024 * 1024) / gw::kSampleRate;
        benchmark::DoNotOptimize(block.data());
    }
    state.counters["core_share"] = cpu / audio;
}
BENCHMARK(BM_RenderIdle)->Unit(benchmark::kMillisecond)->Iterations(30);

// From Play to the first sound. prepare_ms: checking the file and reading
// its instruments' samples, on the calling thread. first_sound_ms: from
// there, starting the player and rendering 64-frame slices until a sample
// is heard: the work's wall time plus the audio before the first sound; a
// sound device adds up to one buffer (device_block_ms) to that. Each round
// picks other instruments, so their samples are read from the soundfont
// (from the page cache after the first runs). stop_ms: the Stop before,
// which ends the last round's tune and resets the synthesizer; the player
// holds its rendering lock over it, so the sound device waits that long.
void BM_PlayToFirstSound(benchmark::State& state) {
    auto engine = MakeEngine(state);
    if (!engine) return;
    std::vector<float> slice(64 * 2);
    double total = 0;
    double worst = 0;
    double prepare = 0;
    double stop = 0;
    int rounds = 0;
    for (auto _ : state) {
        Bytes tune = DenseTune(2, rounds * 11);
        auto stopping = std::chrono::steady_clock::now();
        engine->Stop();
        auto checked = std::chrono::steady_clock::now();
        stop += std::chrono::duration<double, std::milli>(checked - stopping).count();
        gw::SmfInfo info = gw::ReadSmfInfo(tune);
        engine->Prepare(info);
        auto start = std::chrono::steady_clock::now();
        prepare += std::chrono::duration<double, std::milli>(start - checked).count();
        engine->Start(tune);
        int frames = 0;
        for (bool heard = false; !heard && frames < gw::kSampleRate;) {
            engine->RenderFloat(slice.data(), 64);
            frames += 64;
            heard = std::any_of(slice.begin(), slice.end(), [](float v) { return std::fabs(v) > 1e-3f; });
        }
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() +
                    1000.0 * frames / gw::kSampleRate;
        total += ms;
        worst = std::max(worst, ms);
        ++rounds;
    }
    state.counters["prepare_ms"] = prepare / rounds;
    state.counters["stop_ms"] = stop / rounds;
    state.counters["first_sound_ms"] = total / rounds;
    state.counters["worst_ms"] = worst;
    state.counters["device_block_ms"] = 1000.0 * 1024 / gw::kSampleRate;
}
BENCHMARK(BM_PlayToFirstSound)->Unit(benchmark::kMillisecond)->Iterations(40);

// The same for the real tunes, each with its own soundfont as the player
// plays them (the stand-in where they have not been generated): choose_ms
// is the check that the tune's font is its own (the digests of the tune,
// of the soundfont's preset data, of the font and its map, and of the
// soundfont's samples the font reads), load_ms the loading of
// that font in place of the one in use, prepare_ms the reading of the
// samples, stop_ms the Stop before (with the last tune's font let go),
// first_sound_ms as above.
void BM_PlayToFirstSoundOwnFonts(benchmark::State& state) {
    auto engine = MakeEngine(state);
    if (!engine) return;
    const std::vector<Tune> tunes = Tunes();
    const std::string soundfont = gw::FindSoundfont();
    std::vector<float> slice(64 * 2);
    using Ms = std::chrono::duration<double, std::milli>;
    double choose = 0, load = 0, prepare = 0, stop = 0, total = 0, worst = 0;
    int rounds = 0;
    for (auto _ : state) {
        const Tune& tune = tunes[std::size_t(rounds) % tunes.size()];
        auto t0 = std::chrono::steady_clock::now();
        engine->Stop();
        auto t1 = std::chrono::steady_clock::now();
        const gw::SoundfontChoice choice = tune.file.empty() ? gw::SoundfontChoice{soundfont, {}, {}}
                                                             : gw::ChooseSoundfont(tune.file, tune.bytes, soundfont);
        auto t2 = std::chrono::steady_clock::now();
        std::string error;
        if (!engine->UseSoundfont(choice, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        auto t3 = std::chrono::steady_clock::now();
        engine->Prepare(gw::ReadSmfInfo(tune.bytes));
        auto t4 = std::chrono::steady_clock::now();
        engine->Start(tune.bytes);
        int frames = 0;
        for (bool heard = false; !heard && frames < gw::kSampleRate;) {
            engine->RenderFloat(slice.data(), 64);
            frames += 64;
            heard = std::any_of(slice.begin(), slice.end(), [](float v) { return std::fabs(v) > 1e-3f; });
        }
        const double ms = Ms(std::chrono::steady_clock::now() - t4).count() + 1000.0 * frames / gw::kSampleRate;
        stop += Ms(t1 - t0).count();
        choose += Ms(t2 - t1).count();
        load += Ms(t3 - t2).count();
        prepare += Ms(t4 - t3).count();
        total += ms;
        worst = std::max(worst, ms);
        ++rounds;
    }
    state.counters["stop_ms"] = stop / rounds;
    state.counters["choose_ms"] = choose / rounds;
    state.counters["load_ms"] = load / rounds;
    state.counters["prepare_ms"] = prepare / rounds;
    state.counters["first_sound_ms"] = total / rounds;
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_PlayToFirstSoundOwnFonts)
    ->Name("BM_PlayToFirstSound/own_fonts")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(21);

// The calls the saver makes on its user-interface thread, through the whole
// player with a sound device (SDL's dummy driver, which pulls audio at the
// real rate, unless SDL_AUDIODRIVER names another): Play of each tune in
// turn, IsPlaying while it plays (the playlist poll), and Stop. Wall time of
// each call in milliseconds, mean and worst.
void BM_PlayerCalls(benchmark::State& state) {
    if (gw::FindSoundfont().empty()) {
        state.SkipWithError("no General MIDI soundfont installed");
        return;
    }
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The generated tunes by the saver's own paths; else the stand-in.
    gw::TempFolder folder("gw_midi_bench");
    std::vector<std::string> paths;
    for (int n = 1; n <= 7; ++n) {
        const std::string name = "midi" + std::to_string(n) + ".mid";
        if (fs::exists(fs::path(GW_ASSET_DIR) / name)) paths.push_back("C:\\Corvantis\\Gravewaltz\\" + name);
    }
    if (paths.empty()) {
        gw::WriteBytes(folder.path() / "dense.mid", DenseTune(60));
        paths.push_back((folder.path() / "dense.mid").string());
    }
    char name[] = "midi_bench";
    char* argv[] = {name, nullptr};
    gw::LinuxPlatform platform(1, argv);
    gw::FluidPlayerOptions options;
    options.soundfont = gw::FindSoundfont();
    // The synthesizer of the music module, made here: the module lies
    // beside the program, not beside the benchmarks.
    options.makeEngine = [](const std::string& soundfont, std::string& error) -> std::unique_ptr<gw::SynthEngine> {
        return gw::FluidEngine::Create(soundfont, error);
    };
    auto player = gw::CreateFluidMidiPlayer([&platform](const std::string& path) { return platform.ResolvePath(path); },
                                            options);

    using Ms = std::chrono::duration<double, std::milli>;
    auto timed = [](auto&& call) {
        auto start = std::chrono::steady_clock::now();
        call();
        return Ms(std::chrono::steady_clock::now() - start).count();
    };
    struct Figure {
        double total = 0, worst = 0;
        int n = 0;
        void Add(double ms) { total += ms, worst = std::max(worst, ms), ++n; }
    } play, stop, poll;
    std::size_t next = 0;
    for (auto _ : state) {
        const std::string& path = paths[next++ % paths.size()];
        play.Add(timed([&] { player->Play(path, 0, -1); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        bool playing = false;
        poll.Add(timed([&] { playing = player->IsPlaying(); }));
        if (!playing) state.SkipWithError("the tune does not play");
        stop.Add(timed([&] { player->Stop(); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    state.counters["play_ms"] = play.total / play.n;
    state.counters["play_worst_ms"] = play.worst;
    state.counters["stop_ms"] = stop.total / stop.n;
    state.counters["stop_worst_ms"] = stop.worst;
    state.counters["is_playing_ms"] = poll.total / poll.n;
    state.counters["is_playing_worst_ms"] = poll.worst;
}
BENCHMARK(BM_PlayerCalls)->Unit(benchmark::kMillisecond)->Iterations(28);

// Resident memory of the process with the soundfont loaded and 30 s of
// every tune played, each with its own soundfont as the player plays it
// where the build made one, with samples loaded on demand or all at once
// (of the font the tune plays with). Where it
// goes: rss_engine_mb is the engine before any tune (the synthesizer and
// the soundfont's instruments, without samples when they load on demand),
// largest_tune_mb the most that one tune's samples add to it. Between
// tunes the engine stops, and the memory it let go is given back to the
// system (malloc_trim), so that each tune is measured on its own.
void BM_Memory(benchmark::State& state, bool dynamicSamples) {
    double before = RssMegabytes();
    double after = 0;
    double engineRss = 0;
    double largestTune = 0;
    for (auto _ : state) {
        auto engine = MakeEngine(state, dynamicSamples);
        if (!engine) return;
        malloc_trim(0);
        engineRss = RssMegabytes();
        std::vector<float> block(1024 * 2);
        for (const Tune& tune : Tunes()) {
            engine->Stop();
            malloc_trim(0);
            const double base = RssMegabytes();
            StartAsPlayer(*engine, tune);
            for (int b = 0; b < 30 * gw::kSampleRate / 1024; ++b) engine->RenderFloat(block.data(), 1024);
            largestTune = std::max(largestTune, RssMegabytes() - base);
        }
        after = RssMegabytes();
    }
    state.counters["rss_mb"] = after;
    state.counters["rss_before_mb"] = before;
    state.counters["rss_engine_mb"] = engineRss;
    state.counters["largest_tune_mb"] = largestTune;
}
// The peak of the process while the tunes play one after the other, as the
// saver plays them (nothing given back in between but what the engine
// gives back itself): peak_mb is the peak from the engine on,
// over_engine_mb what it adds to the engine, so that what a change of tune
// holds at once shows beside largest_tune_mb; held_between_mb is the most
// the process holds over the engine right after a tune is stopped, when no
// tune needs any samples; load_peak_mb the peak while the engine is made,
// over the process before it.
void BM_MemoryPlaylist(benchmark::State& state) {
    double engineRss = 0;
    double loadPeak = 0;
    double peak = 0;
    double heldBetween = 0;
    for (auto _ : state) {
        std::ofstream("/proc/self/clear_refs") << "5";
        const double before = RssMegabytes();
        auto engine = MakeEngine(state);
        if (!engine) return;
        loadPeak = RssMegabytes("VmHWM:") - before;
        engineRss = RssMegabytes();
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak counts from here
        std::vector<float> block(1024 * 2);
        for (const Tune& tune : Tunes()) {
            engine->Stop();
            heldBetween = std::max(heldBetween, RssMegabytes() - engineRss);
            StartAsPlayer(*engine, tune);
            for (int b = 0; b < 30 * gw::kSampleRate / 1024; ++b) engine->RenderFloat(block.data(), 1024);
        }
        engine->Stop();
        heldBetween = std::max(heldBetween, RssMegabytes() - engineRss);
        peak = RssMegabytes("VmHWM:");
    }
    state.counters["rss_engine_mb"] = engineRss;
    state.counters["peak_mb"] = peak;
    state.counters["over_engine_mb"] = peak - engineRss;
    state.counters["held_between_mb"] = heldBetween;
    state.counters["load_peak_mb"] = loadPeak;
}
BENCHMARK_CAPTURE(BM_Memory, dynamic, true)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MemoryPlaylist)->Name("BM_Memory/playlist")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Memory, whole, false)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

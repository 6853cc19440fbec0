// From nothing to the first frame: the saver's load steps (settings, display
// check, 11 sprites and 175 frames) and one composed frame, on the headless
// surface, against SDL's BMP decoder alone reading the 97 files once each.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "startup/module1.h"
#include "tools/scene_render/headless_platform.h"

namespace {

void BM_SaverToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        gw::HeadlessPlatform platform(GW_DRIVE_C);
        platform.commandLine = "/s";
        gw::Module1 module(platform);
        module.StartUp();
        platform.Advance(platform.framePeriodMs);
        benchmark::DoNotOptimize(platform.headless);
    }
}
BENCHMARK(BM_SaverToFirstFrame)->Unit(benchmark::kMillisecond);

void BM_BareDecoder(benchmark::State& state) {
    // The files of the 175 frames, found as the saver loads them, each once.
    gw::test::TestPlatform probe;  // records every picture the saver loads
    gw::HeadlessPlatform files(GW_DRIVE_C);
    probe.commandLine = "/s";
    gw::Module1 module(probe);
    module.StartUp();
    std::vector<std::string> paths;
    for (const auto& sprite : probe.calls) {
        const auto start = sprite.find("\"C:");
        if (sprite.rfind("LoadSpriteFrame", 0) == 0 && start != std::string::npos) {
            paths.push_back(files.ResolvePath(sprite.substr(start + 1, sprite.find('"', start + 1) - start - 1)));
        }
    }
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    for (auto _ : state) {
        for (const auto& path : paths) {
            SDL_Surface* s = SDL_LoadBMP(path.c_str());
            benchmark::DoNotOptimize(s);
            SDL_FreeSurface(s);
        }
    }
    state.counters["files"] = static_cast<double>(paths.size());
}
BENCHMARK(BM_BareDecoder)->Unit(benchmark::kMillisecond);

// Finding the host handle in a long command line: `count` arguments of
// `length` characters each, none of them a number, then the handle; with
// no arguments, a handle written with `length` leading zeros.
void BM_HostHandle(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const auto length = static_cast<std::size_t>(state.range(1));
    std::string text = "/s";
    for (std::size_t i = 0; i < count; ++i) text += " " + std::string(length, i % 2 ? 'x' : '1') + "x";
    text += " " + std::string(count == 0 ? length : 0, '0') + "1234";
    for (auto _ : state) benchmark::DoNotOptimize(gw::HostHandle(text));
    state.counters["chars"] = static_cast<double>(text.size());
}
BENCHMARK(BM_HostHandle)->Args({12, 128000})->Args({1, 1 << 20})->Args({0, 1 << 20})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

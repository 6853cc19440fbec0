// The seven tunes as a listener hears them one after another: rendered
// offline with FluidSynth and the General MIDI soundfont the player loads,
// at the player's gain and with no limiter, and measured with an EBU
// R128 meter. The arrangements themselves (velocities, channel volumes)
// must keep the tunes at one loudness and their peaks under the ceiling.
#include <ebur128.h>
#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/fluid_engine.h"
#include "platform/linux/soundfont_search.h"
#include "tests/files.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTuneCount = 7;
constexpr int kRate = 44100;
constexpr int kBlock = 1024;
// Integrated loudness of every tune within this many LU of every other.
constexpr double kMaxSpreadLu = 2.0;
// No tune's true peak above this (dBTP).
constexpr double kMaxTruePeakDb = -1.0;

struct Loudness {
    double integrated = -HUGE_VAL;  // LUFS
    double range = 0;               // LU
    double truePeak = -HUGE_VAL;    // dBTP
    double seconds = 0;
    std::string error;
};

double Db(double amplitude) { return amplitude > 0 ? 20 * std::log10(amplitude) : -HUGE_VAL; }

// Renders the file as `fluidsynth -F` does, at the player's gain (FluidSynth's
// default reverb and chorus; the file player timed by the samples rendered, until
// it says the file is done) into the meter.
Loudness Measure(const std::vector<std::uint8_t>& smf, const std::string& soundfont) {
    Loudness out;
    std::unique_ptr<fluid_settings_t, void (*)(fluid_settings_t*)> settings(new_fluid_settings(),
                                                                            delete_fluid_settings);
    fluid_settings_setnum(settings.get(), "synth.sample-rate", kRate);
    fluid_settings_setnum(settings.get(), "synth.gain", gw::kFluidGain);
    fluid_settings_setstr(settings.get(), "player.timing-source", "sample");
    fluid_settings_setint(settings.get(), "synth.dynamic-sample-loading", 1);
    std::unique_ptr<fluid_synth_t, void (*)(fluid_synth_t*)> synth(new_fluid_synth(settings.get()), delete_fluid_synth);
    if (!synth || fluid_synth_sfload(synth.get(), soundfont.c_str(), 1) == FLUID_FAILED) {
        out.error = "the synthesizer or the soundfont cannot be loaded";
        return out;
    }
    std::unique_ptr<fluid_player_t, void (*)(fluid_player_t*)> player(new_fluid_player(synth.get()),
                                                                      delete_fluid_player);
    if (!player || fluid_player_add_mem(player.get(), smf.data(), smf.size()) != FLUID_OK ||
        fluid_player_play(player.get()) != FLUID_OK) {
        out.error = "FluidSynth does not play the file";
        return out;
    }
    std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> meter(
        ebur128_init(2, kRate, EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK),
        [](ebur128_state* s) { ebur128_destroy(&s); });
    std::vector<float> block(std::size_t(kBlock) * 2);
    const long limit = 15L * 60 * kRate;  // no tune is that long: a stuck player
    long frames = 0;
    while (fluid_player_get_status(player.get()) == FLUID_PLAYER_PLAYING && frames < limit) {
        fluid_synth_write_float(synth.get(), kBlock, block.data(), 0, 2, block.data(), 1, 2);
        ebur128_add_frames_float(meter.get(), block.data(), kBlock);
        frames += kBlock;
    }
    out.seconds = double(frames) / kRate;
    ebur128_loudness_global(meter.get(), &out.integrated);
    ebur128_loudness_range(meter.get(), &out.range);
    for (unsigned channel = 0; channel < 2; ++channel) {
        double peak = 0;
        ebur128_true_peak(meter.get(), channel, &peak);
        out.truePeak = std::max(out.truePeak, Db(peak));
    }
    return out;
}

TEST(TuneLoudness, AllSevenAtOneLoudnessWithTheirPeaksUnderTheCeiling) {
    const std::string soundfont = gw::FindSoundfont();
    if (soundfont.empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    std::vector<std::vector<std::uint8_t>> files;
    for (int n = 1; n <= kTuneCount; ++n) {
        const fs::path file = fs::path(GW_ASSET_DIR) / ("midi" + std::to_string(n) + ".mid");
        files.push_back(gw::ReadBytes(file));
        ASSERT_FALSE(files.back().empty()) << file;
    }
    // One synthesizer for each tune, all at once. FluidSynth sets up its
    // shared tables (the default modulators among them) in the first
    // synthesizer made, and one made meanwhile in another thread goes on
    // without waiting for them: its notes then lack the velocity's effect on
    // loudness (midi6 once measured 10 LU loud). So one is made first, here.
    {
        std::unique_ptr<fluid_settings_t, void (*)(fluid_settings_t*)> settings(new_fluid_settings(),
                                                                                delete_fluid_settings);
        delete_fluid_synth(new_fluid_synth(settings.get()));
    }
    std::vector<Loudness> tunes(kTuneCount);
    std::vector<std::thread> renders;
    for (int i = 0; i < kTuneCount; ++i) {
        renders.emplace_back([&tunes, &files, &soundfont, i] { tunes[i] = Measure(files[i], soundfont); });
    }
    for (std::thread& t : renders) t.join();

    double loudest = -HUGE_VAL, quietest = HUGE_VAL;
    for (int n = 1; n <= kTuneCount; ++n) {
        const Loudness& t = tunes[n - 1];
        SCOPED_TRACE("midi" + std::to_string(n));
        ASSERT_EQ(t.error, "");
        ASSERT_GT(t.seconds, 30.0);
        std::printf("  midi%d: %6.1f LUFS, range %4.1f LU, true peak %5.1f dBTP, %5.1f s\n", n, t.integrated, t.range,
                    t.truePeak, t.seconds);
        EXPECT_LE(t.truePeak, kMaxTruePeakDb);
        loudest = std::max(loudest, t.integrated);
        quietest = std::min(quietest, t.integrated);
    }
    EXPECT_LE(loudest - quietest, kMaxSpreadLu) << "from " << quietest << " to " << loudest << " LUFS";
}

}  // namespace

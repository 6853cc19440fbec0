// Each tune's own soundfont: when the player takes it (the tune and the
// soundfont are the ones it was made for, and it is whole), and that a
// tune sounds with it exactly as with the General MIDI soundfont, sample
// for sample.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/files.h"
#include "tests/temp_folder.h"
#include "platform/linux/fluid_engine.h"
#include "platform/linux/soundfont_search.h"

namespace gw {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

void Le32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}

// A RIFF form of the shape of a SoundFont 2 file: its three lists with
// the given bodies (the choice reads no more of it).
Bytes Soundfont(const std::string& samples, const std::string& presets) {
    Bytes body = {'s', 'f', 'b', 'k'};
    for (const auto& [type, data] :
         {std::pair<const char*, std::string>{"INFO", "ifil"}, {"sdta", samples}, {"pdta", presets}}) {
        body.insert(body.end(), {'L', 'I', 'S', 'T'});
        Le32(body, std::uint32_t(data.size() + 4));
        body.insert(body.end(), type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        if (data.size() % 2) body.push_back(0);
    }
    Bytes file = {'R', 'I', 'F', 'F'};
    Le32(file, std::uint32_t(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// The choice as a table: a tune with its own font and key as the build
// writes them, then one thing changed.
TEST(TuneFontChoice, TheTunesOwnFontOnlyWhenItIsTheTunesAndWhole) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& folder)> change;
        bool own;        // the tune's own font is taken
        bool complaint;  // a line tells of damage
    };
    const Bytes tune = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 1, 0xE0};
    auto flip = [](const fs::path& file, std::size_t at) {
        Bytes b = ReadBytes(file);
        b[at] ^= 1;
        WriteBytes(file, b);
    };
    const Case cases[] = {
        {"as built", [](const fs::path&) {}, true, false},
        {"the tune changed", [&](const fs::path& f) { flip(f / "midi3.mid", 9); }, false, false},
        {"a tune of the user's in its place",
         [](const fs::path& f) {
             WriteBytes(f / "midi3.mid", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 0, 0, 96});
         },
         false, false},
        {"another soundfont: other presets", [&](const fs::path& f) { flip(f / "full.sf2", 60); }, false, false},
        {"another soundfont: same presets, other samples",
         [](const fs::path& f) { WriteBytes(f / "full.sf2", Soundfont("smpl-samples-more", "phdr-pbag-inst")); }, false,
         false},
        {"no font of its own", [](const fs::path& f) { fs::remove(f / "midi3.sf2"), fs::remove(f / "midi3.sf2.key"); },
         false, false},
        {"the font damaged", [&](const fs::path& f) { flip(f / "midi3.sf2", 20); }, false, true},
        {"the font cut short", [](const fs::path& f) { fs::resize_file(f / "midi3.sf2", 10); }, false, true},
        {"the font missing", [](const fs::path& f) { fs::remove(f / "midi3.sf2"); }, false, true},
        {"the key missing", [](const fs::path& f) { fs::remove(f / "midi3.sf2.key"); }, false, true},
        {"the key damaged", [&](const fs::path& f) { flip(f / "midi3.sf2.key", 3); }, false, true},
        {"the key with a line more",
         [](const fs::path& f) {
             Bytes key = ReadBytes(f / "midi3.sf2.key");
             key.insert(key.end(), {'x', '\n'});
             WriteBytes(f / "midi3.sf2.key", key);
         },
         false, true},
        {"the key a folder",
         [](const fs::path& f) { fs::remove(f / "midi3.sf2.key"), fs::create_directory(f / "midi3.sf2.key"); }, false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder("gw_tune_fonts");
        const fs::path& f = folder.path();
        WriteBytes(f / "full.sf2", Soundfont("smpl-samples", "phdr-pbag-inst"));
        WriteBytes(f / "midi3.mid", tune);
        WriteBytes(f / "midi3.sf2", Soundfont("smpl", "phdr"));
        std::string error;
        const std::string source = SoundfontIdentity((f / "full.sf2").string(), error);
        const std::string font = FileIdentity((f / "midi3.sf2").string(), error);
        ASSERT_FALSE(source.empty() || font.empty()) << error;
        const std::string key = TuneFontKeyText(tune, source, font);
        WriteBytes(f / "midi3.sf2.key", Bytes(key.begin(), key.end()));
        c.change(f);

        const std::string tuneFile = (f / "midi3.mid").string();
        const SoundfontChoice choice = ChooseSoundfont(tuneFile, ReadBytes(tuneFile), (f / "full.sf2").string());
        EXPECT_EQ(choice.soundfont, (f / (c.own ? "midi3.sf2" : "full.sf2")).string());
        EXPECT_EQ(!choice.complaint.empty(), c.complaint) << choice.complaint;
    }
}

// ---- the real tunes with their own fonts --------------------------------------------------------

// Renders a tune from its start: `seconds` of it, or all of it (0).
std::vector<float> Render(FluidEngine& engine, const Bytes& tune, double seconds) {
    engine.Prepare(ReadSmfInfo(tune));
    EXPECT_TRUE(engine.Start(tune));
    std::vector<float> out;
    std::vector<float> block(1024 * 2);
    const std::size_t limit = seconds > 0 ? std::size_t(seconds * kSampleRate) * 2 : SIZE_MAX;
    while (engine.Playing() && out.size() < limit) {
        engine.RenderFloat(block.data(), 1024);
        out.insert(out.end(), block.begin(), block.end());
    }
    engine.Stop();
    return out;
}

// Every tune sounds with its own font as with the General MIDI soundfont,
// sample for sample, as the player plays it (the engine loads the tune's
// font in place of its own, and lets it go after the tune). The first
// seconds of each; GW_TUNE_FONTS_WHOLE=1 renders every tune to its end.
TEST(TuneFonts, EachTuneSoundsWithItsOwnFontSampleForSample) {
    const std::string soundfont = FindSoundfont();
    if (soundfont.empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    const char* whole = std::getenv("GW_TUNE_FONTS_WHOLE");
    const double seconds = whole && std::string(whole) == "1" ? 0 : 3;
    std::string error;
    auto full = FluidEngine::Create(soundfont, error);
    ASSERT_TRUE(full) << error;
    auto own = FluidEngine::Create(soundfont, error);
    ASSERT_TRUE(own) << error;
    int compared = 0;
    for (int n = 1; n <= 7; ++n) {
        const fs::path tuneFile = fs::path(GW_ASSET_DIR) / ("midi" + std::to_string(n) + ".mid");
        if (!fs::exists(tuneFile)) continue;
        SCOPED_TRACE(tuneFile.filename().string());
        const Bytes tune = ReadBytes(tuneFile);
        const SoundfontChoice choice = ChooseSoundfont(tuneFile.string(), tune, soundfont);
        if (choice.soundfont == soundfont) {
            ADD_FAILURE() << "the tune plays without its own font: " << choice.complaint;
            continue;
        }
        const std::vector<float> expected = Render(*full, tune, seconds);
        ASSERT_TRUE(own->UseSoundfont(choice.soundfont, error)) << error;
        const std::vector<float> got = Render(*own, tune, seconds);
        ASSERT_EQ(got.size(), expected.size());
        std::size_t differ = 0;
        while (differ < got.size() && std::memcmp(&got[differ], &expected[differ], sizeof(float)) == 0) ++differ;
        EXPECT_EQ(differ, got.size()) << "the samples differ from frame " << differ / 2;
        if (differ == got.size())
            std::printf("  %s: %.1f s alike\n", tuneFile.filename().c_str(), double(got.size() / 2) / kSampleRate);
        ++compared;
    }
    if (compared == 0) GTEST_SKIP() << "the tunes and their fonts have not been built in " << GW_ASSET_DIR;
}

// A tune's font that FluidSynth refuses leaves the engine without one; the
// next tune then plays with the engine's own, as if nothing had happened.
TEST(TuneFonts, AFontThatCannotBeLoadedLeavesTheEnginesOwn) {
    const std::string soundfont = FindSoundfont();
    if (soundfont.empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    const fs::path tuneFile = fs::path(GW_ASSET_DIR) / "midi3.mid";
    if (!fs::exists(tuneFile)) GTEST_SKIP() << "the tunes have not been built";
    TempFolder folder("gw_tune_fonts");
    WriteBytes(folder.path() / "bad.sf2", Soundfont("smpl", "phdr"));
    std::string error;
    auto full = FluidEngine::Create(soundfont, error);
    ASSERT_TRUE(full) << error;
    auto engine = FluidEngine::Create(soundfont, error);
    ASSERT_TRUE(engine) << error;
    EXPECT_FALSE(engine->UseSoundfont((folder.path() / "bad.sf2").string(), error));
    EXPECT_NE(error.find("bad.sf2"), std::string::npos) << error;
    const Bytes tune = ReadBytes(tuneFile);
    EXPECT_EQ(Render(*engine, tune, 1), Render(*full, tune, 1));
}

}  // namespace
}  // namespace gw

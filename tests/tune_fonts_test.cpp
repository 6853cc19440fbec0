// Each tune's own soundfont: when the player takes it (the tune and the
// soundfont are the ones it was made for, with the samples it reads from
// it, and it is whole), that it reads its samples from the soundfont where
// its map says, and that a tune sounds with it exactly as with the General
// MIDI soundfont, sample for sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/files.h"
#include "tests/temp_folder.h"
#include "platform/linux/fluid_engine.h"
#include "platform/linux/fluid_tune_font.h"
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

std::size_t Find(const Bytes& bytes, const std::string& what) {
    return std::size_t(std::search(bytes.begin(), bytes.end(), what.begin(), what.end()) - bytes.begin());
}

// A tune's own font beside its tune, as the build writes it, made from
// full.sf2: its map reads two ranges of full.sf2's samples into a chunk
// of 16 bytes at byte 20 of the font.
struct FontFixture {
    explicit FontFixture(const fs::path& f) : folder(f) {
        WriteBytes(f / "full.sf2", Soundfont("smpl-samples-of-the-soundfont", "phdr-pbag-inst"));
        WriteBytes(f / "midi3.mid", tune);
        WriteBytes(f / "midi3.sf2", Soundfont("smpl", "phdr"));
        const Bytes full = ReadBytes(f / "full.sf2");
        map.soundfont = (f / "full.sf2").string();
        map.chunkAt = 20;
        map.chunkBytes = 16;
        map.ranges = {{0, 7, Find(full, "samples")}, {10, 4, Find(full, "soun")}};
        std::string error;
        samplesDigest = SampleBytesDigest(map, error);
        WriteMap(map);
    }
    // The map and a key that names it, as the build would write them.
    void WriteMap(const TuneFontSamples& m) const {
        const std::string text = TuneFontMapText(m);
        WriteBytes(folder / "midi3.sf2.map", Bytes(text.begin(), text.end()));
        std::string error;
        const std::string key = TuneFontKeyText(tune, SoundfontIdentity((folder / "full.sf2").string(), error),
                                                samplesDigest, FileIdentity((folder / "midi3.sf2").string(), error),
                                                FileIdentity((folder / "midi3.sf2.map").string(), error));
        WriteBytes(folder / "midi3.sf2.key", Bytes(key.begin(), key.end()));
    }
    const fs::path folder;
    const Bytes tune = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 1, 0xE0};
    TuneFontSamples map;
    std::string samplesDigest;
};

// The choice as a table: a tune with its own font, map and key as the
// build writes them, then one thing changed.
TEST(TuneFontChoice, TheTunesOwnFontOnlyWhenItIsTheTunesAndWhole) {
    struct Case {
        const char* name;
        std::function<void(const FontFixture& fixture)> change;
        bool own;        // the tune's own font is taken
        bool complaint;  // a line tells of damage
    };
    auto flip = [](const fs::path& file, std::size_t at) {
        Bytes b = ReadBytes(file);
        b[at] ^= 1;
        WriteBytes(file, b);
    };
    auto flipIn = [&](const fs::path& file, const std::string& what) { flip(file, Find(ReadBytes(file), what)); };
    const Case cases[] = {
        {"as built", [](const FontFixture&) {}, true, false},
        {"the tune changed", [&](const FontFixture& x) { flip(x.folder / "midi3.mid", 9); }, false, false},
        {"a tune of the user's in its place",
         [](const FontFixture& x) {
             WriteBytes(x.folder / "midi3.mid", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 0, 0, 96});
         },
         false, false},
        {"another soundfont: other presets", [&](const FontFixture& x) { flipIn(x.folder / "full.sf2", "pbag"); },
         false, false},
        {"another soundfont: same presets, more samples",
         [](const FontFixture& x) {
             WriteBytes(x.folder / "full.sf2", Soundfont("smpl-samples-of-the-soundfont-more", "phdr-pbag-inst"));
         },
         false, false},
        {"another soundfont: same presets, other samples of the same size",
         [&](const FontFixture& x) { flipIn(x.folder / "full.sf2", "ples"); }, false, false},
        {"the soundfont changed only in samples the font does not read",
         [&](const FontFixture& x) { flipIn(x.folder / "full.sf2", "-of-"); }, true, false},
        {"a short soundfont",
         [](const FontFixture& x) {
             fs::resize_file(x.folder / "full.sf2", fs::file_size(x.folder / "full.sf2") - 20);
         },
         false, false},
        {"no font of its own",
         [](const FontFixture& x) {
             for (const char* file : {"midi3.sf2", "midi3.sf2.key", "midi3.sf2.map"}) fs::remove(x.folder / file);
         },
         false, false},
        {"the font damaged", [&](const FontFixture& x) { flip(x.folder / "midi3.sf2", 20); }, false, true},
        {"the font cut short", [](const FontFixture& x) { fs::resize_file(x.folder / "midi3.sf2", 10); }, false, true},
        {"the font missing", [](const FontFixture& x) { fs::remove(x.folder / "midi3.sf2"); }, false, true},
        {"the key missing", [](const FontFixture& x) { fs::remove(x.folder / "midi3.sf2.key"); }, false, true},
        {"the key damaged", [&](const FontFixture& x) { flip(x.folder / "midi3.sf2.key", 3); }, false, true},
        {"the key with a line more",
         [](const FontFixture& x) {
             Bytes key = ReadBytes(x.folder / "midi3.sf2.key");
             key.insert(key.end(), {'x', '\n'});
             WriteBytes(x.folder / "midi3.sf2.key", key);
         },
         false, true},
        {"the key a folder",
         [](const FontFixture& x) {
             fs::remove(x.folder / "midi3.sf2.key"), fs::create_directory(x.folder / "midi3.sf2.key");
         },
         false, true},
        {"the map missing", [](const FontFixture& x) { fs::remove(x.folder / "midi3.sf2.map"); }, false, true},
        {"the map damaged", [&](const FontFixture& x) { flipIn(x.folder / "midi3.sf2.map", "10 4"); }, false, true},
        {"a map that points outside the soundfont",
         [](const FontFixture& x) {
             TuneFontSamples m = x.map;
             m.ranges[1].from = fs::file_size(x.folder / "full.sf2") - 2;
             x.WriteMap(m);
         },
         false, true},
        {"a map whose chunk lies past the font",
         [](const FontFixture& x) {
             TuneFontSamples m = x.map;
             m.chunkAt = fs::file_size(x.folder / "midi3.sf2") + 1;
             x.WriteMap(m);
         },
         false, true},
        {"a map whose ranges overlap",
         [](const FontFixture& x) {
             TuneFontSamples m = x.map;
             m.ranges[1].at = 5;
             x.WriteMap(m);
         },
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder("gw_tune_fonts");
        const FontFixture fixture(folder.path());
        ASSERT_EQ(fixture.samplesDigest.size(), 64u);
        c.change(fixture);

        const fs::path& f = folder.path();
        const std::string tuneFile = (f / "midi3.mid").string();
        const SoundfontChoice choice = ChooseSoundfont(tuneFile, ReadBytes(tuneFile), (f / "full.sf2").string());
        EXPECT_EQ(choice.soundfont, (f / (c.own ? "midi3.sf2" : "full.sf2")).string());
        EXPECT_EQ(!choice.complaint.empty(), c.complaint) << choice.complaint;
        if (!c.own) continue;
        // Its samples are read from the soundfont, where the map says.
        EXPECT_EQ(choice.samples.soundfont, (f / "full.sf2").string());
        EXPECT_EQ(TuneFontMapText(choice.samples), TuneFontMapText(fixture.map));
    }
}

// The font as FluidSynth reads it: the font file with the map's ranges of
// the soundfont, and zeros between them, in place of its sample chunk's
// body; read in pieces of every size, from anywhere, it is those bytes.
TEST(TuneFontFile, ReadsTheSamplesFromTheSoundfontWhereTheMapSays) {
    TempFolder folder("gw_tune_fonts");
    const fs::path& f = folder.path();
    Bytes soundfont(300);
    for (std::size_t i = 0; i < soundfont.size(); ++i) soundfont[i] = std::uint8_t(i * 7 + 1);
    WriteBytes(f / "full.sf2", soundfont);
    const Bytes head = {'R', 'I', 'F', 'F', 1, 2, 3}, tail = {'p', 'd', 't', 'a'};
    Bytes font = head;
    font.insert(font.end(), tail.begin(), tail.end());
    WriteBytes(f / "own.sf2", font);
    TuneFontSamples map;
    map.soundfont = (f / "full.sf2").string();
    map.chunkAt = head.size();
    map.chunkBytes = 40;
    map.ranges = {{0, 10, 100}, {12, 20, 5}, {32, 6, 290}};
    // What it reads as: head, the chunk, tail.
    Bytes expected = head;
    Bytes chunk(40, 0);
    for (const auto& r : map.ranges) std::copy_n(soundfont.begin() + long(r.from), r.bytes, chunk.begin() + long(r.at));
    expected.insert(expected.end(), chunk.begin(), chunk.end());
    expected.insert(expected.end(), tail.begin(), tail.end());

    std::string error;
    auto file = TuneFontFile::Open((f / "own.sf2").string(), map, error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(file->Size(), expected.size());
    for (std::size_t piece = 1; piece <= expected.size(); ++piece) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        ASSERT_TRUE(file->Seek(0, SEEK_SET));
        Bytes got;
        for (std::size_t at = 0; at < expected.size(); at += piece) {
            Bytes part(std::min(piece, expected.size() - at));
            ASSERT_TRUE(file->Read(part.data(), part.size())) << "at " << at;
            got.insert(got.end(), part.begin(), part.end());
        }
        EXPECT_EQ(got, expected);
    }
    // From the end backwards, as a parser seeks.
    Bytes last(5);
    ASSERT_TRUE(file->Seek(-5, SEEK_END));
    ASSERT_TRUE(file->Read(last.data(), 5));
    EXPECT_EQ(last, Bytes(expected.end() - 5, expected.end()));
    EXPECT_EQ(file->Tell(), expected.size());
    EXPECT_FALSE(file->Read(last.data(), 1)) << "past its end";
    EXPECT_FALSE(file->Seek(1, SEEK_END));
    EXPECT_FALSE(file->Seek(-1, SEEK_SET));
    // The soundfont cut short under it: the read fails, nothing more.
    auto opened = TuneFontFile::Open((f / "own.sf2").string(), map, error);
    ASSERT_TRUE(opened) << error;
    fs::resize_file(f / "full.sf2", 50);
    ASSERT_TRUE(opened->Seek(std::int64_t(head.size()), SEEK_SET));
    EXPECT_FALSE(opened->Read(chunk.data(), 10));

    // A map reaching past the soundfont or the font is refused at once.
    EXPECT_FALSE(TuneFontFile::Open((f / "own.sf2").string(), map, error));
    EXPECT_NE(error.find("outside"), std::string::npos) << error;
    WriteBytes(f / "full.sf2", soundfont);
    map.chunkAt = font.size() + 1;
    EXPECT_FALSE(TuneFontFile::Open((f / "own.sf2").string(), map, error));
    // Without a map, a file as it lies.
    auto plain = TuneFontFile::Open((f / "own.sf2").string(), {}, error);
    ASSERT_TRUE(plain) << error;
    Bytes all(font.size());
    ASSERT_TRUE(plain->Read(all.data(), all.size()));
    EXPECT_EQ(all, font);
    EXPECT_FALSE(TuneFontFile::Open(f.string(), {}, error)) << "a folder";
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
        ASSERT_TRUE(own->UseSoundfont(choice, error)) << error;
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
// next tune then plays with the engine's own, as if nothing had happened:
// a font that is no soundfont, a tune's own whose soundfont became too
// short for its map after the choice, and one read without its map.
TEST(TuneFonts, AFontThatCannotBeLoadedLeavesTheEnginesOwn) {
    const std::string soundfont = FindSoundfont();
    if (soundfont.empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    const fs::path tuneFile = fs::path(GW_ASSET_DIR) / "midi3.mid";
    if (!fs::exists(tuneFile)) GTEST_SKIP() << "the tunes have not been built";
    const Bytes tune = ReadBytes(tuneFile);
    const SoundfontChoice own = ChooseSoundfont(tuneFile.string(), tune, soundfont);
    ASSERT_NE(own.soundfont, soundfont) << own.complaint;
    TempFolder folder("gw_tune_fonts");
    WriteBytes(folder.path() / "bad.sf2", Soundfont("smpl", "phdr"));
    const fs::path shortSoundfont = folder.path() / "short.sf2";
    WriteBytes(shortSoundfont, Soundfont("smpl", "phdr"));
    SoundfontChoice cutShort = own;
    cutShort.samples.soundfont = shortSoundfont.string();
    SoundfontChoice withoutMap = own;
    withoutMap.samples = {};
    std::string error;
    auto full = FluidEngine::Create(soundfont, error);
    ASSERT_TRUE(full) << error;
    const std::vector<float> expected = Render(*full, tune, 1);
    for (const SoundfontChoice& font :
         {SoundfontChoice{(folder.path() / "bad.sf2").string(), {}, {}}, cutShort, withoutMap}) {
        SCOPED_TRACE(font.soundfont + " with samples from " + font.samples.soundfont);
        auto engine = FluidEngine::Create(soundfont, error);
        ASSERT_TRUE(engine) << error;
        error.clear();
        EXPECT_FALSE(engine->UseSoundfont(font, error));
        EXPECT_NE(error.find(fs::path(font.soundfont).filename().string()), std::string::npos) << error;
        EXPECT_EQ(Render(*engine, tune, 1), expected);
    }
}

}  // namespace
}  // namespace gw

// The Linux MIDI player: the MIDI file reader, playing into a WAV file (no
// sound device needed), the faults a tune can have, and the silent mode.
#include <fluidsynth.h>
#include <gtest/gtest.h>
#include <sys/stat.h>


#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/core/smf_fixture.h"
#include "tests/files.h"
#include "tests/temp_folder.h"
#include "platform/linux/fluid_engine.h"
#include "platform/linux/fluid_midi_player.h"
#include "platform/linux/linux_platform.h"

namespace gw {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// ---- a tiny writer of Standard MIDI Files --------------------------------------------

using test::Vlq;

class Track {
public:
    Track& Ev(std::uint32_t delta, std::initializer_list<std::uint8_t> bytes) {
        Vlq(data_, delta);
        data_.insert(data_.end(), bytes);
        return *this;
    }
    Track& Tempo(std::uint32_t delta, std::uint32_t microsPerQuarter) {
        return Ev(delta, {0xFF, 0x51, 0x03, std::uint8_t(microsPerQuarter >> 16), std::uint8_t(microsPerQuarter >> 8),
                          std::uint8_t(microsPerQuarter)});
    }
    Track& End(std::uint32_t delta = 0) { return Ev(delta, {0xFF, 0x2F, 0x00}); }
    const Bytes& data() const { return data_; }

private:
    Bytes data_;
};

Bytes Smf(std::uint16_t format, std::uint16_t division, const std::vector<Track>& tracks) {
    std::vector<Bytes> bodies;
    for (const Track& t : tracks) bodies.push_back(t.data());
    return test::Smf(format, division, bodies);
}

// A loud chord held for `seconds` at the default 120 beats a
// minute (480 ticks a quarter, so 960 ticks a second); with a program
// change first (to a piano unless told), or relying on the power-on
// instrument.
Bytes Chord(double seconds, bool programChange = true, std::uint8_t program = 0) {
    auto ticks = std::uint32_t(seconds * 960);
    Track t;
    if (programChange) t.Ev(0, {0xC0, program});
    t.Ev(0, {0x90, 60, 127}).Ev(0, {0x90, 64, 127}).Ev(0, {0x90, 67, 127});
    t.Ev(ticks, {0x80, 60, 0}).Ev(0, {0x80, 64, 0}).Ev(0, {0x80, 67, 0}).End();
    return Smf(0, 480, {t});
}

// ---- reading the tempo map and the faults ---------------------------------------------

struct SmfCase {
    const char* name;
    Bytes bytes;
    bool ok;
    double seconds;                     // when ok
    std::uint16_t defaultPrograms = 0;  // when ok
    std::vector<std::pair<int, int>> instruments = {};  // when ok
};

std::vector<SmfCase> SmfCases() {
    std::vector<SmfCase> cases;
    cases.push_back({"one second at the default tempo", Chord(1.0), true, 1.0, 0, {{0, 0}}});
    {
        // 480 ticks at 120 bpm, then 480 ticks at 240 bpm.
        Track t;
        t.Ev(0, {0x90, 60, 100}).Ev(480, {0x80, 60, 0}).Tempo(0, 250000).Ev(480, {0x90, 60, 0}).End();
        cases.push_back({"tempo change halfway", Smf(0, 480, {t}), true, 0.75, 0x0001});
    }
    {
        // Format 1: tempo track (60 bpm), the notes in the second track; the
        // tempo change comes after the first quarter.
        Track tempo;
        tempo.Tempo(0, 1000000).Tempo(96, 500000).End();
        Track notes;
        notes.Ev(0, {0x91, 50, 90}).Ev(192, {0x81, 50, 0}).End();
        cases.push_back({"format 1, tempo map in its own track", Smf(1, 96, {tempo, notes}), true, 1.5, 0x0002});
    }
    {
        // Running status (note-offs as note-ons of velocity 0), sysex and a text event.
        Track t;
        t.Ev(0, {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
        t.Ev(0, {0xFF, 0x01, 0x03, 'a', 'b', 'c'});
        t.Ev(0, {0x90, 60, 100}).Ev(0, {62, 100}).Ev(240, {60, 0}).Ev(240, {62, 0}).End();
        cases.push_back({"running status, sysex, meta text", Smf(0, 480, {t}), true, 0.5, 0x0001});
    }
    {
        // Drums on channel 10 without a program; channel 3 changes its
        // program only after its first note; channel 5 has a program and no
        // notes.
        Track t;
        t.Ev(0, {0x99, 36, 100}).Ev(0, {0x93, 60, 100}).Ev(0, {0xC5, 10});
        t.Ev(480, {0xC3, 20}).Ev(960, {0x89, 36, 0}).Ev(0, {0x83, 60, 0}).End();
        cases.push_back({"programs before and after notes", Smf(0, 480, {t}), true, 1.5, 0x0208, {{0, 10}, {0, 20}}});
    }
    {
        // Bank select on channel 3, a kit on the drum channel, an instrument
        // chosen twice.
        Track t;
        t.Ev(0, {0xB2, 0x00, 8}).Ev(0, {0xC2, 30}).Ev(0, {0xC9, 16}).Ev(0, {0x92, 60, 100});
        t.Ev(480, {0xC2, 30}).Ev(480, {0x82, 60, 0}).End();
        cases.push_back({"bank select and drum kit", Smf(0, 480, {t}), true, 1.0, 0, {{8, 30}, {128, 16}}});
    }
    {
        Bytes b = Chord(0.5);
        Bytes extra = {'X', 'f', 'I', 'n', 0, 0, 0, 2, 1, 2};
        b.insert(b.begin() + 14, extra.begin(), extra.end());
        cases.push_back({"unknown chunk before the track", b, true, 0.5, 0, {{0, 0}}});
    }

    cases.push_back({"empty file", {}, false, 0});
    std::string text = "this is not a tune at all, just text\n";
    cases.push_back({"text file", Bytes(text.begin(), text.end()), false, 0});
    cases.push_back({"only the magic", {'M', 'T', 'h', 'd'}, false, 0});
    {
        Bytes b = Chord(1.0);
        b[7] = 0;  // header length 0
        cases.push_back({"header length zero", b, false, 0});
    }
    {
        Bytes b = Chord(1.0);
        b[7] = 0xF0;  // header longer than the file
        cases.push_back({"header length past the end", b, false, 0});
    }
    {
        Bytes b = Chord(1.0);
        b.resize(b.size() - 6);
        cases.push_back({"track cut short", b, false, 0});
    }
    {
        Bytes b = Chord(1.0);
        b[11] = 2;  // two tracks announced, one present
        cases.push_back({"track missing", b, false, 0});
    }
    {
        Bytes b = Chord(1.0);
        b[9] = 3;
        cases.push_back({"format 3", b, false, 0});
    }
    {
        Bytes b = Chord(1.0);
        b[12] = b[13] = 0;
        cases.push_back({"zero division", b, false, 0});
    }
    {
        Bytes b = Chord(1.0);
        b[12] = 0xE7;  // SMPTE: 25 frames a second
        b[13] = 40;    // of 40 ticks
        cases.push_back({"SMPTE time division", b, false, 0});
    }
    {
        Track t;
        t.Ev(0, {60, 100}).End();
        cases.push_back({"data byte before any status", Smf(0, 480, {t}), false, 0});
    }
    {
        Track t;
        t.Ev(0, {0x90, 60, 100});
        Bytes raw = t.data();
        raw.insert(raw.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0x7F});  // five-byte delta
        cases.push_back({"overlong delta time", test::Smf(0, 480, {raw}), false, 0});
    }
    {
        Track t;
        t.Ev(0, {0xFF, 0x01, 0x40, 'x'});  // text event longer than the track
        cases.push_back({"meta event past the track end", Smf(0, 480, {t}), false, 0});
    }
    return cases;
}

TEST(SmfReader, LengthsAndFaults) {
    for (const SmfCase& c : SmfCases()) {
        SCOPED_TRACE(c.name);
        SmfInfo info = ReadSmfInfo(c.bytes);
        EXPECT_EQ(info.ok, c.ok) << info.error;
        if (c.ok) {
            EXPECT_NEAR(info.seconds, c.seconds, 1e-9);
            EXPECT_EQ(info.defaultProgramChannels, c.defaultPrograms);
            EXPECT_EQ(info.instruments, c.instruments);
        } else {
            EXPECT_FALSE(info.error.empty());
        }
    }
}

// ---- the saver's paths ------------------------------------------------------------------------

// Maps the saver's "C:\Corvantis\Gravewaltz\name" onto `folder`/name, takes
// other paths as they are, and maps "C:\elsewhere\..." onto nothing.
MidiPathResolver PathsIn(const fs::path& folder) {
    return [folder](const std::string& path) -> std::string {
        const std::string prefix = "C:\\Corvantis\\Gravewaltz\\";
        if (path.rfind(prefix, 0) == 0) return (folder / path.substr(prefix.size())).string();
        if (path.rfind("C:\\", 0) == 0) return {};
        return path;
    };
}

// ---- reading the WAV file back ----------------------------------------------------------------

struct Wav {
    bool valid = false;
    std::vector<std::int16_t> samples;  // interleaved stereo

    double Seconds() const { return double(samples.size()) / (2.0 * kSampleRate); }
    // Peak magnitude between two times.
    int Peak(double from, double to) const {
        auto a = std::size_t(std::max(0.0, from) * kSampleRate) * 2;
        auto b = std::min(samples.size(), std::size_t(std::max(0.0, to) * kSampleRate) * 2);
        int peak = 0;
        for (std::size_t i = a; i < b; ++i) peak = std::max(peak, std::abs(int(samples[i])));
        return peak;
    }
    // Time just after the last sample above `level`, or -1.
    double LastAbove(int level) const {
        for (std::size_t i = samples.size(); i-- > 0;) {
            if (std::abs(int(samples[i])) > level) return double(i / 2 + 1) / kSampleRate;
        }
        return -1;
    }
    // Time of the first sample above `level`, or -1.
    double FirstAbove(int level) const {
        for (std::size_t i = 0; i < samples.size(); ++i) {
            if (std::abs(int(samples[i])) > level) return double(i / 2) / kSampleRate;
        }
        return -1;
    }
};

std::uint32_t Le32(const Bytes& b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}
std::uint16_t Le16(const Bytes& b, std::size_t at) { return std::uint16_t(b[at] | b[at + 1] << 8); }

// Reads a 16-bit stereo 44.1 kHz PCM WAV whose header sizes agree with the
// file. A file still being written may have more data than its header
// counts so far (blocks written while it was read); a finished one not.
Wav ReadWav(const fs::path& path, bool growing = false) {
    Wav wav;
    Bytes b = ReadBytes(path);
    if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 16) != "WAVEfmt " ||
        std::string(b.begin() + 36, b.begin() + 40) != "data") {
        return wav;
    }
    std::uint32_t data = Le32(b, 40);
    if (Le32(b, 4) != 36 + data || Le16(b, 20) != 1 || Le16(b, 22) != 2 || Le32(b, 24) != 44100 || Le16(b, 34) != 16 ||
        44 + std::size_t(data) > b.size() || (!growing && b.size() != 44 + data)) {
        return wav;
    }
    wav.samples.resize(data / 2);
    std::memcpy(wav.samples.data(), b.data() + 44, data);
    wav.valid = true;
    return wav;
}

// ---- the player --------------------------------------------------------------------------------

// The tests make the synthesizer themselves: the program's music module
// lies beside the program, not beside the tests.
std::unique_ptr<SynthEngine> MakeFluidEngine(const std::string& soundfont, std::string& error) {
    return FluidEngine::Create(soundfont, error);
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

class MidiPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        paths_ = PathsIn(dir_);
        wavPath_ = dir_ / "out.wav";
    }
    bool HaveSoundfont() const { return !FindSoundfont().empty(); }

    FluidPlayerOptions WavOptions() const {
        FluidPlayerOptions o;
        o.soundfont = FindSoundfont();
        o.audioFile = wavPath_.string();
        o.makeEngine = MakeFluidEngine;
        return o;
    }

    std::string Fixture(const std::string& name, const Bytes& bytes) {
        WriteBytes(dir_ / name, bytes);
        return "C:\\Corvantis\\Gravewaltz\\" + name;
    }

    // Polls IsPlaying every 50 ms until it reads false; the time it took,
    // or `limit` when it never did.
    static std::chrono::duration<double> TimeUntilSilent(MidiPlayer& player, std::chrono::seconds limit) {
        auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < limit) {
            if (!player.IsPlaying()) return std::chrono::steady_clock::now() - start;
            std::this_thread::sleep_for(50ms);
        }
        return limit;
    }

    static int Lines(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

    TempFolder folder_{"gw_midi_test"};
    const fs::path& dir_ = folder_.path();
    fs::path wavPath_;
    MidiPathResolver paths_;
};

TEST_F(MidiPlayerTest, PlaysIntoWavAndEndsAfterItsTime) {
    if (!HaveSoundfont()) GTEST_SKIP() << "no General MIDI soundfont installed";
    std::string tune = Fixture("chord.mid", Chord(1.0));
    testing::internal::CaptureStderr();
    auto player = CreateFluidMidiPlayer(paths_, WavOptions());
    const auto created = std::chrono::steady_clock::now();  // the file runs from about here
    EXPECT_FALSE(player->IsPlaying()) << "before anything was played";
    std::this_thread::sleep_for(300ms);  // silence before the tune
    // Where Play falls in the file, by the clock rather than by the pause
    // asked for, which a busy machine may stretch.
    const double playAt = Seconds(std::chrono::steady_clock::now() - created);
    player->Play(tune, 0, -1);
    EXPECT_TRUE(player->IsPlaying());
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(player->IsPlaying()) << "halfway through";

    // The header is kept valid while the file grows.
    Wav during = ReadWav(wavPath_, true);
    ASSERT_TRUE(during.valid);
    EXPECT_GT(during.Seconds(), 0.6);

    // The chord rings out after its last event; the tune ends with it.
    auto took = TimeUntilSilent(*player, 10s);
    EXPECT_GT(took.count(), 0.3);
    EXPECT_LT(took.count(), 2.0);
    EXPECT_FALSE(player->IsPlaying());
    player.reset();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    Wav wav = ReadWav(wavPath_);
    ASSERT_TRUE(wav.valid);
    EXPECT_EQ(wav.Peak(0, playAt - 0.05), 0) << "silence before Play";
    double onset = wav.FirstAbove(300);
    EXPECT_GT(onset, playAt - 0.05);
    // The first Play makes the synthesizer and reads the soundfont's
    // instruments and the tune's samples on the player's thread before the
    // first note; with the other tests running beside it that took 0.17 s
    // and 0.33 s in CI runs. A Play that waited for anything else (the next
    // poll, a second) still fails.
    EXPECT_LT(onset, playAt + 0.75) << "Play sounds at once";
    EXPECT_GT(wav.Peak(onset, onset + 0.9), 3000) << "the chord is heard";
    EXPECT_LT(wav.Peak(0, wav.Seconds()), 32767) << "no clipping";
}

// A tune ends once it is heard to its end: IsPlaying turns false when the
// last sound falls under -60 dB (a trace of the reverb may follow), not
// when its last voice is gone (an organ's live on for a second far below
// hearing), nor at a closing rest's end, nor seconds later as FluidSynth's
// own player would report it. A note that is never released (the file
// ends while an organ holds it) would sound for ever: the tune ends three
// seconds after its last event.
TEST_F(MidiPlayerTest, EndsWhenItsSoundHasDiedAway) {
    if (!HaveSoundfont()) GTEST_SKIP() << "no General MIDI soundfont installed";
    Track held;
    held.Ev(0, {0xC0, 19}).Ev(0, {0x90, 60, 100}).End(480);  // church organ, 0.5 s
    Track rest;  // a short chord, then two seconds of nothing before the end
    rest.Ev(0, {0xC0, 0}).Ev(0, {0x90, 60, 127}).Ev(480, {0x80, 60, 0}).End(1920);
    const struct {
        const char* what;
        Bytes tune;
        double seconds;  // of the notes, or until the last event when never released
        bool released;
    } cases[] = {
        {"a piano chord", Chord(1.0), 1.0, true},
        {"an organ chord", Chord(1.0, true, 19), 1.0, true},
        {"a note and a closing rest", Smf(0, 480, {rest}), 0.5, true},
        {"an organ note never released", Smf(0, 480, {held}), 0.5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FluidPlayerOptions options = WavOptions();
        options.audioFile = (dir_ / (std::string(c.what) + ".wav")).string();
        const std::string tune = Fixture("tune.mid", c.tune);
        auto player = CreateFluidMidiPlayer(paths_, options);
        const auto created = std::chrono::steady_clock::now();  // the file runs from about here
        player->Play(tune, 0, -1);
        TimeUntilSilent(*player, 10s);
        const double silentAt = Seconds(std::chrono::steady_clock::now() - created);
        std::this_thread::sleep_for(300ms);  // what follows in the file
        player.reset();
        Wav wav = ReadWav(options.audioFile);
        ASSERT_TRUE(wav.valid);
        const double onset = wav.FirstAbove(300);
        ASSERT_GE(onset, 0) << "never heard";
        if (c.released) {
            // The lag allows for the 50 ms poll and a busy machine.
            const double lastSound = wav.LastAbove(int(FluidEngine::kSilence * 32768));
            EXPECT_GT(lastSound, onset + c.seconds) << "the notes are held for their time";
            EXPECT_GT(silentAt, lastSound - 0.1) << "ended while it was heard";
            EXPECT_LT(silentAt, lastSound + 0.4) << "silence reported late";
        } else {
            EXPECT_GT(silentAt, onset + c.seconds + FluidEngine::kTailSeconds - 0.1);
            EXPECT_LT(silentAt, onset + c.seconds + FluidEngine::kTailSeconds + 1.0);
        }
    }
}

TEST_F(MidiPlayerTest, StopCutsTheSoundAndRepeatsHarmlessly) {
    if (!HaveSoundfont()) GTEST_SKIP() << "no General MIDI soundfont installed";
    std::string tune = Fixture("long.mid", Chord(30.0));
    testing::internal::CaptureStderr();
    auto player = CreateFluidMidiPlayer(paths_, WavOptions());
    player->Stop();  // before anything was played
    player->Stop();
    EXPECT_FALSE(player->IsPlaying());

    const std::string plain = Fixture("plain.mid", Chord(30.0, false));
    player->Play(tune, 0, -1);
    // The first Play loads the soundfont before the tune starts: the times
    // count from the start, which IsPlaying waits for.
    EXPECT_TRUE(player->IsPlaying());
    const auto played = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(400ms);
    const double stopAt = Seconds(std::chrono::steady_clock::now() - played);
    player->Stop();
    EXPECT_FALSE(player->IsPlaying());
    player->Stop();
    player->Stop();
    EXPECT_FALSE(player->IsPlaying());
    std::this_thread::sleep_for(500ms);

    // And it plays again after a stop, even a tune that relies on the
    // power-on instrument.
    const double againAt = Seconds(std::chrono::steady_clock::now() - played);
    player->Play(plain, 0, -1);
    EXPECT_TRUE(player->IsPlaying());
    std::this_thread::sleep_for(300ms);
    player->Stop();
    player.reset();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    Wav wav = ReadWav(wavPath_);
    ASSERT_TRUE(wav.valid);
    double onset = wav.FirstAbove(300);
    ASSERT_GT(onset, 0);
    EXPECT_GT(wav.Peak(onset, onset + 0.3), 3000);
    // From 0.1 s after Stop up to the second Play nothing is heard: no
    // release of the chord, and of the reverb no more than a trace below
    // -50 dB. The times are the clock's, taken at the calls.
    ASSERT_GT(againAt - stopAt, 0.3);
    EXPECT_LT(wav.Peak(onset + stopAt + 0.1, onset + againAt - 0.05), 100) << "sound after Stop";
    double second = -1;
    for (std::size_t i = std::size_t((onset + stopAt + 0.1) * kSampleRate) * 2; i < wav.samples.size(); ++i) {
        if (std::abs(int(wav.samples[i])) > 300) {
            second = double(i / 2) / kSampleRate;
            break;
        }
    }
    EXPECT_GT(second, onset + againAt - 0.05) << "the second Play is heard";
}

// Files the player must refuse: IsPlaying reads false at once, one line on
// stderr names the file, and the player goes on working.
TEST_F(MidiPlayerTest, RefusesBadFilesWithOneLineEach) {
    if (!HaveSoundfont()) GTEST_SKIP() << "no General MIDI soundfont installed";
    Bytes truncated = Chord(1.0);
    truncated.resize(20);
    Bytes smpte = Chord(1.0);
    smpte[12] = 0xE7;  // 25 frames a second of 40 ticks: FluidSynth would stay silent
    smpte[13] = 40;
    std::string text = "MThx not a midi file";
    struct Case {
        const char* what;
        std::string path;
        const char* mentions;
    } cases[] = {
        {"missing file", "C:\\Corvantis\\Gravewaltz\\nothere.mid", "nothere.mid"},
        {"path outside the asset folder", "C:\\elsewhere\\midi1.mid", "elsewhere"},
        {"garbage", Fixture("garbage.mid", Bytes(text.begin(), text.end())), "garbage.mid"},
        {"empty file", Fixture("empty.mid", {}), "empty.mid"},
        {"MThd then cut short", Fixture("cut.mid", truncated), "cut.mid"},
        {"SMPTE timing", Fixture("smpte.mid", smpte), "smpte.mid is not a playable MIDI file: SMPTE"},
        {"a folder", Fixture("folder.mid", {}), "folder.mid is not a file"},
        {"a pipe, that would never end", Fixture("pipe.mid", {}), "pipe.mid is not a file"},
    };
    fs::remove(dir_ / "folder.mid");
    fs::create_directory(dir_ / "folder.mid");
    fs::remove(dir_ / "pipe.mid");
    ASSERT_EQ(mkfifo((dir_ / "pipe.mid").c_str(), 0600), 0);

    auto player = CreateFluidMidiPlayer(paths_, WavOptions());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStderr();
        player->Play(c.path, 0, -1);
        EXPECT_FALSE(player->IsPlaying());
        player->Play(c.path, 0, -1);  // the playlist's next round: no second line
        EXPECT_FALSE(player->IsPlaying());
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Lines(err), 1) << err;
        EXPECT_NE(err.find(c.mentions), std::string::npos) << err;
    }
    player->Play(Fixture("good.mid", Chord(1.0)), 0, -1);
    EXPECT_TRUE(player->IsPlaying()) << "a good file still plays";
    player->Stop();
}

// Play and Stop return before their work is done: calls that follow each
// other at once still come out as if each had been carried out in turn.
TEST_F(MidiPlayerTest, CallsInQuickSuccessionTakeEffectInOrder) {
    if (!HaveSoundfont()) GTEST_SKIP() << "no General MIDI soundfont installed";
    const std::string good = Fixture("good.mid", Chord(30.0));
    const std::string bad = Fixture("bad.mid", {'M', 'T', 'h', 'd'});
    testing::internal::CaptureStderr();
    auto player = CreateFluidMidiPlayer(paths_, WavOptions());
    const auto created = std::chrono::steady_clock::now();
    struct Step {
        const char* what;
        std::vector<std::string> plays;  // each a Play; "" a Stop
        bool playing;
    } steps[] = {
        {"play, stop", {good, ""}, false},
        {"stop, play", {"", good}, true},
        {"a bad file after a good one", {good, bad}, false},
        {"a good file after a bad one", {bad, good}, true},
        {"play, stop, stop", {good, "", ""}, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        for (const std::string& p : step.plays) {
            if (p.empty()) {
                player->Stop();
            } else {
                player->Play(p, 0, -1);
            }
        }
        EXPECT_EQ(player->IsPlaying(), step.playing);
        if (step.playing) std::this_thread::sleep_for(200ms);  // to be heard
    }
    const double stoppedAt = Seconds(std::chrono::steady_clock::now() - created);
    std::this_thread::sleep_for(400ms);
    player.reset();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Lines(err), 1) << err;
    EXPECT_NE(err.find("bad.mid"), std::string::npos) << err;

    // The last Stop was carried out: silence from then on.
    Wav wav = ReadWav(wavPath_);
    ASSERT_TRUE(wav.valid);
    EXPECT_GT(wav.Peak(0, stoppedAt), 3000) << "the good file was heard";
    EXPECT_LT(wav.Peak(stoppedAt + 0.1, wav.Seconds()), 100) << "sound after the last Stop";
}

// Without a soundfont the player runs on its clock: one line says why, and
// IsPlaying turns false once the file's time has passed.
TEST_F(MidiPlayerTest, WithoutSoundfontRunsSilentlyOnTheClock) {
    std::string tune = Fixture("chord.mid", Chord(1.0));
    ::setenv("GRAVEWALTZ_SOUNDFONT", (dir_ / "missing.sf2").c_str(), 1);
    ::setenv("GRAVEWALTZ_AUDIO_FILE", wavPath_.c_str(), 1);
    testing::internal::CaptureStderr();
    auto player = CreateFluidMidiPlayer(paths_);
    ::unsetenv("GRAVEWALTZ_SOUNDFONT");
    ::unsetenv("GRAVEWALTZ_AUDIO_FILE");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Lines(err), 1) << err;
    EXPECT_NE(err.find("missing.sf2"), std::string::npos) << err;

    EXPECT_FALSE(player->IsPlaying());
    player->Play(tune, 0, -1);
    EXPECT_TRUE(player->IsPlaying());
    std::this_thread::sleep_for(600ms);
    EXPECT_TRUE(player->IsPlaying());
    auto took = TimeUntilSilent(*player, 5s);
    EXPECT_LT(took.count(), 0.7);
    player->Play(tune, 0, -1);
    player->Stop();
    EXPECT_FALSE(player->IsPlaying());
    player.reset();

    Wav wav = ReadWav(wavPath_);
    ASSERT_TRUE(wav.valid);
    // Silence was written the whole time the tune's second passed (a busy
    // machine may leave the writer a block behind the clock).
    EXPECT_GT(wav.Seconds(), 0.8);
    EXPECT_EQ(wav.Peak(0, wav.Seconds()), 0);
}

// The soundfont is loaded by the first Play, not when the player is made:
// a soundfont whose header looks right but whose body is damaged is found
// out only then, and a player that never plays never reads it.
TEST_F(MidiPlayerTest, LoadsTheSoundfontOnTheFirstPlay) {
    std::string tune = Fixture("chord.mid", Chord(0.3));
    const fs::path damaged = dir_ / "damaged.sf2";
    {
        std::ofstream out(damaged, std::ios::binary);
        const char header[] = {'R', 'I', 'F', 'F', 64, 0, 0, 0, 's', 'f', 'b', 'k'};
        out.write(header, sizeof header);
        out << std::string(64, 'x');
    }
    FluidPlayerOptions options = WavOptions();
    options.soundfont = damaged.string();
    testing::internal::CaptureStderr();
    auto player = CreateFluidMidiPlayer(paths_, options);
    player->Stop();
    EXPECT_FALSE(player->IsPlaying());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "") << "the soundfont was read before any Play";

    testing::internal::CaptureStderr();
    player->Play(tune, 0, -1);
    EXPECT_TRUE(player->IsPlaying());  // on the clock, silently
    player->Stop();
    player->Play(tune, 0, -1);
    player->Stop();
    player.reset();
    err = testing::internal::GetCapturedStderr();
    // One line of ours (FluidSynth's DLS loader may add its own complaint).
    std::size_t ours = 0;
    for (std::size_t at = err.find("gravewaltz: "); at != std::string::npos; at = err.find("gravewaltz: ", at + 1)) {
        ++ours;
    }
    EXPECT_EQ(ours, 1u) << err;
    EXPECT_NE(err.find("damaged.sf2 cannot be loaded"), std::string::npos) << err;
}

// A tune whose own soundfont beside it is damaged (its key no longer
// matches it) plays with the player's soundfont, and the player says so in
// one line, however often the tune comes round.
TEST_F(MidiPlayerTest, ATuneWhoseOwnSoundfontIsDamagedPlaysWithThePlayersAndSaysSoOnce) {
    if (!HaveSoundfont()) GTEST_SKIP() << "no General MIDI soundfont installed";
    const Bytes chord = Chord(0.3);
    std::string tune = Fixture("chord.mid", chord);
    WriteBytes(dir_ / "chord.sf2", Bytes(64, 'x'));
    const std::string map = "gravewaltz tune font map 1\nchunk 0 0\n";
    WriteBytes(dir_ / "chord.sf2.map", Bytes(map.begin(), map.end()));
    std::string error;
    const std::string key = TuneFontKeyText(chord, SoundfontIdentity(FindSoundfont(), error), "00", "64 00",
                                            FileIdentity((dir_ / "chord.sf2.map").string(), error));
    WriteBytes(dir_ / "chord.sf2.key", Bytes(key.begin(), key.end()));
    testing::internal::CaptureStderr();
    auto player = CreateFluidMidiPlayer(paths_, WavOptions());
    for (int round = 0; round < 2; ++round) {
        player->Play(tune, 0, -1);
        EXPECT_TRUE(player->IsPlaying());
        EXPECT_LT(TimeUntilSilent(*player, 10s).count(), 5.0);
    }
    player.reset();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Lines(err), 1) << err;
    EXPECT_NE(err.find("chord.sf2 is damaged; the tune plays with " + FindSoundfont()), std::string::npos) << err;
    Wav wav = ReadWav(wavPath_);
    ASSERT_TRUE(wav.valid);
    EXPECT_GT(wav.Peak(0, wav.Seconds()), 3000) << "the chord is heard";
}

// The synthesizer comes from the music module, looked for only where the
// program's modules lie: without it (here, beside the tests) the player
// says so in one line at the first Play and goes on silently on the clock.
TEST_F(MidiPlayerTest, WithoutTheMusicModuleRunsSilentlyAndSaysWhy) {
    if (!HaveSoundfont()) GTEST_SKIP() << "no General MIDI soundfont installed";
    std::string tune = Fixture("chord.mid", Chord(0.3));
    FluidPlayerOptions options = WavOptions();
    options.makeEngine = nullptr;
    testing::internal::CaptureStderr();
    auto player = CreateFluidMidiPlayer(paths_, options);
    player->Play(tune, 0, -1);
    EXPECT_TRUE(player->IsPlaying());
    auto took = TimeUntilSilent(*player, 5s);
    EXPECT_LT(took.count(), 1.0);
    player.reset();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Lines(err), 1) << err;
    EXPECT_NE(err.find("music is silent: the synthesizer cannot be started: its module gravewaltz-music.so is not "
                       "installed (looked for "),
              std::string::npos)
        << err;
    Wav wav = ReadWav(wavPath_);
    ASSERT_TRUE(wav.valid);
    EXPECT_EQ(wav.Peak(0, wav.Seconds()), 0);
}

// The sound device path: SDL's dummy driver stands in for a sound card (it
// pulls audio at the real rate), and a driver that does not exist stands
// for a machine without sound.
TEST_F(MidiPlayerTest, SoundDeviceOrSilence) {
    if (!HaveSoundfont()) GTEST_SKIP() << "no General MIDI soundfont installed";
    std::string tune = Fixture("chord.mid", Chord(0.5));
    FluidPlayerOptions options;
    options.soundfont = FindSoundfont();
    options.makeEngine = MakeFluidEngine;
    struct Case {
        const char* driver;
        int lines;
    } cases[] = {{"dummy", 0}, {"no_such_driver", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        ::setenv("SDL_AUDIODRIVER", c.driver, 1);
        testing::internal::CaptureStderr();
        auto player = CreateFluidMidiPlayer(paths_, options);
        player->Play(tune, 0, -1);
        EXPECT_TRUE(player->IsPlaying());
        auto took = TimeUntilSilent(*player, 10s);
        EXPECT_LT(took.count(), 5.0);
        EXPECT_GT(took.count(), 0.3);
        player->Stop();
        player.reset();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Lines(err), c.lines) << err;
        ::unsetenv("SDL_AUDIODRIVER");
    }
}

// ---- what the synthesizer reads ---------------------------------------------------------------

// FluidSynth's own debug lines while it lives: with samples loaded on
// demand, every instrument given to a channel is announced ("Selected
// preset ...") as its samples are read.
class FluidSelections {
public:
    FluidSelections() { previous_ = fluid_set_log_function(FLUID_DBG, &FluidSelections::Log, &count_); }
    ~FluidSelections() { fluid_set_log_function(FLUID_DBG, previous_, nullptr); }
    FluidSelections(const FluidSelections&) = delete;
    FluidSelections& operator=(const FluidSelections&) = delete;
    // Instruments selected since the last call.
    int Take() { return std::exchange(count_, 0); }

private:
    static void Log(int, const char* message, void* count) {
        if (message && std::strncmp(message, "Selected preset", 15) == 0) ++*static_cast<int*>(count);
    }
    fluid_log_function_t previous_ = nullptr;
    int count_ = 0;
};

// The engine reads the instruments a tune selects, and no others: not the
// power-on piano and drum kit that loading the soundfont and the reset
// between tunes give every channel, which no tune hears (a tune that
// relies on them has them selected for it).
TEST(FluidEngineReads, OnlyTheInstrumentsOfTheTune) {
    const std::string soundfont = FindSoundfont();
    if (soundfont.empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    std::string error;
    // The engine keeps FluidSynth's messages from its first Create on: the
    // counter goes in after that.
    ASSERT_TRUE(FluidEngine::Create(soundfont, error)) << error;
    FluidSelections selections;
    auto engine = FluidEngine::Create(soundfont, error);
    ASSERT_TRUE(engine) << error;
    EXPECT_EQ(selections.Take(), 0) << "instruments read with the soundfont";

    std::vector<float> block(256 * 2);
    for (const Bytes& tune : {Chord(1.0, true, 40), Chord(1.0, false)}) {
        ASSERT_TRUE(engine->Start(tune));
        engine->RenderFloat(block.data(), 256);
        EXPECT_GT(selections.Take(), 0) << "the tune's instrument is read";
        engine->Stop();
        EXPECT_EQ(selections.Take(), 0) << "instruments read by the reset after the tune";
    }
}

// ---- the real tunes ---------------------------------------------------------------------------

TEST(RealTunes, ReadRenderAndEndNearTheirLength) {
    fs::path folder = GW_ASSET_DIR;
    std::vector<fs::path> tunes;
    for (int n = 1; n <= 7; ++n) {
        fs::path p = folder / ("midi" + std::to_string(n) + ".mid");
        if (fs::exists(p)) tunes.push_back(p);
    }
    if (tunes.empty()) GTEST_SKIP() << "the tunes have not been generated in " << folder;
    std::string soundfont = FindSoundfont();
    if (soundfont.empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    std::string error;
    auto engine = FluidEngine::Create(soundfont, error);
    ASSERT_TRUE(engine) << error;

    for (const fs::path& p : tunes) {
        SCOPED_TRACE(p.filename().string());
        Bytes bytes = ReadBytes(p);
        SmfInfo info = ReadSmfInfo(bytes);
        ASSERT_TRUE(info.ok) << info.error;
        EXPECT_GT(info.seconds, 5.0);
        EXPECT_LT(info.seconds, 900.0);

        // Render offline, as fast as it goes, until FluidSynth's player has
        // passed the last event: the length the reader computed, within a
        // block of 256 frames.
        ASSERT_TRUE(engine->Start(bytes));
        std::vector<std::int16_t> block(256 * 2);
        std::uint64_t frames = 0;
        int peak = 0;
        const std::uint64_t limit = std::uint64_t((info.seconds + 30) * kSampleRate);
        while (!engine->EventsDone() && frames < limit) {
            engine->RenderS16(block.data(), 256);
            frames += 256;
            for (std::int16_t s : block) peak = std::max(peak, std::abs(int(s)));
        }
        engine->Stop();
        double rendered = double(frames) / kSampleRate;
        EXPECT_NEAR(rendered, info.seconds, 0.01) << "the reader's length is not the player's";
        EXPECT_GT(peak, 3000) << "too quiet";
        EXPECT_LT(peak, 32767) << "clips";
        std::printf("  %s: %.2f s by the reader, %.2f s played, peak %d\n", p.filename().c_str(), info.seconds,
                    rendered, peak);
    }
}

}  // namespace
}  // namespace gw

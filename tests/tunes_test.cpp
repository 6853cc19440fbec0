// The seven tunes the saver plays, the generator that writes them and the
// score notation it reads.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/tunegen/score.h"
#include "tools/tunegen/smf.h"
#include "tests/files.h"
#include "tests/temp_folder.h"

namespace fs = std::filesystem;
using namespace gw::tunegen;

namespace {

// Checks the music at three levels: the finished MIDI files in the asset folder, the generator run
// as a separate process, and the score parser, compiler and MIDI reader called directly. The file
// checks run once for each tune number, read the file afresh and walk its events track by track.
// The generator checks write into temp folders of their own and only read the assets. The notation
// checks feed short texts to the parser and compare note positions in ticks, 480 to a quarter, or
// the line and wording of the error it throws.
constexpr int kTuneCount = 7;

// GW_TUNE_SCORES is one string of paths joined by '|'. Their order is kept and matters: the
// generator gets the scores in this order, and its midi1 to midi7 are then compared with the built
// files of the same numbers.
std::vector<std::string> ScoreFiles() {
    std::vector<std::string> out;
    std::stringstream in(GW_TUNE_SCORES);
    std::string item;
    while (std::getline(in, item, '|')) out.push_back(item);
    return out;
}

using gw::ReadBytes;
using gw::ReadText;
using gw::TempFolder;

// The single quotes make the shell take a path with spaces in it as one argument.
std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// Runs the generator; returns its exit status, its error output in `err`.
int RunGenerator(const std::string& args, const fs::path& errFile, std::string& err) {
    // The command goes through the shell, which opens the error file before the generator starts,
    // so the folder of errFile must already exist. Standard output is not caught.
    std::string cmd = std::string("'") + GW_TUNEGEN_EXE + "' " + args + " 2>" + Quoted(errFile);
    int rc = std::system(cmd.c_str());
    err = ReadText(errFile);
    // std::system returns a wait status, from which the exit code has to be extracted. If the
    // shell did not exit normally the result is -1, which no real exit code equals.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// ---- the files the build wrote ------------------------------------------------------

struct NoteCheck {
    int notes = 0;
    std::set<int> channelsWithNotes;
    std::set<int> channelsWithProgram;
    // Holds a channel only if some controller 7 event set its volume to 60 or more; a channel that
    // is only ever set lower counts as having none.
    std::set<int> channelsWithVolume;
    long velocitySum = 0;
    std::vector<std::string> faults;
};

// Pairs every note-on with its note-off, per track, channel and key.
NoteCheck CheckNotes(const SmfFile& f) {
    NoteCheck c;
    for (std::size_t ti = 0; ti < f.tracks.size(); ++ti) {
        const SmfTrack& t = f.tracks[ti];
        // Made anew for each track, so a note begun in one track cannot be ended by a note-off in
        // another.
        std::map<std::pair<int, int>, std::uint32_t> open;  // (channel, key) -> start
        const std::uint32_t end = t.events.empty() ? 0 : t.events.back().tick;
        for (const SmfEvent& e : t.events) {
            const std::string where = "track " + std::to_string(ti) + " tick " + std::to_string(e.tick);
            // The upper half of a channel event's status byte is its kind: 0xC0 is a program
            // change, 0xB0 a controller change, of which number 7 is the channel volume.
            if (e.kind() == 0xC0) c.channelsWithProgram.insert(e.channel());
            if (e.kind() == 0xB0 && e.data1 == 7 && e.data2 >= 60) c.channelsWithVolume.insert(e.channel());
            if (e.isNoteOn()) {
                auto key = std::make_pair(e.channel(), int(e.data1));
                // Two notes of one key on one channel cannot be told apart by their note-offs.
                // With strikes at 0 and 240 and releases at 480 and 720, this reports the second
                // strike, the release at 480 clears the entry, and the one at 720 is reported as
                // having no note-on.
                if (open.count(key))
                    c.faults.push_back(where + ": key " + std::to_string(e.data1) + " struck again while sounding");
                open[key] = e.tick;
                ++c.notes;
                c.velocitySum += e.data2;
                c.channelsWithNotes.insert(e.channel());
            } else if (e.isNoteOff()) {
                auto key = std::make_pair(e.channel(), int(e.data1));
                // erase returns how many entries it removed, so 0 means that this key was not
                // sounding.
                if (!open.erase(key)) c.faults.push_back(where + ": note-off without a note-on");
            }
        }
        // Whatever is still in the map after the track's last event was struck and never released.
        for (const auto& [key, start] : open) {
            c.faults.push_back("track " + std::to_string(ti) + ": key " + std::to_string(key.second) + " from tick " +
                               std::to_string(start) + " never released before the end at " + std::to_string(end));
        }
    }
    return c;
}

class BuiltTune : public ::testing::TestWithParam<int> {
protected:
    fs::path File() const { return fs::path(GW_ASSET_DIR) / ("midi" + std::to_string(GetParam()) + ".mid"); }
};

TEST_P(BuiltTune, IsAWellFormedFormatOneFile) {
    ASSERT_TRUE(fs::exists(File())) << File();
    SmfFile f = ReadSmf(ReadBytes(File()));
    EXPECT_EQ(f.format, 1);
    // Ticks to a quarter note. The tick numbers expected in the notation tests below rest on the
    // same 480.
    EXPECT_EQ(f.division, 480);
    // One track for the tempo map and at least three for voices.
    ASSERT_GE(f.tracks.size(), 4u);
    for (std::size_t i = 0; i < f.tracks.size(); ++i) {
        EXPECT_TRUE(f.tracks[i].endsWithEndOfTrack) << "track " << i;
    }
    // The first track holds the tempo map and no notes; the music starts with a tempo.
    bool tempoAtStart = false;
    for (const SmfEvent& e : f.tracks[0].events) {
        EXPECT_FALSE(e.isNoteOn());
        // Meta event 0x51 sets the tempo. Without one at tick 0 a player would begin at the MIDI
        // default of 120 beats a minute, whatever the score says.
        if (e.status == 0xFF && e.metaType == 0x51 && e.tick == 0) tempoAtStart = true;
    }
    EXPECT_TRUE(tempoAtStart);
}

TEST_P(BuiltTune, PlaysBetween45And120Seconds) {
    SmfFile f = ReadSmf(ReadBytes(File()));
    double s = DurationSeconds(f);
    EXPECT_GE(s, 45.0);
    EXPECT_LE(s, 120.0);
}

TEST_P(BuiltTune, HasThreeVoicesWithProgramsVolumeAndPairedNotes) {
    SmfFile f = ReadSmf(ReadBytes(File()));
    NoteCheck c = CheckNotes(f);
    // The message after << is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(c.faults.empty()) << c.faults.front();
    EXPECT_GE(c.channelsWithNotes.size(), 3u);
    for (int ch : c.channelsWithNotes) {
        // Channels count from 0 in the file and from 1 in the scores and messages, hence the + 1.
        EXPECT_TRUE(c.channelsWithProgram.count(ch)) << "no program change on channel " << ch + 1;
        EXPECT_TRUE(c.channelsWithVolume.count(ch)) << "no audible CC7 volume on channel " << ch + 1;
    }
    // An assertion that ends the test here, because the average below divides by the number of
    // notes.
    ASSERT_GT(c.notes, 0);
    EXPECT_GE(c.velocitySum / c.notes, 45) << "the tune would play too softly";
}

// A rest inside the piece may be long, but no listener waits through more
// than 2 s with no note sounding at all: silence from the note data, so a
// bell that rings on after its note does not count.
TEST_P(BuiltTune, HasNoSilenceOverTwoSecondsInsideThePiece) {
    SmfFile f = ReadSmf(ReadBytes(File()));
    // Collects the notes of all tracks in one list, since a rest in one voice is no silence while
    // another voice plays.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sounding;  // note start, end ticks
    for (const SmfTrack& t : f.tracks) {
        std::map<std::pair<int, int>, std::uint32_t> open;
        for (const SmfEvent& e : t.events) {
            auto key = std::make_pair(e.channel(), int(e.data1));
            if (e.isNoteOn()) open[key] = e.tick;
            if (e.isNoteOff() && open.count(key)) {
                sounding.emplace_back(open[key], e.tick);
                open.erase(key);
            }
        }
    }
    ASSERT_FALSE(sounding.empty());
    // The tracks were read one after another, so their notes must be put in order of start before
    // the gaps can be found in one pass.
    std::sort(sounding.begin(), sounding.end());
    std::uint32_t heard = sounding.front().second;  // the latest end so far
    for (const auto& [start, end] : sounding) {
        if (start > heard) {
            // The limit is in seconds, so both ticks are converted through the file's tempo map:
            // 960 ticks are 1 s at 120 beats a minute but 2 s at 60.
            const double from = SecondsAt(f, heard), to = SecondsAt(f, start);
            EXPECT_LE(to - from, 2.0) << "silence from " << from << " s to " << to << " s";
        }
        // The latest end is kept, not the end of the last note. With notes at 0 to 960, 240 to 480
        // and 1920 to 2400, the silence runs from 960 to 1920; taking 480 from the second note
        // would make it too long.
        heard = std::max(heard, end);
    }
}

// The generator refuses such a note; this reads the files as they were shipped.
TEST_P(BuiltTune, EveryNoteLiesInItsInstrumentsRange) {
    SmfFile f = ReadSmf(ReadBytes(File()));
    // Kept across the tracks, so a program set in an earlier track also holds for notes of that
    // channel in a later one.
    std::map<int, int> program;  // channel -> 1-based program
    for (const SmfTrack& t : f.tracks) {
        for (const SmfEvent& e : t.events) {
            // The file stores programs from 0, while InstrumentRange takes both program and
            // channel counted from 1.
            if (e.kind() == 0xC0) program[e.channel()] = e.data1 + 1;
            if (!e.isNoteOn()) continue;
            // Must stop the test: indexing the map for a missing channel would quietly add program
            // 0, and the range would be looked up for that.
            ASSERT_TRUE(program.count(e.channel())) << "note before the program on channel " << e.channel() + 1;
            KeyRange r = InstrumentRange(program[e.channel()], e.channel() + 1);
            EXPECT_TRUE(e.data1 >= r.low && e.data1 <= r.high)
                << "key " << int(e.data1) << " on channel " << e.channel() + 1 << " at tick " << e.tick;
        }
    }
}

// Range leaves out its upper end, so the + 1 is what includes the last tune. The lambda names the
// cases midi1 to midi7 in the test output.
INSTANTIATE_TEST_SUITE_P(Tunes, BuiltTune, ::testing::Range(1, kTuneCount + 1),
                         [](const ::testing::TestParamInfo<int>& p) { return "midi" + std::to_string(p.param); });

TEST(Tunes, SevenScoresMakeSevenFiles) {
    EXPECT_EQ(ScoreFiles().size(), std::size_t{kTuneCount});
    // The checks for each tune look only at numbers 1 to 7, so an extra file would go unnoticed
    // without this.
    EXPECT_FALSE(fs::exists(fs::path(GW_ASSET_DIR) / "midi8.mid"));
}

// ---- the generator --------------------------------------------------------------

TEST(TuneGenerator, WritesTheSameBytesEveryTime) {
    TempFolder a{"gw_tunes"}, b{"gw_tunes"};
    std::string scores;
    for (const auto& s : ScoreFiles()) scores += " " + Quoted(s);
    std::string err;
    ASSERT_EQ(RunGenerator("--out " + Quoted(a.path()) + scores, a.path() / "err.txt", err), 0) << err;
    ASSERT_EQ(RunGenerator("--out " + Quoted(b.path()) + scores, b.path() / "err.txt", err), 0) << err;
    for (int n = 1; n <= kTuneCount; ++n) {
        const std::string name = "midi" + std::to_string(n) + ".mid";
        auto first = ReadBytes(a.path() / name);
        // Two empty results would compare equal, so the first must be shown to have content.
        ASSERT_FALSE(first.empty()) << name;
        EXPECT_EQ(first, ReadBytes(b.path() / name)) << name;
        // Also ties the assets to the present scores and generator: a built file left over from an
        // older score fails here.
        EXPECT_EQ(first, ReadBytes(fs::path(GW_ASSET_DIR) / name)) << name << " differs from the built file";
    }
}

TEST(TuneGenerator, FailsOnABadScoreNamingFileAndLineAndWritesNothing) {
    TempFolder dir{"gw_tunes"};
    // The good score goes first on the command line, so the run has a tune it could write before
    // it meets the bad one.
    const fs::path good = ScoreFiles().front();
    const fs::path bad = dir.path() / "bad.txt";
    // The unnamed stream is closed at the end of this statement, so the whole text is on disk
    // before the generator reads it. The bad note is on its fourth line.
    std::ofstream(bad) << "title Broken\ntempo 100\nvoice lead program=flute channel=1\n  C4/4 D4 H4 E4\n";
    const fs::path out = dir.path() / "out";
    std::string err;
    int rc = RunGenerator("--out " + Quoted(out) + " " + Quoted(good) + " " + Quoted(bad), dir.path() / "err.txt", err);
    EXPECT_NE(rc, 0);
    EXPECT_NE(err.find(bad.string() + ":4: bad pitch 'H4'"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(out / "midi1.mid")) << "a failed run must not leave a partial set";
}

TEST(TuneGenerator, ReportsAMissingScore) {
    TempFolder dir{"gw_tunes"};
    std::string err;
    int rc = RunGenerator("--out " + Quoted(dir.path()) + " " + Quoted(dir.path() / "none.txt"), dir.path() / "err.txt",
                          err);
    // Exactly 1, so that a generator the shell could not start, which gives another code, does not
    // pass for a reported error.
    EXPECT_EQ(rc, 1);
    EXPECT_NE(err.find("cannot read the score"), std::string::npos) << err;
}

// ---- the score notation ------------------------------------------------------------

const char* const kHead = "title T\ntempo 120\ntime 4/4\nvoice v program=violin channel=1 gate=100\n";

Score Parse(const std::string& body) { return ParseScore(std::string(kHead) + body); }

TEST(ScoreNotation, PitchesDurationsTiesAndRepeats) {
    struct Case {
        const char* body;
        std::vector<Note> notes;  // start, length, key, velocity
    };
    // A note without a duration takes the last one given. The octave belongs to the letter, so B#3
    // is key 60 and Cb4 is 59. A dot adds half (240 + 120 = 360) and t takes two thirds (480 to
    // 320). A tie joins lengths, E4/2~ E4/8 making 960 + 240 = 1200, and within a chord may hold a
    // single note. An accent on ff stops at 127. Gate 50 halves the sounding length but not the
    // step to the next note, and _ keeps the full length in spite of it.
    const std::vector<Case> cases = {
        {"C4/4 C#4 Db4 Bb3 B#3 Cb4",
         {{0, 480, 60, 80},
          {480, 480, 61, 80},
          {960, 480, 61, 80},
          {1440, 480, 58, 80},
          {1920, 480, 60, 80},
          {2400, 480, 59, 80}}},
        {"A4/8. G3/16 A7/4t Ab3/1", {{0, 360, 69, 80}, {360, 120, 55, 80}, {480, 320, 105, 80}, {800, 1920, 56, 80}}},
        {"E4/2~ E4/8 F4/8 r/4", {{0, 1200, 64, 80}, {1200, 240, 65, 80}}},
        {"[C4 E4]/2~ [C4 E4 G4]/2", {{0, 1920, 60, 80}, {0, 1920, 64, 80}, {960, 960, 67, 80}}},
        {"[C4~ E4]/2 [C4 G4]/2", {{0, 1920, 60, 80}, {0, 960, 64, 80}, {960, 960, 67, 80}}},
        {"{ C4/8 D4 }x3 r/4 |",
         {{0, 240, 60, 80},
          {240, 240, 62, 80},
          {480, 240, 60, 80},
          {720, 240, 62, 80},
          {960, 240, 60, 80},
          {1200, 240, 62, 80}}},
        {"{ { C4/8 } D4/4 } |",
         {{0, 240, 60, 80},
          {240, 240, 60, 80},
          {480, 480, 62, 80},
          {960, 240, 60, 80},
          {1200, 240, 60, 80},
          {1440, 480, 62, 80}}},
        {"pp C4/2 ff D4> v=10 E4/4 gate=50 F4",
         {{0, 960, 60, 33}, {960, 960, 62, 127}, {1920, 480, 64, 10}, {2400, 240, 65, 10}}},
        {"C4/4' D4/4_ gate=50 E4/1_", {{0, 240, 60, 80}, {480, 480, 62, 80}, {960, 1920, 64, 80}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        Score s = Parse(c.body);
        ASSERT_EQ(s.voices.size(), 1u);
        const auto& got = s.voices[0].notes;
        // Stops this test on a wrong count, since the loop indexes both lists by the same number.
        ASSERT_EQ(got.size(), c.notes.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].start, c.notes[i].start) << "note " << i;
            EXPECT_EQ(got[i].length, c.notes[i].length) << "note " << i;
            EXPECT_EQ(got[i].key, c.notes[i].key) << "note " << i;
            EXPECT_EQ(got[i].velocity, c.notes[i].velocity) << "note " << i;
        }
    }
}

TEST(ScoreNotation, HeaderTempoMapAndChannels) {
    // A 6/8 bar is three quarters, 1440 ticks, and the pickup of an eighth is 240. Both voices
    // therefore set T=120 at tick 240 + 1440 = 1680, one before the bar line and one after it, and
    // the score ends at 1680 + 1440 = 3120.
    Score s = ParseScore(
        "title Night\ncomposer Someone\ntempo 90\ntime 6/8\nkey Bb minor\npickup 8\n"
        "voice a program=church_organ channel=2 volume=90\n"
        "  C4/8 | C4/2. T=120 | D4/2. |\n"
        "voice b program=74 channel=10\n"
        "  k42/8 | k42/2. | T=120 k42/2. |\n");
    EXPECT_EQ(s.title, "Night");
    EXPECT_EQ(s.timeNumerator, 6);
    EXPECT_EQ(s.timeDenominator, 8);
    // Flats count as negative sharps; B flat minor has five.
    EXPECT_EQ(s.keySharps, -5);
    EXPECT_TRUE(s.minor);
    // The two voices ask for the same tempo at the same tick, which makes one entry and no clash.
    ASSERT_EQ(s.tempi.size(), 2u);
    EXPECT_EQ(s.tempi[0].tick, 0u);
    EXPECT_EQ(s.tempi[0].bpm, 90);
    EXPECT_EQ(s.tempi[1].tick, 1680u);
    EXPECT_EQ(s.tempi[1].bpm, 120);
    ASSERT_EQ(s.voices.size(), 2u);
    EXPECT_EQ(s.voices[0].program, 19);  // church organ, General MIDI 20
    EXPECT_EQ(s.voices[0].channel, 1);
    EXPECT_EQ(s.voices[0].volume, 90);
    EXPECT_EQ(s.voices[1].channel, 9);
    EXPECT_EQ(s.endTick, 3120u);

    // 3.5 quarters at 90 bpm, then 3 quarters and the one-quarter tail at 120 bpm.
    SmfFile f = ReadSmf(CompileScore(s));
    // The sum is about 4.333 s. The tolerance is needed because a MIDI file holds a tempo as whole
    // microseconds to a quarter, and 60,000,000 / 90 is not a whole number.
    EXPECT_NEAR(DurationSeconds(f), 3.5 * 60 / 90 + 4 * 60.0 / 120, 1e-3);
}

TEST(ScoreNotation, BadInputGivesTheLineAndReason) {
    struct Case {
        const char* text;
        int line;
        const char* reason;
    };
    // Lines count from 1, and empty text gives 0. Some faults show only later, and the line then
    // depends on the kind: a voice of nothing but rests is reported at its voice line, a tempo
    // clash at the second of the two settings. C4/4 D4/8 before a bar line is 1 + 0.5 = 1.5
    // quarters into a bar of four. A 64th is 30 ticks, so two dots would make it 52.5.
    const std::vector<Case> cases = {
        {"title T\nvoice v program=1 channel=1\n  C4 H4\n", 3, "bad pitch 'H4'"},
        {"title T\nvoice v program=1 channel=1\n  C\n", 3, "bad pitch 'C'"},
        {"title T\nvoice v program=1 channel=1\n  G10\n", 3, "bad pitch 'G10'"},
        {"title T\nvoice v program=1 channel=1\n  A9\n", 3, "outside the MIDI range"},
        {"title T\nvoice v program=1 channel=1\n  C4/3\n", 3, "bad duration '3'"},
        {"title T\nvoice v program=1 channel=1\n  C4/\n", 3, "bad duration ''"},
        {"title T\nvoice v program=1 channel=1\n  C4/64..\n", 3, "too many dots"},
        {"title T\nvoice v program=1 channel=1\n  C4/4q\n", 3, "unexpected 'q'"},
        {"title T\nvoice v program=1 channel=1\n  C4/4*0\n", 3, "needs a count"},
        {"title T\ntempi 120\nvoice v program=1 channel=1\n  C4\n", 2, "unknown directive 'tempi'"},
        {"title T\ntempo fast\nvoice v program=1 channel=1\n  C4\n", 2, "bad tempo 'fast'"},
        {"title T\ntime 3/5\nvoice v program=1 channel=1\n  C4\n", 2, "beat unit"},
        {"title T\nkey H major\nvoice v program=1 channel=1\n  C4\n", 2, "unknown key 'H major'"},
        {"title T\nvoice v program=kazoo channel=1\n  C4\n", 2, "unknown program 'kazoo'"},
        {"title T\nvoice v program=1\n  C4\n", 2, "needs channel="},
        {"title T\nvoice v program=1 channel=17\n  C4\n", 2, "out of range 1..16"},
        {"title T\nvoice v program=1 channel=1 colour=red\n  C4\n", 2, "unknown voice option 'colour'"},
        {"title T\nvoice v program=1 channel=1\n  C4/4 D4/8 |\n", 3, "1.5 quarters) into bar 1"},
        {"title T\nvoice v program=1 channel=1\n  C4/4~ D4\n", 3, "tie from C4"},
        {"title T\nvoice v program=1 channel=1\n  C4/4~ r\n", 3, "tie from C4"},
        {"title T\nvoice v program=1 channel=1\n  C4/4\n  D4~\n", 4, "tie at the end"},
        {"title T\nvoice v program=1 channel=1\n  { C4 D4\n", 3, "never closed"},
        {"title T\nvoice v program=1 channel=1\n  C4 }\n", 3, "without a matching"},
        {"title T\nvoice v program=1 channel=1\n  [C4 E4\n", 3, "not closed"},
        {"title T\nvoice v program=1 channel=1\n  [C4 C4]\n", 3, "twice in one chord"},
        {"title T\nvoice v program=1 channel=1\n  loud C4\n", 3, "bad pitch 'loud'"},
        {"title T\nvoice v program=1 channel=1\n  x=3 C4\n", 3, "unknown setting 'x=3'"},
        {"title T\nvoice v program=1 channel=1\n  r/4>\n", 3, "a rest takes no tie"},
        {"title T\nvoice v program=1 channel=1\n  T=120 C4 T=90\n", 3, "after the end"},
        {"title T\nvoice v program=1 channel=1\n  T=120 C4\nvoice w program=1 channel=2\n  T=90 C4\n", 5, "clashes"},
        {"title T\nvoice v program=1 channel=1\n  C4\nvoice w program=2 channel=1\n  D4\n", 4, "another program"},
        {"title T\nvoice v program=1 channel=1\n  C4/2\nvoice w program=1 channel=1\n  r/4 C4\n", 4,
         "at the same time"},
        {"title T\nvoice v program=1 channel=1\n  r/1\n", 2, "has no notes"},
        {"title T\nvoice v program=1 channel=1\n  C4/1\nvoice w program=1 channel=2\n  C4/2\n", 4,
         "voice 'w' ends 0.5 bars before the end of the score"},
        {"title T\ntempo 100\n", 2, "no voice"},
        {"", 0, "no voice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ParseScore(c.text);
            // Reached only if nothing was thrown. An exception of another type is not caught here
            // and fails the test as well.
            ADD_FAILURE() << "accepted";
        } catch (const ScoreError& e) {
            EXPECT_EQ(e.line(), c.line) << e.what();
            // Only a part of the message is looked for, so the words around it may change without
            // breaking the case.
            EXPECT_NE(e.message().find(c.reason), std::string::npos) << e.what();
        }
    }
}

TEST(ScoreNotation, RefusesANoteOutsideItsInstrumentNamingVoiceBarAndNote) {
    struct Case {
        const char* program;
        int channel;
        const char* notes;   // the second bar of the voice
        const char* reason;  // empty: accepted
    };
    // The pairs around a limit show that both ends of a range are allowed: D1 passes on the tuba
    // and C1 does not. The range is applied after transposing, so C2 with transpose=-12 is refused
    // as C1. Messages name black keys by their sharps, so Bb1 comes back as A#1. On channel 10 the
    // program does not matter and the drum keys k35 to k81 apply instead.
    const std::vector<Case> cases = {
        {"tuba", 1, "D1/1", ""},
        {"tuba", 1, "C1/1", "bar 2 of voice 'part': C1 is below the range of the tuba (D1 to F4)"},
        {"tuba", 1, "transpose=-12 C2/1", "C1 is below the range of the tuba"},
        {"tuba", 1, "F4/1", ""},
        {"tuba", 1, "G4/1", "G4 is above the range of the tuba"},
        {"bassoon", 1, "Bb1/2 E5/2", ""},
        {"bassoon", 1, "A1/1", "A1 is below the range of the bassoon"},
        {"choir_aahs", 1, "[E2 B2]/1", ""},
        {"choir_aahs", 1, "[D2 A2]/1", "D2 is below the range of the choir aahs (E2 to C6)"},
        {"violin", 1, "r/2 F#3/2", "bar 2 of voice 'part': F#3 is below the range of the violin"},
        {"french_horn", 1, "[B1 F5]/1", ""},
        {"tubular_bells", 1, "G3/1", "G3 is below the range of the tubular bells (C4 to F5)"},
        {"timpani", 1, "[C2 C4]/1", ""},
        {"timpani", 1, "Bb1/1", "A#1 is below the range of the timpani"},
        {"piccolo", 1, "C5/1", "below the range of the piccolo"},
        {"acoustic_grand_piano", 1, "[A0 C8]/1", ""},
        {"acoustic_grand_piano", 1, "C9/1", "C9 is above the range of the acoustic grand piano"},
        {"gunshot", 1, "[G-1 C9 G9]/1", ""},
        {"tuba", 10, "[k35 k81]/1", ""},
        {"tuba", 10, "k34/1", "k34 is not a key of the General MIDI drum kit (k35 to k81)"},
        {"tuba", 10, "r/2 k82/2", "bar 2 of voice 'part': k82 is not a key"},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("title T\nvoice part program=") + c.program +
                                 " channel=" + std::to_string(c.channel) + "\n  r/1 |\n  " + c.notes + " |\n";
        SCOPED_TRACE(text);
        try {
            ParseScore(text);
            EXPECT_STREQ(c.reason, "") << "accepted";
        } catch (const ScoreError& e) {
            EXPECT_EQ(e.line(), 4) << e.what();
            // Needed beside the search below: an empty reason is found in any message, so a note
            // that should be accepted would otherwise pass when refused.
            EXPECT_NE(std::string(c.reason), "") << e.what();
            EXPECT_NE(e.message().find(c.reason), std::string::npos) << e.what();
        }
    }
    // Goes through every General MIDI program, so an entry with its limits swapped or beyond key
    // 127 is found even if no case above uses it.
    for (int program = 1; program <= 128; ++program) {
        KeyRange r = InstrumentRange(program, 1);
        EXPECT_TRUE(r.low >= 0 && r.low < r.high && r.high <= 127) << "program " << program;
    }
}

// ---- reading damaged files ---------------------------------------------------------

TEST(SmfReader, RejectsDamagedFilesWithAReason) {
    // One voice compiles to two tracks, the tempo map and the voice, hence the "of 2" in the
    // reasons below.
    const std::vector<std::uint8_t> good = CompileScore(
        ParseScore("title T\nvoice v program=1 channel=1\n  C4/4 E4 G4\n"));
    // Shows that the undamaged bytes are accepted, so each refusal below comes from the damage
    // alone.
    ASSERT_NO_THROW(ReadSmf(good));
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    // Keeps the first n bytes; n must not exceed the size of the file.
    auto cut = [&](std::size_t n) {
        return std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(n));
    };
    // Changes one byte in a copy, so the cases do not affect each other.
    auto patched = [&](std::size_t at, std::uint8_t value) {
        auto b = good;
        b[at] = value;
        return b;
    };
    // The header chunk takes 14 bytes: the name, a four-byte length, then format, track count and
    // division of two bytes each. Byte 9 is thus the low byte of the format, byte 12 the high byte
    // of the division, whose top bit marks SMPTE timing, and byte 14 the first letter of the first
    // track's name. The RIFF case has a proper header apart from its name.
    const std::vector<Case> cases = {
        {"empty", {}, "the file is empty"},
        {"not midi", {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 1, 0, 1, 1, 0xE0}, "no MThd"},
        {"header only", cut(14), "track 1 of 2 is missing"},
        {"track cut short", cut(good.size() - 5), "track 2 of 2 is cut short"},
        // A chunk of another name is skipped, so the file lacks a track.
        {"bad chunk name", patched(14, 'X'), "track 2 of 2 is missing"},
        {"SMPTE division", patched(12, 0xE7), "SMPTE frame timing"},
        {"format 3", patched(9, 3), "unknown format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ReadSmf(c.bytes);
            ADD_FAILURE() << "accepted";
        } catch (const SmfError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

}  // namespace

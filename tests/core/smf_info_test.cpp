// The reader of MIDI files: the length of a tune from its ticks, tempo map
// and time division, and damaged files refused with a reason.
#include "components/smf_info.h"

#include <gtest/gtest.h>

#include "tests/core/smf_fixture.h"

namespace gw {
namespace {

using test::Join;
using test::kEnd;
using test::Smf;

// With no tempo event a beat lasts 500 ms, so 480 ticks at division 480 make 500 ms. The
// longest-track case has division 240: its longer track runs 960 ticks, four beats, hence 2000 ms.
TEST(SmfInfo, FollowsTicksTempoAndDivision) {
    // 480 ticks = 0x83 0x60 as a variable-length quantity.
    const std::vector<std::uint8_t> noteOnOff = {0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0};
    // The second event has no status byte: after its time comes the data byte 60, so 0x90 still
    // holds and velocity 0 ends the note.
    const std::vector<std::uint8_t> runningStatus = {0x00, 0x90, 60, 100, 0x83, 0x60, 60, 0};
    const std::vector<std::uint8_t> tempoHalf = {0x00, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90};  // 250000 us a beat
    // The first 480 ticks pass at 500 ms a beat and the next 480 at 250 ms, 750 ms together. A
    // reader that used one tempo for the whole tune would give 1000 or 500.
    const std::vector<std::uint8_t> tempoLater = {0x83, 0x60, 0xFF, 0x51, 0x03, 0x03, 0xD0,
                                                  0x90, 0x83, 0x60, 0x90, 60,   0};
    // Program change and channel pressure carry one data byte, not two, and the system exclusive
    // is skipped by its length of 3. A wrong size for one of them would misread the 480 ticks
    // before the last event.
    const std::vector<std::uint8_t> programAndSysex = {0x00, 0xC0, 5,    0x00, 0xF0, 0x03, 0x7E,
                                                       0x7F, 0xF7, 0x83, 0x60, 0xD0, 10};
    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
        double ms;
    } cases[] = {
        {"one beat at the default tempo", Smf(0, 480, {Join(noteOnOff, kEnd)}), 500},
        {"running status", Smf(0, 480, {Join(runningStatus, kEnd)}), 500},
        {"twice the tempo", Smf(0, 480, {Join(Join(tempoHalf, noteOnOff), kEnd)}), 250},
        {"a tempo change half way", Smf(0, 480, {Join(tempoLater, kEnd)}), 750},
        {"one-byte messages and system exclusive", Smf(0, 480, {Join(programAndSysex, kEnd)}), 500},
        {"tempo in one track, notes in another", Smf(1, 480, {Join(tempoHalf, kEnd), Join(noteOnOff, kEnd)}), 250},
        {"the longest track counts", Smf(1, 240, {Join(noteOnOff, kEnd), Join(Join(noteOnOff, noteOnOff), kEnd)}),
         2000},
        {"no end-of-track marker", Smf(0, 480, {noteOnOff}), 500},
    };
    for (const auto& c : cases) {
        const SmfInfo info = ReadSmfInfo(c.file);
        // A refused file ends the test here, since its seconds would mean nothing.
        ASSERT_TRUE(info.ok) << c.name << ": " << info.error;
        EXPECT_NEAR(info.seconds * 1000.0, c.ms, 0.01) << c.name;
    }
}

TEST(SmfInfo, FindsTheLastNoteThatStarts) {
    // 480 ticks = 0x83 0x60; a note-on of velocity 0 ends a note.
    const std::vector<std::uint8_t> noteAt0 = {0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0};
    // The note starts at tick 480 and is ended at 960 by a second 0x91 message; taking that one
    // for a start would give 960.
    const std::vector<std::uint8_t> noteAt480 = {0x83, 0x60, 0x91, 62, 100, 0x83, 0x60, 0x91, 62, 0};
    // Put after the later note, this moves the end of the tune to tick 1440 but must leave the
    // last start at 480.
    const std::vector<std::uint8_t> restAfter = {0x83, 0x60, 0xB0, 7, 100};
    // A tune without notes reports 0, the same value as one whose only note starts at tick 0.
    const std::vector<std::uint8_t> noNotes = {0x00, 0xC0, 5};
    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
        std::uint64_t tick;
    } cases[] = {
        {"one note", Smf(0, 480, {Join(noteAt0, kEnd)}), 0},
        {"a later note, ended by velocity 0", Smf(0, 480, {Join(noteAt480, kEnd)}), 480},
        {"a controller and a rest after the last note", Smf(0, 480, {Join(Join(noteAt480, restAfter), kEnd)}), 480},
        {"the latest of two tracks", Smf(1, 480, {Join(noteAt480, kEnd), Join(noteAt0, kEnd)}), 480},
        {"no notes at all", Smf(0, 480, {Join(noNotes, kEnd)}), 0},
    };
    for (const auto& c : cases) {
        const SmfInfo info = ReadSmfInfo(c.file);
        ASSERT_TRUE(info.ok) << c.name << ": " << info.error;
        EXPECT_EQ(info.lastNoteTick, c.tick) << c.name;
    }
}

TEST(SmfInfo, DamagedFilesAreRefusedWithAReason) {
    std::vector<std::uint8_t> pastEnd = Smf(0, 480, {Join({0x00, 0x90, 60, 100}, kEnd)});
    // The header takes 14 bytes, then "MTrk" four and the length four, so index 21 is the low byte
    // of the length: 64 claimed for a body of 8.
    pastEnd[21] = 0x40;  // the track claims more bytes than the file has
    // This body is sound, so in the SMPTE cases only the division can cause the refusal. A high
    // byte of 0xE7 is -25 as a signed number and 0xE2 is -30, the frame rates; 0x28 and 0x50 are
    // 40 and 80 ticks.
    const std::vector<std::uint8_t> noteAndEnd = Join({0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0}, kEnd);
    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
    } cases[] = {
        {"empty", {}},
        {"not a MIDI file", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 0, 0}},
        {"no tracks", Smf(0, 480, {})},
        {"a track past the end", pastEnd},
        {"running status with no status", Smf(0, 480, {Join({0x00, 60, 100}, kEnd)})},
        {"a cut event", Smf(0, 480, {{0x00, 0x90, 60}})},
        {"a meta event past its track", Smf(0, 480, {{0x00, 0xFF, 0x01, 0x10, 'a'}})},
        {"an endless time", Smf(0, 480, {{0xFF, 0xFF, 0xFF, 0xFF, 0x7F}})},
        {"division 0", Smf(0, 0, {kEnd})},
        {"SMPTE time, 25 frames of 40 ticks", Smf(0, 0xE728, {noteAndEnd})},
        {"SMPTE time, 30 frames of 80 ticks", Smf(1, 0xE250, {noteAndEnd})},
    };
    // These checks do not stop the loop, so one run shows each case that fails. The wording of the
    // reason is left open; it just must not be empty.
    for (const auto& c : cases) {
        const SmfInfo info = ReadSmfInfo(c.file);
        EXPECT_FALSE(info.ok) << c.name;
        EXPECT_FALSE(info.error.empty()) << c.name;
    }
}

}  // namespace
}  // namespace gw

// The score notation of the tune generator and its compiler to a Standard
// MIDI File. A score is a text file: header directives, then one or more
// voices, each a `voice` line followed by lines of notes. See
// tools/tunegen/README.md for the notation.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace gw::tunegen {

constexpr std::uint32_t kTicksPerQuarter = 480;

class ScoreError : public std::runtime_error {
public:
    ScoreError(int line, const std::string& message)
        : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line), message_(message) {}
    int line() const { return line_; }
    const std::string& message() const { return message_; }

private:
    int line_;
    std::string message_;
};

struct Note {
    std::uint32_t start = 0;   // ticks
    std::uint32_t length = 0;  // sounding length in ticks
    std::uint8_t key = 60;
    std::uint8_t velocity = 80;
};

struct ControlChange {
    std::uint32_t tick = 0;
    std::uint8_t controller = 0;
    std::uint8_t value = 0;
};

struct Voice {
    std::string name;
    int line = 0;
    std::uint8_t channel = 0;   // 0-based
    std::uint8_t program = 0;   // 0-based
    std::uint8_t volume = 100;  // CC7
    std::uint8_t pan = 64;      // CC10
    std::uint8_t reverb = 40;   // CC91
    std::vector<Note> notes;
    std::vector<ControlChange> controls;  // changes after the start
    std::uint32_t endTick = 0;            // written length of the voice
};

struct TempoMark {
    std::uint32_t tick = 0;
    double bpm = 120.0;  // quarter notes per minute
};

struct Score {
    std::string title;
    std::string composer;
    int timeNumerator = 4;
    int timeDenominator = 4;
    int keySharps = 0;  // negative: flats
    bool minor = false;
    std::uint32_t pickupTicks = 0;
    std::vector<TempoMark> tempi;  // sorted, the first at tick 0
    std::vector<Voice> voices;
    std::uint32_t endTick = 0;  // latest end of any voice
};

// Parses a score; throws ScoreError naming the line of the first fault.
Score ParseScore(std::string_view text);

// Standard MIDI File, format 1, 480 ticks per quarter: a tempo track, then
// one track per voice.
std::vector<std::uint8_t> CompileScore(const Score& score);

// 1-based General MIDI program number for a name such as "church_organ"
// (case, spaces and hyphens do not matter), or 0 when unknown.
int GeneralMidiProgram(std::string_view name);

// Keys an instrument can sound, both ends included (C4 = 60).
struct KeyRange {
    int low = 0;
    int high = 127;
};

// The sounding range of General MIDI program 1..128 on a channel 1..16, or
// of the drum kit on channel 10 whatever the program. The compiler refuses
// a note outside it.
KeyRange InstrumentRange(int program, int channel);

}  // namespace gw::tunegen

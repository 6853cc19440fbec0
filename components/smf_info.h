// A small reader of Standard MIDI Files: checks the header and every track
// and computes the playing time from the tempo map. The players use it to
// refuse damaged files before they are handed over, and to know how long a
// tune lasts when no sound can be made.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace gw {

// What the player needs to know of a MIDI file before it is handed over.
struct SmfInfo {
    bool ok = false;
    std::string error;     // why the file cannot be played, when !ok
    int format = 0;        // 0, 1 or 2
    int tracks = 0;
    double seconds = 0;    // time from the start to the last event
    // The tick of the last note that starts (0 without any): past it, only
    // the notes already sounding can still be heard.
    std::uint64_t lastNoteTick = 0;
    // Bit c: channel c (0 ... 15) plays a note before any program change of
    // its own, so it needs the power-on instrument.
    std::uint16_t defaultProgramChannels = 0;
    // The instruments its program changes select, as (bank, program), each
    // once; the drum channel's bank is 128.
    std::vector<std::pair<int, int>> instruments;
};

// Checks a whole file held in memory.
SmfInfo ReadSmfInfo(const std::vector<std::uint8_t>& bytes);

}  // namespace gw

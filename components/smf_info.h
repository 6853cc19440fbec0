// A small reader of Standard MIDI Files: checks the header and every track
// and computes the playing time from the tempo map. The players use it to
// refuse damaged files before they are handed over, and to know how long a
// tune lasts when no sound can be made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace gw {

// A tune file larger than this is no tune; the players refuse it unread.
inline constexpr std::size_t kMaxMidiFileBytes = 16u << 20;

// A change of tempo: from `tick` on, a quarter note lasts `microsPerQuarter`.
struct SmfTempo {
    std::uint64_t tick = 0;
    std::uint32_t microsPerQuarter = 0;
};

// What the player needs to know of a MIDI file before it is handed over.
struct SmfInfo {
    bool ok = false;
    std::string error;     // why the file cannot be played, when !ok
    int format = 0;        // 0, 1 or 2
    int tracks = 0;
    int division = 0;      // ticks per quarter note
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
    // Every tempo event of the file, in order of tick (in file order where
    // several share one).
    std::vector<SmfTempo> tempos;
};

// One event as the reader meets it, track by track in file order. For a
// meta or system-exclusive event `payload` points into the file's bytes.
struct SmfEventView {
    int track = 0;               // 0-based, counting MTrk chunks only
    std::uint64_t tick = 0;      // absolute
    std::uint8_t status = 0;     // 0x80 ... 0xEF channel message, 0xFF meta, 0xF0 / 0xF7 system exclusive
    std::uint8_t data1 = 0;      // channel messages
    std::uint8_t data2 = 0;
    std::uint8_t metaType = 0;   // meta events
    const std::uint8_t* payload = nullptr;
    std::uint32_t payloadSize = 0;
};

// Checks a whole file held in memory. When `onEvent` is given it is called
// for every event read, the end-of-track events included; a track's events
// after its end-of-track are not read.
SmfInfo ReadSmfInfo(const std::vector<std::uint8_t>& bytes,
                    const std::function<void(const SmfEventView&)>& onEvent = {});

// Playing time in seconds from the start to `tick`, following the tempo
// changes before it (120 beats a minute until the first); `division` is the
// file's ticks per quarter note.
double SmfSecondsAt(const std::vector<SmfTempo>& tempos, int division, std::uint64_t tick);

}  // namespace gw

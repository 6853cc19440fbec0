// A small Standard MIDI File writer, and the tunes read back event by event
// (through the players' reader, components/smf_info.h) for the checks.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "components/smf_info.h"

namespace gw::tunegen {

// One event of a track being written. `bytes` is the event without its
// delta time: a channel message (status and data bytes) or a meta event
// (0xFF, type, length, data). Events of the same tick keep the order of
// `rank`, then the order in which they were added.
struct TrackEvent {
    std::uint32_t tick = 0;
    int rank = 0;
    std::vector<std::uint8_t> bytes;
};

struct TrackData {
    std::vector<TrackEvent> events;
    std::uint32_t endTick = 0;  // where the end-of-track event goes

    void Meta(std::uint32_t tick, int rank, std::uint8_t type, const std::vector<std::uint8_t>& data);
    void MetaText(std::uint32_t tick, std::uint8_t type, const std::string& text);
    void Channel(std::uint32_t tick, int rank, std::uint8_t status, std::uint8_t a, std::uint8_t b);
    void Channel(std::uint32_t tick, int rank, std::uint8_t status, std::uint8_t a);
};

// Format 1 file with the given tracks; the first track is the tempo track.
// Each track is closed with an end-of-track event at max(endTick, last event).
std::vector<std::uint8_t> WriteSmf(const std::vector<TrackData>& tracks, std::uint16_t ticksPerQuarter);

// ---- reading back -------------------------------------------------------------

class SmfError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SmfEvent {
    std::uint32_t tick = 0;      // absolute
    std::uint8_t status = 0;     // 0x80..0xEF channel message, 0xFF meta, 0xF0/0xF7 sysex
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
    std::uint8_t metaType = 0;   // for meta events
    std::vector<std::uint8_t> payload;  // meta or sysex data

    int channel() const { return status & 0x0F; }  // 0-based
    int kind() const { return status & 0xF0; }
    bool isNoteOn() const { return kind() == 0x90 && data2 > 0; }
    bool isNoteOff() const { return kind() == 0x80 || (kind() == 0x90 && data2 == 0); }
};

struct SmfTrack {
    std::vector<SmfEvent> events;
    bool endsWithEndOfTrack = false;
};

struct SmfFile {
    std::uint16_t format = 0;
    std::uint16_t division = 0;
    std::vector<SmfTrack> tracks;
    std::vector<SmfTempo> tempos;  // every tempo event, in order of tick
};

// Parses a whole file; throws SmfError with the players' one-line reason on
// damage. A track's events after its end-of-track are not read.
SmfFile ReadSmf(const std::vector<std::uint8_t>& bytes);

// Playing time in seconds from the start to `tick`, following every tempo
// event of the file before it.
double SecondsAt(const SmfFile& file, std::uint32_t tick);

// Playing time in seconds from the start to the latest event of any track
// (the end-of-track events).
double DurationSeconds(const SmfFile& file);

}  // namespace gw::tunegen

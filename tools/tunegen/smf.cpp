/*
 * Turns lists of timed events into the bytes of a Standard MIDI File, and turns such bytes back
 * into per-track event lists. For writing, events may be added in any order with absolute ticks;
 * WriteSmf sorts them and only then converts ticks to deltas. For reading, the parser hands over
 * events one by one and a callback files each under its track. The timing functions then work from
 * the tempos and division that ReadSmf stored.
 */
#include "tools/tunegen/smf.h"

#include "components/smf_info.h"

#include <algorithm>
#include <numeric>

namespace gw::tunegen {

namespace {

// Splits the value into 7-bit groups, lowest first, then emits them in reverse so the highest
// leads; every byte but the last has its top bit set. For example, 480 is 3 * 128 + 96, so buf
// holds 60 83 and the output is 83 60 (hex). Five groups cover all 32 bits.
void PutVarLen(std::vector<std::uint8_t>& out, std::uint32_t value) {
    std::uint8_t buf[5];
    int n = 0;
    buf[n++] = static_cast<std::uint8_t>(value & 0x7F);
    while ((value >>= 7) != 0) {
        buf[n++] = static_cast<std::uint8_t>(0x80 | (value & 0x7F));
    }
    while (n > 0) {
        out.push_back(buf[--n]);
    }
}

void PutBE(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        out.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
    }
}

}  // namespace

void TrackData::Meta(std::uint32_t tick, int rank, std::uint8_t type, const std::vector<std::uint8_t>& data) {
    TrackEvent ev{tick, rank, {0xFF, type}};
    PutVarLen(ev.bytes, static_cast<std::uint32_t>(data.size()));
    ev.bytes.insert(ev.bytes.end(), data.begin(), data.end());
    events.push_back(std::move(ev));
}

void TrackData::MetaText(std::uint32_t tick, std::uint8_t type, const std::string& text) {
    // Rank 0 puts the text ahead of events with a positive rank at the same tick.
    Meta(tick, 0, type, std::vector<std::uint8_t>(text.begin(), text.end()));
}

void TrackData::Channel(std::uint32_t tick, int rank, std::uint8_t status, std::uint8_t a, std::uint8_t b) {
    events.push_back(TrackEvent{tick, rank, {status, a, b}});
}

// For messages with a single data byte, such as program change; a second byte would be misread as
// further data.
void TrackData::Channel(std::uint32_t tick, int rank, std::uint8_t status, std::uint8_t a) {
    events.push_back(TrackEvent{tick, rank, {status, a}});
}

std::vector<std::uint8_t> WriteSmf(const std::vector<TrackData>& tracks, std::uint16_t ticksPerQuarter) {
    std::vector<std::uint8_t> out = {'M', 'T', 'h', 'd'};
    PutBE(out, 6, 4);
    PutBE(out, 1, 2);
    PutBE(out, static_cast<std::uint32_t>(tracks.size()), 2);
    PutBE(out, ticksPerQuarter, 2);

    for (const TrackData& track : tracks) {
        std::vector<std::size_t> order(track.events.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
            const TrackEvent& a = track.events[x];
            const TrackEvent& b = track.events[y];
            if (a.tick != b.tick) return a.tick < b.tick;
            return a.rank < b.rank;
        });

        std::vector<std::uint8_t> body;
        std::uint32_t now = 0;
        for (std::size_t i : order) {
            const TrackEvent& ev = track.events[i];
            // Sorting keeps this unsigned subtraction from wrapping: ticks 0, 480, 480 give deltas
            // 0, 480, 0.
            PutVarLen(body, ev.tick - now);
            now = ev.tick;
            body.insert(body.end(), ev.bytes.begin(), ev.bytes.end());
        }
        // An endTick before the last event would make the closing delta wrap, so the later of the
        // two is used.
        std::uint32_t end = std::max(now, track.endTick);
        PutVarLen(body, end - now);
        body.insert(body.end(), {0xFF, 0x2F, 0x00});

        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        // The length precedes the data, which is why the body is built in its own buffer first.
        PutBE(out, static_cast<std::uint32_t>(body.size()), 4);
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

// ---- reading ----------------------------------------------------------------------

// The file is read by the players' own reader, so the generator checks its
// tunes exactly as the saver will take them.
SmfFile ReadSmf(const std::vector<std::uint8_t>& bytes) {
    SmfFile file;
    const SmfInfo info = ReadSmfInfo(bytes, [&file](const SmfEventView& v) {
        while (file.tracks.size() <= static_cast<std::size_t>(v.track)) file.tracks.emplace_back();
        SmfTrack& track = file.tracks[static_cast<std::size_t>(v.track)];
        SmfEvent ev;
        ev.tick = static_cast<std::uint32_t>(v.tick);
        ev.status = v.status;
        ev.data1 = v.data1;
        ev.data2 = v.data2;
        ev.metaType = v.metaType;
        if (v.payload) ev.payload.assign(v.payload, v.payload + v.payloadSize);
        if (v.status == 0xFF && v.metaType == 0x2F) track.endsWithEndOfTrack = true;
        track.events.push_back(std::move(ev));
    });
    // Events gathered before the failure are dropped with the local file.
    if (!info.ok) throw SmfError(info.error);
    file.format = static_cast<std::uint16_t>(info.format);
    file.division = static_cast<std::uint16_t>(info.division);
    // Gives trailing tracks that delivered no events an empty entry.
    file.tracks.resize(static_cast<std::size_t>(info.tracks));
    file.tempos = info.tempos;
    return file;
}

double SecondsAt(const SmfFile& file, std::uint32_t at) { return SmfSecondsAt(file.tempos, file.division, at); }

double DurationSeconds(const SmfFile& file) {
    std::uint32_t last = 0;
    for (const SmfTrack& t : file.tracks) {
        // Taking back() as the latest event relies on ticks never decreasing within a track. With
        // no events at all, last stays 0.
        if (!t.events.empty()) last = std::max(last, t.events.back().tick);
    }
    return SecondsAt(file, last);
}

}  // namespace gw::tunegen

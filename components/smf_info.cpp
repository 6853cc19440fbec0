/*
 * Walks a MIDI file held in memory once, front to back, and collects its tempos, instruments, note
 * ticks and length. ReadSmfInfo checks lengths against the bytes left before it reads on, and the
 * first mismatch ends the reading with a reason. Tracks are read one after another, so what
 * depends on time is kept as ticks and settled after the last track. There the tempos are sorted
 * and SmfSecondsAt turns the last tick into seconds.
 */
#include "components/smf_info.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace gw {

namespace {

std::uint32_t Be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}
std::uint16_t Be16(const std::uint8_t* p) { return std::uint16_t((p[0] << 8) | p[1]); }

// A variable-length quantity of at most four bytes; false when it runs past
// `end` or is longer.
bool ReadVlq(const std::vector<std::uint8_t>& b, std::size_t& p, std::size_t end, std::uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
        if (p >= end) return false;
        std::uint8_t c = b[p++];
        // Seven bits a byte, high ones first; a set top bit means more follow. 0x81 0x48 gives (1
        // << 7) | 0x48 = 200.
        value = (value << 7) | (c & 0x7Fu);
        if (!(c & 0x80)) return true;
    }
    return false;
}

}  // namespace

SmfInfo ReadSmfInfo(const std::vector<std::uint8_t>& b, const std::function<void(const SmfEventView&)>& onEvent) {
    SmfInfo info;
    // Returns info as filled so far, so format or tempos may be set although ok is false. Events
    // already handed to onEvent are not taken back.
    auto fail = [&info](std::string why) {
        info.ok = false;
        info.error = std::move(why);
        return info;
    };
    if (b.empty()) return fail("the file is empty");
    if (b.size() < 4 || std::memcmp(b.data(), "MThd", 4) != 0) return fail("no MThd header");
    if (b.size() < 14) return fail("the header is cut short");
    std::uint32_t headerLength = Be32(&b[4]);
    // The 14-byte check above keeps b.size() - 8 from wrapping below zero.
    if (headerLength < 6 || headerLength > b.size() - 8) return fail("bad header length");
    info.format = Be16(&b[8]);
    info.tracks = Be16(&b[10]);
    std::uint16_t division = Be16(&b[12]);
    info.division = division;
    if (info.format > 2) return fail("unknown format " + std::to_string(info.format));
    if (info.tracks == 0) return fail("no tracks");
    if (division == 0) return fail("zero time division");
    // Time counted in frames of SMPTE time code instead of beats: FluidSynth
    // takes such a file and stays silent, so both players refuse it here.
    if (division & 0x8000) return fail("SMPTE frame timing is not supported");

    std::uint64_t lastTick = 0;
    constexpr std::uint64_t kNever = ~std::uint64_t(0);
    std::uint64_t firstNote[16];
    std::uint64_t firstProgram[16];
    std::fill(std::begin(firstNote), std::end(firstNote), kNever);
    std::fill(std::begin(firstProgram), std::end(firstProgram), kNever);
    int bank[16] = {};

    std::size_t pos = 8 + std::size_t(headerLength);
    for (int t = 0; t < info.tracks; ++t) {
        std::string where = "track " + std::to_string(t + 1) + " of " + std::to_string(info.tracks);
        // Chunks other than MTrk are skipped, as the format asks.
        std::size_t len = 0;
        for (;;) {
            if (pos + 8 > b.size()) return fail(where + " is missing");
            len = Be32(&b[pos + 4]);
            // Compared by subtraction, which cannot wrap once pos + 8 is known to fit.
            if (len > b.size() - pos - 8) return fail(where + " is cut short");
            if (std::memcmp(&b[pos], "MTrk", 4) == 0) break;
            pos += 8 + len;
        }
        std::size_t p = pos + 8;
        std::size_t end = p + len;
        // Set before the events are read, so the next track is found at the end of this chunk even
        // when an end-of-track event stops the loop early.
        pos = end;
        std::uint64_t tick = 0;
        std::uint8_t running = 0;
        // Hands an event to onEvent, at its track and tick.
        auto tell = [&](SmfEventView view) {
            if (!onEvent) return;
            view.track = t;
            view.tick = tick;
            onEvent(view);
        };
        while (p < end) {
            std::uint32_t delta = 0;
            if (!ReadVlq(b, p, end, delta)) return fail(where + " has a bad delta time");
            tick += delta;
            if (p >= end) return fail(where + " ends inside an event");
            std::uint8_t status = b[p];
            // A byte below 0x80 here is already the first data byte: the event takes the last
            // channel status, and p stays where it is.
            if (status & 0x80) {
                ++p;
            } else if (running) {
                status = running;
            } else {
                return fail(where + " has data without a status byte");
            }
            if (status == 0xFF) {
                if (p >= end) return fail(where + " ends inside an event");
                std::uint8_t type = b[p++];
                std::uint32_t n = 0;
                if (!ReadVlq(b, p, end, n) || n > end - p) return fail(where + " ends inside an event");
                tell({.status = 0xFF, .metaType = type, .payload = b.data() + p, .payloadSize = n});
                if (type == 0x51 && n == 3) {
                    // Three bytes, high one first: 0x07 0xA1 0x20 is 500000 microseconds a
                    // quarter. A tempo of 0 is skipped and the one before stays in force.
                    std::uint32_t us = (std::uint32_t(b[p]) << 16) | (std::uint32_t(b[p + 1]) << 8) | b[p + 2];
                    if (us > 0) info.tempos.push_back({tick, us});
                }
                p += n;
                running = 0;
                if (type == 0x2F) break;  // end of track
            } else if (status == 0xF0 || status == 0xF7) {
                std::uint32_t n = 0;
                if (!ReadVlq(b, p, end, n) || n > end - p) return fail(where + " ends inside an event");
                tell({.status = status, .payload = b.data() + p, .payloadSize = n});
                p += n;
                running = 0;
            } else if (status >= 0xF0) {
                return fail(where + " has a stray system message");
            } else {
                running = status;
                // Program change and channel pressure carry one data byte, the other channel
                // messages two.
                std::size_t n = ((status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0) ? 1 : 2;
                if (n > end - p) return fail(where + " ends inside an event");
                int channel = status & 0x0F;
                tell({.status = status, .data1 = b[p], .data2 = std::uint8_t(n == 2 ? b[p + 1] : 0)});
                // Controller 0 selects the bank for the program changes that follow on this
                // channel; the value carries over from track to track.
                if ((status & 0xF0) == 0xB0 && b[p] == 0) bank[channel] = b[p + 1] & 0x7F;
                if ((status & 0xF0) == 0xC0) {
                    firstProgram[channel] = std::min(firstProgram[channel], tick);
                    std::pair<int, int> instrument{channel == 9 ? 128 : bank[channel], b[p] & 0x7F};
                    if (std::find(info.instruments.begin(), info.instruments.end(), instrument) ==
                        info.instruments.end()) {
                        info.instruments.push_back(instrument);
                    }
                }
                // A note-on with velocity 0 is a note-off and starts nothing.
                if ((status & 0xF0) == 0x90 && b[p + 1] != 0) {
                    firstNote[channel] = std::min(firstNote[channel], tick);
                    info.lastNoteTick = std::max(info.lastNoteTick, tick);
                }
                p += n;
            }
        }
        lastTick = std::max(lastTick, tick);
    }

    // Compared by tick, as a note and its program change may come from different tracks. A channel
    // without a program change still holds kNever, so its notes count.
    for (int c = 0; c < 16; ++c) {
        // A program change at the tick of the first note counts as first.
        if (firstNote[c] != kNever && firstNote[c] < firstProgram[c]) {
            info.defaultProgramChannels = std::uint16_t(info.defaultProgramChannels | (1u << c));
        }
    }

    // Tempos arrive track by track, but SmfSecondsAt needs rising ticks: a step back would make
    // change.tick - at wrap. Where ticks are equal, file order stays and the last one wins.
    std::stable_sort(info.tempos.begin(), info.tempos.end(),
                     [](const SmfTempo& a, const SmfTempo& c) { return a.tick < c.tick; });
    info.seconds = SmfSecondsAt(info.tempos, division, lastTick);
    info.ok = true;
    return info;
}

// Adds up the stretches between tempo changes, each at its own tempo; needs sorted tempos and a
// division other than 0. With 480 ticks a quarter and a change to 250000 at tick 960, tick 1440 is
// 960 * 0.5 / 480 + 480 * 0.25 / 480 = 1.25 seconds.
double SmfSecondsAt(const std::vector<SmfTempo>& tempos, int division, std::uint64_t tick) {
    double seconds = 0;
    std::uint64_t at = 0;
    double us = 500000;  // 120 beats a minute until told otherwise
    for (const SmfTempo& change : tempos) {
        if (change.tick >= tick) break;
        seconds += double(change.tick - at) * us / 1e6 / division;
        at = change.tick;
        us = change.microsPerQuarter;
    }
    seconds += double(tick - at) * us / 1e6 / division;
    return seconds;
}

}  // namespace gw

#include "components/smf_info.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace gw {

namespace {

// ---- the limits a file must keep, and the bytes the reader knows ---------------

constexpr std::size_t kChunkHeaderBytes = 8;  // four letters and a 32-bit length
constexpr std::size_t kMThdBytes = 14;        // the header chunk with its six bytes of data
constexpr std::uint32_t kMinHeaderLength = 6;
constexpr int kMaxFormat = 2;
constexpr int kMaxVlqBytes = 4;
constexpr std::uint16_t kSmpteDivision = 0x8000;
constexpr int kChannels = 16;
constexpr int kDrumChannel = 9;  // its instruments are counted in bank 128
constexpr int kDrumBank = 128;

constexpr std::uint8_t kStatusBit = 0x80;
constexpr std::uint8_t kMeta = 0xFF;
constexpr std::uint8_t kSysEx = 0xF0;
constexpr std::uint8_t kSysExEscape = 0xF7;
constexpr std::uint8_t kSystem = 0xF0;  // and above: no channel message
constexpr std::uint8_t kMetaEndOfTrack = 0x2F;
constexpr std::uint8_t kMetaTempo = 0x51;
constexpr std::uint32_t kTempoBytes = 3;
constexpr std::uint8_t kNoteOn = 0x90;
constexpr std::uint8_t kControlChange = 0xB0;
constexpr std::uint8_t kBankSelect = 0;  // the controller that picks the bank
constexpr std::uint8_t kProgramChange = 0xC0;
constexpr std::uint8_t kChannelPressure = 0xD0;

constexpr std::uint64_t kNever = ~std::uint64_t(0);

std::uint32_t Be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}
std::uint16_t Be16(const std::uint8_t* p) { return std::uint16_t((p[0] << 8) | p[1]); }
std::uint32_t Be24(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | std::uint32_t(p[2]);
}

// A variable-length quantity of at most kMaxVlqBytes bytes; false when it
// runs past `end` or is longer.
bool ReadVlq(const std::vector<std::uint8_t>& b, std::size_t& p, std::size_t end, std::uint32_t& value) {
    value = 0;
    for (int i = 0; i < kMaxVlqBytes; ++i) {
        if (p >= end) return false;
        std::uint8_t c = b[p++];
        value = (value << 7) | (c & 0x7Fu);
        if (!(c & 0x80)) return true;
    }
    return false;
}

// How many data bytes follow the status of a channel message.
std::size_t DataBytes(std::uint8_t status) {
    const std::uint8_t kind = status & 0xF0;
    return kind == kProgramChange || kind == kChannelPressure ? 1 : 2;
}

// One MTrk chunk as it is read: the bytes [p, end) still to read.
struct Track {
    int index = 0;
    std::string where;  // "track 2 of 5", for the reasons of refusal
    std::size_t p = 0;
    std::size_t end = 0;
    std::uint64_t tick = 0;
    std::uint8_t running = 0;  // the running status, 0 when there is none
    bool ended = false;        // its end-of-track was read
};

// Reads a whole file into an SmfInfo. Each step gives false when the file
// is refused; the reason is then in the info.
class SmfReader {
public:
    using EventSink = std::function<void(const SmfEventView&)>;

    SmfReader(const std::vector<std::uint8_t>& bytes, const EventSink& onEvent) : b_(bytes), onEvent_(onEvent) {
        firstNote_.fill(kNever);
        firstProgram_.fill(kNever);
    }

    SmfInfo Read() {
        std::size_t pos = 0;
        if (!ReadHeader(pos)) return info_;
        std::uint64_t lastTick = 0;
        for (int t = 0; t < info_.tracks; ++t) {
            Track track;
            track.index = t;
            track.where = "track " + std::to_string(t + 1) + " of " + std::to_string(info_.tracks);
            if (!FindTrack(pos, track) || !ReadTrack(track)) return info_;
            lastTick = std::max(lastTick, track.tick);
        }
        Finish(lastTick);
        return info_;
    }

private:
    bool Fail(std::string why) {
        info_.ok = false;
        info_.error = std::move(why);
        return false;
    }

    // ---- chunks ------------------------------------------------------------------

    // The MThd chunk; `pos` is left at the chunk after it.
    bool ReadHeader(std::size_t& pos) {
        if (b_.empty()) return Fail("the file is empty");
        if (b_.size() < 4 || std::memcmp(b_.data(), "MThd", 4) != 0) return Fail("no MThd header");
        if (b_.size() < kMThdBytes) return Fail("the header is cut short");
        const std::uint32_t headerLength = Be32(&b_[4]);
        if (headerLength < kMinHeaderLength || headerLength > b_.size() - kChunkHeaderBytes) {
            return Fail("bad header length");
        }
        info_.format = Be16(&b_[8]);
        info_.tracks = Be16(&b_[10]);
        const std::uint16_t division = Be16(&b_[12]);
        info_.division = division;
        if (info_.format > kMaxFormat) return Fail("unknown format " + std::to_string(info_.format));
        if (info_.tracks == 0) return Fail("no tracks");
        if (division == 0) return Fail("zero time division");
        // Time counted in frames of SMPTE time code instead of beats: FluidSynth
        // takes such a file and stays silent, so both players refuse it here.
        if (division & kSmpteDivision) return Fail("SMPTE frame timing is not supported");
        pos = kChunkHeaderBytes + std::size_t(headerLength);
        return true;
    }

    // The next MTrk chunk from `pos` on: chunks of other kinds are skipped,
    // as the format asks. `pos` is left at the chunk after it.
    bool FindTrack(std::size_t& pos, Track& track) {
        for (;;) {
            if (pos + kChunkHeaderBytes > b_.size()) return Fail(track.where + " is missing");
            const std::size_t len = Be32(&b_[pos + 4]);
            if (len > b_.size() - pos - kChunkHeaderBytes) return Fail(track.where + " is cut short");
            const std::size_t at = pos;
            pos = at + kChunkHeaderBytes + len;
            if (std::memcmp(&b_[at], "MTrk", 4) == 0) {
                track.p = at + kChunkHeaderBytes;
                track.end = pos;
                return true;
            }
        }
    }

    // Every event of the track up to its end-of-track or its last byte.
    bool ReadTrack(Track& t) {
        while (t.p < t.end && !t.ended) {
            if (!ReadEvent(t)) return false;
        }
        return true;
    }

    // ---- events --------------------------------------------------------------------

    bool ReadEvent(Track& t) {
        std::uint32_t delta = 0;
        if (!ReadVlq(b_, t.p, t.end, delta)) return Fail(t.where + " has a bad delta time");
        t.tick += delta;
        std::uint8_t status = 0;
        if (!ReadStatus(t, status)) return false;
        if (status == kMeta) return ReadMeta(t);
        if (status == kSysEx || status == kSysExEscape) return ReadSysEx(t, status);
        if (status >= kSystem) return Fail(t.where + " has a stray system message");
        return ReadChannelMessage(t, status);
    }

    // The event's status byte, or the running status when data come first.
    bool ReadStatus(Track& t, std::uint8_t& status) {
        if (t.p >= t.end) return Fail(t.where + " ends inside an event");
        status = b_[t.p];
        if (status & kStatusBit) {
            ++t.p;
        } else if (t.running) {
            status = t.running;
        } else {
            return Fail(t.where + " has data without a status byte");
        }
        return true;
    }

    // The length of a meta or system-exclusive event, whose bytes must lie
    // inside the track.
    bool ReadPayloadLength(Track& t, std::uint32_t& n) {
        if (!ReadVlq(b_, t.p, t.end, n) || n > t.end - t.p) return Fail(t.where + " ends inside an event");
        return true;
    }

    bool ReadMeta(Track& t) {
        if (t.p >= t.end) return Fail(t.where + " ends inside an event");
        const std::uint8_t type = b_[t.p++];
        std::uint32_t n = 0;
        if (!ReadPayloadLength(t, n)) return false;
        const std::uint8_t* payload = b_.data() + t.p;
        Tell(t, {.status = kMeta, .metaType = type, .payload = payload, .payloadSize = n});
        if (type == kMetaTempo && n == kTempoBytes) {
            const std::uint32_t us = Be24(payload);
            if (us > 0) info_.tempos.push_back({t.tick, us});
        }
        t.p += n;
        t.running = 0;
        t.ended = type == kMetaEndOfTrack;
        return true;
    }

    bool ReadSysEx(Track& t, std::uint8_t status) {
        std::uint32_t n = 0;
        if (!ReadPayloadLength(t, n)) return false;
        Tell(t, {.status = status, .payload = b_.data() + t.p, .payloadSize = n});
        t.p += n;
        t.running = 0;
        return true;
    }

    bool ReadChannelMessage(Track& t, std::uint8_t status) {
        t.running = status;
        const std::size_t n = DataBytes(status);
        if (n > t.end - t.p) return Fail(t.where + " ends inside an event");
        const std::uint8_t data1 = b_[t.p];
        const std::uint8_t data2 = n == 2 ? b_[t.p + 1] : 0;
        Tell(t, {.status = status, .data1 = data1, .data2 = data2});
        NoteChannelMessage(status, data1, data2, t.tick);
        t.p += n;
        return true;
    }

    // Hands an event to onEvent, at its track and tick.
    void Tell(const Track& t, SmfEventView view) const {
        if (!onEvent_) return;
        view.track = t.index;
        view.tick = t.tick;
        onEvent_(view);
    }

    // ---- what the players learn of the channel messages ---------------------------

    void NoteChannelMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, std::uint64_t tick) {
        const int channel = status & 0x0F;
        switch (status & 0xF0) {
        case kControlChange:
            if (data1 == kBankSelect) bank_[channel] = data2 & 0x7F;
            break;
        case kProgramChange: NoteProgram(channel, data1 & 0x7F, tick); break;
        case kNoteOn:
            if (data2 != 0) NoteStart(channel, tick);  // velocity 0 ends a note
            break;
        default: break;
        }
    }

    void NoteProgram(int channel, int program, std::uint64_t tick) {
        firstProgram_[channel] = std::min(firstProgram_[channel], tick);
        const std::pair<int, int> instrument{channel == kDrumChannel ? kDrumBank : bank_[channel], program};
        if (std::find(info_.instruments.begin(), info_.instruments.end(), instrument) == info_.instruments.end()) {
            info_.instruments.push_back(instrument);
        }
    }

    void NoteStart(int channel, std::uint64_t tick) {
        firstNote_[channel] = std::min(firstNote_[channel], tick);
        info_.lastNoteTick = std::max(info_.lastNoteTick, tick);
    }

    // The summary once every track was read.
    void Finish(std::uint64_t lastTick) {
        for (int c = 0; c < kChannels; ++c) {
            // A program change at the tick of the first note counts as first.
            if (firstNote_[c] != kNever && firstNote_[c] < firstProgram_[c]) {
                info_.defaultProgramChannels = std::uint16_t(info_.defaultProgramChannels | (1u << c));
            }
        }
        std::stable_sort(info_.tempos.begin(), info_.tempos.end(),
                         [](const SmfTempo& a, const SmfTempo& c) { return a.tick < c.tick; });
        info_.seconds = SmfSecondsAt(info_.tempos, info_.division, lastTick);
        info_.ok = true;
    }

    const std::vector<std::uint8_t>& b_;
    const EventSink& onEvent_;
    SmfInfo info_;
    std::array<std::uint64_t, kChannels> firstNote_{};
    std::array<std::uint64_t, kChannels> firstProgram_{};
    std::array<int, kChannels> bank_{};
};

}  // namespace

SmfInfo ReadSmfInfo(const std::vector<std::uint8_t>& bytes, const std::function<void(const SmfEventView&)>& onEvent) {
    return SmfReader(bytes, onEvent).Read();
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

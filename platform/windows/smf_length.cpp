/*
 * Works out how long a MIDI file plays by walking its bytes, without sounding anything.
 * SmfLengthMs checks the header, then gives each track chunk to ReadTrack through a Reader
 * confined to that chunk, and gathers the latest tick and the tempo changes. Ticks become time
 * only after the tracks are read, because a tempo change in one track also governs the others.
 * Damage met on the way ends the walk with a reason in `error`.
 */
#include "platform/windows/smf_length.h"

#include <algorithm>
#include <map>

namespace gw {

namespace {

// A cursor over the bytes from begin up to, but not including, end. It borrows the vector, which
// must outlive it. A failed Byte or Skip leaves the position where it was.
class Reader {
public:
    Reader(const std::vector<std::uint8_t>& bytes, std::size_t begin, std::size_t end)
        : bytes_(bytes), pos_(begin), end_(end) {}

    bool AtEnd() const { return pos_ >= end_; }
    bool Byte(std::uint8_t& out) {
        if (pos_ >= end_) return false;
        out = bytes_[pos_++];
        return true;
    }
    bool Skip(std::uint32_t n) {
        // Compares with the room left instead of adding first, so a huge n cannot wrap the
        // position; pos_ never passes end_, so the subtraction cannot wrap either.
        if (end_ - pos_ < n) return false;
        pos_ += n;
        return true;
    }
    // A variable-length quantity: at most four bytes, seven bits each.
    bool Vlq(std::uint32_t& out) {
        out = 0;
        for (int i = 0; i < 4; ++i) {
            std::uint8_t b = 0;
            if (!Byte(b)) return false;
            // The high bit only says that another byte follows: 0x81 0x48 gives (1 << 7) | 0x48 =
            // 200.
            out = (out << 7) | (b & 0x7Fu);
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    std::size_t Pos() const { return pos_; }

private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t pos_;
    std::size_t end_;
};

// The caller must make sure that four bytes exist at `at`; there is no range check here.
std::uint32_t Be32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}
std::uint16_t Be16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}

// Reads one track; its last tick and its tempo changes (tick -> microseconds
// per beat).
bool ReadTrack(Reader& r, std::uint64_t& lastTick, std::multimap<std::uint64_t, std::uint32_t>& tempos,
               std::string& error) {
    std::uint64_t tick = 0;
    // Kept from one event to the next, since running status leaves out a repeated status byte.
    std::uint8_t status = 0;
    while (!r.AtEnd()) {
        std::uint32_t delta = 0;
        if (!r.Vlq(delta)) return error = "a track ends inside an event time", false;
        tick += delta;
        std::uint8_t b = 0;
        if (!r.Byte(b)) return error = "a track ends inside an event", false;
        if (b == 0xFF) {
            std::uint8_t type = 0;
            std::uint32_t length = 0;
            if (!r.Byte(type) || !r.Vlq(length)) return error = "a damaged meta event", false;
            if (type == 0x51 && length == 3) {
                std::uint8_t t0 = 0, t1 = 0, t2 = 0;
                // These two results can be ignored: if either read fails, the reader is at its end
                // and the third read fails too.
                r.Byte(t0), r.Byte(t1);
                if (!r.Byte(t2)) return error = "a damaged tempo change", false;
                // The bytes 07 A1 20 give 500000 microseconds a beat, which is 120 beats a minute.
                const std::uint32_t tempo = (std::uint32_t{t0} << 16) | (std::uint32_t{t1} << 8) | t2;
                // A tempo of zero is dropped, as it would make the ticks after it take no time.
                if (tempo > 0) tempos.emplace(tick, tempo);
            } else if (!r.Skip(length)) {
                return error = "a meta event runs past its track", false;
            }
            lastTick = std::max(lastTick, tick);
            if (type == 0x2F) return true;  // end of track
            continue;
        }
        if (b == 0xF0 || b == 0xF7) {
            std::uint32_t length = 0;
            if (!r.Vlq(length) || !r.Skip(length)) return error = "a system-exclusive event runs past its track", false;
            lastTick = std::max(lastTick, tick);
            continue;
        }
        std::uint8_t first = 0;
        if (b & 0x80) {
            if (b >= 0xF0) return error = "a system message inside a track", false;
            status = b;
            if (!r.Byte(first)) return error = "a track ends inside an event", false;
        } else {
            if (!status) return error = "running status without a status byte", false;
            first = b;  // running status: b is the first data byte
        }
        (void)first;
        // Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other channel
        // messages two.
        const std::uint8_t kind = status & 0xF0;
        if (kind != 0xC0 && kind != 0xD0) {
            std::uint8_t second = 0;
            if (!r.Byte(second)) return error = "a track ends inside an event", false;
        }
        lastTick = std::max(lastTick, tick);
    }
    return true;  // a track without its end marker is taken as it is
}

}  // namespace

std::optional<double> SmfLengthMs(const std::vector<std::uint8_t>& bytes, std::string& error) {
    // The size test comes first, so that the fixed reads up to byte 13 stay inside the file.
    if (bytes.size() < 14 || Be32(bytes, 0) != 0x4D546864u) {  // "MThd"
        error = "not a standard MIDI file";
        return std::nullopt;
    }
    const std::uint32_t headerLength = Be32(bytes, 4);
    if (headerLength < 6 || headerLength > bytes.size() - 8) {
        error = "a damaged MIDI file header";
        return std::nullopt;
    }
    const std::uint16_t format = Be16(bytes, 8);
    const std::uint16_t tracks = Be16(bytes, 10);
    const std::uint16_t division = Be16(bytes, 12);
    if (format > 2 || division == 0) {
        error = "an unknown MIDI file format";
        return std::nullopt;
    }
    // A header longer than six bytes is allowed; its extra bytes are skipped.
    std::size_t pos = 8 + headerLength;
    std::uint64_t lastTick = 0;
    std::multimap<std::uint64_t, std::uint32_t> tempos;
    int found = 0;
    // Chunks of other kinds are stepped over and not counted. A file with fewer tracks than its
    // header declares still passes if it has at least one.
    while (found < tracks && pos + 8 <= bytes.size()) {
        const std::uint32_t id = Be32(bytes, pos);
        const std::uint32_t length = Be32(bytes, pos + 4);
        pos += 8;
        if (length > bytes.size() - pos) {
            error = "a track runs past the end of the file";
            return std::nullopt;
        }
        if (id == 0x4D54726Bu) {  // "MTrk"
            Reader r(bytes, pos, pos + length);
            std::uint64_t trackLast = 0;
            std::multimap<std::uint64_t, std::uint32_t> trackTempos;
            if (!ReadTrack(r, trackLast, trackTempos, error)) return std::nullopt;
            lastTick = std::max(lastTick, trackLast);
            // Format 2 holds independent songs in a row; the others play together.
            if (format != 2) tempos.insert(trackTempos.begin(), trackTempos.end());
            ++found;
        }
        pos += length;
    }
    if (found == 0) {
        error = "a MIDI file without tracks";
        return std::nullopt;
    }
    if (division & 0x8000) {
        // SMPTE time: frames a second times ticks a frame.
        const int fps = -static_cast<std::int8_t>(division >> 8);
        const int perFrame = division & 0xFF;
        if (fps <= 0 || perFrame == 0) {
            error = "a damaged SMPTE time division";
            return std::nullopt;
        }
        return static_cast<double>(lastTick) * 1000.0 / (fps * perFrame);
    }
    double us = 0;
    std::uint64_t tick = 0;
    std::uint32_t tempo = 500000;
    // Each stretch is timed at the tempo before the change. With 480 ticks a beat, a change to
    // 250000 at tick 960 and the end at 1920, the sum is 1000 ms + 500 ms. Of several changes at
    // one tick the last inserted wins, the others spanning no ticks.
    for (const auto& [at, value] : tempos) {
        if (at >= lastTick) break;
        us += static_cast<double>(at - tick) * tempo / division;
        tick = at;
        tempo = value;
    }
    us += static_cast<double>(lastTick - tick) * tempo / division;
    return us / 1000.0;
}

}  // namespace gw

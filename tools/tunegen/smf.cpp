#include "tools/tunegen/smf.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace gw::tunegen {

namespace {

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
    Meta(tick, 0, type, std::vector<std::uint8_t>(text.begin(), text.end()));
}

void TrackData::Channel(std::uint32_t tick, int rank, std::uint8_t status, std::uint8_t a, std::uint8_t b) {
    events.push_back(TrackEvent{tick, rank, {status, a, b}});
}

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
            PutVarLen(body, ev.tick - now);
            now = ev.tick;
            body.insert(body.end(), ev.bytes.begin(), ev.bytes.end());
        }
        std::uint32_t end = std::max(now, track.endTick);
        PutVarLen(body, end - now);
        body.insert(body.end(), {0xFF, 0x2F, 0x00});

        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        PutBE(out, static_cast<std::uint32_t>(body.size()), 4);
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

// ---- reading ----------------------------------------------------------------------

namespace {

class Cursor {
public:
    Cursor(const std::vector<std::uint8_t>& bytes, std::size_t begin, std::size_t end)
        : bytes_(bytes), pos_(begin), end_(end) {}

    bool atEnd() const { return pos_ >= end_; }
    std::size_t pos() const { return pos_; }

    std::uint8_t byte(const char* what) {
        if (pos_ >= end_) {
            throw SmfError(std::string("file ends inside ") + what + " at byte " + std::to_string(pos_));
        }
        return bytes_[pos_++];
    }
    std::uint32_t be(int n, const char* what) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = (v << 8) | byte(what);
        return v;
    }
    std::uint32_t varLen(const char* what) {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            std::uint8_t b = byte(what);
            v = (v << 7) | (b & 0x7Fu);
            if ((b & 0x80) == 0) return v;
        }
        throw SmfError(std::string("variable-length number longer than 4 bytes in ") + what + " at byte " +
                       std::to_string(pos_));
    }
    std::vector<std::uint8_t> take(std::uint32_t n, const char* what) {
        if (end_ - pos_ < n) {
            throw SmfError(std::string("file ends inside ") + what + " at byte " + std::to_string(pos_));
        }
        std::vector<std::uint8_t> v(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_),
                                    bytes_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
        pos_ += n;
        return v;
    }

private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t pos_;
    std::size_t end_;
};

int DataBytesFor(std::uint8_t status) {
    switch (status & 0xF0) {
        case 0xC0:
        case 0xD0:
            return 1;
        default:
            return 2;
    }
}

SmfTrack ReadTrack(const std::vector<std::uint8_t>& bytes, std::size_t begin, std::size_t end, int index) {
    SmfTrack track;
    Cursor c(bytes, begin, end);
    std::uint32_t tick = 0;
    std::uint8_t running = 0;
    const std::string where = "track " + std::to_string(index);
    while (!c.atEnd()) {
        if (track.endsWithEndOfTrack) {
            throw SmfError(where + ": events after end-of-track");
        }
        std::uint32_t delta = c.varLen("a delta time");
        tick += delta;
        SmfEvent ev;
        ev.tick = tick;
        std::uint8_t first = c.byte("an event");
        if (first == 0xFF) {
            ev.status = 0xFF;
            ev.metaType = c.byte("a meta event");
            std::uint32_t len = c.varLen("a meta event");
            ev.payload = c.take(len, "a meta event");
            if (ev.metaType == 0x2F) track.endsWithEndOfTrack = true;
            running = 0;
        } else if (first == 0xF0 || first == 0xF7) {
            ev.status = first;
            std::uint32_t len = c.varLen("a sysex event");
            ev.payload = c.take(len, "a sysex event");
            running = 0;
        } else {
            std::uint8_t status = first;
            bool haveFirstData = false;
            if (first < 0x80) {
                if (running == 0) {
                    throw SmfError(where + ": data byte without a status at byte " + std::to_string(c.pos() - 1));
                }
                status = running;
                haveFirstData = true;
            } else if (first >= 0xF0) {
                throw SmfError(where + ": unexpected system message at byte " + std::to_string(c.pos() - 1));
            }
            running = status;
            ev.status = status;
            ev.data1 = haveFirstData ? first : c.byte("a channel message");
            if (DataBytesFor(status) == 2) ev.data2 = c.byte("a channel message");
            if (ev.data1 > 0x7F || ev.data2 > 0x7F) {
                throw SmfError(where + ": data byte above 127 at byte " + std::to_string(c.pos() - 1));
            }
        }
        track.events.push_back(std::move(ev));
    }
    return track;
}

}  // namespace

SmfFile ReadSmf(const std::vector<std::uint8_t>& bytes) {
    Cursor c(bytes, 0, bytes.size());
    auto id = c.take(4, "the header");
    if (std::string(id.begin(), id.end()) != "MThd") throw SmfError("not a MIDI file: no MThd header");
    std::uint32_t headerLen = c.be(4, "the header");
    if (headerLen < 6) throw SmfError("header chunk too short");
    SmfFile file;
    file.format = static_cast<std::uint16_t>(c.be(2, "the header"));
    std::uint32_t ntracks = c.be(2, "the header");
    file.division = static_cast<std::uint16_t>(c.be(2, "the header"));
    c.take(headerLen - 6, "the header");
    if (file.format > 2) throw SmfError("unknown format " + std::to_string(file.format));
    if (file.division == 0 || (file.division & 0x8000) != 0) {
        throw SmfError("unsupported time division " + std::to_string(file.division));
    }

    std::size_t pos = c.pos();
    for (std::uint32_t i = 0; i < ntracks; ++i) {
        Cursor tc(bytes, pos, bytes.size());
        auto chunk = tc.take(4, "a track header");
        std::uint32_t len = tc.be(4, "a track header");
        if (std::string(chunk.begin(), chunk.end()) != "MTrk") {
            throw SmfError("track " + std::to_string(i) + ": chunk is not MTrk");
        }
        std::size_t begin = tc.pos();
        if (bytes.size() - begin < len) {
            throw SmfError("track " + std::to_string(i) + ": chunk longer than the file");
        }
        file.tracks.push_back(ReadTrack(bytes, begin, begin + len, static_cast<int>(i)));
        pos = begin + len;
    }
    return file;
}

double SecondsAt(const SmfFile& file, std::uint32_t at) {
    std::map<std::uint32_t, std::uint32_t> tempo;  // tick -> microseconds per quarter
    for (const SmfTrack& t : file.tracks) {
        for (const SmfEvent& e : t.events) {
            if (e.status == 0xFF && e.metaType == 0x51 && e.payload.size() == 3) {
                tempo[e.tick] = (std::uint32_t{e.payload[0]} << 16) | (std::uint32_t{e.payload[1]} << 8) | e.payload[2];
            }
        }
    }
    double seconds = 0.0;
    std::uint32_t from = 0;
    std::uint32_t usPerQuarter = 500000;  // 120 bpm until the first tempo event
    for (const auto& [tick, us] : tempo) {
        if (tick >= at) break;
        seconds += double(tick - from) * usPerQuarter / 1e6 / file.division;
        from = tick;
        usPerQuarter = us;
    }
    seconds += double(at - from) * usPerQuarter / 1e6 / file.division;
    return seconds;
}

double DurationSeconds(const SmfFile& file) {
    std::uint32_t last = 0;
    for (const SmfTrack& t : file.tracks) {
        if (!t.events.empty()) last = std::max(last, t.events.back().tick);
    }
    return SecondsAt(file, last);
}

}  // namespace gw::tunegen

// Standard MIDI Files made in memory for tests.
#pragma once

#include <cstdint>
#include <vector>

namespace gw::test {

// Appends a variable-length quantity (at most four bytes).
inline void Vlq(std::vector<std::uint8_t>& out, std::uint32_t v) {
    // The 7-bit groups are collected lowest first and sent highest first: 480 fills tmp with 0x60,
    // 0x03 and appends 0x83, 0x60.
    std::uint8_t tmp[4];
    int n = 0;
    // Running the body before the test gives zero its one byte, 0x00.
    do {
        tmp[n++] = static_cast<std::uint8_t>(v & 0x7F);
        // Bits above the lowest 28 are dropped, as the loop stops when tmp is full.
        v >>= 7;
    } while (v && n < 4);
    while (n > 1) out.push_back(static_cast<std::uint8_t>(tmp[--n] | 0x80));
    // The last byte goes out with its high bit clear, which ends the quantity.
    out.push_back(tmp[0]);
}

// A file of the given format and time division with the given track bodies.
inline std::vector<std::uint8_t> Smf(std::uint16_t format, std::uint16_t division,
                                     const std::vector<std::vector<std::uint8_t>>& tracks) {
    // Numbers are big-endian. Only the low byte of the format and of the track count is written,
    // so both must stay below 256.
    std::vector<std::uint8_t> out = {'M',
                                     'T',
                                     'h',
                                     'd',
                                     0,
                                     0,
                                     0,
                                     6,
                                     0,
                                     static_cast<std::uint8_t>(format),
                                     0,
                                     static_cast<std::uint8_t>(tracks.size()),
                                     static_cast<std::uint8_t>(division >> 8),
                                     static_cast<std::uint8_t>(division)};
    for (const auto& t : tracks) {
        // The length is taken from the body, so a damaged body still sits in a well-formed chunk.
        const auto n = static_cast<std::uint32_t>(t.size());
        out.insert(out.end(),
                   {'M', 'T', 'r', 'k', static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                    static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
        out.insert(out.end(), t.begin(), t.end());
    }
    return out;
}

// The end-of-track event.
inline const std::vector<std::uint8_t> kEnd = {0x00, 0xFF, 0x2F, 0x00};
inline std::vector<std::uint8_t> Join(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    // The first list is a copy, so the caller's own parts can be joined again.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace gw::test

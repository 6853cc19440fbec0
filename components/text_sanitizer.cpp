#include "components/text_sanitizer.h"

#include <algorithm>
#include <cstdint>

namespace gw {

namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;  // stands for every invalid sequence
constexpr std::uint32_t kMaxCodePoint = 0x10FFFF;

// One code point read from the text, and how many bytes it took.
struct Decoded {
    std::uint32_t cp = kReplacement;
    std::size_t length = 1;
};

// What a lead byte says of its sequence: the continuation bytes that follow,
// the least code point the sequence may encode (longer forms are invalid)
// and the lead's own bits of the code point.
struct Lead {
    std::size_t need = 0;
    std::uint32_t min = 0;
    std::uint32_t bits = kReplacement;
};

Lead ReadLead(unsigned char lead) {
    if (lead < 0x80) return {0, 0, lead};
    if (lead >= 0xC2 && lead <= 0xDF) return {1, 0x80, lead & 0x1Fu};
    if (lead >= 0xE0 && lead <= 0xEF) return {2, 0x800, lead & 0x0Fu};
    if (lead >= 0xF0 && lead <= 0xF4) return {3, 0x10000, lead & 0x07u};
    return {};  // a continuation byte, or a lead of no valid sequence
}

bool IsSurrogate(std::uint32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

// The code point at text[i]; an invalid sequence gives U+FFFD for its
// first byte alone.
Decoded DecodeAt(std::string_view text, std::size_t i) {
    const Lead lead = ReadLead(static_cast<unsigned char>(text[i]));
    if (lead.need == 0) return {lead.bits, 1};
    std::uint32_t cp = lead.bits;
    for (std::size_t k = 1; k <= lead.need; ++k) {
        if (i + k >= text.size()) return {};
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return {};
        cp = (cp << 6) | (next & 0x3Fu);
    }
    if (cp < lead.min || cp > kMaxCodePoint || IsSurrogate(cp)) return {};
    return {cp, lead.need + 1};
}

// Control characters (C0, DEL, C1) draw nothing.
bool IsControl(std::uint32_t cp) { return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0); }

void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string SanitizeText(std::string_view text, std::size_t maxCodePoints) {
    std::string out;
    out.reserve(std::min(text.size(), maxCodePoints * 4));
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < text.size() && count < maxCodePoints) {
        const Decoded d = DecodeAt(text, i);
        i += d.length;
        if (IsControl(d.cp)) continue;
        AppendUtf8(out, d.cp);
        ++count;
    }
    return out;
}

}  // namespace gw

/*
 * Decodes UTF-8 one sequence at a time and encodes each kept code point again. The lead byte sets
 * how many continuation bytes must follow and the smallest value they may give; a sequence that
 * fails a check becomes U+FFFD. Decoding stops at the end of the text or once maxCodePoints have
 * been written.
 */
#include "components/text_sanitizer.h"

#include <algorithm>

namespace gw {

std::string SanitizeText(std::string_view text, std::size_t maxCodePoints) {
    std::string out;
    out.reserve(std::min(text.size(), maxCodePoints * 4));
    std::size_t count = 0;
    std::size_t i = 0;
    const auto append = [&out](std::uint32_t cp) {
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
    };
    while (i < text.size() && count < maxCodePoints) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::uint32_t cp = 0xFFFD;
        std::size_t length = 1;
        std::size_t need = 0;
        std::uint32_t min = 0;
        // Leads 0x80 to 0xC1 and 0xF5 upward match no branch, so need stays 0 and the single byte
        // becomes U+FFFD.
        if (lead < 0x80) {
            cp = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            need = 1, min = 0x80, cp = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            need = 2, min = 0x800, cp = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            need = 3, min = 0x10000, cp = lead & 0x07u;
        }
        if (need > 0) {
            bool ok = true;
            for (std::size_t k = 1; ok && k <= need; ++k) {
                if (i + k >= text.size()) {
                    ok = false;
                    break;
                }
                const auto next = static_cast<unsigned char>(text[i + k]);
                if ((next & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                cp = (cp << 6) | (next & 0x3Fu);
            }
            // min rejects overlong forms: E0 80 AF decodes to 0x2F, below 0x800. Surrogates and
            // values past 0x10FFFF fail too.
            if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
            if (ok) {
                length = need + 1;
            } else {
                // length stays 1, so the bytes after a bad lead are decoded anew: E2 82 41 gives
                // U+FFFD twice, then A.
                cp = 0xFFFD;
            }
        }
        i += length;
        // Control characters (C0, DEL, C1) draw nothing.
        if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) continue;
        append(cp);
        // Dropped control characters never get here, so they use up none of the limit.
        ++count;
    }
    return out;
}

}  // namespace gw

// The text of a single-line text box: edits, moves and chunks.
#include "platform/linux/text_box_text.h"

#include <glib.h>
#include <pango/pango.h>

#include <algorithm>
#include <vector>

namespace gw {

namespace {

// Unicode's rules for a place are read from a stretch of text around it:
// this much on either side is enough context for them, and a stretch is at
// most about this long.
constexpr std::size_t kContext = 64;
// Must stay well above kContext. A search gains about kStretch less kContext in each round, 4032
// bytes in plain ASCII, because places close to a cut end are not used.
constexpr std::size_t kStretch = 4096;

// In UTF-8 every byte of a character after its first has the top bits 10.
bool IsContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

std::size_t BackToCharacter(const std::string& text, std::size_t at) {
    while (at > 0 && at < text.size() && IsContinuation(text[at])) --at;
    return std::min(at, text.size());
}

std::size_t OnToCharacter(const std::string& text, std::size_t at) {
    while (at < text.size() && IsContinuation(text[at])) ++at;
    return std::min(at, text.size());
}

// Does not check for the end; `at` must be a character's start and less than the text's size.
std::size_t NextCharacter(const std::string& text, std::size_t at) {
    return static_cast<std::size_t>(g_utf8_next_char(text.data() + at) - text.data());
}

// The mirror of NextCharacter: `at` must be greater than zero, or GLib reads before the text.
std::size_t PreviousCharacter(const std::string& text, std::size_t at) {
    return static_cast<std::size_t>(g_utf8_prev_char(text.data() + at) - text.data());
}

// Pango's attributes of the character boundaries of text[from, to).
std::vector<PangoLogAttr> AttributesOf(const std::string& text, std::size_t from, std::size_t to) {
    const char* start = text.data() + from;
    const auto count = static_cast<std::size_t>(g_utf8_strlen(start, static_cast<gssize>(to - from)));
    // A text of n characters has n + 1 boundaries, counting both ends, and Pango wants room for
    // each. "abc" needs four.
    std::vector<PangoLogAttr> attrs(count + 1);
    pango_get_log_attrs(start, static_cast<int>(to - from), -1, pango_language_get_default(), attrs.data(),
                        static_cast<int>(attrs.size()));
    return attrs;
}

// The nearest place beyond `at` in `direction` whose attributes pass
// `stop`; the text's ends stop every search.
template <typename Stop>
std::size_t Search(const std::string& text, std::size_t at, int direction, Stop stop) {
    const std::size_t size = text.size();
    std::size_t from = at;  // the search goes on from here, stretch by stretch
    for (;;) {
        if (direction < 0 && from == 0) return 0;
        if (direction > 0 && from == size) return size;
        const std::size_t before = direction < 0 ? kStretch : kContext;
        const std::size_t after = direction < 0 ? kContext : kStretch;
        // Both ends are moved outwards to whole characters: Pango needs valid UTF-8, and moving
        // inwards would shorten the context around `from`.
        const std::size_t lo = BackToCharacter(text, from > before ? from - before : 0);
        const std::size_t hi = OnToCharacter(text, std::min(size, from + after));
        // Places this far from a cut end of the stretch have their context.
        const std::size_t trustedLo = lo == 0 ? 0 : lo + kContext;
        // Searching forwards from 0 in 10000 ASCII bytes, the first stretch is 0 to 4096 and
        // trusted up to 4032. The next starts from 4032, covers 3968 to 8128 and is trusted from
        // 4032 to 8064, so the trusted parts meet without a gap.
        const std::size_t trustedHi = hi == size ? size : hi - kContext;
        const std::vector<PangoLogAttr> attrs = AttributesOf(text, lo, hi);
        // Attributes are counted in characters and places in bytes, so `index` and `place` must
        // move together, one character at a time.
        auto index = static_cast<std::size_t>(g_utf8_pointer_to_offset(text.data() + lo, text.data() + from));
        std::size_t place = from;
        for (;;) {
            if (direction < 0 && place == lo) break;
            if (direction > 0 && place == hi) break;
            const std::size_t next = direction < 0 ? PreviousCharacter(text, place) : NextCharacter(text, place);
            if (next < trustedLo || next > trustedHi) break;
            place = next;
            index = direction < 0 ? index - 1 : index + 1;
            // The text's ends are returned without asking `stop`, so callers get a valid place
            // even when no boundary of the wanted kind is left.
            if (place == 0 || place == size || stop(attrs[index])) return place;
        }
        if (place == from) {
            // No trusted place beyond `from` in this stretch: it is near a
            // cut end only when the text is shorter than the context.
            return direction < 0 ? 0 : size;
        }
        // The last place looked at did not pass `stop`, so the next stretch can begin there and
        // look only beyond it.
        from = place;
    }
}

// Pango's attributes of the one place `at`.
PangoLogAttr AttributesAt(const std::string& text, std::size_t at) {
    const std::size_t lo = BackToCharacter(text, at > kContext ? at - kContext : 0);
    const std::size_t hi = OnToCharacter(text, std::min(text.size(), at + kContext));
    const std::vector<PangoLogAttr> attrs = AttributesOf(text, lo, hi);
    // The array starts at `lo`, so the index is the number of characters from `lo` to `at`, not a
    // byte count.
    return attrs[static_cast<std::size_t>(g_utf8_pointer_to_offset(text.data() + lo, text.data() + at))];
}

// A character that belongs to the one before it.
bool Joins(gunichar c) { return g_unichar_ismark(c) || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F); }

// Keeps what comes before the first invalid byte and drops all the rest. With a length given, GLib
// also takes a zero byte as invalid.
std::string_view ValidPart(std::string_view text) {
    const gchar* end = nullptr;
    g_utf8_validate(text.data(), static_cast<gssize>(text.size()), &end);
    return text.substr(0, static_cast<std::size_t>(end - text.data()));
}

}  // namespace

// Even an empty text has one chunk. ChunkAt and Replace index the list without asking whether it
// is empty.
TextBoxText::TextBoxText() { chunks_.push_back(Chunk{0, 0, kUnknownWidth}); }

void TextBoxText::SetText(std::string_view text) {
    text_.assign(ValidPart(text));
    chunks_.clear();
    Cut(0, text_.size(), chunks_);
    caret_ = anchor_ = 0;
}

bool TextBoxText::Insert(std::string_view typed) {
    const std::string_view valid = ValidPart(typed);
    // Typed text with nothing valid in it still removes the selection, and the result tells
    // whether there was one.
    if (valid.empty()) return DeleteSelection();
    const std::size_t from = SelectionStart();
    Replace(from, SelectionEnd(), valid, from + valid.size());
    return true;
}

bool TextBoxText::DeleteSelection() {
    if (!HasSelection()) return false;
    const std::size_t from = SelectionStart();
    Replace(from, SelectionEnd(), {}, from);
    return true;
}

bool TextBoxText::Backspace(bool word) {
    if (HasSelection()) return DeleteSelection();
    if (caret_ == 0) return false;
    std::size_t from = word ? NextWordBoundary(caret_, -1) : NextCursorPosition(caret_, -1);
    // Pango sets this flag where Backspace should take off one character of a cluster, such as an
    // accent typed after its letter, and not the whole cluster. Deleting forwards makes no such
    // exception.
    if (!word && AttributesAt(text_, caret_).backspace_deletes_character) from = PreviousCharacter(text_, caret_);
    Replace(from, caret_, {}, from);
    return true;
}

bool TextBoxText::DeleteForward(bool word) {
    if (HasSelection()) return DeleteSelection();
    if (caret_ == text_.size()) return false;
    const std::size_t to = word ? NextWordBoundary(caret_, 1) : NextCursorPosition(caret_, 1);
    Replace(caret_, to, {}, caret_);
    return true;
}

// The offset counts characters from the caret and may be negative. Characters stops at the text's
// ends, so the distances are measured again, and a request that did not fit changes nothing.
bool TextBoxText::DeleteCharacters(long offset, std::size_t count) {
    const std::size_t from = Characters(caret_, offset);
    const std::size_t to = Characters(from, static_cast<long>(count));
    const long reached = g_utf8_pointer_to_offset(text_.data() + caret_, text_.data() + from);
    if (reached != offset ||
        static_cast<std::size_t>(g_utf8_pointer_to_offset(text_.data() + from, text_.data() + to)) != count) {
        return false;
    }
    if (from == to) return true;
    // A caret behind the deleted part moves back by its length, and one inside it goes to its
    // start: with 4 to 7 deleted, a caret at 10 goes to 7 and one at 5 goes to 4. Replace also
    // drops any selection.
    Replace(from, to, {}, caret_ <= from ? caret_ : caret_ >= to ? caret_ - (to - from) : from);
    return true;
}

// Limits the place to the text but does not look for a character's start; the caller must give
// one. Leaving the anchor where it was is what makes or extends a selection.
void TextBoxText::MoveTo(std::size_t at, bool extend) {
    caret_ = std::min(at, text_.size());
    if (!extend) anchor_ = caret_;
}

void TextBoxText::MoveByCharacters(int direction, bool extend) {
    // Without extending, the first move only drops the selection and puts the caret at its edge on
    // that side.
    if (HasSelection() && !extend) {
        MoveTo(direction < 0 ? SelectionStart() : SelectionEnd(), false);
        return;
    }
    MoveTo(NextCursorPosition(caret_, direction), extend);
}

void TextBoxText::MoveByWords(int direction, bool extend) { MoveTo(NextWordBoundary(caret_, direction), extend); }

void TextBoxText::MoveToEnd(int direction, bool extend) { MoveTo(direction < 0 ? 0 : text_.size(), extend); }

void TextBoxText::SelectAll() { Select(0, text_.size()); }

void TextBoxText::Select(std::size_t anchor, std::size_t caret) {
    anchor_ = std::min(anchor, text_.size());
    caret_ = std::min(caret, text_.size());
}

TextBoxText::Span TextBoxText::WordAround(std::size_t at) const {
    auto edge = [](const PangoLogAttr& a) { return a.is_word_start || a.is_word_end; };
    at = std::min(at, text_.size());
    // At the text's end there is no character to the right, so the last one is used and its word
    // is found.
    if (at == text_.size() && at > 0) at = PreviousCharacter(text_, at);
    // In "foo bar", place 1 gives 0 to 3. Place 3 is itself an edge and becomes the start, so the
    // space from 3 to 4 is taken.
    const std::size_t start = at == 0 || edge(AttributesAt(text_, at)) ? at : Search(text_, at, -1, edge);
    return Span{start, Search(text_, at, 1, edge)};
}

std::size_t TextBoxText::NextCursorPosition(std::size_t at, int direction) const {
    return Search(text_, at, direction, [](const PangoLogAttr& a) { return a.is_cursor_position != 0; });
}

// Backwards stops at word starts and forwards at word ends, so in "foo bar" a move from 0 goes to
// 3, and one from 7 goes to 4.
std::size_t TextBoxText::NextWordBoundary(std::size_t at, int direction) const {
    if (direction < 0) return Search(text_, at, -1, [](const PangoLogAttr& a) { return a.is_word_start != 0; });
    return Search(text_, at, 1, [](const PangoLogAttr& a) { return a.is_word_end != 0; });
}

std::size_t TextBoxText::Characters(std::size_t at, long count) const {
    for (; count < 0 && at > 0; ++count) at = PreviousCharacter(text_, at);
    for (; count > 0 && at < text_.size(); --count) at = NextCharacter(text_, at);
    return at;
}

std::size_t TextBoxText::ChunkAt(std::size_t at) const {
    // Finds the first chunk that starts beyond `at` and takes the one before it. With starts 0,
    // 1000 and 2000, place 999 is in chunk 0 and place 1000 in chunk 1. The chunks must be sorted
    // by start.
    auto after = std::upper_bound(chunks_.begin(), chunks_.end(), at,
                                  [](std::size_t place, const Chunk& chunk) { return place < chunk.start; });
    return after == chunks_.begin() ? 0 : static_cast<std::size_t>(after - chunks_.begin()) - 1;
}

void TextBoxText::ForgetWidths() {
    for (Chunk& chunk : chunks_) chunk.width = kUnknownWidth;
}

bool TextBoxText::IsBoundary(std::size_t at) const {
    if (at == 0 || at >= text_.size()) return true;
    if (IsContinuation(text_[at])) return false;
    // A cut is refused on either side of a zero-width joiner: Joins catches it as the next
    // character, the second test as the previous one.
    return !Joins(g_utf8_get_char(text_.data() + at)) &&
           g_utf8_get_char(text_.data() + PreviousCharacter(text_, at)) != 0x200D;
}

// Reads text_, so it must already hold the edited text. At least one chunk is added, even for an
// empty range, which keeps the list from becoming empty.
void TextBoxText::Cut(std::size_t from, std::size_t to, std::vector<Chunk>& into) const {
    std::size_t start = from;
    // Cutting only above twice kChunkBytes lets a chunk grow for a while before it is split, and
    // leaves the last piece more than a scrap.
    while (to - start > 2 * kChunkBytes) {
        const std::size_t near = start + kChunkBytes;
        std::size_t cut = 0;
        // After a space if there is one close by, else after any character
        // that the next one does not join.
        for (std::size_t at = near; at < near + 256 && cut == 0; ++at) {
            if (text_[at - 1] == ' ' && IsBoundary(at)) cut = at;
        }
        for (std::size_t at = near; at < near + 1024 && cut == 0; ++at) {
            if (IsBoundary(at)) cut = at;
        }
        // A very long run of joining characters offers no good place; a whole character is then
        // the least that is kept.
        if (cut == 0) cut = OnToCharacter(text_, near);
        into.push_back(Chunk{start, cut - start, kUnknownWidth});
        start = cut;
    }
    into.push_back(Chunk{start, to - start, kUnknownWidth});
}

void TextBoxText::Replace(std::size_t from, std::size_t to, std::string_view with, std::size_t caret) {
    // The chunks the edit touches: an insertion where two chunks meet goes
    // to the end of the first.
    std::size_t first = ChunkAt(from);
    // A deletion that starts on a chunk's edge also takes in the chunk before, so the border
    // between the two is chosen anew.
    if (first > 0 && chunks_[first].start == from) --first;
    // The last byte removed decides, so a deletion that ends exactly where a chunk begins leaves
    // that chunk alone.
    std::size_t last = to > from ? std::max(first, ChunkAt(to - 1)) : first;
    // A stretch grown too short joins a neighbour.
    const std::size_t removed = to - from;
    // The end as it will be after the edit: a chunk ending at 1000 with 10 bytes replaced by 3
    // will end at 993. It is worked out before text_ changes, while the chunks still fit it.
    std::size_t end = ChunkEnd(last) + with.size() - removed;
    const std::size_t start = chunks_[first].start;
    // Without this, repeated deletions would leave many tiny chunks. The following chunk is
    // preferred; the last one joins the one before, and a sole chunk may stay short.
    if (end - start < kChunkBytes / 4) {
        if (last + 1 < chunks_.size()) {
            ++last;
            end += chunks_[last].length;
        } else if (first > 0) {
            --first;
        }
    }
    text_.replace(from, removed, with);
    std::vector<Chunk> fresh;
    Cut(chunks_[first].start, end, fresh);
    const auto at = chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(first),
                                  chunks_.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    const auto after = chunks_.insert(at, fresh.begin(), fresh.end()) + static_cast<std::ptrdiff_t>(fresh.size());
    // Chunks behind the edit hold the same text as before, so only their starts shift and their
    // measured widths stay valid.
    for (auto chunk = after; chunk != chunks_.end(); ++chunk) chunk->start = chunk->start + with.size() - removed;
    // Each edit made through here ends with the selection gone, so callers read its ends before
    // the call.
    caret_ = anchor_ = caret;
}

}  // namespace gw

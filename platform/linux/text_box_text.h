// The text of a single-line text box of the settings dialog, apart from how
// it is drawn: the whole text in one buffer, the caret and the selection,
// the edits and moves a user makes, and the chunks the text is laid out in.
//
// A text box may hold megabytes, and laying out a whole line costs far more
// than the text itself (each shaped character takes some tens of bytes), so
// the box lays out one chunk at a time and keeps only each chunk's width.
// Chunks are a few kilobytes, end on a character boundary and, where one is
// near, after a space, and never start with a mark that belongs to the
// character before. An edit lays out again only the chunks it touched.
//
// Positions are byte offsets into the text, always on a character
// boundary. Where the caret may stop and where words start and end are
// Unicode's rules (Pango's), read from a stretch of text around the place.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

class TextBoxText {
public:
    // The length a chunk is cut at; one grows to twice that before it is
    // cut again, and one below a quarter of it joins its neighbour.
    static constexpr std::size_t kChunkBytes = 2048;
    // A chunk's width not known yet (laid out only when it is needed).
    static constexpr int kUnknownWidth = -1;

    TextBoxText();

    const std::string& Text() const { return text_; }
    // The whole text replaced; the caret goes to its start. Text that is not
    // valid UTF-8 is taken up to its first fault.
    void SetText(std::string_view text);

    std::size_t Caret() const { return caret_; }
    std::size_t Anchor() const { return anchor_; }
    bool HasSelection() const { return caret_ != anchor_; }
    std::size_t SelectionStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
    std::size_t SelectionEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
    std::string Selected() const { return text_.substr(SelectionStart(), SelectionEnd() - SelectionStart()); }

    // Edits; each tells whether the text changed. Typed or pasted text
    // replaces the selection (and is taken up to its first fault in UTF-8).
    bool Insert(std::string_view typed);
    bool DeleteSelection();
    // Backspace: the selection, or the character before the caret (the
    // last character of a cluster where Unicode says so), or with `word`
    // back to the start of the word.
    bool Backspace(bool word);
    // Delete: the selection, or the cluster after the caret, or with `word`
    // on to the end of the word.
    bool DeleteForward(bool word);
    // Text removed near the caret, as an input method asks: `count`
    // characters from `offset` characters after the caret (before it when
    // negative). False when the text holds fewer.
    bool DeleteCharacters(long offset, std::size_t count);

    // Moves. With `extend` the selection stretches from its anchor to the
    // caret's new place; without, the selection ends, and a move by
    // characters from a selection stops at its edge.
    void MoveTo(std::size_t at, bool extend);
    void MoveByCharacters(int direction, bool extend);
    void MoveByWords(int direction, bool extend);
    void MoveToEnd(int direction, bool extend);
    void SelectAll();
    void Select(std::size_t anchor, std::size_t caret);
    // The word, or the run of spaces and marks between words, that the
    // character at `at` belongs to (the last one at the end of the text).
    struct Span {
        std::size_t start;
        std::size_t end;
    };
    Span WordAround(std::size_t at) const;

    // Where the caret may stop next, or where the next word ends (forward)
    // or the previous one starts (backward); the text's ends if none.
    std::size_t NextCursorPosition(std::size_t at, int direction) const;
    std::size_t NextWordBoundary(std::size_t at, int direction) const;
    // `at` moved by a count of characters, within the text.
    std::size_t Characters(std::size_t at, long count) const;

    // The chunks.
    std::size_t ChunkCount() const { return chunks_.size(); }
    std::size_t ChunkStart(std::size_t chunk) const { return chunks_[chunk].start; }
    std::size_t ChunkEnd(std::size_t chunk) const { return chunks_[chunk].start + chunks_[chunk].length; }
    std::string_view ChunkText(std::size_t chunk) const {
        return std::string_view(text_).substr(chunks_[chunk].start, chunks_[chunk].length);
    }
    // The chunk that holds the character at `at`; the end of the text is in
    // the last chunk.
    std::size_t ChunkAt(std::size_t at) const;
    int ChunkWidth(std::size_t chunk) const { return chunks_[chunk].width; }
    void SetChunkWidth(std::size_t chunk, int width) { chunks_[chunk].width = width; }
    // Every width forgotten, as when the font changes.
    void ForgetWidths();

private:
    struct Chunk {
        std::size_t start;
        std::size_t length;
        int width;
    };
    // The text [from, to) replaced by `with`, the chunks around it cut
    // again, and the caret and the anchor put at `caret`.
    void Replace(std::size_t from, std::size_t to, std::string_view with, std::size_t caret);
    // Chunks of text_[from, to), appended to `into`.
    void Cut(std::size_t from, std::size_t to, std::vector<Chunk>& into) const;
    bool IsBoundary(std::size_t at) const;

    std::string text_;
    std::size_t caret_ = 0;
    std::size_t anchor_ = 0;
    std::vector<Chunk> chunks_;
};

}  // namespace gw

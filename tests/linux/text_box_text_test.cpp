// The text of the settings dialog's single-line text boxes, without a
// display: edits over the borders of its chunks, multibyte characters, the
// caret's and the words' stops, and the whole text kept as typed.
#include <gtest/gtest.h>

#include <glib.h>

#include <random>
#include <string>
#include <vector>

#include "platform/linux/text_box_text.h"

namespace gw {
namespace {

// The chunks cover the text without a gap, each ends on a character
// boundary, and none but the last is shorter than a quarter chunk or any
// longer than two.
void ExpectWellCut(const TextBoxText& box) {
    const std::string& text = box.Text();
    ASSERT_TRUE(g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr));
    std::size_t at = 0;
    for (std::size_t k = 0; k < box.ChunkCount(); ++k) {
        ASSERT_EQ(box.ChunkStart(k), at) << "chunk " << k;
        const std::size_t length = box.ChunkEnd(k) - box.ChunkStart(k);
        ASSERT_LE(length, 2 * TextBoxText::kChunkBytes + 4) << "chunk " << k;
        if (box.ChunkCount() > 1) {
            ASSERT_GT(length, 0u) << "chunk " << k;
        }
        const std::size_t end = box.ChunkEnd(k);
        if (end < text.size()) {
            ASSERT_NE(static_cast<unsigned char>(text[end]) & 0xC0, 0x80) << "chunk " << k;
        }
        at = end;
    }
    ASSERT_EQ(at, text.size());
    ASSERT_EQ(box.ChunkAt(text.size()), box.ChunkCount() - 1);
}

// Edits at random places of a long text of one-, two-, three- and four-byte
// characters, many of them on or next to a chunk's border, against a plain
// string edited the same way.
TEST(TextBoxText, EditsOverChunkBordersKeepTheWholeTextAsTyped) {
    const std::vector<std::string> pieces = {"a", "b ", "ü", "€", "𝄞", " ", "e\xCC\x81", "Grüße "};
    std::mt19937 random(24);
    auto piece = [&] { return pieces[random() % pieces.size()]; };
    std::string expected;
    for (int i = 0; i < 6000; ++i) expected += piece();
    TextBoxText box;
    box.SetText(expected);
    ExpectWellCut(box);
    ASSERT_GT(box.ChunkCount(), 4u);

    // A place on a character boundary: often a chunk's border or beside one.
    auto place = [&] {
        std::size_t at = random() % (expected.size() + 1);
        if (random() % 2 == 0 && box.ChunkCount() > 1) at = box.ChunkStart(1 + random() % (box.ChunkCount() - 1));
        at = std::min(expected.size(), at + random() % 3);
        while (at > 0 && at < expected.size() && (static_cast<unsigned char>(expected[at]) & 0xC0) == 0x80) --at;
        return at;
    };
    for (int round = 0; round < 3000; ++round) {
        const std::size_t a = place();
        const std::size_t b = random() % 4 == 0 ? place() : a;
        box.Select(a, b);
        const std::size_t from = std::min(a, b);
        const std::size_t to = std::max(a, b);
        switch (random() % 4) {
        case 0: {
            std::string typed;
            for (auto n = random() % (random() % 8 == 0 ? 3000 : 4); n > 0; --n) typed += piece();
            box.Insert(typed);
            expected.replace(from, to - from, typed);
            ASSERT_EQ(box.Caret(), from + typed.size());
            break;
        }
        case 1:
            if (from == to) break;
            box.DeleteSelection();
            expected.erase(from, to - from);
            break;
        case 2:  // a long stretch cut out, many chunks at once
            if (from == to) break;
            box.Select(from, std::min(expected.size(), box.ChunkEnd(box.ChunkAt(to))));
            expected.erase(box.SelectionStart(), box.SelectionEnd() - box.SelectionStart());
            box.DeleteSelection();
            break;
        default:
            box.Insert(std::string());
            if (from != to) expected.erase(from, to - from);
            break;
        }
        ASSERT_EQ(box.Text(), expected) << "round " << round;
        ASSERT_FALSE(box.HasSelection());
        ExpectWellCut(box);
    }
    // Everything deleted leaves one empty chunk.
    box.SelectAll();
    box.DeleteSelection();
    EXPECT_EQ(box.Text(), "");
    EXPECT_EQ(box.ChunkCount(), 1u);
}

TEST(TextBoxText, AnEditForgetsTheWidthsOfTheChunksItTouchedOnly) {
    std::string text;
    for (int i = 0; i < 4000; ++i) text += "word ";
    TextBoxText box;
    box.SetText(text);
    for (std::size_t k = 0; k < box.ChunkCount(); ++k) box.SetChunkWidth(k, 1000 + static_cast<int>(k));
    const std::size_t middle = box.ChunkCount() / 2;
    box.MoveTo(box.ChunkStart(middle) + 3, false);
    box.Insert("ü");
    for (std::size_t k = 0; k < box.ChunkCount(); ++k) {
        if (k == middle) {
            EXPECT_EQ(box.ChunkWidth(k), TextBoxText::kUnknownWidth);
        } else {
            EXPECT_EQ(box.ChunkWidth(k), 1000 + static_cast<int>(k)) << "chunk " << k;
        }
    }
    // Typed where two chunks meet, the text goes to the end of the first.
    box.MoveTo(box.ChunkStart(middle + 2), false);
    box.Insert("x");
    EXPECT_EQ(box.ChunkWidth(middle + 1), TextBoxText::kUnknownWidth);
    EXPECT_EQ(box.ChunkWidth(middle + 2), 1000 + static_cast<int>(middle + 2));
}

TEST(TextBoxText, SelectAllThenTypingReplacesTheWholeText) {
    TextBoxText box;
    box.SetText(std::string(300000, 'm'));
    box.SelectAll();
    EXPECT_EQ(box.Caret(), 300000u);  // the caret at the end, as GTK's entries select
    EXPECT_EQ(box.Anchor(), 0u);
    box.Insert("B");
    box.Insert("oo");
    EXPECT_EQ(box.Text(), "Boo");
    EXPECT_EQ(box.ChunkCount(), 1u);
}

TEST(TextBoxText, TextIsTakenUpToItsFirstFaultInUtf8) {
    TextBoxText box;
    box.SetText("ok\xC3");
    EXPECT_EQ(box.Text(), "ok");
    box.MoveToEnd(1, false);
    box.Insert(std::string("ü\xFFz", 4));
    EXPECT_EQ(box.Text(), "okü");
    box.Insert(std::string("a\0b", 3));
    EXPECT_EQ(box.Text(), "oküa");
}

// Where the caret stops and what Backspace and Delete take: a cluster of a
// letter and a combining accent is one stop, which Backspace takes whole as
// it does in Latin script; a four-byte character is one stop.
TEST(TextBoxText, CaretStopsAndDeletionsFollowCharactersAndClusters) {
    const std::string cluster = "e\xCC\x81";  // e + combining acute
    TextBoxText box;
    box.SetText("a" + cluster + "𝄞b");
    EXPECT_EQ(box.NextCursorPosition(1, 1), 4u);
    EXPECT_EQ(box.NextCursorPosition(4, -1), 1u);
    EXPECT_EQ(box.NextCursorPosition(4, 1), 8u);
    EXPECT_EQ(box.NextCursorPosition(9, 1), 9u);
    EXPECT_EQ(box.NextCursorPosition(0, -1), 0u);

    box.MoveTo(4, false);
    EXPECT_TRUE(box.Backspace(false));  // a Latin letter goes with its accent
    EXPECT_EQ(box.Text(), "a𝄞b");
    EXPECT_EQ(box.Caret(), 1u);
    box.Insert(cluster);
    box.MoveTo(1, false);
    EXPECT_TRUE(box.DeleteForward(false));
    EXPECT_EQ(box.Text(), "a𝄞b");
    EXPECT_TRUE(box.DeleteForward(false));
    EXPECT_EQ(box.Text(), "ab");
    // In Devanagari Backspace takes the vowel sign and leaves the letter.
    box.SetText("\xE0\xA4\x95\xE0\xA4\xBF");  // ka, vowel sign i
    EXPECT_EQ(box.NextCursorPosition(0, 1), 6u);
    box.MoveToEnd(1, false);
    EXPECT_TRUE(box.Backspace(false));
    EXPECT_EQ(box.Text(), "\xE0\xA4\x95");
    box.MoveToEnd(1, false);
    EXPECT_TRUE(box.DeleteForward(false) == false);
    box.MoveToEnd(-1, false);
    EXPECT_FALSE(box.Backspace(false));
}

// Ctrl+Left goes to the start of a word, Ctrl+Right to its end; Ctrl with
// Backspace and Delete takes as far; a move by characters from a selection
// stops at its edge.
TEST(TextBoxText, WordMovesAndDeletions) {
    const std::string text = "Boo to  wörld, Grüße";
    struct Case {
        std::size_t from;
        int direction;
        std::size_t to;
    };
    const Case cases[] = {
        {0, 1, 3},    {3, 1, 6},   {6, 1, 14},  {14, 1, 23}, {23, 1, 23}, {23, -1, 16},
        {17, -1, 16}, {16, -1, 8}, {11, -1, 8}, {8, -1, 4},  {4, -1, 0},
    };
    TextBoxText box;
    box.SetText(text);
    for (const Case& c : cases) EXPECT_EQ(box.NextWordBoundary(c.from, c.direction), c.to) << c.from;

    box.MoveTo(11, false);  // after "wö"
    EXPECT_TRUE(box.Backspace(true));
    EXPECT_EQ(box.Text(), "Boo to  rld, Grüße");
    EXPECT_TRUE(box.DeleteForward(true));
    EXPECT_EQ(box.Text(), "Boo to  , Grüße");

    box.Select(2, 5);
    box.MoveByCharacters(-1, false);
    EXPECT_EQ(box.Caret(), 2u);
    EXPECT_FALSE(box.HasSelection());
    box.Select(2, 5);
    box.MoveByCharacters(1, true);
    EXPECT_EQ(box.SelectionStart(), 2u);
    EXPECT_EQ(box.SelectionEnd(), 6u);
    box.MoveByWords(-1, true);
    EXPECT_EQ(box.Caret(), 4u);
    EXPECT_EQ(box.Anchor(), 2u);
}

// A word far longer than the stretches the rules are read from.
TEST(TextBoxText, WordsLongerThanAStretch) {
    const std::string text = "x " + std::string(100000, 'm') + " y";
    TextBoxText box;
    box.SetText(text);
    EXPECT_EQ(box.NextWordBoundary(text.size() - 2, -1), 2u);
    EXPECT_EQ(box.NextWordBoundary(2, 1), 100002u);
    const TextBoxText::Span word = box.WordAround(50000);
    EXPECT_EQ(word.start, 2u);
    EXPECT_EQ(word.end, 100002u);
}

// A double click selects the word it falls on, or the spaces between two.
TEST(TextBoxText, TheWordAroundAPlace) {
    struct Case {
        const char* text;
        std::size_t at, start, end;
    };
    const Case cases[] = {
        {"Boo to  wörld", 0, 0, 3},   {"Boo to  wörld", 2, 0, 3},   {"Boo to  wörld", 3, 3, 4},
        {"Boo to  wörld", 6, 6, 8},   {"Boo to  wörld", 7, 6, 8},   {"Boo to  wörld", 8, 8, 14},
        {"Boo to  wörld", 11, 8, 14}, {"Boo to  wörld", 14, 8, 14}, {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        TextBoxText box;
        box.SetText(c.text);
        const TextBoxText::Span word = box.WordAround(c.at);
        EXPECT_EQ(word.start, c.start) << c.text << " at " << c.at;
        EXPECT_EQ(word.end, c.end) << c.text << " at " << c.at;
    }
}

// An input method deletes characters near the caret, counted from it.
TEST(TextBoxText, DeletionNearTheCaretCountsCharacters) {
    TextBoxText box;
    box.SetText("aüb€c");
    box.MoveTo(3, false);  // after "aü"
    EXPECT_TRUE(box.DeleteCharacters(-1, 3));
    EXPECT_EQ(box.Text(), "ac");
    EXPECT_EQ(box.Caret(), 1u);
    EXPECT_FALSE(box.DeleteCharacters(-2, 1));
    EXPECT_FALSE(box.DeleteCharacters(0, 2));
    EXPECT_EQ(box.Text(), "ac");
    box.SetText("xüyz");
    EXPECT_TRUE(box.DeleteCharacters(1, 2));  // after the caret: it stays
    EXPECT_EQ(box.Text(), "xz");
    EXPECT_EQ(box.Caret(), 0u);
}

}  // namespace
}  // namespace gw

/*
 * Turns the text of a score into the bytes of a Standard MIDI File in two steps: parsing gives a
 * Score of timed notes, and compiling gives one tempo track plus one track per voice. The parser
 * collects a voice's words and plays them only when the next voice or the end of the text closes
 * it: phrases are put in, then repeats are unrolled, then each word moves a running position in
 * ticks. Words keep their source line throughout, so an error found late still points at the text.
 * Checks that compare voices have to wait until the last voice is closed.
 */
#include "tools/tunegen/score.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <sstream>

#include "tools/tunegen/smf.h"

namespace gw::tunegen {

namespace {

// The 128 General MIDI programs in order, each with the sounding range of
// the instrument it stands for (the written range of transposing
// instruments moved to concert pitch). Synthesizers and pads have the
// piano's keyboard; sound effects play on every key. A score's note outside
// its instrument's range is refused: no player could sound it, and the
// soundfont plays it as a stretched sample that no longer sounds like the
// instrument.
struct GmInstrument {
    // Matched after NormalizeName, so entries have to be lower case with underscores. The position
    // in the table gives the program number, so the order must not change.
    const char* name;
    // Both bounds are pitch names that ParsePitch reads on demand, and both belong to the range.
    const char* low;
    const char* high;
};
// clang-format off
constexpr std::array<GmInstrument, 128> kGmInstruments = {{
    {"acoustic_grand_piano", "A0", "C8"}, {"bright_acoustic_piano", "A0", "C8"},
    {"electric_grand_piano", "A0", "C8"}, {"honky_tonk_piano", "A0", "C8"},
    {"electric_piano_1", "E1", "G7"}, {"electric_piano_2", "E1", "G7"},
    {"harpsichord", "F1", "F6"}, {"clavinet", "F1", "E6"},
    {"celesta", "C4", "C8"}, {"glockenspiel", "G5", "C8"},
    {"music_box", "C4", "C8"}, {"vibraphone", "F3", "F6"},
    {"marimba", "A1", "C7"}, {"xylophone", "F4", "C8"},
    {"tubular_bells", "C4", "F5"}, {"dulcimer", "D3", "E6"},
    {"drawbar_organ", "C1", "C8"}, {"percussive_organ", "C1", "C8"},
    {"rock_organ", "C1", "C8"}, {"church_organ", "C1", "C8"},
    {"reed_organ", "F2", "F6"}, {"accordion", "F2", "A6"},
    {"harmonica", "C4", "C7"}, {"tango_accordion", "F2", "A6"},
    {"nylon_guitar", "E2", "B5"}, {"steel_guitar", "E2", "D6"},
    {"jazz_guitar", "E2", "D6"}, {"clean_guitar", "E2", "D6"},
    {"muted_guitar", "E2", "D6"}, {"overdriven_guitar", "E2", "D6"},
    {"distortion_guitar", "E2", "D6"}, {"guitar_harmonics", "E3", "D7"},
    {"acoustic_bass", "E1", "G4"}, {"finger_bass", "E1", "G4"},
    {"pick_bass", "E1", "G4"}, {"fretless_bass", "E1", "G4"},
    {"slap_bass_1", "E1", "G4"}, {"slap_bass_2", "E1", "G4"},
    {"synth_bass_1", "C1", "C5"}, {"synth_bass_2", "C1", "C5"},
    {"violin", "G3", "A7"}, {"viola", "C3", "E6"},
    {"cello", "C2", "C6"}, {"contrabass", "E1", "G4"},
    {"tremolo_strings", "E1", "A7"}, {"pizzicato_strings", "E1", "C7"},
    {"orchestral_harp", "C1", "G7"}, {"timpani", "C2", "C4"},
    {"string_ensemble_1", "E1", "A7"}, {"string_ensemble_2", "E1", "A7"},
    {"synth_strings_1", "C1", "C8"}, {"synth_strings_2", "C1", "C8"},
    {"choir_aahs", "E2", "C6"}, {"voice_oohs", "E2", "C6"},
    {"synth_voice", "C2", "C7"}, {"orchestra_hit", "C2", "C7"},
    {"trumpet", "F#3", "D6"}, {"trombone", "E2", "F5"},
    {"tuba", "D1", "F4"}, {"muted_trumpet", "F#3", "C6"},
    {"french_horn", "B1", "F5"}, {"brass_section", "E2", "D6"},
    {"synth_brass_1", "C1", "C7"}, {"synth_brass_2", "C1", "C7"},
    {"soprano_sax", "Ab3", "E6"}, {"alto_sax", "Db3", "Ab5"},
    {"tenor_sax", "Ab2", "E5"}, {"baritone_sax", "Db2", "Ab4"},
    {"oboe", "Bb3", "A6"}, {"english_horn", "E3", "C6"},
    {"bassoon", "Bb1", "E5"}, {"clarinet", "D3", "C7"},
    {"piccolo", "D5", "C8"}, {"flute", "C4", "D7"},
    {"recorder", "F4", "G6"}, {"pan_flute", "C4", "C7"},
    {"blown_bottle", "C4", "C6"}, {"shakuhachi", "D4", "D6"},
    {"whistle", "D5", "D7"}, {"ocarina", "C4", "F6"},
    {"square_lead", "A0", "C8"}, {"sawtooth_lead", "A0", "C8"},
    {"calliope_lead", "A0", "C8"}, {"chiff_lead", "A0", "C8"},
    {"charang_lead", "A0", "C8"}, {"voice_lead", "A0", "C8"},
    {"fifths_lead", "A0", "C8"}, {"bass_lead", "A0", "C8"},
    {"new_age_pad", "A0", "C8"}, {"warm_pad", "A0", "C8"},
    {"polysynth_pad", "A0", "C8"}, {"choir_pad", "A0", "C8"},
    {"bowed_pad", "A0", "C8"}, {"metallic_pad", "A0", "C8"},
    {"halo_pad", "A0", "C8"}, {"sweep_pad", "A0", "C8"},
    {"rain", "A0", "C8"}, {"soundtrack", "A0", "C8"},
    {"crystal", "A0", "C8"}, {"atmosphere", "A0", "C8"},
    {"brightness", "A0", "C8"}, {"goblins", "A0", "C8"},
    {"echoes", "A0", "C8"}, {"sci_fi", "A0", "C8"},
    {"sitar", "C3", "C6"}, {"banjo", "C3", "C6"},
    {"shamisen", "C3", "C6"}, {"koto", "C3", "C7"},
    {"kalimba", "C4", "E6"}, {"bagpipe", "G4", "A5"},
    {"fiddle", "G3", "A7"}, {"shanai", "C4", "C6"},
    {"tinkle_bell", "C5", "C8"}, {"agogo", "C4", "C6"},
    {"steel_drums", "E3", "E6"}, {"woodblock", "C3", "C6"},
    {"taiko_drum", "C2", "C4"}, {"melodic_tom", "C2", "C5"},
    {"synth_drum", "C1", "C6"}, {"reverse_cymbal", "A0", "C8"},
    {"guitar_fret_noise", "C-1", "G9"}, {"breath_noise", "C-1", "G9"},
    {"seashore", "C-1", "G9"}, {"bird_tweet", "C-1", "G9"},
    {"telephone_ring", "C-1", "G9"}, {"helicopter", "C-1", "G9"},
    {"applause", "C-1", "G9"}, {"gunshot", "C-1", "G9"},
}};
// clang-format on

// The keys of the General MIDI drum kit (channel 10): acoustic bass drum
// to open triangle.
constexpr int kDrumKitLow = 35;
constexpr int kDrumKitHigh = 81;
// Counted from 0 as in the MIDI status byte, so this is the channel a score calls 10.
constexpr std::uint8_t kDrumChannel = 9;

// A dynamic mark is a lower-case word, which keeps "f" apart from the pitch letter F.
struct Dynamic {
    const char* mark;
    int velocity;
};
// clang-format off
constexpr std::array<Dynamic, 8> kDynamics = {{
    {"ppp", 20}, {"pp", 33}, {"p", 49}, {"mp", 64}, {"mf", 80}, {"f", 96}, {"ff", 112}, {"fff", 124},
}};
// clang-format on

struct KeyName {
    const char* tonic;
    // Negative values count flats, so Eb major is -3.
    int sharps;
};
// clang-format off
constexpr std::array<KeyName, 15> kMajorKeys = {{
    {"C", 0}, {"G", 1}, {"D", 2}, {"A", 3}, {"E", 4}, {"B", 5}, {"F#", 6}, {"C#", 7},
    {"F", -1}, {"Bb", -2}, {"Eb", -3}, {"Ab", -4}, {"Db", -5}, {"Gb", -6}, {"Cb", -7},
}};
constexpr std::array<KeyName, 15> kMinorKeys = {{
    {"A", 0}, {"E", 1}, {"B", 2}, {"F#", 3}, {"C#", 4}, {"G#", 5}, {"D#", 6}, {"A#", 7},
    {"D", -1}, {"G", -2}, {"C", -3}, {"F", -4}, {"Bb", -5}, {"Eb", -6}, {"Ab", -7},
}};
// clang-format on

struct Token {
    std::string text;
    // Stays with the word through phrases and repeats, so an error inside a phrase names the line
    // where the phrase was written.
    int line = 0;
};

std::string Quote(std::string_view s) { return "'" + std::string(s) + "'"; }

// Splits a line into words. A word that starts with '#' starts a comment;
// a chord in brackets is one word even when it holds spaces.
std::vector<std::string> SplitWords(std::string_view line, int lineNo) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // The '#' test is made only where a word begins. In "F#4" the sign is taken up by the
        // inner loop and stays a sharp, while " #4" would start a comment.
        if (c == '#') break;
        std::string word;
        if (c == '[') {
            // The search goes no further than this line, so a chord cannot run over a line break.
            std::size_t close = line.find(']', i);
            if (close == std::string_view::npos) throw ScoreError(lineNo, "chord '[' is not closed on its line");
            word.assign(line.substr(i, close + 1 - i));
            i = close + 1;
        }
        // Text that follows the bracket directly joins the same word: "[C4 E4]/2~" stays whole,
        // with its duration and tie, for Word to take apart.
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
            word.push_back(line[i++]);
        }
        words.push_back(std::move(word));
    }
    return words;
}

// Accepts the text only if the number uses up the whole of it and fits an int. A minus sign is
// allowed, but a plus sign, a leading space or trailing letters make it fail, so "12a" is no
// number.
bool ParseIntText(std::string_view s, int& out) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

// Both bounds are included, and the name in "what" begins the range message, so callers pass words
// a score writer will know.
int ParseInt(std::string_view s, int line, const std::string& what, int lo, int hi) {
    int v = 0;
    if (!ParseIntText(s, v)) throw ScoreError(line, "bad " + what + " " + Quote(s) + " (a whole number is needed)");
    if (v < lo || v > hi) {
        throw ScoreError(line,
                         what + " " + Quote(s) + " is out of range " + std::to_string(lo) + ".." + std::to_string(hi));
    }
    return v;
}

// Lets a score write "Church-Organ" for church_organ. Only ASCII capitals are changed, so the
// result does not depend on the locale.
std::string NormalizeName(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == ' ' || c == '-') c = '_';
        out.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    }
    return out;
}

// "C4" is middle C (60); accidentals '#', 'b', 'x' (double sharp); "k36"
// names a key number directly (drum sounds on channel 10).
int ParsePitch(std::string_view s, int line) {
    auto bad = [&]() { return ScoreError(line, "bad pitch " + Quote(s)); };
    // Pitch letters are capitals, so a small k cannot be mistaken for one.
    if (s.size() >= 2 && s[0] == 'k') {
        int key = 0;
        if (!ParseIntText(s.substr(1), key) || key < 0 || key > 127) throw bad();
        return key;
    }
    if (s.empty() || s[0] < 'A' || s[0] > 'G') throw bad();
    // Semitones above C, indexed by the letter's distance from A. C has to be 0 because octave
    // numbers change at C, not at A.
    static constexpr int kClass[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    int key = kClass[s[0] - 'A'];
    std::size_t i = 1;
    int accidentals = 0;
    // At most two signs are taken, and they add up. "F#3" gives 5 + 1 = 6 here, and 6 + 12 * 4 =
    // 54 once the octave is added.
    while (i < s.size() && (s[i] == '#' || s[i] == 'b' || s[i] == 'x')) {
        key += s[i] == '#' ? 1 : s[i] == 'b' ? -1 : 2;
        ++i;
        if (++accidentals > 2) throw bad();
    }
    int octave = 0;
    if (!ParseIntText(s.substr(i), octave) || octave < -1 || octave > 9) throw bad();
    // Octave -1 begins at key 0. The range is tested after the accidentals are in: "G9" gives 7 +
    // 120 = 127 and passes, "A9" gives 129 and "Cb-1" gives -1, and both are refused.
    key += 12 * (octave + 1);
    if (key < 0 || key > 127) throw ScoreError(line, "pitch " + Quote(s) + " is outside the MIDI range");
    return key;
}

// Spells black keys with sharps, so a score's "Db3" appears as C#3 in messages. The key must not
// be negative, as it indexes the table: 60 gives index 0 and octave 60 / 12 - 1 = 4.
std::string PitchName(int key) {
    static constexpr const char* kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return std::string(kNames[key % 12]) + std::to_string(key / 12 - 1);
}

// "4" quarter, "8." dotted eighth, "4t" triplet quarter, "1*8" eight whole bars of 4/4.
std::uint32_t ParseDuration(std::string_view s, int line) {
    // The parts are read in a fixed order: note value, dots, 't', then '*' and a count. "2.t*2" is
    // a dotted half of 3 quarters, as a triplet 2 quarters, and doubled 4 quarters. Another order
    // leaves text over and is refused at the end.
    auto bad = [&](const std::string& why) { return ScoreError(line, "bad duration " + Quote(s) + ": " + why); };
    std::size_t i = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    int base = 0;
    if (!ParseIntText(s.substr(0, i), base)) throw bad("a note value 1, 2, 4, 8, 16, 32 or 64 is needed");
    if (base != 1 && base != 2 && base != 4 && base != 8 && base != 16 && base != 32 && base != 64) {
        throw bad("the note value must be 1, 2, 4, 8, 16, 32 or 64");
    }
    // A whole note is four quarters, so the note value divides that length.
    std::uint32_t ticks = kTicksPerQuarter * 4 / static_cast<std::uint32_t>(base);
    std::uint32_t add = ticks;
    while (i < s.size() && s[i] == '.') {
        // Each dot adds half of what the one before it added, so "4.." is 1 + 1/2 + 1/4 quarters.
        // An odd amount cannot be halved exactly, and rounding it would make the voice drift off
        // the bar lines.
        if (add % 2 != 0) throw bad("too many dots");
        add /= 2;
        ticks += add;
        ++i;
    }
    if (i < s.size() && s[i] == 't') {
        // A triplet note lasts two thirds of its plain length. It must come out in whole ticks, or
        // three of them would not fill the time of two.
        if ((ticks * 2) % 3 != 0) throw bad("no whole number of ticks as a triplet");
        ticks = ticks * 2 / 3;
        ++i;
    }
    if (i < s.size() && s[i] == '*') {
        int times = 0;
        if (!ParseIntText(s.substr(i + 1), times) || times < 1 || times > 999) throw bad("'*' needs a count 1..999");
        ticks *= static_cast<std::uint32_t>(times);
        // The count has to use up the rest of the text, so nothing can follow it.
        i = s.size();
    }
    if (i != s.size()) throw bad("unexpected " + Quote(s.substr(i)));
    return ticks;
}

struct Tail {
    // Tells a note without a duration from one that gives it; without one, the voice's last
    // duration stays in force.
    bool hasDuration = false;
    std::uint32_t duration = 0;
    bool tie = false;
    bool staccato = false;
    bool tenuto = false;
    bool accent = false;
};

// The part of a note, rest or chord word after its pitch: "/dur" and marks.
Tail ParseTail(std::string_view s, std::string_view word, int line) {
    Tail t;
    std::size_t i = 0;
    if (i < s.size() && s[i] == '/') {
        // Takes the longest run of characters that can belong to a duration and leaves their order
        // to ParseDuration. The marks that follow use other characters, so "/8.>~" splits into
        // "8." and the marks '>' and '~'.
        std::size_t j = i + 1;
        while (j < s.size() && std::string_view("0123456789.t*").find(s[j]) != std::string_view::npos) ++j;
        t.duration = ParseDuration(s.substr(i + 1, j - i - 1), line);
        t.hasDuration = true;
        i = j;
    }
    // Marks may stand in any order, and a repeated one has no further effect.
    for (; i < s.size(); ++i) {
        switch (s[i]) {
        case '~': t.tie = true; break;
        case '\'': t.staccato = true; break;
        case '_': t.tenuto = true; break;
        case '>': t.accent = true; break;
        default: throw ScoreError(line, "unexpected " + Quote(s.substr(i, 1)) + " in " + Quote(word));
        }
    }
    return t;
}

// Expands repeat groups "{ ... }" (twice) and "{ ... }x3".
int ExpandRepeats(const std::vector<Token>& in, std::size_t& i, std::vector<Token>& out, int openLine) {
    // The index is shared with the caller, so when an inner call returns, reading goes on just
    // after its '}'. The words of the group are left in "out" and the repeat count is the result.
    // An openLine of 0 marks the outermost level, which works because real lines count from 1.
    while (i < in.size()) {
        Token t = in[i++];
        if (t.text == "{") {
            std::vector<Token> inner;
            int count = ExpandRepeats(in, i, inner, t.line);
            // Inner groups are already unrolled when they are copied here: "{ A { B }x3 }" gives A
            // B B B A B B B.
            for (int k = 0; k < count; ++k) out.insert(out.end(), inner.begin(), inner.end());
        } else if (t.text[0] == '}') {
            if (openLine == 0) throw ScoreError(t.line, "'}' without a matching '{'");
            if (t.text == "}") return 2;
            if (t.text.size() < 3 || t.text[1] != 'x') throw ScoreError(t.line, "bad repeat end " + Quote(t.text));
            return ParseInt(std::string_view(t.text).substr(2), t.line, "repeat count", 1, 64);
        } else {
            out.push_back(std::move(t));
        }
    }
    if (openLine != 0) throw ScoreError(openLine, "repeat '{' is never closed");
    return 1;
}

struct TempoAt {
    double bpm;
    int line;
};

// Holds the state of one parse, so each score needs a new object. Lines are taken in one of three
// ways: as words of an open phrase, as words of the open voice, or as header directives before the
// first voice.
class ScoreParser {
public:
    Score Parse(std::string_view text) {
        int lineNo = 0;
        std::size_t start = 0;
        int lastLine = 0;
        // The test allows start to equal the size, so the text after a final newline is read as
        // one more empty line, and the break below ends the loop.
        while (start <= text.size()) {
            std::size_t nl = text.find('\n', start);
            std::string_view line = text.substr(start,
                                                nl == std::string_view::npos ? std::string_view::npos : nl - start);
            ++lineNo;
            auto words = SplitWords(line, lineNo);
            if (!words.empty()) {
                lastLine = lineNo;
                // An open phrase comes first, so a line that starts with "voice" or "phrase"
                // inside it is just more phrase words. "end" closes it only when alone on its
                // line.
                if (!phraseName_.empty()) {
                    if (words.size() == 1 && words[0] == "end") {
                        phraseName_.clear();
                    } else {
                        for (auto& w : words) phrases_[phraseName_].push_back(Token{std::move(w), lineNo});
                    }
                } else if (words[0] == "phrase") {
                    // A phrase may be defined in the middle of a voice without closing it: the
                    // voice's words go on after "end". As its words are expanded only when it is
                    // closed, the voice may also use a phrase defined further down, before the
                    // next voice line.
                    StartPhrase(words, lineNo);
                } else if (words[0] == "voice") {
                    // The old voice has to be played before the new one starts, because StartVoice
                    // overwrites the gate, velocity, range and word list that it still needs.
                    FinishVoice();
                    StartVoice(words, lineNo);
                } else if (inVoice_) {
                    for (auto& w : words) body_.push_back(Token{std::move(w), lineNo});
                } else {
                    // Reached only before the first voice. Metre and pickup are therefore settled
                    // before a bar line is checked against them.
                    Directive(words, lineNo);
                }
            }
            if (nl == std::string_view::npos) break;
            start = nl + 1;
        }
        if (!phraseName_.empty()) throw ScoreError(phraseLine_, "phrase " + Quote(phraseName_) + " has no 'end'");
        FinishVoice();
        if (score_.voices.empty()) throw ScoreError(lastLine, "the score has no voice");

        // Both checks need the complete list of voices, and the second also needs the final end
        // tick, which is the latest end among them.
        CheckSharedChannels();
        CheckVoicesEndTogether();

        score_.tempi.clear();
        // The header tempo applies only if no voice has set a tempo at tick 0; a T= there takes
        // its place without counting as a clash.
        if (tempi_.find(0) == tempi_.end()) tempi_[0] = TempoAt{headerTempo_, headerTempoLine_};
        for (const auto& [tick, t] : tempi_) {
            // A mark exactly on the end tick is refused as well, since no music follows it. The
            // map is ordered by tick, so the marks come out in time order.
            if (tick >= score_.endTick) throw ScoreError(t.line, "tempo mark after the end of the music");
            score_.tempi.push_back(TempoMark{tick, t.bpm});
        }
        return score_;
    }

private:
    // Two voices may share a channel, but never sound the same key at once:
    // the note-offs could not be told apart.
    void CheckSharedChannels() const {
        struct Span {
            std::uint32_t start, end;
            const Voice* voice;
        };
        // Grouped by channel and key, since a note-off carries nothing else to match it to its
        // note. The pointers hold because the voice list does not change during the check.
        std::map<std::pair<int, int>, std::vector<Span>> spans;
        for (const Voice& v : score_.voices) {
            for (const Note& n : v.notes) spans[{v.channel, n.key}].push_back(Span{n.start, n.start + n.length, &v});
        }
        for (auto& [where, list] : spans) {
            std::sort(list.begin(), list.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
            for (std::size_t i = 1; i < list.size(); ++i) {
                // Comparing neighbours is enough. One voice cannot overlap itself on a key, so if
                // a note runs into a later one of another voice, some neighbouring pair from
                // different voices overlaps too. A note that starts exactly where another ends is
                // allowed, because note-offs go before note-ons on the same tick.
                if (list[i].start < list[i - 1].end && list[i].voice != list[i - 1].voice) {
                    // The error is placed at the voice that comes later in the score, whichever of
                    // the two notes starts first.
                    const Voice* later = list[i].voice->line > list[i - 1].voice->line ? list[i].voice
                                                                                       : list[i - 1].voice;
                    const Voice* earlier = later == list[i].voice ? list[i - 1].voice : list[i].voice;
                    throw ScoreError(later->line, "voices " + Quote(earlier->name) + " and " + Quote(later->name) +
                                                      " sound " + PitchName(where.second) +
                                                      " at the same time on channel " +
                                                      std::to_string(where.first + 1));
                }
            }
        }
    }

    // Every voice is written out to the last bar, rests and all: a voice
    // that ends early has lost or gained bars on the way, and everything
    // after the slip would sound against the wrong bars of the others.
    void CheckVoicesEndTogether() const {
        for (const Voice& v : score_.voices) {
            if (v.endTick == score_.endTick) continue;
            std::ostringstream msg;
            // Divided as a double to show parts of a bar: in 4/4, a voice six quarters short ends
            // 1.5 bars early.
            msg << "voice " << Quote(v.name) << " ends " << double(score_.endTick - v.endTick) / BarTicks()
                << " bars before the end of the score";
            throw ScoreError(v.line, msg.str());
        }
    }

    void Directive(const std::vector<std::string>& w, int line) {
        const std::string& d = w[0];
        // Joins the words with single spaces, so runs of spaces in a title shrink to one.
        auto rest = [&]() {
            std::string s;
            for (std::size_t i = 1; i < w.size(); ++i) s += (i > 1 ? " " : "") + w[i];
            return s;
        };
        auto needArgs = [&](std::size_t n) {
            if (w.size() != n + 1) {
                throw ScoreError(line, Quote(d) + " takes " + std::to_string(n) + " argument" + (n > 1 ? "s" : ""));
            }
        };
        if (d == "title") {
            score_.title = rest();
        } else if (d == "composer") {
            score_.composer = rest();
        } else if (d == "tempo") {
            needArgs(1);
            headerTempo_ = ParseInt(w[1], line, "tempo", 20, 400);
            headerTempoLine_ = line;
        } else if (d == "time") {
            needArgs(1);
            std::size_t slash = w[1].find('/');
            if (slash == std::string::npos) throw ScoreError(line, "bad time signature " + Quote(w[1]));
            score_.timeNumerator = ParseInt(std::string_view(w[1]).substr(0, slash), line, "beats per bar", 1, 32);
            int den = ParseInt(std::string_view(w[1]).substr(slash + 1), line, "beat unit", 1, 64);
            // A power of two shares no bit with the number below it: 8 & 7 is 0, but 6 & 5 is 4
            // and is refused. The file format stores the beat unit as an exponent, so no other
            // value could be written.
            if ((den & (den - 1)) != 0) throw ScoreError(line, "beat unit must be 1, 2, 4, 8, 16, 32 or 64");
            score_.timeDenominator = den;
        } else if (d == "key") {
            needArgs(2);
            bool minor = w[2] == "minor";
            if (!minor && w[2] != "major") throw ScoreError(line, "key must be major or minor, not " + Quote(w[2]));
            const auto& table = minor ? kMinorKeys : kMajorKeys;
            auto it = std::find_if(table.begin(), table.end(), [&](const KeyName& k) { return w[1] == k.tonic; });
            if (it == table.end()) throw ScoreError(line, "unknown key " + Quote(w[1] + " " + w[2]));
            // This ends up in the key signature event and does not alter pitches: an F in G major
            // has to be written "F#" to sound as one.
            score_.keySharps = it->sharps;
            score_.minor = minor;
        } else if (d == "pickup") {
            needArgs(1);
            score_.pickupTicks = ParseDuration(w[1], line);
        } else {
            throw ScoreError(line, "unknown directive " + Quote(d));
        }
    }

    void StartPhrase(const std::vector<std::string>& w, int line) {
        if (w.size() != 2) throw ScoreError(line, "'phrase' takes a name");
        if (phrases_.count(w[1])) throw ScoreError(line, "phrase " + Quote(w[1]) + " is defined twice");
        phraseName_ = w[1];
        phraseLine_ = line;
        // Makes the entry at once, so that a phrase without words still counts as defined.
        phrases_[phraseName_];
    }

    // Replaces "@NAME" by the words of that phrase (which may use others).
    void ExpandPhrases(const std::vector<Token>& in, std::vector<Token>& out, int depth) const {
        for (const Token& t : in) {
            if (t.text[0] != '@') {
                out.push_back(t);
                continue;
            }
            auto it = phrases_.find(t.text.substr(1));
            if (it == phrases_.end()) throw ScoreError(t.line, "unknown phrase " + Quote(t.text));
            // A phrase that uses itself would go on without end, so the depth is capped.
            // References at depths 0 to 16 are followed, which allows 17 levels; a longer chain
            // gets this message even without a loop.
            if (depth > 16) throw ScoreError(t.line, "phrase " + Quote(t.text) + " uses itself");
            ExpandPhrases(it->second, out, depth + 1);
        }
    }

    void StartVoice(const std::vector<std::string>& w, int line) {
        // An '=' in the name's place means the name was left out, as in "voice program=1".
        if (w.size() < 2 || w[1].find('=') != std::string::npos) throw ScoreError(line, "voice needs a name");
        Voice v;
        v.name = w[1];
        v.line = line;
        bool haveProgram = false, haveChannel = false;
        // Set before the options are read, so a voice starts from these values and not from those
        // the last one ended with.
        gate_ = 90;
        velocity_ = 80;
        for (std::size_t i = 2; i < w.size(); ++i) {
            std::size_t eq = w[i].find('=');
            if (eq == std::string::npos || eq == 0) throw ScoreError(line, "bad voice option " + Quote(w[i]));
            std::string key = w[i].substr(0, eq);
            std::string_view val = std::string_view(w[i]).substr(eq + 1);
            if (key == "program") {
                int p = 0;
                // A number is tried first, then a name. An unknown name gives 0, which the range
                // test below turns into an error.
                if (!ParseIntText(val, p)) p = GeneralMidiProgram(val);
                if (p < 1 || p > 128)
                    throw ScoreError(line, "unknown program " + Quote(val) + " (1..128 or a General MIDI name)");
                v.program = static_cast<std::uint8_t>(p - 1);
                haveProgram = true;
            } else if (key == "channel") {
                v.channel = static_cast<std::uint8_t>(ParseInt(val, line, "channel", 1, 16) - 1);
                haveChannel = true;
            } else if (key == "volume") {
                v.volume = static_cast<std::uint8_t>(ParseInt(val, line, "volume", 0, 127));
            } else if (key == "pan") {
                v.pan = static_cast<std::uint8_t>(ParseInt(val, line, "pan", 0, 127));
            } else if (key == "reverb") {
                v.reverb = static_cast<std::uint8_t>(ParseInt(val, line, "reverb", 0, 127));
            } else if (key == "gate") {
                gate_ = ParseInt(val, line, "gate", 10, 100);
            } else {
                throw ScoreError(line, "unknown voice option " + Quote(key));
            }
        }
        if (!haveProgram) throw ScoreError(line, "voice " + Quote(v.name) + " needs program=");
        if (!haveChannel) throw ScoreError(line, "voice " + Quote(v.name) + " needs channel=");
        for (const Voice& other : score_.voices) {
            // A MIDI channel plays one program at a time, so a second voice with another program
            // would change the sound of the first.
            if (other.channel == v.channel && other.program != v.program) {
                throw ScoreError(line, "channel " + std::to_string(v.channel + 1) +
                                           " already plays another program (voice " + Quote(other.name) + ")");
            }
        }
        // On the drum channel this gives the drum kit's keys whatever the program is.
        range_ = InstrumentRange(v.program + 1, v.channel + 1);
        voice_ = std::move(v);
        inVoice_ = true;
        body_.clear();
    }

    // Does nothing when no voice is open, so it can be called before the first voice as well as at
    // the end of the text.
    void FinishVoice() {
        if (!inVoice_) return;
        inVoice_ = false;
        std::vector<Token> expanded;
        // Phrases go in before repeats are unrolled, so a phrase may contain braces and a repeat
        // group may contain phrases.
        ExpandPhrases(body_, expanded, 0);
        std::vector<Token> flat;
        std::size_t i = 0;
        ExpandRepeats(expanded, i, flat, 0);
        // Velocity and gate are left out of this reset, because StartVoice has set them and the
        // voice's gate option would be lost.
        transpose_ = 0;
        pos_ = 0;
        duration_ = kTicksPerQuarter;
        ties_.clear();
        int lastLine = voice_.line;
        for (const Token& t : flat) {
            Word(t);
            lastLine = t.line;
        }
        if (!ties_.empty()) throw ScoreError(lastLine, "tie at the end of voice " + Quote(voice_.name));
        if (voice_.notes.empty()) throw ScoreError(voice_.line, "voice " + Quote(voice_.name) + " has no notes");
        // The position also counts rests at the end, so this may lie after the last note stops.
        voice_.endTick = pos_;
        score_.endTick = std::max(score_.endTick, pos_);
        score_.voices.push_back(std::move(voice_));
        voice_ = Voice{};
    }

    // Takes one word of a voice. Bar lines, dynamics and settings change state without moving the
    // position; notes, chords and rests go through Place, which does. Settings are told by their
    // '=' and have to be tested before the rest is read as a pitch.
    void Word(const Token& t) {
        const std::string& w = t.text;
        const int line = t.line;
        if (w == "|") {
            BarCheck(line);
            return;
        }
        for (const Dynamic& d : kDynamics) {
            if (w == d.mark) {
                velocity_ = d.velocity;
                return;
            }
        }
        std::size_t eq = w.find('=');
        if (eq != std::string::npos) {
            std::string key = w.substr(0, eq);
            std::string_view val = std::string_view(w).substr(eq + 1);
            if (key == "v") {
                velocity_ = ParseInt(val, line, "velocity", 1, 127);
            } else if (key == "T") {
                int bpm = ParseInt(val, line, "tempo", 20, 400);
                auto it = tempi_.find(pos_);
                // Tempo belongs to the whole score, not to one voice. Voices may repeat the same
                // tempo at the same tick, but two different values would leave the result to the
                // order of the voices.
                if (it != tempi_.end() && it->second.bpm != bpm) {
                    throw ScoreError(line, "tempo " + std::to_string(bpm) +
                                               " clashes with the tempo set at the same time on line " +
                                               std::to_string(it->second.line));
                }
                tempi_[pos_] = TempoAt{double(bpm), line};
            } else if (key == "gate") {
                gate_ = ParseInt(val, line, "gate", 10, 100);
            } else if (key == "transpose") {
                transpose_ = ParseInt(val, line, "transpose", -48, 48);
            } else if (key.size() > 2 && key.compare(0, 2, "cc") == 0) {
                // Numbers 120 to 127 are channel mode messages in MIDI, not controllers, so the
                // range stops at 119.
                int cc = ParseInt(std::string_view(key).substr(2), line, "controller", 0, 119);
                int value = ParseInt(val, line, "controller value", 0, 127);
                voice_.controls.push_back(
                    ControlChange{pos_, static_cast<std::uint8_t>(cc), static_cast<std::uint8_t>(value)});
            } else {
                throw ScoreError(line, "unknown setting " + Quote(w));
            }
            return;
        }
        std::vector<int> keys;
        std::vector<int> tiedInChord;  // "[C4~ E4]": only C4 is tied
        Tail tail;
        if (w[0] == '[') {
            std::size_t close = w.find(']');
            if (close == std::string::npos) throw ScoreError(line, "chord " + Quote(w) + " is not closed");
            auto inner = SplitWords(std::string_view(w).substr(1, close - 1), line);
            if (inner.empty()) throw ScoreError(line, "empty chord");
            for (std::string_view p : inner) {
                // A tie inside the brackets has to come off before the pitch is read. A '~' after
                // the bracket ties the whole chord instead.
                bool tieThis = p.size() > 1 && p.back() == '~';
                if (tieThis) p.remove_suffix(1);
                int key = Transposed(ParsePitch(p, line), p, line);
                if (tieThis) tiedInChord.push_back(key);
                // Compares sounding keys, not spellings, so "[C#4 Db4]" is refused. Ties are
                // tracked by key and could not keep two equal ones apart.
                if (std::find(keys.begin(), keys.end(), key) != keys.end()) {
                    throw ScoreError(line, "pitch " + PitchName(key) + " twice in one chord");
                }
                keys.push_back(key);
            }
            tail = ParseTail(std::string_view(w).substr(close + 1), w, line);
        } else if (w[0] == 'r' && (w.size() == 1 || w[1] == '/')) {
            tail = ParseTail(std::string_view(w).substr(1), w, line);
            if (tail.tie || tail.staccato || tail.tenuto || tail.accent) {
                throw ScoreError(line, "a rest takes no tie or marks: " + Quote(w));
            }
        } else {
            // The pitch ends at the first duration slash or mark. Without either, end is npos and
            // the whole word is the pitch.
            std::size_t end = w.find_first_of("/~'_>");
            std::string_view pitch = std::string_view(w).substr(0, end);
            keys.push_back(Transposed(ParsePitch(pitch, line), pitch, line));
            if (end != std::string::npos) tail = ParseTail(std::string_view(w).substr(end), w, line);
        }
        // A given duration stays in force for the words after it: in "C4/8 D4 E4", all three are
        // eighths. Rests set it too.
        if (tail.hasDuration) duration_ = tail.duration;
        Place(keys, tiedInChord, tail, line);
    }

    int Transposed(int key, std::string_view pitch, int line) const {
        if (pitch[0] == 'k') return key;  // drum sounds keep their key
        key += transpose_;
        if (key < 0 || key > 127) {
            throw ScoreError(line, "pitch " + Quote(pitch) + " transposed by " + std::to_string(transpose_) +
                                       " is outside the MIDI range");
        }
        return key;
    }

    // Puts a note, chord or rest at the current position and moves on by the current duration. A
    // rest comes with no keys, so it writes nothing and is refused while a tie is open.
    void Place(const std::vector<int>& keys, const std::vector<int>& tiedInChord, const Tail& tail, int line) {
        // A tie must be taken up by the very next note or chord, otherwise its note would stay
        // open with no known end.
        for (const auto& [key, index] : ties_) {
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
                throw ScoreError(line, "tie from " + PitchName(key) + " does not reach a note of the same pitch");
            }
        }
        std::map<int, std::size_t> newTies;
        // Percentage of the duration that sounds. Staccato wins over tenuto if both are given, and
        // either replaces the voice's gate.
        int gate = tail.staccato ? 50 : tail.tenuto ? 100 : gate_;
        for (int key : keys) {
            std::size_t index;
            auto it = ties_.find(key);
            if (it != ties_.end()) {
                index = it->second;
                // A tied note stays one note that grows longer. It keeps its first velocity, so an
                // accent on the continuation has no effect.
                voice_.notes[index].length += duration_;
            } else {
                CheckRange(key, line);
                int vel = std::min(127, velocity_ + (tail.accent ? 20 : 0));
                voice_.notes.push_back(
                    Note{pos_, duration_, static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(vel)});
                // An index is kept, not a pointer, because the note list may move as it grows.
                index = voice_.notes.size() - 1;
            }
            if (tail.tie || std::find(tiedInChord.begin(), tiedInChord.end(), key) != tiedInChord.end()) {
                newTies[key] = index;
            } else {
                // Only the last piece of a tied note is shortened. With gate 90, a half tied to a
                // quarter sounds for 2 + 0.9 quarters, not 90 percent of three. The gated length
                // is rounded down to whole ticks.
                std::uint32_t cut = duration_ - duration_ * static_cast<std::uint32_t>(gate) / 100;
                Note& n = voice_.notes[index];
                // The cut is at most the last duration, which is part of the length, so the
                // subtraction cannot wrap. At least one tick is kept so that the note-off comes
                // after its note-on.
                n.length = std::max<std::uint32_t>(1, n.length - cut);
            }
        }
        // Replaced after the loop, since the loop still looks up the old ties for the other keys
        // of the chord.
        ties_ = std::move(newTies);
        pos_ += duration_;
    }

    std::uint32_t BarTicks() const {
        // Multiplied before dividing, to keep whole ticks: 6/8 gives 4 * 6 / 8 = 3 quarters.
        return kTicksPerQuarter * 4 * static_cast<std::uint32_t>(score_.timeNumerator) /
               static_cast<std::uint32_t>(score_.timeDenominator);
    }

    // "bar 12" for the bar the voice is in, counted from 1 after the pickup.
    std::string BarHere() const {
        if (pos_ < score_.pickupTicks) return "the pickup";
        // A position on a bar line counts as the start of the next bar. In 4/4 with a one-quarter
        // pickup, position 5 quarters gives (5 - 1) / 4 + 1 = bar 2.
        return "bar " + std::to_string((pos_ - score_.pickupTicks) / BarTicks() + 1);
    }

    void BarCheck(int line) {
        const std::uint32_t pickup = score_.pickupTicks;
        if (pos_ < pickup) {
            throw ScoreError(line, "bar line inside the pickup (" + std::to_string(pos_) + " of " +
                                       std::to_string(pickup) + " ticks)");
        }
        // Bars are counted from the end of the pickup, so a bar line right after the pickup passes
        // with 0. The check is made only where a score writes '|'.
        std::uint32_t into = (pos_ - pickup) % BarTicks();
        if (into != 0) {
            std::ostringstream msg;
            msg << "bar line misplaced in voice " << Quote(voice_.name) << ": " << into << " ticks ("
                << double(into) / kTicksPerQuarter << " quarters) into " << BarHere();
            throw ScoreError(line, msg.str());
        }
    }

    // Called for new notes after transposition, so it judges the key that sounds. Both ends of the
    // range are allowed.
    void CheckRange(int key, int line) const {
        if (key >= range_.low && key <= range_.high) return;
        std::string what;
        if (voice_.channel == kDrumChannel) {
            what = "k" + std::to_string(key) + " is not a key of the General MIDI drum kit (k" +
                   std::to_string(range_.low) + " to k" + std::to_string(range_.high) + ")";
        } else {
            std::string instrument = kGmInstruments[voice_.program].name;
            std::replace(instrument.begin(), instrument.end(), '_', ' ');
            what = PitchName(key) + " is " + (key < range_.low ? "below" : "above") + " the range of the " +
                   instrument + " (" + PitchName(range_.low) + " to " + PitchName(range_.high) + ")";
        }
        throw ScoreError(line, BarHere() + " of voice " + Quote(voice_.name) + ": " + what);
    }

    Score score_;
    double headerTempo_ = 120;
    int headerTempoLine_ = 1;
    // Shared by the voices and keyed by tick, so it is not cleared when a new voice starts.
    std::map<std::uint32_t, TempoAt> tempi_;

    bool inVoice_ = false;
    Voice voice_;
    std::vector<Token> body_;

    // Ticks from the start of the score, pickup included.
    std::uint32_t pos_ = 0;
    std::uint32_t duration_ = kTicksPerQuarter;
    int velocity_ = 80;
    int gate_ = 90;
    std::map<int, std::size_t> ties_;  // key -> index of the note a tie continues
    int transpose_ = 0;
    KeyRange range_;  // of the voice's instrument

    std::map<std::string, std::vector<Token>> phrases_;
    std::string phraseName_;  // the phrase being read, if any
    int phraseLine_ = 0;
};

// Ranks of events at the same tick: set-up first, then note-offs, control
// changes, and note-ons last.
constexpr int kRankSetup = 0;
// With gate 100, a repeated note starts on the tick where the last one ends. Its note-on has to
// follow the old note-off, or that note-off would silence it.
constexpr int kRankNoteOff = 1;
// A control change goes before the note-ons of its tick, so it already applies to the notes that
// start there.
constexpr int kRankControl = 2;
constexpr int kRankNoteOn = 3;

}  // namespace

// Gives the program number from 1 to 128, or 0 when the name is not in the table.
int GeneralMidiProgram(std::string_view name) {
    std::string n = NormalizeName(name);
    for (std::size_t i = 0; i < kGmInstruments.size(); ++i) {
        if (n == kGmInstruments[i].name) return static_cast<int>(i) + 1;
    }
    return 0;
}

// Both numbers count from 1 here, unlike the values stored in a Voice, so callers add 1. The drum
// channel is tested first, and the program is then not looked at.
KeyRange InstrumentRange(int program, int channel) {
    if (channel == kDrumChannel + 1) return KeyRange{kDrumKitLow, kDrumKitHigh};
    if (program < 1 || program > 128) throw std::out_of_range("General MIDI program " + std::to_string(program));
    const GmInstrument& i = kGmInstruments[static_cast<std::size_t>(program - 1)];
    return KeyRange{ParsePitch(i.low, 0), ParsePitch(i.high, 0)};
}

Score ParseScore(std::string_view text) { return ScoreParser().Parse(text); }

// Expects a parsed score and does not repeat its checks. The first track holds title, metre, key
// and tempo for the whole piece; each voice then gets a track of its own, even where voices share
// a channel.
std::vector<std::uint8_t> CompileScore(const Score& score) {
    // A short silent tail lets the last notes ring out before the file ends.
    const std::uint32_t end = score.endTick + kTicksPerQuarter;
    std::vector<TrackData> tracks;

    TrackData tempo;
    tempo.MetaText(0, 0x03, score.title);
    if (!score.composer.empty()) tempo.MetaText(0, 0x01, score.composer);
    // The time signature event stores the beat unit as a power of two, so 8 is written as 3.
    std::uint8_t denPow = 0;
    while ((1 << denPow) < score.timeDenominator) ++denPow;
    // MIDI clocks per metronome click, 24 to a quarter. In 6/8 the beat is a dotted quarter, which
    // takes 36.
    std::uint8_t click = score.timeDenominator == 8 && score.timeNumerator % 3 == 0 ? 36 : 24;
    tempo.Meta(0, kRankSetup, 0x58, {static_cast<std::uint8_t>(score.timeNumerator), denPow, click, 8});
    // Flats go out as a signed byte in two's complement, so -3 becomes 253.
    tempo.Meta(0, kRankSetup, 0x59,
               {static_cast<std::uint8_t>(static_cast<std::int8_t>(score.keySharps)),
                static_cast<std::uint8_t>(score.minor ? 1 : 0)});
    for (const TempoMark& t : score.tempi) {
        // The file stores microseconds per quarter in three bytes, highest first: 120 bpm gives
        // 500000, written 07 A1 20. The slowest tempo the parser allows, 20, gives 3000000 and
        // still fits.
        auto us = static_cast<std::uint32_t>(60000000.0 / t.bpm + 0.5);
        tempo.Meta(
            t.tick, kRankSetup, 0x51,
            {static_cast<std::uint8_t>(us >> 16), static_cast<std::uint8_t>(us >> 8), static_cast<std::uint8_t>(us)});
    }
    tempo.endTick = end;
    tracks.push_back(std::move(tempo));

    for (const Voice& v : score.voices) {
        TrackData t;
        const std::uint8_t ch = v.channel;
        t.MetaText(0, 0x03, v.name);
        t.Channel(0, kRankSetup, static_cast<std::uint8_t>(0xC0 | ch), v.program);
        // Controllers 7, 10 and 91 are volume, pan and reverb send. They rank as set-up, so a
        // score's own cc7 at tick 0 comes after this one and wins.
        t.Channel(0, kRankSetup, static_cast<std::uint8_t>(0xB0 | ch), 7, v.volume);
        t.Channel(0, kRankSetup, static_cast<std::uint8_t>(0xB0 | ch), 10, v.pan);
        t.Channel(0, kRankSetup, static_cast<std::uint8_t>(0xB0 | ch), 91, v.reverb);
        for (const ControlChange& c : v.controls) {
            t.Channel(c.tick, kRankControl, static_cast<std::uint8_t>(0xB0 | ch), c.controller, c.value);
        }
        for (const Note& n : v.notes) {
            // Each note adds its start and its end together, so the calls are not in time order;
            // tick and rank say where an event belongs.
            t.Channel(n.start, kRankNoteOn, static_cast<std::uint8_t>(0x90 | ch), n.key, n.velocity);
            t.Channel(n.start + n.length, kRankNoteOff, static_cast<std::uint8_t>(0x80 | ch), n.key, 64);
        }
        t.endTick = end;
        tracks.push_back(std::move(t));
    }
    return WriteSmf(tracks, static_cast<std::uint16_t>(kTicksPerQuarter));
}

}  // namespace gw::tunegen

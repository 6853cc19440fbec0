// Where the Linux player finds its soundfont. See soundfont_search.h.

#include "platform/linux/soundfont_search.h"

#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>

#include "components/whole_file.h"

namespace gw {

namespace {
// Finds the General MIDI soundfont, checks it, and decides whether a tune plays with that one or
// with a small font lying beside the tune. ChooseSoundfont takes the decision: it splits the key
// file into fields and compares each with a digest taken afresh from the tune, the full soundfont,
// the small font, the map and, last, the samples the map points to. The functions that write the
// key and map texts must keep the layout that the reading code here expects. No state is kept
// between calls; where a function takes `error`, a message in it marks a failure.
constexpr const char* kKeyHeader = "gravewaltz tune font 2";
// ReadTuneFontMap compares the first line with this whole text, so changing it makes every map
// file already written count as damaged.
constexpr const char* kMapHeader = "gravewaltz tune font map 1";
// Far more than any font has samples (FluidR3 has some 1,500), and a
// bound on what a map file may make the player read.
constexpr std::size_t kMaxMapBytes = 1 << 20;
}  // namespace

// An empty variable counts as unset. A set one is returned unchecked, so a wrong name shows up in
// CheckSoundfont instead of being silently replaced by a system font.
std::string FindSoundfont() {
    if (const char* env = std::getenv("GRAVEWALTZ_SOUNDFONT"); env && *env) return env;
    // Debian's default General MIDI soundfont (an alternatives link), then
    // the FluidR3 font it normally points to, then other distributions' names.
    for (const char* candidate : {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
                                  "/usr/share/soundfonts/default.sf2", "/usr/share/soundfonts/FluidR3_GM.sf2"}) {
        // access follows links, so a link whose target is gone fails here and the next name is
        // tried.
        if (access(candidate, R_OK) == 0) return candidate;
    }
    return {};
}

bool CheckSoundfont(const std::string& soundfont, std::string& error) {
    if (soundfont.empty()) {
        error = "no General MIDI soundfont is installed (package fluid-soundfont-gm; or set GRAVEWALTZ_SOUNDFONT)";
        return false;
    }
    // Asked apart from the header test below, so that a missing or forbidden file is reported with
    // the system's reason and not as a wrong format.
    if (access(soundfont.c_str(), R_OK) != 0) {
        error = "soundfont " + soundfont + " cannot be read (" + std::strerror(errno) + ")";
        return false;
    }
    char header[12] = {};
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(soundfont.c_str(), "rb"), std::fclose);
    // Bytes 4 to 7 hold the RIFF size, which is not looked at. A file shorter than twelve bytes
    // fails the fread and gets the same message as a wrong form.
    if (!file || std::fread(header, 1, sizeof header, file.get()) != sizeof header ||
        std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "sfbk", 4) != 0) {
        error = "soundfont " + soundfont + " is not a SoundFont 2 file";
        return false;
    }
    return true;
}

namespace {

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

FilePtr OpenRead(const std::string& file) { return FilePtr(std::fopen(file.c_str(), "rb"), std::fclose); }

// RIFF stores sizes with the low byte first. Building the value byte by byte works for any host
// byte order and alignment: 10 02 00 00 in hex gives 0x210, which is 528.
std::uint32_t Le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// Feeds `length` bytes of the file from where it stands; false when it ends first.
bool HashBytes(std::FILE* file, std::uint64_t length, GChecksum* sum) {
    std::vector<unsigned char> buffer(std::size_t(1) << 16);
    while (length > 0) {
        // The minimum is taken in 64 bits before the cast, so a large length is not cut short
        // where size_t is narrower.
        const std::size_t want = std::size_t(std::min<std::uint64_t>(length, buffer.size()));
        if (std::fread(buffer.data(), 1, want, file) != want) return false;
        g_checksum_update(sum, buffer.data(), gssize(want));
        length -= want;
    }
    return true;
}

// Reading the string closes the checksum, so nothing can be added to it afterwards. The size comes
// first because ChooseSoundfont gets it back with stoull, which stops at the space.
std::string Identity(std::uint64_t size, GChecksum* sum) {
    return std::to_string(size) + " " + g_checksum_get_string(sum);
}

using Checksum = std::unique_ptr<GChecksum, void (*)(GChecksum*)>;

Checksum NewSha256() { return Checksum(g_checksum_new(G_CHECKSUM_SHA256), g_checksum_free); }

// Zero means either an empty file or a failure; only `error` tells them apart. It is not cleared
// on success, so callers must pass it in empty.
std::uint64_t FileSize(const std::string& file, std::string& error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) error = file + " cannot be read (" + ec.message() + ")";
    return ec ? 0 : std::uint64_t(size);
}

}  // namespace

// "songs/a.mid" gives "songs/a.sf2", and from that come "songs/a.sf2.key" and "songs/a.sf2.map".
// Two tunes that differ only in their ending share these files; the tune's digest in the key tells
// whose they are.
std::string TuneFontPath(const std::string& tuneFile) {
    return std::filesystem::path(tuneFile).replace_extension(".sf2").string();
}

std::string TuneFontKeyPath(const std::string& tuneFile) { return TuneFontPath(tuneFile) + ".key"; }

std::string TuneFontMapPath(const std::string& tuneFile) { return TuneFontPath(tuneFile) + ".map"; }

std::string Sha256Hex(const std::vector<std::uint8_t>& bytes) {
    Checksum sum = NewSha256();
    g_checksum_update(sum.get(), bytes.data(), gssize(bytes.size()));
    return g_checksum_get_string(sum.get());
}

// The top of a SoundFont 2 file is a RIFF form of three lists, INFO, sdta
// (the samples) and pdta; the walk reads their twelve-byte headers only and
// steps over the samples.
std::string SoundfontIdentity(const std::string& soundfont, std::string& error) {
    const std::uint64_t size = FileSize(soundfont, error);
    if (!error.empty()) return {};
    FilePtr file = OpenRead(soundfont);
    unsigned char header[12];
    if (!file || std::fread(header, 1, 12, file.get()) != 12 || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "sfbk", 4) != 0) {
        error = "soundfont " + soundfont + " is not a SoundFont 2 file";
        return {};
    }
    // The first list starts after the twelve bytes of the RIFF header. Each turn adds at least 8
    // to `at`, so the walk ends even when a chunk claims size zero.
    for (std::uint64_t at = 12; at + 12 <= size;) {
        if (std::fseek(file.get(), long(at), SEEK_SET) != 0 || std::fread(header, 1, 12, file.get()) != 12) break;
        const std::uint64_t chunk = Le32(header + 4);
        // A list's size counts its four-byte type, so a smaller value would wrap in the
        // subtraction below.
        if (std::memcmp(header, "LIST", 4) == 0 && std::memcmp(header + 8, "pdta", 4) == 0 && chunk >= 4) {
            Checksum sum = NewSha256();
            // The fread above has already taken the type, so the file stands at the list's content
            // and chunk - 4 bytes remain. For a size of 104, 100 bytes are hashed.
            if (!HashBytes(file.get(), chunk - 4, sum.get())) break;
            return Identity(size, sum.get());
        }
        // Eight bytes of name and size, the content, and a pad byte after an odd size: a chunk of
        // 101 bytes moves `at` by 110.
        at += 8 + chunk + (chunk & 1);
    }
    error = "soundfont " + soundfont + " holds no preset data";
    return {};
}

std::string FileIdentity(const std::string& file, std::string& error) {
    const std::uint64_t size = FileSize(file, error);
    if (!error.empty()) return {};
    FilePtr in = OpenRead(file);
    Checksum sum = NewSha256();
    // The size was taken before the file was opened; if the file shrinks in between, HashBytes
    // runs short and this fails.
    if (!in || !HashBytes(in.get(), size, sum.get())) {
        error = file + " cannot be read";
        return {};
    }
    return Identity(size, sum.get());
}

namespace {

// A decimal number and nothing else.
bool ParseNumber(const std::string& text, std::uint64_t& value) {
    // Nineteen digits stay below 2^64, which has twenty, so stoull cannot throw for being out of
    // range. Signs and blanks, which stoull itself would accept, are refused here.
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::stoull(text);
    return true;
}

// The words of a line, split at single spaces.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::size_t at = 0;
    for (std::size_t space; (space = line.find(' ', at)) != std::string::npos; at = space + 1)
        words.push_back(line.substr(at, space - at));
    // The rest after the last space is added even when empty. Doubled or trailing spaces thus give
    // empty words, and the callers' count of three rejects the line.
    words.push_back(line.substr(at));
    return words;
}

}  // namespace

std::string TuneFontMapText(const TuneFontSamples& samples) {
    std::string text = std::string(kMapHeader) + "\nchunk " + std::to_string(samples.chunkAt) + " " +
                       std::to_string(samples.chunkBytes) + "\n";
    for (const TuneFontSamples::Range& r : samples.ranges)
        text += std::to_string(r.at) + " " + std::to_string(r.bytes) + " " + std::to_string(r.from) + "\n";
    return text;
}

// On false, `samples` may be partly filled and must not be used. The `soundfont` field is left
// alone, as the map does not name it.
bool ReadTuneFontMap(const std::string& text, TuneFontSamples& samples) {
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != kMapHeader || !std::getline(lines, line)) return false;
    std::vector<std::string> words = Words(line);
    if (words.size() != 3 || words[0] != "chunk" || !ParseNumber(words[1], samples.chunkAt) ||
        !ParseNumber(words[2], samples.chunkBytes))
        return false;
    samples.ranges.clear();
    std::uint64_t end = 0;  // of the ranges so far
    // getline also hands over a last line that lacks its newline. A number cut off in the middle
    // would still parse there, which is why the text's last character is tested after the loop.
    while (std::getline(lines, line)) {
        words = Words(line);
        TuneFontSamples::Range r;
        // The size is compared with the chunk first, so the subtraction cannot wrap. In a chunk of
        // 100 bytes, "90 10" fits exactly and "91 10" is refused. Gaps between ranges are allowed;
        // going back before `end` is not.
        if (words.size() != 3 || !ParseNumber(words[0], r.at) || !ParseNumber(words[1], r.bytes) ||
            !ParseNumber(words[2], r.from) || r.bytes == 0 || r.at < end || r.bytes > samples.chunkBytes ||
            r.at > samples.chunkBytes - r.bytes)
            return false;
        end = r.at + r.bytes;
        samples.ranges.push_back(r);
    }
    // Every line ends with its newline.
    return !text.empty() && text.back() == '\n';
}

std::string SampleBytesDigest(const TuneFontSamples& samples, std::string& error) {
    const std::uint64_t size = FileSize(samples.soundfont, error);
    if (!error.empty()) return {};
    FilePtr file = OpenRead(samples.soundfont);
    Checksum sum = NewSha256();
    for (const TuneFontSamples::Range& r : samples.ranges) {
        // Written as a subtraction because r.from + r.bytes could overflow with numbers from a
        // damaged map.
        if (r.from > size || r.bytes > size - r.from) {
            error = "reads outside the soundfont " + samples.soundfont;
            return {};
        }
        // The ranges are ordered by their place in the font's chunk, not in the soundfont, so each
        // needs a seek of its own, possibly backwards.
        if (!file || fseeko(file.get(), off_t(r.from), SEEK_SET) != 0 || !HashBytes(file.get(), r.bytes, sum.get())) {
            error = "cannot read the soundfont " + samples.soundfont;
            return {};
        }
    }
    return g_checksum_get_string(sum.get());
}

// The order and the leading words must match kNames in ChooseSoundfont, and kKeyHeader must be the
// first line, or the key reads as damaged.
std::string TuneFontKeyText(const std::vector<std::uint8_t>& tune, const std::string& sourceIdentity,
                            const std::string& samplesDigest, const std::string& fontIdentity,
                            const std::string& mapIdentity) {
    return std::string(kKeyHeader) + "\ntune " + Sha256Hex(tune) + "\nsource " + sourceIdentity + "\nsamples " +
           samplesDigest + "\nfont " + fontIdentity + "\nmap " + mapIdentity + "\n";
}

SoundfontChoice ChooseSoundfont(const std::string& tuneFile, const std::vector<std::uint8_t>& tune,
                                const std::string& fullSoundfont) {
    SoundfontChoice full{fullSoundfont, {}, {}};
    const std::string font = TuneFontPath(tuneFile);
    const std::string keyFile = TuneFontKeyPath(tuneFile);
    const std::string mapFile = TuneFontMapPath(tuneFile);
    std::error_code ec;
    const bool hasFont = std::filesystem::exists(font, ec);
    const bool hasKey = std::filesystem::exists(keyFile, ec);
    const bool hasMap = std::filesystem::exists(mapFile, ec);
    if (!hasFont && !hasKey && !hasMap) return full;
    // Writes the complaint into `full` and returns a copy, so the tune still gets a soundfont to
    // play with.
    auto damaged = [&](const std::string& why) {
        full.complaint = "the tune's own soundfont " + font + " " + why + "; the tune plays with " + fullSoundfont;
        return full;
    };
    if (!hasKey) return damaged("has no key file " + keyFile);
    if (!hasFont) return damaged("is missing beside its key file");
    if (!hasMap) return damaged("has no map file " + mapFile);
    // The key: its six lines, nothing more.
    std::string key;
    if (!ReadWholeFile(keyFile, key, 4096)) return damaged("has a key file that cannot be read");
    std::string fields[5];
    {
        static const char* const kNames[5] = {"tune ", "source ", "samples ", "font ", "map "};
        std::istringstream lines(key);
        std::string header, line;
        std::getline(lines, header);
        bool whole = header == kKeyHeader;
        for (int i = 0; i < 5; ++i) {
            // When lines run out, `line` is empty or still holds the previous one, which starts
            // with another name. Either way the field stays empty and `whole` turns false.
            std::getline(lines, line);
            if (line.rfind(kNames[i], 0) == 0) fields[i] = line.substr(std::strlen(kNames[i]));
            whole = whole && !fields[i].empty();
        }
        if (!whole || std::getline(lines, line)) return damaged("has a damaged key file");
    }
    const auto& [tuneSum, source, samplesDigest, fontIdentity, mapIdentity] = fields;
    // A tune put in this one's place, or another soundfont: the font is
    // not theirs, and nothing is wrong.
    if (tuneSum != Sha256Hex(tune)) return full;
    std::string error;
    // An identity that cannot be taken is empty and cannot equal `source`, which was checked to be
    // non-empty, so that case also ends here without a complaint.
    if (source != SoundfontIdentity(fullSoundfont, error)) return full;
    // Both a changed font and an unreadable one differ from the key; `error` is set only for the
    // second and picks the wording.
    if (fontIdentity != FileIdentity(font, error)) return damaged(error.empty() ? "is damaged" : "cannot be read");
    error.clear();
    if (mapIdentity != FileIdentity(mapFile, error))
        return damaged(error.empty() ? "has a damaged map file" : "has a map file that cannot be read");
    SoundfontChoice own{font, {}, {}};
    own.samples.soundfont = fullSoundfont;
    std::string map;
    // The identity has just matched one made by FileIdentity, so it begins with a decimal size and
    // stoull cannot throw.
    const std::uint64_t fontSize = std::stoull(fontIdentity);
    if (!ReadWholeFile(mapFile, map, kMaxMapBytes) || !ReadTuneFontMap(map, own.samples) ||
        own.samples.chunkAt > fontSize)
        return damaged("has a damaged map file");
    // The soundfont is the one the map was made for (its size is in the
    // identity): a range outside it is the map's fault.
    const std::uint64_t soundfontSize = std::stoull(source);
    // SampleBytesDigest makes the same test, but its failure would look like a different soundfont
    // and pass silently. Testing here first turns a bad range into a complaint.
    for (const TuneFontSamples::Range& r : own.samples.ranges) {
        if (r.from > soundfontSize || r.bytes > soundfontSize - r.from)
            return damaged("has a map that reads outside " + fullSoundfont);
    }
    // The samples the font reads: another soundfont with the same presets
    // is not its own, and nothing is wrong either.
    error.clear();
    // Left until last because it reads all the sample bytes the map names. A failed read gives an
    // empty digest, which cannot match, so the full soundfont is used.
    if (SampleBytesDigest(own.samples, error) != samplesDigest) return full;
    return own;
}

}  // namespace gw

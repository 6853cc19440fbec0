// Where the Linux player finds its General MIDI soundfont, whether it can
// be used, and which soundfont plays a given tune: the tune's own small
// font, made by the build (tools/fontsubset) from the General MIDI one and
// holding only what that tune's notes reach, or the General MIDI one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gw {

// The soundfont the player uses: $GRAVEWALTZ_SOUNDFONT when set (even when it
// names a missing file), else the system's default General MIDI soundfont.
// Empty when none is installed.
std::string FindSoundfont();

// Whether the soundfont can be loaded, as far as its header tells: a RIFF
// file of the form "sfbk" (SoundFont 2). Reads twelve bytes and needs no
// synthesizer, so the player tells at once why it will be silent. False
// with `error` saying why not.
bool CheckSoundfont(const std::string& soundfont, std::string& error);

// A tune's own font lies beside the tune, its name ending in ".sf2" in
// place of the tune's ending. It holds the presets, instruments, zones and
// sample headers of a SoundFont 2 file, but not the body of its sample
// chunk: that is read from the soundfont it was made from, as its map file
// (the font's name and ".map") tells:
//
//   gravewaltz tune font map 1
//   chunk <where the sample chunk's body goes in the font> <its size>
//   <offset in the chunk> <bytes> <offset in the soundfont>    one line per sample, in order
//
// Bytes of the chunk that no line covers are zero. A key file (the font's
// name and ".key") tells what the font was made for:
//
//   gravewaltz tune font 2
//   tune <SHA-256 of the tune file>
//   source <size> <SHA-256 of the preset data of the soundfont it was made from>
//   samples <SHA-256 of the bytes of that soundfont the map reads, in its order>
//   font <size> <SHA-256 of the font file>
//   map <size> <SHA-256 of the map file>
std::string TuneFontPath(const std::string& tuneFile);
std::string TuneFontKeyPath(const std::string& tuneFile);
std::string TuneFontMapPath(const std::string& tuneFile);

// SHA-256 in lower-case hex.
std::string Sha256Hex(const std::vector<std::uint8_t>& bytes);

// What tells one soundfont from another: its size and the SHA-256 of its
// preset data (the "pdta" list: every preset, instrument, zone and sample
// header), "<size> <hex>". The sample data is not read. Empty with `error`
// set when the file cannot be read or holds no preset data.
std::string SoundfontIdentity(const std::string& soundfont, std::string& error);
// "<size> <hex>" of the whole file; empty with `error` set when it cannot be read.
std::string FileIdentity(const std::string& file, std::string& error);

// Where a tune's own font reads its sample data from (the map file).
struct TuneFontSamples {
    struct Range {
        std::uint64_t at = 0;     // in the font's sample chunk
        std::uint64_t bytes = 0;
        std::uint64_t from = 0;   // in the soundfont
    };
    std::string soundfont;  // the one it was made from; empty for a soundfont that holds its own
    std::uint64_t chunkAt = 0;  // where the chunk's body goes in the font
    std::uint64_t chunkBytes = 0;
    std::vector<Range> ranges;  // in order, none overlapping another
};
std::string TuneFontMapText(const TuneFontSamples& samples);
// False when the text is not a map, or its ranges overlap or leave the chunk.
bool ReadTuneFontMap(const std::string& text, TuneFontSamples& samples);
// The SHA-256 of the bytes of `samples.soundfont` that the ranges read, in
// their order; empty with `error` set when some lie outside it or cannot be read.
std::string SampleBytesDigest(const TuneFontSamples& samples, std::string& error);

// The key file's text for a tune: the identity of the soundfont the font
// was made from and the digest of its samples the font reads, the font's
// own identity and its map's.
std::string TuneFontKeyText(const std::vector<std::uint8_t>& tune, const std::string& sourceIdentity,
                            const std::string& samplesDigest, const std::string& fontIdentity,
                            const std::string& mapIdentity);

// The soundfont that plays a tune, and when something was found damaged,
// a line saying what.
struct SoundfontChoice {
    std::string soundfont;  // the file FluidSynth loads
    TuneFontSamples samples;  // a tune's own font: where its samples are read from
    std::string complaint;
};
// The tune's own font when it really is this tune's: its key names these
// very bytes of the tune, `fullSoundfont` as the soundfont it was made
// from, with the very samples the font reads from it, and the font and
// its map as they were written. Otherwise `fullSoundfont`: silently when
// the tune has no font of its own, was changed or the soundfont is another;
// with a complaint when the font, its map or its key is missing,
// unreadable or damaged, or the map reads outside the soundfont.
SoundfontChoice ChooseSoundfont(const std::string& tuneFile, const std::vector<std::uint8_t>& tune,
                                const std::string& fullSoundfont);

}  // namespace gw

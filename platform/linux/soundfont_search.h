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
// place of the tune's ending, and with it a key file (the font's name and
// ".key") that tells what it was made for:
//
//   gravewaltz tune font 1
//   tune <SHA-256 of the tune file>
//   source <size> <SHA-256 of the preset data of the soundfont it was made from>
//   font <size> <SHA-256 of the font file>
std::string TuneFontPath(const std::string& tuneFile);
std::string TuneFontKeyPath(const std::string& tuneFile);

// SHA-256 in lower-case hex.
std::string Sha256Hex(const std::vector<std::uint8_t>& bytes);

// What tells one soundfont from another: its size and the SHA-256 of its
// preset data (the "pdta" list: every preset, instrument, zone and sample
// header), "<size> <hex>". The sample data is not read. Empty with `error`
// set when the file cannot be read or holds no preset data.
std::string SoundfontIdentity(const std::string& soundfont, std::string& error);
// "<size> <hex>" of the whole file; empty with `error` set when it cannot be read.
std::string FileIdentity(const std::string& file, std::string& error);

// The key file's text for a tune, the identity of the soundfont the font
// was made from, and the font's own identity.
std::string TuneFontKeyText(const std::vector<std::uint8_t>& tune, const std::string& sourceIdentity,
                            const std::string& fontIdentity);

// The soundfont that plays a tune, and when something was found damaged,
// a line saying what.
struct SoundfontChoice {
    std::string soundfont;
    std::string complaint;
};
// The tune's own font when it really is this tune's: its key names these
// very bytes of the tune, `fullSoundfont` as the soundfont it was made
// from, and the font file as it was written. Otherwise `fullSoundfont`:
// silently when the tune has no font of its own, was changed or the
// soundfont is another; with a complaint when the font or its key is
// missing, unreadable or damaged.
SoundfontChoice ChooseSoundfont(const std::string& tuneFile, const std::vector<std::uint8_t>& tune,
                                const std::string& fullSoundfont);

}  // namespace gw

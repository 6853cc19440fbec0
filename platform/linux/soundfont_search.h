// Where the Linux player finds its General MIDI soundfont, and whether it
// can be used.
#pragma once

#include <string>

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

}  // namespace gw

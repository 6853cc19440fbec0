// Where the Linux player finds its General MIDI soundfont.
#pragma once

#include <string>

namespace gw {

// The soundfont the player uses: $GRAVEWALTZ_SOUNDFONT when set (even when it
// names a missing file), else the system's default General MIDI soundfont.
// Empty when none is installed.
std::string FindSoundfont();

}  // namespace gw

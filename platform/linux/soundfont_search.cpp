// Where the Linux player finds its soundfont. See soundfont_search.h.

#include "platform/linux/soundfont_search.h"

#include <unistd.h>

#include <cstdlib>

namespace gw {

std::string FindSoundfont() {
    if (const char* env = std::getenv("GRAVEWALTZ_SOUNDFONT"); env && *env) return env;
    // Debian's default General MIDI soundfont (an alternatives link), then
    // the FluidR3 font it normally points to, then other distributions' names.
    for (const char* candidate : {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
                                  "/usr/share/soundfonts/default.sf2", "/usr/share/soundfonts/FluidR3_GM.sf2"}) {
        if (access(candidate, R_OK) == 0) return candidate;
    }
    return {};
}

}  // namespace gw

// Where the Linux player finds its soundfont. See soundfont_search.h.

#include "platform/linux/soundfont_search.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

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

bool CheckSoundfont(const std::string& soundfont, std::string& error) {
    if (soundfont.empty()) {
        error = "no General MIDI soundfont is installed (package fluid-soundfont-gm; or set GRAVEWALTZ_SOUNDFONT)";
        return false;
    }
    if (access(soundfont.c_str(), R_OK) != 0) {
        error = "soundfont " + soundfont + " cannot be read (" + std::strerror(errno) + ")";
        return false;
    }
    char header[12] = {};
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(soundfont.c_str(), "rb"), std::fclose);
    if (!file || std::fread(header, 1, sizeof header, file.get()) != sizeof header ||
        std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "sfbk", 4) != 0) {
        error = "soundfont " + soundfont + " is not a SoundFont 2 file";
        return false;
    }
    return true;
}

}  // namespace gw

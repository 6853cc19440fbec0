// The command-line options: GNU-style switches beside the screen-saver
// arguments (/s, /p, /c, /a). An option changes a setting for one run only;
// the store is never written from here. The arguments of the xscreensaver
// hack protocol (-root, -window-id ID, -window) are options of the same
// table. Single and double dashes are both accepted ("-root", "--root").
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "contract/platform.h"

namespace gw {

struct CommandOptions {
    bool help = false;
    bool version = false;
    // The first argument that went wrong, and what was wrong with it; empty
    // when every argument was understood.
    std::string error;
    // The arguments that are not options: the screen-saver arguments.
    std::vector<std::string> rest;
    HackWindow hackWindow = HackWindow::NoHack;
    unsigned long windowId = 0;
    // Store key -> the text that stands in for the stored value this run.
    std::map<std::string, std::string> overrides;
    // The message's size in points; 0 leaves the scene's own size.
    std::int16_t messageSize = 0;
};

// Whether an argument is written as an option (begins with a dash). The
// screen-saver arguments begin with a slash.
bool IsOption(const std::string& argument);

CommandOptions ParseOptions(const std::vector<std::string>& arguments);

// The usage text that --help prints and an unknown option repeats.
std::string Usage();
// The first line of --version.
std::string VersionText();

}  // namespace gw

// Where the program's own data lies: the picture pack and tunes (drive_c/)
// and the settings dialog's banner and icon (art/). Found from the
// program's own executable, so that one tree works under any prefix and
// wherever it is unpacked: <prefix>/share/gravewaltz beside <prefix>/bin,
// or the folder of the program itself in the build tree.
#pragma once

#include <string>

namespace gw {

// The folder of the program's own executable (the real file, also when it
// was started through a link); empty when its path cannot be read.
std::string ProgramFolder();

// The data folder; empty when the program's own path cannot be read.
std::string DataFolder();

}  // namespace gw

// The folder for the program's locks, which only the user can write into:
// $XDG_RUNTIME_DIR when it is the user's own and no one else may write into
// it, else a
// folder made for the purpose under the user's cache folder (mode 0700).
// Never a fixed name in a folder that every user can write into, where
// another account could make the file first and hold it.
#pragma once

#include <string>

namespace gw {

// The folder, or empty when none qualifies.
std::string RuntimeFolder();

// Opens the file `name` in that folder for reading and writing, creating it
// when missing, without following a link; -1 unless it is a regular file of
// the user's own. The descriptor is closed on exec.
int OpenRuntimeFile(const std::string& name);

}  // namespace gw

// Drive C of the saver's own paths, on Linux: a folder below the data folder
// (or $GRAVEWALTZ_DRIVE_C) that holds the saver's files under the names the
// saver gives them, in any letter case.
#pragma once

#include <string>

namespace gw {

// Maps "C:\\..." (either slash, any letter case of the names) onto the file
// below the drive C folder; other paths stay as they are; empty when the
// path leads out of drive C.
std::string ResolveDriveCPath(const std::string& path);

}  // namespace gw

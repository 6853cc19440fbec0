// The explanations the program writes to standard error ("cannot load
// picture ...", "cannot write the setting ...") reach a log file when
// standard error leads nowhere, as for a screen saver that Windows starts:
// %LOCALAPPDATA%\Gravewaltz\gravewaltz.log. Once the log has grown past
// kErrorLogLimit it is kept as gravewaltz.old.log (replacing the one before)
// and a new one begins, so that the two together stay short.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace gw {

inline constexpr std::uintmax_t kErrorLogLimit = 64 * 1024;

// Makes `folder` if needed, moves a log past the limit aside, and reopens
// `stream` onto the log, appending, unbuffered. The log's path, or empty
// when it cannot be opened (the stream is then as before).
std::wstring OpenErrorLog(const std::wstring& folder, std::FILE* stream);

// Sends standard error to the log in the user's local application-data
// folder when the program was started without one; otherwise (a console, a
// test's pipe) leaves it as it is.
void LogStandardErrorWhereUnseen();

}  // namespace gw

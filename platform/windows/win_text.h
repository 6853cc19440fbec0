// Text at the boundary of the Windows back end: the core speaks UTF-8, the
// system's wide-character calls speak UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace gw {

// UTF-8 to UTF-16; invalid sequences become U+FFFD.
std::wstring Widen(std::string_view text);
// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string Narrow(std::wstring_view text);

// The system's text for an error number (as GetLastError gives it, or a
// registry call returns it), without its final full stop; "error N" where
// the system has none.
std::string SystemMessage(unsigned long code);

// The arguments part of a command line as GetCommandLineW gives it: the
// program's name (quoted or not) and the blanks after it removed.
std::wstring ArgumentsOf(std::wstring_view commandLine);

}  // namespace gw

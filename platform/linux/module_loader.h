// The program's modules: parts that bring large libraries with them (the
// settings dialog's GTK, the music's FluidSynth, the message box's Pango
// and cairo) live in modules of their own, loaded only when first needed,
// so that a saver that never needs them never maps those libraries. The
// installed modules lie in the package's own folder under libexec, found
// from the program's own folder as the data folder is
// (platform/linux/data_folder.h); in the build tree they lie beside the
// program.
#pragma once

#include <string>
#include <vector>

namespace gw {

// Where the module of this file name is looked for, the installed place
// first; none when the program's own folder cannot be read (no bare name is
// ever searched for along the library path).
std::vector<std::string> ModulePlaces(const std::string& module);

// Loads the module (it stays loaded; loading it again costs nothing) and
// returns its entry point. Null, with `why` saying so in words that follow
// the name of what is missing ("its module ... is not installed (looked for
// ...)"), when it is missing, cannot be loaded or has no such entry.
void* LoadModuleEntry(const std::string& module, const char* entry, std::string& why);

}  // namespace gw

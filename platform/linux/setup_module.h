// The settings dialog's GTK view lives in a module of its own,
// gravewaltz-setup.so, loaded only when the dialog is shown: the saver and
// the preview never map GTK. The installed module lies in the package's
// own folder under libexec, found from the program's own folder as the
// data folder is (platform/linux/data_folder.h); in the build tree it lies
// beside the program.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "settings/setup_view.h"

// The module's entry point: a new view, owned by the caller. Throws
// std::runtime_error when GTK cannot open the display.
extern "C" gw::SetupView* gw_create_setup_view();

namespace gw {

// Where the module is looked for, the installed place first; none when the
// program's own folder cannot be read (no bare name is ever searched for
// along the library path).
std::vector<std::string> SetupModulePlaces();

// Loads the module (once; it stays loaded) and makes the view. Throws
// std::runtime_error with a message that names the module when it is
// missing or cannot be loaded.
std::unique_ptr<SetupView> LoadSetupView();

}  // namespace gw

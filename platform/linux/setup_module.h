// The settings dialog's GTK view lives in a module of its own,
// gravewaltz-setup.so (module_loader.h), loaded only when the dialog is
// shown: the saver and the preview never map GTK.
#pragma once

#include <memory>

#include "settings/setup_view.h"

// The module's entry point: a new view, owned by the caller. Throws
// std::runtime_error when GTK cannot open the display.
extern "C" gw::SetupView* gw_create_setup_view();

namespace gw {

// Loads the module (once; it stays loaded) and makes the view. Throws
// std::runtime_error with a message that names the module when it is
// missing or cannot be loaded.
std::unique_ptr<SetupView> LoadSetupView();

}  // namespace gw

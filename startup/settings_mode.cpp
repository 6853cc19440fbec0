// The configure mode: the settings dialog, shown modally with no owner.
#include <stdexcept>

#include "settings/setup_dialog.h"
#include "startup/module1.h"

namespace gw {

void Module1::ShowSettings() {
    std::unique_ptr<SetupView> view = platform_.CreateSetupView();
    if (!view) throw std::runtime_error("the settings dialog cannot be shown without a display");
    Setup setup(platform_, *view);
    if (!setup.Show()) exitStatus_ = 2;
}

}  // namespace gw

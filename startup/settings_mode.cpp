// The configure mode: the settings dialog, shown modally with no owner.
#include "settings/setup_dialog.h"
#include "startup/module1.h"

namespace gw {

void Module1::ShowSettings() {
    // Never null: a back end that cannot show the dialog throws why.
    std::unique_ptr<SetupView> view = platform_.CreateSetupView();
    Setup setup(platform_, *view);
    if (!setup.Show()) exitStatus_ = 2;
}

}  // namespace gw

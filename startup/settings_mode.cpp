// The configure mode: the settings dialog, shown modally with no owner.
#include "settings/setup_dialog.h"
#include "startup/module1.h"

namespace gw {

void Module1::ShowSettings() {
    // Never null: a back end that cannot show the dialog throws why.
    std::unique_ptr<SetupView> view = platform_.CreateSetupView();
    Setup setup(platform_, *view);
    // A saver without its pictures shows a black screen: the dialog says why.
    const std::string problem = platform_.PicturesProblem(Form1::kAssetFolder);
    const std::string notice = problem.empty() ? std::string()
                                               : std::string("The saver has no pictures to show: the picture folder ") +
                                                     Form1::kAssetFolder + " " + problem +
                                                     ". Install Gravewaltz again to bring them back.";
    if (!setup.Show(notice)) exitStatus_ = 2;
}

}  // namespace gw

/*
 * Looks up the dialog's factory in a separately loaded module on first use, then makes a new view
 * per call.
 */
#include "platform/linux/setup_module.h"

#include <stdexcept>
#include <string>

#include "platform/linux/module_loader.h"

namespace gw {

namespace {

constexpr const char* kModuleName = "gravewaltz-setup.so";

}  // namespace

std::unique_ptr<SetupView> LoadSetupView() {
    using Create = SetupView* (*)();
    static Create create = nullptr;
    if (create == nullptr) {
        std::string why;
        create = reinterpret_cast<Create>(LoadModuleEntry(kModuleName, "gw_create_setup_view", why));
        // The static stays null after a failure, so the next call tries the load again.
        if (create == nullptr) throw std::runtime_error("the settings dialog cannot be shown: " + why);
    }
    return std::unique_ptr<SetupView>(create());
}

}  // namespace gw

/*
 * Finds the settings dialog's module on disk and makes its view through a function looked up by
 * name at run time. The first candidate path that is a regular file is loaded, and the function's
 * address stays in a static pointer for later calls. A failed search or load throws with that
 * pointer still null, so the next call starts over.
 */
#include "platform/linux/setup_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "platform/linux/data_folder.h"

namespace gw {

namespace {

constexpr const char* kModuleName = "gravewaltz-setup.so";

}  // namespace

std::vector<std::string> SetupModulePlaces() {
    namespace fs = std::filesystem;
    const std::string folder = ProgramFolder();
    if (folder.empty()) return {};
    // Both entries are needed: the message for a missing module quotes places[0] and places[1].
    return {(fs::path(folder) / GW_SETUP_MODULE_FROM_PROGRAM).lexically_normal().string(),
            (fs::path(folder) / kModuleName).string()};
}

std::unique_ptr<SetupView> LoadSetupView() {
    using Create = SetupView* (*)();
    static Create create = nullptr;
    if (create == nullptr) {
        const std::vector<std::string> places = SetupModulePlaces();
        if (places.empty()) {
            throw std::runtime_error("the settings dialog cannot be shown: the program's own folder cannot be read");
        }
        std::string path;
        std::error_code ec;
        for (const std::string& place : places) {
            // With the error code, a place that cannot be examined counts as no file instead of
            // throwing, and the next is tried.
            if (std::filesystem::is_regular_file(place, ec)) {
                path = place;
                break;
            }
        }
        if (path.empty()) {
            throw std::runtime_error("the settings dialog cannot be shown: its module " + std::string(kModuleName) +
                                     " is not installed (looked for " + places[0] + " and " + places[1] + ")");
        }
        // An absolute path: dlopen searches no library path for it.
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const char* why = dlerror();
            throw std::runtime_error("the settings dialog cannot be shown: its module " + path + " cannot be loaded (" +
                                     (why ? why : "unknown error") + ")");
        }
        // The module is left open, since this pointer and the view's code lie in it.
        create = reinterpret_cast<Create>(dlsym(module, "gw_create_setup_view"));
        if (create == nullptr) {
            throw std::runtime_error("the settings dialog cannot be shown: " + path +
                                     " is not the settings dialog's module");
        }
    }
    return std::unique_ptr<SetupView>(create());
}

}  // namespace gw

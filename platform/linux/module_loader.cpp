/*
 * Finds a module's file from the program's own folder, opens it and looks up one entry by name.
 * ModulePlaces lists the candidates and LoadModuleEntry takes the first that is a regular file; if
 * that one fails to load, the next is not tried.
 */
#include "platform/linux/module_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "platform/linux/data_folder.h"

namespace gw {

std::vector<std::string> ModulePlaces(const std::string& module) {
    namespace fs = std::filesystem;
    const std::string folder = ProgramFolder();
    if (folder.empty()) return {};
    return {(fs::path(folder) / GW_MODULES_FROM_PROGRAM / module).lexically_normal().string(),
            (fs::path(folder) / module).string()};
}

void* LoadModuleEntry(const std::string& module, const char* entry, std::string& why) {
    const std::vector<std::string> places = ModulePlaces(module);
    if (places.empty()) {
        why = "the program's own folder cannot be read";
        return nullptr;
    }
    std::string path;
    // With an error code, a place that cannot be examined counts as missing and throws nothing.
    std::error_code ec;
    for (const std::string& place : places) {
        if (std::filesystem::is_regular_file(place, ec)) {
            path = place;
            break;
        }
    }
    if (path.empty()) {
        why = "its module " + module + " is not installed (looked for " + places[0] + " and " + places[1] + ")";
        return nullptr;
    }
    // An absolute path: dlopen searches no library path for it.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW resolves every function at loading, so a missing symbol shows up here and not in a
    // later call.
    if (handle == nullptr) {
        const char* error = dlerror();
        why = "its module " + path + " cannot be loaded (" + (error ? error : "unknown error") + ")";
        return nullptr;
    }
    void* found = dlsym(handle, entry);
    if (found == nullptr) why = "its module " + path + " has no entry " + entry;
    return found;
}

}  // namespace gw

#include "platform/linux/data_folder.h"

#include <filesystem>
#include <system_error>

namespace gw {

std::string DataFolder() {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The real file, also when it was started through a link (as from
    // xscreensaver's folder of hacks).
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty()) return "";
    const fs::path folder = self.parent_path();
    const fs::path installed = folder.parent_path() / "share" / "gravewaltz";
    if (fs::is_directory(installed, ec)) return installed.string();
    return folder.string();
}

}  // namespace gw

#include "platform/linux/data_folder.h"

#include <filesystem>
#include <system_error>

namespace gw {

std::string ProgramFolder() {
    std::error_code ec;
    // The real file, also when it was started through a link (as from
    // xscreensaver's folder of hacks).
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty()) return "";
    return self.parent_path().string();
}

std::string DataFolder() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string program = ProgramFolder();
    if (program.empty()) return "";
    const fs::path folder = program;
    const fs::path installed = folder.parent_path() / "share" / "gravewaltz";
    if (fs::is_directory(installed, ec)) return installed.string();
    return folder.string();
}

}  // namespace gw

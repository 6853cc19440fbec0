/*
 * Turns a Windows-style drive C path into a Linux path by walking it one name at a time below a
 * base folder. Each name is tried as written first, then by a search of the folder reached so far
 * that ignores letter case, so every step depends on the one before.
 */
#include "platform/linux/drive_c_paths.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/linux/data_folder.h"

namespace gw {

namespace {

namespace fs = std::filesystem;

// The folder that stands for drive C.
std::string DriveC() {
    if (const char* env = std::getenv("GRAVEWALTZ_DRIVE_C"); env && *env) return env;
    return DataFolder() + "/drive_c";
}

// The entry of `folder` whose name equals `name` ignoring letter case.
std::string FindIgnoringCase(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    auto lower = [](std::string s) {
        // Through unsigned char, since tolower is undefined for negative char values.
        std::transform(s.begin(), s.end(), s.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return s;
    };
    const std::string wanted = lower(name);
    // With ec, a folder that cannot be opened yields no entries, hence no match.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string candidate = entry.path().filename().string();
        if (lower(candidate) == wanted) return candidate;
    }
    return "";
}

}  // namespace

std::string ResolveDriveCPath(const std::string& path) {
    std::string rest;
    if (path.size() >= 3 && (path[0] == 'C' || path[0] == 'c') && path[1] == ':' &&
        (path[2] == '\\' || path[2] == '/')) {
        rest = path.substr(3);
    } else {
        return path;
    }
    std::replace(rest.begin(), rest.end(), '\\', '/');
    fs::path resolved = DriveC();
    std::size_t pos = 0;
    while (pos <= rest.size()) {
        std::size_t end = rest.find('/', pos);
        if (end == std::string::npos) end = rest.size();
        const std::string part = rest.substr(pos, end - pos);
        // For "Foo/a.mid" the parts are [0, 3) and [4, 9).
        pos = end + 1;
        if (part.empty() || part == ".") {
            if (end == rest.size()) break;
            continue;
        }
        // Refused even where it would stay inside, as in "C:\a\..\b".
        if (part == "..") return "";  // nothing outside drive C
        std::error_code ec;
        if (fs::exists(resolved / part, ec)) {
            resolved /= part;
        } else {
            const std::string match = FindIgnoringCase(resolved, part);
            // An unmatched name is kept as written, so a missing file still gets a path.
            resolved /= match.empty() ? part : match;
        }
        if (end == rest.size()) break;
    }
    return resolved.string();
}

}  // namespace gw

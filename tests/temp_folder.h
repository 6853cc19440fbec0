// A fresh, empty folder of the test's own under the system's temp folder,
// removed with everything in it at the end. Its name is made unique by
// mkdtemp, so cases running at the same time (in parallel test runs, or two
// builds' test runs on one machine) never share or remove each other's files.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace gw {

class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "gw") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temp folder: " + pattern);
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace gw

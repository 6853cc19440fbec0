// A fresh, empty folder of the test's own under the system's temp folder,
// removed with everything in it at the end. Its name ends in random digits
// and it is only taken when this creates it, so cases running at the same
// time (in parallel test runs, or two builds' test runs on one machine)
// never share or remove each other's files.
#pragma once

#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace gw {

class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "gw") {
        std::random_device entropy;
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100; ++attempt) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, "-%08x", static_cast<unsigned>(entropy()));
            path_ = base / (prefix + suffix);
            if (std::filesystem::create_directory(path_)) return;
        }
        throw std::runtime_error("cannot make a temp folder under " + base.string());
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

// A folder of the fuzz target's own for the files it hands to a reader, on
// the memory file system where there is one (files are written for every
// input); removed when the target ends.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace gw::fuzz {

class ScratchFolder {
public:
    ScratchFolder() {
        const std::filesystem::path shm = "/dev/shm";
        const std::filesystem::path base = std::filesystem::is_directory(shm) ? shm
                                                                              : std::filesystem::temp_directory_path();
        folder_ = base / ("gw-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string Folder() const { return folder_.string(); }
    std::string File(const std::string& name) const { return (folder_ / name).string(); }
    // Writes the bytes as the whole file (its folder made when missing).
    void Write(const std::string& name, const std::uint8_t* data, std::size_t size) const {
        const std::filesystem::path file = folder_ / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

private:
    std::filesystem::path folder_;
};

inline ScratchFolder& Scratch() {
    static ScratchFolder folder;
    return folder;
}

}  // namespace gw::fuzz

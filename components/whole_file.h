// Reads a whole file into memory: the one reader of the program, its back
// ends, its tools and its tests. It stops at a size limit rather than
// taking whatever a file holds, also for a file whose size is not known in
// advance (a pipe, say).
//
//     std::vector<std::uint8_t> bytes;
//     const FileRead read = ReadWholeFile(path, bytes, kMaxBytes);
//     if (!read) Report(path, read.Reason());
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

namespace gw {

struct FileRead {
    enum class Status { Read, NotOpened, TooLarge, NotRead };
    Status status = Status::Read;
    int error = 0;  // the system's error number, where it gave one

    explicit operator bool() const { return status == Status::Read; }

    // What went wrong, worded to follow the file's name: "cannot be opened
    // (No such file or directory)", "is too large", "cannot be read".
    std::string Reason() const {
        switch (status) {
        case Status::Read: return "was read";
        case Status::NotOpened:
            return std::string("cannot be opened (") + std::strerror(error != 0 ? error : ENOENT) + ")";
        case Status::TooLarge: return "is too large";
        case Status::NotRead: return "cannot be read";
        }
        return {};
    }
};

inline constexpr std::uintmax_t kAnyFileSize = std::numeric_limits<std::uintmax_t>::max();

namespace whole_file_detail {

template <class Buffer>
FileRead Read(const std::filesystem::path& path, Buffer& out, std::uintmax_t maxBytes) {
    out.clear();
    std::error_code kindError;
    if (std::filesystem::is_directory(path, kindError)) return {FileRead::Status::NotOpened, EISDIR};
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) return {FileRead::Status::NotOpened, errno};
    // A file that says it is too large is not read at all.
    std::error_code sizeError;
    const std::uintmax_t size = std::filesystem::file_size(path, sizeError);
    if (!sizeError) {
        if (size > maxBytes) return {FileRead::Status::TooLarge, 0};
        out.reserve(static_cast<std::size_t>(size));
    }
    char chunk[64 * 1024];
    for (;;) {
        in.read(chunk, sizeof chunk);
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got > maxBytes - std::min<std::uintmax_t>(out.size(), maxBytes)) {
            out.clear();
            return {FileRead::Status::TooLarge, 0};
        }
        out.insert(out.end(), chunk, chunk + got);
        if (!in) break;
    }
    if (in.bad() || !in.eof()) {
        const int error = errno;
        out.clear();
        return {FileRead::Status::NotRead, error};
    }
    return {};
}

}  // namespace whole_file_detail

// The file's bytes, at most maxBytes of them; on failure `bytes` is empty.
inline FileRead ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes,
                              std::uintmax_t maxBytes = kAnyFileSize) {
    return whole_file_detail::Read(path, bytes, maxBytes);
}

// The same, as text.
inline FileRead ReadWholeFile(const std::filesystem::path& path, std::string& text,
                              std::uintmax_t maxBytes = kAnyFileSize) {
    return whole_file_detail::Read(path, text, maxBytes);
}

}  // namespace gw

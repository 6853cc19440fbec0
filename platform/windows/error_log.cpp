#include "platform/windows/error_log.h"

// clang-format off
#include "platform/windows/win32.h"
#include <shlobj.h>
// clang-format on

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace gw {

std::wstring OpenErrorLog(const std::wstring& folder, std::FILE* stream) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const std::wstring log = folder + L"\\gravewaltz.log";
    const std::uintmax_t size = std::filesystem::file_size(log, ignored);
    if (!ignored && size > kErrorLogLimit) {
        MoveFileExW(log.c_str(), (folder + L"\\gravewaltz.old.log").c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    if (_wfreopen(log.c_str(), L"a", stream) == nullptr) {
        // The run-time library reopens no stream that never had a file, as
        // standard error of a program started without one: its descriptor
        // is made the log's, and the stream is marked open on it.
        const int file = _wopen(log.c_str(), _O_WRONLY | _O_APPEND | _O_CREAT | _O_TEXT, _S_IREAD | _S_IWRITE);
        if (file < 0) return {};
        const int descriptor = stream == stderr ? 2 : _fileno(stream);
        const bool taken = descriptor >= 0 && _dup2(file, descriptor) == 0;
        _close(file);
        if (!taken) return {};
        stream->_file = descriptor;
        stream->_flag = _IOWRT;
    }
    std::setvbuf(stream, nullptr, _IONBF, 0);
    return log;
}

void LogStandardErrorWhereUnseen() {
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error != nullptr && error != INVALID_HANDLE_VALUE && GetFileType(error) != FILE_TYPE_UNKNOWN) return;
    wchar_t* local = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local)) || local == nullptr) return;
    const std::wstring folder = std::wstring(local) + L"\\Gravewaltz";
    CoTaskMemFree(local);
    OpenErrorLog(folder, stderr);
}

}  // namespace gw

// What the files of the Windows back end share besides WindowsShared: the
// window classes, the clock, the monitors of the desktop and the state of
// each window.
// windows_platform.cpp holds start-up, time, the registry store and the
// hosted components; windows_windows.cpp the windows, the display and the
// message boxes; windows_message_loop.cpp the timers, frames and the loop.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "components/monitor_layout.h"
#include "platform/windows/win32.h"
#include "platform/windows/windows_platform.h"

namespace gw {

inline constexpr wchar_t kSaverClass[] = L"GravewaltzSaver";
inline constexpr wchar_t kPreviewClass[] = L"GravewaltzPreview";
// The preview's watch of its host window.
inline constexpr UINT_PTR kHostWatchTimer = 1;

// The performance counter in milliseconds and microseconds: the clock of
// the timers and the frames (windows_message_loop.cpp).
double NowMs();
std::uint64_t NowUs();

// The monitors of the desktop, in physical pixels of the virtual screen (the
// program is aware of each monitor's own DPI, so the system scales nothing).
// Where the system names none, the virtual screen stands for one.
// (windows_windows.cpp)
std::vector<Monitor> DesktopMonitors();

struct WindowsShared::Form {
    FormKind kind = FormKind::Saver;
    WindowEvents* events = nullptr;
    HWND hwnd = nullptr;
    HWND host = nullptr;
    std::function<void(HWND, HDC)> painter;
    bool coversMonitors = false;  // laid over the desktop by the full-screen start
    std::vector<HWND> outputs;    // the windows over the other monitors
    std::vector<Monitor> covered; // the monitors as they were laid out
    HBITMAP picture = nullptr;
    SIZE pictureSize{};
    POINT lastMouse{};
    bool destroying = false;
};

}  // namespace gw

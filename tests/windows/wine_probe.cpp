// A helper of the Wine tests, run under Wine beside Gravewaltz.scr.
//
//   wine_probe center <window title> <control text>
//       prints the screen position "x y" of the middle of the control, once
//       it is visible and takes input. A
//       title that ends with "*" names every title it begins (the setup
//       program's changes from page to page).
//   wine_probe focus <window title> <control text>
//       waits up to 5 s until the keyboard focus is on the control (a window
//       of another program is asked through its thread's state); status 0
//       once it is.
//   wine_probe monitors
//       prints one line for each monitor ("monitor X Y W H", in physical
//       pixels) and one for each visible window of the saver ("saver X Y W
//       H" with its client size "client W H").
//   wine_probe host <program> <seconds>
//       opens a host window, starts "<program> /p <host>", and after the
//       given time checks that the program's window is a visible child
//       covering the host's client area; then destroys the host and waits
//       for the program to end.
//   wine_probe texts <window title>
//       prints the text of every control of the window, one a line
//       (nothing when there is no such window).
//   wine_probe settings-key read-only|writable
//       lets no one, or everyone, write to the saver's settings key.
//   wine_probe icons <program>
//       prints one line for each image of the program's first icon, as
//       Windows finds it in the resources: "icon SIZE BITS png|bitmap".
//   wine_probe version <program> <name>
//       prints the text of the version resource's field <name>
//       (CompanyName, LegalCopyright, ...).
// Exit status 0 when all went as expected; a one-line reason otherwise.
#include "platform/windows/win32.h"
// (after windows.h)
#include <winver.h>

#include <sddl.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

struct Search {
    const wchar_t* text;
    HWND found;
};

BOOL CALLBACK MatchText(HWND hwnd, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    // Asked of the control itself: the system keeps no copy of the text of
    // an edit box of another program.
    wchar_t text[256] = {};
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(hwnd, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, &copied);
    // (A button may show its new text a moment before it takes a click.)
    if (std::wcscmp(text, search->text) == 0 && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

struct TitleSearch {
    std::wstring prefix;
    HWND found;
};

BOOL CALLBACK MatchTitle(HWND hwnd, LPARAM data) {
    auto* search = reinterpret_cast<TitleSearch*>(data);
    wchar_t title[256] = {};
    GetWindowTextW(hwnd, title, 256);
    if (IsWindowVisible(hwnd) && std::wcsncmp(title, search->prefix.c_str(), search->prefix.size()) == 0) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

// The top-level window with this title, or whose title begins with it
// when it ends with "*".
HWND FindTitled(const wchar_t* title) {
    const std::size_t n = std::wcslen(title);
    if (n == 0 || title[n - 1] != L'*') return FindWindowW(nullptr, title);
    TitleSearch search{std::wstring(title, n - 1), nullptr};
    EnumWindows(MatchTitle, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

int Center(const wchar_t* title, const wchar_t* text) {
    // The window, and then its controls, may still be in the making.
    HWND window = nullptr;
    Search search{text, nullptr};
    for (int i = 0; i < 100 && !search.found; ++i) {
        window = FindTitled(title);
        if (window) EnumChildWindows(window, MatchText, reinterpret_cast<LPARAM>(&search));
        if (!search.found) Sleep(100);
    }
    if (!window) {
        std::fprintf(stderr, "wine_probe: no window titled %ls\n", title);
        return 1;
    }
    if (!search.found) {
        std::fprintf(stderr, "wine_probe: no control %ls\n", text);
        return 1;
    }
    RECT r;
    GetWindowRect(search.found, &r);
    std::printf("%ld %ld\n", (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    return 0;
}

void Pump(DWORD ms) {
    const DWORD end = GetTickCount() + ms;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        const DWORD now = GetTickCount();
        if (static_cast<LONG>(end - now) <= 0) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, end - now, QS_ALLINPUT);
    }
}

int Host(const wchar_t* program, int seconds) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH));
    wc.lpszClassName = L"GravewaltzTestHost";
    RegisterClassW(&wc);
    // The size of the preview area of the system's display settings.
    HWND host = CreateWindowExW(0, wc.lpszClassName, L"Preview host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 100, 100,
                                152, 112, nullptr, nullptr, wc.hInstance, nullptr);
    if (!host) {
        std::fprintf(stderr, "wine_probe: cannot open the host window\n");
        return 1;
    }
    Pump(300);
    std::wstring command = L"\"" + std::wstring(program) + L"\" /p " +
                           std::to_wstring(reinterpret_cast<std::intptr_t>(host));
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        std::fprintf(stderr, "wine_probe: cannot start %ls\n", program);
        return 1;
    }
    Pump(static_cast<DWORD>(seconds) * 1000);
    int status = 0;
    HWND child = GetWindow(host, GW_CHILD);
    RECT client{}, placed{};
    GetClientRect(host, &client);
    if (child) {
        GetWindowRect(child, &placed);
        MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&placed), 2);
    }
    const bool covers = child && EqualRect(&client, &placed);
    const bool visible = child && IsWindowVisible(child);
    DWORD owner = 0;
    if (child) GetWindowThreadProcessId(child, &owner);
    std::printf("preview child window: %s, placed %ld,%ld-%ld,%ld over a client area of %ldx%ld, %s\n",
                child ? "yes" : "no", placed.left, placed.top, placed.right, placed.bottom, client.right, client.bottom,
                visible ? "visible" : "hidden");
    if (!child || owner != pi.dwProcessId) {
        std::fprintf(stderr, "wine_probe: the preview is not a child of the host\n");
        status = 1;
    } else if (!covers || !visible) {
        std::fprintf(stderr, "wine_probe: the preview does not cover the host's client area\n");
        status = 1;
    }
    const DWORD destroyed = GetTickCount();
    DestroyWindow(host);
    // The program ends once its host is gone.
    DWORD wait = WAIT_TIMEOUT;
    while (wait == WAIT_TIMEOUT && GetTickCount() - destroyed < 8000) {
        Pump(100);
        wait = WaitForSingleObject(pi.hProcess, 0);
    }
    if (wait != WAIT_OBJECT_0) {
        std::fprintf(stderr, "wine_probe: the preview did not end with its host\n");
        TerminateProcess(pi.hProcess, 3);
        status = 1;
    } else {
        std::printf("preview ended %lu ms after its host\n", GetTickCount() - destroyed);
    }
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return status;
}

int Focus(const wchar_t* title, const wchar_t* text) {
    for (int i = 0; i < 50; ++i) {
        const HWND window = FindWindowW(nullptr, title);
        Search search{text, nullptr};
        if (window) EnumChildWindows(window, MatchText, reinterpret_cast<LPARAM>(&search));
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        if (search.found && GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) &&
            info.hwndFocus == search.found)
            return 0;
        Sleep(100);
    }
    std::fprintf(stderr, "wine_probe: the focus did not come to %ls\n", text);
    return 1;
}

BOOL CALLBACK PrintMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info)) {
        const RECT& r = info.rcMonitor;
        std::printf("monitor %ld %ld %ld %ld%s\n", r.left, r.top, r.right - r.left, r.bottom - r.top,
                    (info.dwFlags & MONITORINFOF_PRIMARY) ? " primary" : "");
    }
    return TRUE;
}

BOOL CALLBACK PrintSaverWindow(HWND hwnd, LPARAM) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    if (std::wcscmp(name, L"GravewaltzSaver") == 0 && IsWindowVisible(hwnd)) {
        RECT r{}, client{};
        GetWindowRect(hwnd, &r);
        GetClientRect(hwnd, &client);
        std::printf("saver %ld %ld %ld %ld client %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top,
                    client.right, client.bottom);
    }
    return TRUE;
}

int Monitors() {
    SetProcessDPIAware();
    EnumDisplayMonitors(nullptr, nullptr, PrintMonitor, 0);
    EnumWindows(PrintSaverWindow, 0);
    return 0;
}

BOOL CALLBACK PrintText(HWND hwnd, LPARAM) {
    wchar_t text[1024] = {};
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(hwnd, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, &copied);
    if (text[0] != 0) std::printf("%ls\n", text);
    return TRUE;
}

int Texts(const wchar_t* title) {
    if (const HWND window = FindWindowW(nullptr, title)) EnumChildWindows(window, PrintText, 0);
    return 0;
}

int SettingsKey(const wchar_t* access) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\VB and VBA Program Settings\\Spookreel\\Settings", 0, nullptr, 0,
                        WRITE_DAC, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        std::fprintf(stderr, "wine_probe: cannot open the settings key\n");
        return 1;
    }
    // Everyone may read (and change who may write), or everything.
    const wchar_t* sddl = std::wcscmp(access, L"read-only") == 0 ? L"D:(A;;KRWD;;;WD)" : L"D:(A;;KA;;;WD)";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    LONG status = ERROR_INVALID_PARAMETER;
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr)) {
        status = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor);
        LocalFree(descriptor);
    }
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) std::fprintf(stderr, "wine_probe: cannot set the key's access (%ld)\n", status);
    return status == ERROR_SUCCESS ? 0 : 1;
}

BOOL CALLBACK FirstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR data) {
    *reinterpret_cast<LPWSTR*>(data) = name;
    return FALSE;
}

#pragma pack(push, 2)
struct GroupIconEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bits;
    DWORD bytes;
    WORD id;
};
struct GroupIcon {
    WORD reserved, type, count;
    GroupIconEntry entries[1];
};
#pragma pack(pop)

const void* Resource(HMODULE module, LPCWSTR name, LPCWSTR type, DWORD* size) {
    HRSRC found = FindResourceW(module, name, type);
    if (!found) return nullptr;
    HGLOBAL loaded = LoadResource(module, found);
    *size = SizeofResource(module, found);
    return loaded ? LockResource(loaded) : nullptr;
}

int Icons(const wchar_t* program) {
    HMODULE module = LoadLibraryExW(program, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) {
        std::fprintf(stderr, "wine_probe: cannot open %ls (error %lu)\n", program, GetLastError());
        return 1;
    }
    LPWSTR first = nullptr;
    EnumResourceNamesW(module, MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, FirstName, reinterpret_cast<LONG_PTR>(&first));
    DWORD size = 0;
    const auto* group = first ? static_cast<const GroupIcon*>(Resource(module, first, MAKEINTRESOURCEW(14), &size))
                              : nullptr;
    if (!group || size < 6 || size < 6 + sizeof(GroupIconEntry) * group->count) {
        std::fprintf(stderr, "wine_probe: %ls has no icon\n", program);
        return 1;
    }
    for (WORD i = 0; i < group->count; ++i) {
        const GroupIconEntry& e = group->entries[i];
        DWORD bytes = 0;
        const auto* image = static_cast<const unsigned char*>(
            Resource(module, MAKEINTRESOURCEW(e.id), MAKEINTRESOURCEW(3) /* RT_ICON */, &bytes));
        const bool png = image && bytes >= 8 && std::memcmp(image, "\x89PNG\r\n\x1a\n", 8) == 0;
        std::printf("icon %d %d %s\n", e.width == 0 ? 256 : e.width, e.bits,
                    image ? (png ? "png" : "bitmap") : "missing");
    }
    FreeLibrary(module);
    return 0;
}

int Version(const wchar_t* program, const wchar_t* name) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program, &ignored);
    std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
    if (size == 0 || !GetFileVersionInfoW(program, 0, size, data.data())) {
        std::fprintf(stderr, "wine_probe: %ls has no version resource\n", program);
        return 1;
    }
    struct Translation {
        WORD language, codepage;
    }* translation = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
        length < sizeof(Translation)) {
        std::fprintf(stderr, "wine_probe: %ls names no language in its version resource\n", program);
        return 1;
    }
    wchar_t path[128];
    std::swprintf(path, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation->language, translation->codepage, name);
    wchar_t* text = nullptr;
    if (!VerQueryValueW(data.data(), path, reinterpret_cast<void**>(&text), &length)) {
        std::fprintf(stderr, "wine_probe: %ls has no %ls\n", program, name);
        return 1;
    }
    std::printf("%ls\n", text);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 4 && std::wcscmp(argv[1], L"center") == 0) return Center(argv[2], argv[3]);
    if (argc == 4 && std::wcscmp(argv[1], L"host") == 0) return Host(argv[2], _wtoi(argv[3]));
    if (argc == 4 && std::wcscmp(argv[1], L"focus") == 0) return Focus(argv[2], argv[3]);
    if (argc == 2 && std::wcscmp(argv[1], L"monitors") == 0) return Monitors();
    if (argc == 3 && std::wcscmp(argv[1], L"texts") == 0) return Texts(argv[2]);
    if (argc == 3 && std::wcscmp(argv[1], L"settings-key") == 0) return SettingsKey(argv[2]);
    if (argc == 3 && std::wcscmp(argv[1], L"icons") == 0) return Icons(argv[2]);
    if (argc == 4 && std::wcscmp(argv[1], L"version") == 0) return Version(argv[2], argv[3]);
    std::fprintf(stderr,
                 "usage: wine_probe center <title> <text> | focus <title> <text> | host <program> <seconds> | monitors"
                 " | texts <title> | settings-key read-only|writable | icons <program> | version <program> <name>\n");
    return 2;
}

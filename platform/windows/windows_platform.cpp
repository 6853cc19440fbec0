// The Windows back end: start-up, the system around the saver, time and
// chance, the registry store and the hosted components.
#include "platform/windows/windows_platform.h"

#include <cstdio>
#include <cstdlib>

#include "components/composing_surface.h"
#include "components/midi_player.h"
#include "components/sprite_surface.h"
#include "platform/windows/gdi_renderer.h"
#include "platform/windows/win_text.h"
#include "platform/windows/windows_platform_impl.h"
#include "settings/setup_view.h"

namespace gw {

namespace {

// The name carries no namespace prefix, so where Windows separates logon sessions, a saver running
// in another user's session does not count as an earlier instance.
constexpr char kInstanceMutex[] = "Gravewaltz.FullScreenSaver";

}  // namespace

// Registers two window classes that share FormProc and differ in name and background. The saver's
// class has no brush, so the system does not erase its windows before painting; the preview's is
// erased to black. The event clock reads its time from NowUs, the same source the message loop
// uses to work out its waits.
WindowsShared::WindowsShared(HINSTANCE instance) : instance_(instance), clock_(&NowUs) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &WindowsShared::FormProc;
    wc.hInstance = instance_;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(1));
    wc.hbrBackground = nullptr;
    wc.lpszClassName = kSaverClass;
    RegisterClassExW(&wc);
    wc.lpszClassName = kPreviewClass;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RegisterClassExW(&wc);
}

WindowsShared::~WindowsShared() {
    for (auto& [handle, form] : forms_) {
        // Set before any window goes, because DestroyWindow calls the window procedure
        // synchronously, while the form is still in the map. The frame callback also skips a form
        // marked this way.
        form->destroying = true;
        DestroyOutputs(*form);
        // The window may already be gone, for instance a preview destroyed together with its host.
        if (IsWindow(form->hwnd)) DestroyWindow(form->hwnd);
        if (form->picture) DeleteObject(form->picture);
    }
    for (auto& form : retired_) {
        if (form->picture) DeleteObject(form->picture);
    }
    // Closing the last handle removes the named mutex, so a saver started later no longer finds an
    // earlier instance.
    if (instanceMutex_) CloseHandle(instanceMutex_);
}

WindowsPlatform::~WindowsPlatform() = default;

// Once an exception is kept or the program has ended, further handlers are dropped without being
// run, so the first exception is the one that survives. The quit message wakes a loop that is
// waiting for input, so that it notices.
void WindowsShared::Guard(const std::function<void()>& handler) {
    if (pending_ || ended_) return;
    try {
        handler();
    } catch (...) {
        pending_ = std::current_exception();
        PostQuitMessage(0);
    }
}

// The first ending result wins: a later one is ignored and cannot replace the status.
// RunMessageLoop gets the status back as the wParam of WM_QUIT.
void WindowsShared::EndIf(EventResult result) {
    if (!result.endProgram || ended_) return;
    ended_ = true;
    PostQuitMessage(result.status);
}

void WindowsShared::RethrowPending() {
    if (pending_) {
        // The kept exception stays in pending_, so Ending() remains true and Guard refuses further
        // handlers while the stack unwinds.
        std::exception_ptr e = pending_;
        std::rethrow_exception(e);
    }
}

WindowsShared::Form* WindowsShared::Find(WindowHandle window) {
    auto it = forms_.find(window);
    return it == forms_.end() ? nullptr : it->second.get();
}

// An output window has no form of its own; outputOwners_ leads from it to its saver window, whose
// form is then looked up. The result is null for a window that is neither, or whose saver is no
// longer in forms_.
WindowsShared::Form* WindowsShared::FormOf(HWND hwnd) {
    if (Form* form = Find(Handle(hwnd))) return form;
    auto it = outputOwners_.find(hwnd);
    return it == outputOwners_.end() ? nullptr : Find(it->second);
}

std::string WindowsStartUp::CommandLine() { return Narrow(ArgumentsOf(GetCommandLineW())); }

void WindowsSystem::SetScreenSaverRunning(bool running) {
    UINT old = 0;
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, running ? TRUE : FALSE, &old, 0);
}

bool WindowsStartUp::PreviousInstance() {
    // A second call must not reach CreateMutexA: it would find this process's own mutex and report
    // it as another instance.
    if (instanceMutex_) return false;
    HANDLE mutex = CreateMutexA(nullptr, FALSE, kInstanceMutex);
    if (!mutex) return false;
    // For an existing name the system still returns a valid handle and tells the difference only
    // through the last error, so this has to be read before any other system call. The mutex is
    // not acquired; its existence alone is the signal.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return true;
    }
    instanceMutex_ = mutex;  // held until the process ends
    return false;
}

void WindowsSystem::ChangePassword(WindowHandle owner) {
    // Only the Windows 9x family has a password provider for savers; on
    // NT-based systems the account's own password locks the screen.
    HMODULE mpr = LoadLibraryA("mpr.dll");
    // The library and its function are looked up at run time, so a system that lacks either leaves
    // this call without effect instead of keeping the program from starting.
    if (!mpr) return;
    using PwdChangePassword = DWORD(WINAPI*)(LPCSTR, HWND, DWORD, void*);
    auto change = reinterpret_cast<PwdChangePassword>(
        reinterpret_cast<void*>(GetProcAddress(mpr, "PwdChangePasswordA")));
    if (change) change("SCRSAVE", Hwnd(owner), 0, nullptr);
    FreeLibrary(mpr);
}

// Milliseconds since the system started, wrapping to zero after 2^32 of them, about 49.7 days.
// Intervals should be taken as unsigned 32-bit differences, which stay right across one wrap.
std::uint32_t WindowsClock::GetTickCount() { return static_cast<std::uint32_t>(::GetTickCount()); }

double WindowsClock::SecondsSinceMidnight() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    // Local time, so 01:02:03.500 gives 3600 + 120 + 3 + 0.5 = 3723.5. The value falls back to 0
    // at midnight and jumps when the clock is set.
    return t.wHour * 3600.0 + t.wMinute * 60.0 + t.wSecond + t.wMilliseconds / 1000.0;
}

std::string WindowsClock::FormatDate(const std::string& pattern) {
    // The system's own picture letters: the abbreviated month is "MMM".
    std::wstring picture;
    if (pattern == "dddd") picture = L"dddd";
    else if (pattern == "d") picture = L"d";
    else if (pattern == "mmm" || pattern == "MMM") picture = L"MMM";
    else return pattern;
    wchar_t text[128];
    const int n = GetDateFormatW(LOCALE_USER_DEFAULT, 0, nullptr, picture.c_str(), text, 128);
    // n counts the terminator: a seven-unit result for "Monday" yields a view of six. Zero means
    // failure and gives an empty string.
    return n > 0 ? Narrow(std::wstring_view(text, static_cast<std::size_t>(n - 1))) : std::string();
}

std::string WindowsClock::FormatTime() {
    wchar_t text[128];
    const int n = GetTimeFormatW(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, text, 128);
    return n > 0 ? Narrow(std::wstring_view(text, static_cast<std::size_t>(n - 1))) : std::string();
}

float WindowsClock::Rnd() { return random_.Next(); }

std::wstring SettingsKeyPath(const std::string& app, const std::string& section) {
    return L"Software\\VB and VBA Program Settings\\" + Widen(app) + L"\\" + Widen(section);
}

std::string WindowsStore::GetSetting(const std::string& app, const std::string& section, const std::string& key,
                                     const std::string& def) {
    HKEY hkey = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SettingsKeyPath(app, section).c_str(), 0, KEY_QUERY_VALUE, &hkey) !=
        ERROR_SUCCESS) {
        return def;
    }
    const std::wstring name = Widen(key);
    std::wstring value;
    DWORD type = 0, bytes = 0;
    // Asks for type and size alone; the type decides between the number branch and the string loop
    // below.
    LONG status = RegQueryValueExW(hkey, name.c_str(), nullptr, &type, nullptr, &bytes);
    if (status == ERROR_SUCCESS && (type == REG_DWORD || type == REG_QWORD)) {
        // A number (from an administrator's .reg file, say) reads as its
        // decimal text, as the registry editor shows it.
        std::uint64_t number = 0;
        DWORD size = type == REG_DWORD ? 4 : 8;
        // The stored size must match the type. A REG_DWORD fills the low four bytes of the zeroed
        // number, Windows being little-endian.
        status = bytes == size
                     ? RegQueryValueExW(hkey, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&number), &size)
                     : ERROR_INVALID_DATA;
        RegCloseKey(hkey);
        if (status != ERROR_SUCCESS) return def;
        return std::to_string(type == REG_DWORD ? static_cast<std::uint32_t>(number) : number);
    }
    // The value can grow between the size query and the read; ERROR_MORE_DATA then delivers the
    // new size and the loop tries again. Text "ab" stored with its terminator has 6 bytes: the
    // buffer gets 6 / 2 + 1 = 4 units, the read reports 6 bytes, and the string shrinks to 3
    // units, terminator included.
    while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
        value.assign(bytes / sizeof(wchar_t) + 1, L'\0');
        DWORD size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
        status = RegQueryValueExW(hkey, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size);
        if (status == ERROR_SUCCESS) {
            value.resize(size / sizeof(wchar_t));
            break;
        }
        if (status != ERROR_MORE_DATA) break;
        bytes = size;
    }
    RegCloseKey(hkey);
    // Checks the type from the latest read, which may differ from the first query. REG_EXPAND_SZ
    // text is returned with its %variables% unexpanded. An empty stored string is a valid setting
    // and does not fall back to def.
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return def;
    // The stored terminator is not part of the text.
    if (!value.empty() && value.back() == L'\0') value.pop_back();
    return Narrow(value);
}

// Returns an empty string on success and otherwise a whole sentence for the user, built by cannot.
// The key and any parents it lacks are created on the way.
std::string WindowsStore::SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                                      const std::string& value) {
    // The key as the user finds it in the registry editor.
    auto cannot = [&](LONG status) {
        return "cannot write the setting " + key + " under HKEY_CURRENT_USER\\" +
               Narrow(SettingsKeyPath(app, section)) + ": " + SystemMessage(static_cast<DWORD>(status));
    };
    HKEY hkey = nullptr;
    LONG status = RegCreateKeyExW(HKEY_CURRENT_USER, SettingsKeyPath(app, section).c_str(), 0, nullptr, 0,
                                  KEY_SET_VALUE, nullptr, &hkey, nullptr);
    if (status != ERROR_SUCCESS) return cannot(status);
    const std::wstring data = Widen(value);
    // The size is in bytes and has to include the terminator: "ab" is written as (2 + 1) * 2 = 6
    // bytes.
    status = RegSetValueExW(hkey, Widen(key).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                            static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(hkey);
    return status == ERROR_SUCCESS ? std::string() : cannot(status);
}

std::string WindowsPictures::PicturesProblem(const std::string& folder) {
    std::wstring wide = Widen(folder);
    if (!wide.empty() && wide.back() != L'\\') wide += L'\\';
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return "is missing";
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((wide + L"*.bmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return "holds no pictures";
    FindClose(search);
    return "";
}

std::unique_ptr<SpriteSurface> WindowsPlatform::CreateSpriteSurface(WindowHandle window) {
    GdiSaverWindow saver;
    saver.handle = window;
    // The callbacks hold this platform and the window's handle, not its form, so the platform must
    // outlive the surface. The outputs are asked for anew on each call, which lets the renderer
    // see windows that CoverMonitors has remade.
    saver.outputs = [this, window] { return OutputsOf(window); };
    saver.setPainter = [this, window](std::function<void(HWND, HDC)> painter) {
        SetPainter(window, std::move(painter));
    };
    // The saver's paths are this system's own.
    return std::make_unique<ComposingSurface>(
        std::make_unique<GdiRenderer>(std::move(saver)), [](const std::string& path) { return path; },
        [] { return static_cast<std::uint32_t>(::GetTickCount()); }, FramePacerOf(window));
}

std::unique_ptr<MidiPlayer> WindowsPlatform::CreateMidiPlayer(WindowHandle) { return CreateMciMidiPlayer(*this); }

std::unique_ptr<SetupView> WindowsPlatform::CreateSetupView() { return CreateWin32SetupView(*this); }

}  // namespace gw

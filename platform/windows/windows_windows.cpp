// The Windows back end's windows: the saver and preview windows and their
// messages, the outputs over the other monitors, styles and placement, the
// display, and the message boxes.
#include "platform/windows/windows_platform_impl.h"

#include <ole2.h>
#include <olectl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "components/monitor_layout.h"
#include "platform/windows/win_text.h"

namespace gw {

namespace {

bool MessageBoxesToStderr() {
    const char* mode = std::getenv("GRAVEWALTZ_MESSAGE_BOX");
    return mode && std::string(mode) == "stderr";
}

bool IsAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::int16_t ShiftState() {
    return static_cast<std::int16_t>(((GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0) |
                                     ((GetKeyState(VK_CONTROL) & 0x8000) ? 2 : 0) |
                                     ((GetKeyState(VK_MENU) & 0x8000) ? 4 : 0));
}

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info)) {
        const RECT& r = info.rcMonitor;
        reinterpret_cast<std::vector<Monitor>*>(data)->push_back(Monitor{
            Box{r.left, r.top, r.right - r.left, r.bottom - r.top}, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
    }
    return TRUE;
}

// Decodes a JPEG image with the system's picture loader into a bitmap.
HBITMAP DecodeJpeg(const std::vector<std::uint8_t>& jpeg, SIZE& size) {
    if (jpeg.empty()) return nullptr;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, jpeg.size());
    if (!memory) return nullptr;
    void* bytes = GlobalLock(memory);
    std::copy(jpeg.begin(), jpeg.end(), static_cast<std::uint8_t*>(bytes));
    GlobalUnlock(memory);
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream))) {
        GlobalFree(memory);
        return nullptr;
    }
    IPicture* picture = nullptr;
    HRESULT hr = OleLoadPicture(stream, static_cast<LONG>(jpeg.size()), FALSE, IID_IPicture,
                                reinterpret_cast<void**>(&picture));
    stream->Release();
    if (FAILED(hr) || !picture) return nullptr;
    HBITMAP result = nullptr;
    OLE_HANDLE handle = 0;
    short type = 0;
    if (SUCCEEDED(picture->get_Type(&type)) && type == PICTYPE_BITMAP && SUCCEEDED(picture->get_Handle(&handle))) {
        HBITMAP source = reinterpret_cast<HBITMAP>(static_cast<std::uintptr_t>(handle));
        result = static_cast<HBITMAP>(CopyImage(source, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
        BITMAP info{};
        if (result && GetObjectW(result, sizeof info, &info)) size = SIZE{info.bmWidth, std::abs(info.bmHeight)};
    }
    picture->Release();
    return result;
}

}  // namespace

std::vector<Monitor> DesktopMonitors() {
    std::vector<Monitor> monitors;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    if (monitors.empty()) {
        monitors.push_back(Monitor{Box{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                                       GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)},
                                   true});
    }
    return monitors;
}

std::vector<HWND> WindowsShared::OutputsOf(WindowHandle window) {
    Form* form = Find(window);
    if (!form) return {Hwnd(window)};
    std::vector<HWND> windows{form->hwnd};
    windows.insert(windows.end(), form->outputs.begin(), form->outputs.end());
    return windows;
}

void WindowsShared::DestroyOutputs(Form& form) {
    for (HWND output : form.outputs) {
        outputOwners_.erase(output);
        if (IsWindow(output)) DestroyWindow(output);
    }
    form.outputs.clear();
}

void WindowsShared::CoverMonitors(Form& form) {
    // Only the window places count here; the frame's letterbox is the
    // renderer's, for each window's client size.
    form.covered = DesktopMonitors();
    const std::vector<OutputPlace> places = PlaceOutputs(form.covered, 1024, 768);
    if (places.empty()) return;
    const auto place = [](HWND hwnd, const Box& b, UINT flags) {
        ::SetWindowPos(hwnd, HWND_TOPMOST, b.x, b.y, b.w, b.h, flags | SWP_SHOWWINDOW | SWP_FRAMECHANGED);
    };
    place(form.hwnd, places[0].window, 0);
    while (form.outputs.size() > places.size() - 1) {
        HWND gone = form.outputs.back();
        form.outputs.pop_back();
        outputOwners_.erase(gone);
        DestroyWindow(gone);
    }
    for (std::size_t i = 1; i < places.size(); ++i) {
        const Box& b = places[i].window;
        if (i - 1 < form.outputs.size()) {
            place(form.outputs[i - 1], b, SWP_NOACTIVATE);
            continue;
        }
        // Owned by the saver window: above it, gone with it, and no button of
        // its own on the task bar.
        HWND output = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kSaverClass, L"Gravewaltz", WS_POPUP, b.x, b.y,
                                      b.w, b.h, form.hwnd, nullptr, instance_, static_cast<WindowsShared*>(this));
        if (!output) {
            std::fprintf(stderr, "gravewaltz: cannot cover a monitor (error %lu)\n", GetLastError());
            continue;
        }
        outputOwners_[output] = Handle(form.hwnd);
        form.outputs.push_back(output);
        place(output, b, SWP_NOACTIVATE);
    }
}

void WindowsShared::SetPainter(WindowHandle window, std::function<void(HWND, HDC)> painter) {
    if (Form* form = Find(window)) form->painter = std::move(painter);
}

LRESULT CALLBACK WindowsShared::FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    // Every window of the platform is made with its shared part as the parameter.
    auto* self = reinterpret_cast<WindowsShared*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self) {
        if (Form* form = self->FormOf(hwnd)) return self->HandleFormMessage(*form, hwnd, message, wParam, lParam);
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT WindowsShared::HandleFormMessage(Form& form, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowEvents* events = form.destroying ? nullptr : form.events;
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (form.painter) {
            form.painter(hwnd, dc);
        } else if (form.picture) {
            RECT client;
            ::GetClientRect(hwnd, &client);
            ::FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            HDC memory = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(memory, form.picture);
            BitBlt(dc, 0, 0, form.pictureSize.cx, form.pictureSize.cy, memory, 0, 0, SRCCOPY);
            SelectObject(memory, old);
            DeleteDC(memory);
        } else {
            ::FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (events) {
            const auto key = static_cast<std::int16_t>(wParam & 0xFF);
            const std::int16_t shift = ShiftState();
            Guard([&] { EndIf(events->KeyDown(key, shift)); });
        }
        return 0;
    case WM_SYSCHAR: return 0;  // no menu beeps for Alt and a letter
    case WM_MOUSEMOVE: {
        // The system also reports the pointer's place when a window appears
        // or moves under it: only a change of place is a move.
        POINT now;
        GetCursorPos(&now);
        if (now.x != form.lastMouse.x || now.y != form.lastMouse.y) {
            form.lastMouse = now;
            if (events) Guard([&] { EndIf(events->MouseMoved()); });
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
        if (events) Guard([&] { EndIf(events->MouseButton()); });
        return 0;
    case WM_KILLFOCUS: {
        // The focus going to another of the saver's own windows (those over
        // the other monitors) stays with the saver.
        const HWND to = reinterpret_cast<HWND>(wParam);
        const bool own = to && (to == form.hwnd ||
                                std::find(form.outputs.begin(), form.outputs.end(), to) != form.outputs.end());
        if (events && !own) Guard([&] { events->LostFocus(); });
        return 0;
    }
    case WM_DISPLAYCHANGE:
        // A monitor came, went or changed its mode: cover the desktop as it
        // is now. Every top-level window hears of it; the saver's own acts.
        if (hwnd == form.hwnd && form.coversMonitors && !form.destroying) CoverMonitors(form);
        break;
    case WM_DPICHANGED:
        // Each window keeps its monitor's physical size, whatever its DPI.
        return 0;
    case WM_SETCURSOR:
        if (form.kind == FormKind::Saver && LOWORD(lParam) == HTCLIENT) {
            SetCursor(nullptr);
            return TRUE;
        }
        break;
    case WM_SYSCOMMAND:
        // No other saver and no power-saving over a running saver.
        if (form.kind == FormKind::Saver &&
            ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_MONITORPOWER))
            return 0;
        break;
    case WM_CLOSE:
        // Closing any of the saver's windows closes the saver.
        if (events) Guard([&] { events->Unload(); });
        form.destroying = true;
        DestroyWindow(form.hwnd);
        return 0;
    case WM_DESTROY:
        // The program lives as long as its window (not an output's).
        if (hwnd == form.hwnd) PostQuitMessage(0);
        return 0;
    default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

WindowHandle WindowsWindows::LoadForm(FormKind kind, WindowEvents* events) {
    auto form = std::make_unique<Form>();
    form->kind = kind;
    form->events = events;
    GetCursorPos(&form->lastMouse);
    // The messages of the window's creation need nothing of the form.
    HWND hwnd = CreateWindowExW(0, kind == FormKind::Saver ? kSaverClass : kPreviewClass, L"Gravewaltz", WS_POPUP, 0, 0,
                                0, 0, nullptr, nullptr, instance_, static_cast<WindowsShared*>(this));
    if (!hwnd) {
        std::fprintf(stderr, "gravewaltz: cannot create a window (error %lu)\n", GetLastError());
        return 0;
    }
    form->hwnd = hwnd;
    const WindowHandle handle = Handle(hwnd);
    forms_[handle] = std::move(form);
    return handle;
}

void WindowsWindows::UnloadForm(WindowHandle window) {
    Form* form = Find(window);
    if (!form) return;
    form->destroying = true;
    StopFrames(window);
    DestroyOutputs(*form);
    if (IsWindow(form->hwnd)) DestroyWindow(form->hwnd);
    // The form may be the one whose message is being handled: it is kept,
    // without its window, until the platform ends.
    auto it = forms_.find(window);
    retired_.push_back(std::move(it->second));
    forms_.erase(it);
}

void WindowsWindows::SetWindowText(WindowHandle window, const std::string& text) {
    SetWindowTextW(Hwnd(window), Widen(text).c_str());
}

void WindowsWindows::SetWindowVisible(WindowHandle window, bool visible) {
    ShowWindow(Hwnd(window), visible ? SW_SHOWNA : SW_HIDE);
}

WindowHandle WindowsWindows::FindWindowByTitle(const std::string& title) {
    return Handle(FindWindowA(nullptr, title.c_str()));
}

bool WindowsWindows::GetClientRect(WindowHandle window, Rect& rect) {
    RECT r{};
    if (!::GetClientRect(Hwnd(window), &r)) return false;
    rect = Rect{r.left, r.top, r.right, r.bottom};
    return true;
}

std::int32_t WindowsWindows::GetWindowStyle(WindowHandle window) {
    return static_cast<std::int32_t>(GetWindowLongA(Hwnd(window), GWL_STYLE));
}

void WindowsWindows::SetWindowStyle(WindowHandle window, std::int32_t style) {
    // A window is a child or a pop-up, never both.
    if (style & WS_CHILD) style &= ~static_cast<std::int32_t>(WS_POPUP);
    SetWindowLongA(Hwnd(window), GWL_STYLE, style);
}

void WindowsWindows::SetParent(WindowHandle child, WindowHandle parent) {
    HWND hwnd = Hwnd(child);
    ::SetParent(hwnd, Hwnd(parent));
    if (Form* form = Find(child)) form->host = Hwnd(parent);
    if (parent == 0) {
        // Over the desktop the window is a top-level pop-up again: the
        // system leaves the child bit alone, and a child of the desktop
        // could not take the keyboard.
        const LONG style = GetWindowLongA(hwnd, GWL_STYLE);
        if (style & WS_CHILD) SetWindowLongA(hwnd, GWL_STYLE, (style & ~WS_CHILD) | static_cast<LONG>(WS_POPUP));
    }
}

void WindowsWindows::SetOwner(WindowHandle window, WindowHandle owner) {
    HWND hwnd = Hwnd(window);
    // For a child window this index names the parent, which is already the
    // owner; for a top-level window it names the owner.
    SetWindowLongPtrA(hwnd, GWLP_HWNDPARENT, static_cast<LONG_PTR>(owner));
}

void WindowsWindows::SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int cx, int cy,
                                  std::uint32_t flags) {
    HWND hwnd = Hwnd(window);
    Form* form = Find(window);
    // The saver laid topmost over the desktop covers every monitor, each in
    // its own size, rather than the primary monitor's rectangle it is given.
    if (form && form->kind == FormKind::Saver && insertAfter == placement::kTopmost && (flags & SWP_SHOWWINDOW) &&
        !(GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD)) {
        form->coversMonitors = true;
        CoverMonitors(*form);
    } else {
        ::SetWindowPos(hwnd, Hwnd(insertAfter), x, y, cx, cy, flags | SWP_FRAMECHANGED);
    }
    if (form && form->kind == FormKind::Saver && (flags & SWP_SHOWWINDOW) && !(flags & SWP_NOACTIVATE) &&
        !(GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD)) {
        SetForegroundWindow(hwnd);
        SetFocus(hwnd);
    }
}

WindowHandle WindowsWindows::GetDesktopWindow() { return Handle(::GetDesktopWindow()); }

bool WindowsWindows::GetWindowRect(WindowHandle window, Rect& rect) {
    RECT r{};
    if (!::GetWindowRect(Hwnd(window), &r)) return false;
    rect = Rect{r.left, r.top, r.right, r.bottom};
    return true;
}

int WindowsWindows::ShowCursor(bool show) { return ::ShowCursor(show ? TRUE : FALSE); }

std::int32_t WindowsDisplay::GetBitsPerPixel(WindowHandle window) {
    HWND hwnd = Hwnd(window);
    HDC dc = GetDC(hwnd);
    if (!dc) return 0;
    const int bits = GetDeviceCaps(dc, BITSPIXEL);
    ReleaseDC(hwnd, dc);
    return bits;
}

bool WindowsDisplay::EnumDisplayMode(std::int32_t index, DisplayMode& mode) {
    DEVMODEA dm{};
    dm.dmSize = sizeof dm;
    if (!EnumDisplaySettingsA(nullptr, static_cast<DWORD>(index), &dm)) return false;
    mode.bitsPerPel = static_cast<std::int16_t>(dm.dmBitsPerPel);
    mode.pelsWidth = static_cast<std::int32_t>(dm.dmPelsWidth);
    mode.pelsHeight = static_cast<std::int32_t>(dm.dmPelsHeight);
    return true;
}

ScreenMetrics WindowsDisplay::Screen() {
    HDC dc = GetDC(nullptr);
    int dpiX = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
    int dpiY = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc) ReleaseDC(nullptr, dc);
    if (dpiX <= 0) dpiX = 96;
    if (dpiY <= 0) dpiY = 96;
    ScreenMetrics m;
    m.twipsPerPixelX = 1440.0 / dpiX;
    m.twipsPerPixelY = 1440.0 / dpiY;
    m.widthTwips = GetSystemMetrics(SM_CXSCREEN) * m.twipsPerPixelX;
    m.heightTwips = GetSystemMetrics(SM_CYSCREEN) * m.twipsPerPixelY;
    return m;
}

void WindowsSystem::MessageBox(const std::string& text, const std::string& title, std::uint32_t flags) {
    std::string plain = text;
    plain.erase(std::remove(plain.begin(), plain.end(), '\r'), plain.end());
    std::fprintf(stderr, "%s: %s\n", title.c_str(), plain.c_str());
    std::fflush(stderr);
    if (MessageBoxesToStderr()) return;
    // The saver window is topmost: the box goes over it.
    const UINT style = flags | MB_SETFOREGROUND | MB_TOPMOST;
    if (IsAscii(text) && IsAscii(title)) {
        MessageBoxA(nullptr, text.c_str(), title.c_str(), style);
    } else {
        MessageBoxW(nullptr, Widen(text).c_str(), Widen(title).c_str(), style);
    }
}

void WindowsPlatform::SetPreviewPicture(WindowHandle window, const std::vector<std::uint8_t>& jpeg) {
    Form* form = Find(window);
    if (!form) return;
    if (form->picture) DeleteObject(form->picture);
    form->picture = DecodeJpeg(jpeg, form->pictureSize);
    if (!form->picture && !jpeg.empty()) std::fprintf(stderr, "gravewaltz: the preview picture cannot be decoded\n");
    InvalidateRect(form->hwnd, nullptr, FALSE);
}

}  // namespace gw

#include "platform/linux/linux_platform.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "components/midi_player.h"
#include "components/sprite_surface.h"
#include "contract/event_clock.h"
#include "platform/linux/data_folder.h"
#include "platform/linux/keyfile_store.h"
#include "platform/linux/preview_window.h"
#include "platform/linux/runtime_folder.h"
#include "platform/linux/sdl_outputs.h"
#include "platform/linux/setup_module.h"
#include "platform/linux/x11_message_box.h"
#include "contract/rnd.h"
#include "settings/setup_view.h"

namespace gw {

namespace {

namespace fs = std::filesystem;

std::uint64_t MonotonicUs() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

std::uint64_t MonotonicMs() { return MonotonicUs() / 1000; }

// The Windows virtual-key code of an SDL key.
std::int16_t VirtualKey(const SDL_Keysym& key) {
    const SDL_Keycode k = key.sym;
    if (k >= 'a' && k <= 'z') return static_cast<std::int16_t>(k - 'a' + 'A');
    if (k >= '0' && k <= '9') return static_cast<std::int16_t>(k);
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<std::int16_t>(0x70 + (k - SDLK_F1));
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return static_cast<std::int16_t>(0x61 + (k - SDLK_KP_1));
    switch (k) {
        case SDLK_BACKSPACE: return 0x08;
        case SDLK_TAB: return 0x09;
        case SDLK_RETURN: case SDLK_KP_ENTER: return 0x0D;
        case SDLK_LSHIFT: case SDLK_RSHIFT: return 0x10;
        case SDLK_LCTRL: case SDLK_RCTRL: return 0x11;
        case SDLK_LALT: case SDLK_RALT: return 0x12;
        case SDLK_PAUSE: return 0x13;
        case SDLK_CAPSLOCK: return 0x14;
        case SDLK_ESCAPE: return 0x1B;
        case SDLK_SPACE: return 0x20;
        case SDLK_PAGEUP: return 0x21;
        case SDLK_PAGEDOWN: return 0x22;
        case SDLK_END: return 0x23;
        case SDLK_HOME: return 0x24;
        case SDLK_LEFT: return 0x25;
        case SDLK_UP: return 0x26;
        case SDLK_RIGHT: return 0x27;
        case SDLK_DOWN: return 0x28;
        case SDLK_PRINTSCREEN: return 0x2C;
        case SDLK_INSERT: return 0x2D;
        case SDLK_DELETE: return 0x2E;
        case SDLK_LGUI: return 0x5B;
        case SDLK_RGUI: return 0x5C;
        case SDLK_APPLICATION: return 0x5D;
        case SDLK_KP_0: return 0x60;
        case SDLK_KP_MULTIPLY: return 0x6A;
        case SDLK_KP_PLUS: return 0x6B;
        case SDLK_KP_MINUS: return 0x6D;
        case SDLK_KP_PERIOD: return 0x6E;
        case SDLK_KP_DIVIDE: return 0x6F;
        case SDLK_NUMLOCKCLEAR: return 0x90;
        case SDLK_SCROLLLOCK: return 0x91;
        case SDLK_SEMICOLON: return 0xBA;
        case SDLK_EQUALS: return 0xBB;
        case SDLK_COMMA: return 0xBC;
        case SDLK_MINUS: return 0xBD;
        case SDLK_PERIOD: return 0xBE;
        case SDLK_SLASH: return 0xBF;
        case SDLK_BACKQUOTE: return 0xC0;
        case SDLK_LEFTBRACKET: return 0xDB;
        case SDLK_BACKSLASH: return 0xDC;
        case SDLK_RIGHTBRACKET: return 0xDD;
        case SDLK_QUOTE: return 0xDE;
        default: return static_cast<std::int16_t>(0xFF);  // a key with no code of its own
    }
}

std::int16_t ShiftState(Uint16 mod) {
    return static_cast<std::int16_t>(((mod & KMOD_SHIFT) ? 1 : 0) | ((mod & KMOD_CTRL) ? 2 : 0) |
                                     ((mod & KMOD_ALT) ? 4 : 0));
}

int XErrorIgnorer(Display*, XErrorEvent*) { return 0; }

std::string WindowTitle(Display* display, Window window) {
    std::string title;
    Atom netName = XInternAtom(display, "_NET_WM_NAME", True);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", True);
    if (netName != None && utf8 != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after,
                               &data) == Success && data) {
            title.assign(reinterpret_cast<char*>(data), count);
            XFree(data);
            if (!title.empty()) return title;
        }
    }
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

// The folder that stands for drive C.
std::string DriveC() {
    if (const char* env = std::getenv("GRAVEWALTZ_DRIVE_C"); env && *env) return env;
    return DataFolder() + "/drive_c";
}

// The display named by $DISPLAY without its screen number, as a file name:
// all screens of one display share the music.
std::string DisplayName() {
    const char* env = std::getenv("DISPLAY");
    std::string name = env ? env : "";
    const std::size_t colon = name.rfind(':');
    if (const std::size_t dot = name.find('.', colon == std::string::npos ? 0 : colon);
        colon != std::string::npos && dot != std::string::npos) {
        name.resize(dot);
    }
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

// Takes an exclusive advisory lock on the file without waiting; the file
// stays open in `fd` for another try when another process holds it.
bool TryLock(int& fd, const std::string& name) {
    if (fd < 0) fd = OpenRuntimeFile(name);
    return fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// The entry of `folder` whose name equals `name` ignoring letter case.
std::string FindIgnoringCase(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return s;
    };
    const std::string wanted = lower(name);
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string candidate = entry.path().filename().string();
        if (lower(candidate) == wanted) return candidate;
    }
    return "";
}

}  // namespace

struct LinuxPlatform::Impl {
    std::vector<std::string> args;
    // How the saver's window is had: its own, full screen (the screen-saver
    // arguments); its own in a plain window (-window, or GRAVEWALTZ_WINDOWED);
    // or another program's window, as xscreensaver gives its hacks (-root,
    // -window-id ID).
    enum class SaverWindow { FullScreen, Windowed, Foreign } saverWindow = SaverWindow::FullScreen;
    unsigned long foreignWindow = 0;  // 0 with -root: the root window
    int previewPane = -1;             // whether the foreign window is smaller than its screen; -1: not yet known
    KeyFileStore store{KeyFileStore::DefaultConfigHome()};
    UnseededRandom random;
    // The local time of the second last asked for: the scene asks for the
    // date and the time several times a frame.
    std::time_t localSecond = -1;
    std::tm local{};
    const std::tm& LocalNow() {
        const std::time_t t = std::time(nullptr);
        if (t != localSecond) {
            localtime_r(&t, &local);
            localSecond = t;
        }
        return local;
    }
    int instanceLock = -1;
    int musicLock = -1;
    bool musicRole = false;
    bool musicWaited = false;  // another instance held the music role once
    int cursorCount = 0;
    bool sdlVideo = false;
    bool videoTried = false;

    struct Form {
        WindowEvents* events = nullptr;
        SDL_Window* sdl = nullptr;
        bool foreign = false;  // another program's window: never moved, sized or hidden
        std::unique_ptr<PreviewWindow> preview;
        std::int32_t style = 0;
        SdlOutputs* outputs = nullptr;  // the sprite surface's, while its session is open
    };
    std::map<WindowHandle, Form> forms;
    WindowHandle nextHandle = 1;

    // The loop waits in whole milliseconds; a tick or a frame is delivered
    // from this long before it is due.
    static constexpr std::uint64_t kEarlyUs = 500;
    EventClock clock{&MonotonicUs, kEarlyUs};
    WindowHandle frameWindow = 0;

    bool InitVideo() {
        if (videoTried) return sdlVideo;
        videoTried = true;
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
        // SDL drops a click that comes within a few milliseconds of the
        // window gaining the focus; every press over the saver must end it.
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        sdlVideo = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        return sdlVideo;
    }

    // A window of another program that is smaller than its screen, as the
    // preview pane of xscreensaver's settings: a preview, silent and
    // without the instance lock.
    bool InPreviewPane() {
        if (saverWindow != SaverWindow::Foreign || foreignWindow == 0) return false;
        if (previewPane >= 0) return previewPane == 1;
        previewPane = 0;
        if (Display* display = XOpenDisplay(nullptr)) {
            auto old = XSetErrorHandler(XErrorIgnorer);
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, static_cast<Window>(foreignWindow), &attributes) && attributes.screen) {
                previewPane = attributes.width < WidthOfScreen(attributes.screen) ||
                              attributes.height < HeightOfScreen(attributes.screen);
            }
            XSync(display, False);
            XSetErrorHandler(old);
            XCloseDisplay(display);
        }
        return previewPane == 1;
    }

    Form* Find(WindowHandle window) {
        auto it = forms.find(window);
        return it == forms.end() ? nullptr : &it->second;
    }
};

LinuxPlatform::LinuxPlatform(int argc, char** argv) : impl_(std::make_unique<Impl>()) {
    for (int i = 1; i < argc; ++i) impl_->args.emplace_back(argv[i]);
    if (const char* windowed = std::getenv("GRAVEWALTZ_WINDOWED"); windowed && *windowed == '1' &&
        impl_->saverWindow == Impl::SaverWindow::FullScreen) {
        impl_->saverWindow = Impl::SaverWindow::Windowed;
    }
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
}

LinuxPlatform::~LinuxPlatform() {
    for (auto& [handle, form] : impl_->forms) {
        if (form.sdl) SDL_DestroyWindow(form.sdl);
    }
    impl_->forms.clear();
    if (impl_->sdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    if (impl_->instanceLock >= 0) close(impl_->instanceLock);
    if (impl_->musicLock >= 0) close(impl_->musicLock);
}

SDL_Window* LinuxPlatform::SdlWindowOf(WindowHandle window) {
    Impl::Form* form = impl_->Find(window);
    return form ? form->sdl : nullptr;
}

void LinuxPlatform::SetFrameSource(WindowHandle window, bool active) {
    impl_->frameWindow = window;
    if (!active) {
        impl_->clock.StopFrames();
        return;
    }
    // Frames follow the display's refresh where it is known, else 60 a second.
    int rate = 60;
    SDL_DisplayMode mode;
    if (Impl::Form* form = impl_->Find(window); form && form->sdl) {
        const int display = std::max(SDL_GetWindowDisplayIndex(form->sdl), 0);
        if (SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 30 && mode.refresh_rate <= 360) {
            rate = mode.refresh_rate;
        }
    }
    // The first frame is due at once.
    Impl* m = impl_.get();
    m->clock.StartFrames(1000000u / static_cast<unsigned>(rate), MonotonicUs(), [m] {
        if (Impl::Form* form = m->Find(m->frameWindow); form && form->events) form->events->FrameDue();
    });
}

void LinuxPlatform::SetOutputs(WindowHandle window, SdlOutputs* outputs) {
    if (Impl::Form* form = impl_->Find(window)) form->outputs = outputs;
}

bool LinuxPlatform::HasDisplay() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}

bool LinuxPlatform::WantsFullScreen(WindowHandle) {
    return impl_->saverWindow == Impl::SaverWindow::FullScreen;
}

std::vector<std::string> LinuxPlatform::Arguments() { return impl_->args; }

void LinuxPlatform::UseHackWindow(HackWindow how, unsigned long windowId) {
    switch (how) {
        case HackWindow::NoHack:
            break;
        case HackWindow::Root:
            impl_->saverWindow = Impl::SaverWindow::Foreign;
            impl_->foreignWindow = 0;
            if (const char* env = std::getenv("XSCREENSAVER_WINDOW")) {
                impl_->foreignWindow = std::strtoul(env, nullptr, 0);
            }
            break;
        case HackWindow::WindowId:
            impl_->saverWindow = Impl::SaverWindow::Foreign;
            impl_->foreignWindow = windowId;
            break;
        case HackWindow::Window:
            impl_->saverWindow = Impl::SaverWindow::Windowed;
            break;
    }
}

std::string LinuxPlatform::DisplayProblem(bool saver) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return "(DISPLAY is not set)";
    Display* display = XOpenDisplay(nullptr);
    if (!display) return name;
    XCloseDisplay(display);
    if (!saver) return "";
    if (!impl_->InitVideo()) return std::string(name) + " (" + SDL_GetError() + ")";
    // SDL goes on to a driver that shows nothing when it cannot reach the
    // display; that is only right when it was asked for first.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver == "offscreen" || driver == "dummy") {
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        std::string first = asked ? asked : "";
        first = first.substr(0, first.find(','));
        if (first != driver) return std::string(name) + " (SDL fell back to its " + driver + " video driver)";
    }
    return "";
}

std::string LinuxPlatform::CommandLine() {
    std::string line;
    for (const auto& a : impl_->args) {
        if (!line.empty()) line += ' ';
        line += a;
    }
    return line;
}

WindowHandle LinuxPlatform::LoadForm(FormKind kind, WindowEvents* events) {
    const WindowHandle handle = impl_->nextHandle++;
    Impl::Form form;
    form.events = events;
    if (kind == FormKind::Saver) {
        if (impl_->InitVideo()) {
            if (impl_->saverWindow == Impl::SaverWindow::Foreign) {
                unsigned long xid = impl_->foreignWindow;
                if (xid == 0) {
                    if (Display* display = XOpenDisplay(nullptr)) {
                        xid = DefaultRootWindow(display);
                        XCloseDisplay(display);
                    }
                }
                form.sdl = SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(xid)));
                form.foreign = true;
            } else {
                Uint32 flags = SDL_WINDOW_HIDDEN;
                if (impl_->saverWindow == Impl::SaverWindow::FullScreen) {
                    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
                }
                form.sdl = SDL_CreateWindow("Gravewaltz", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1024, 768,
                                            flags);
            }
            if (!form.sdl) std::fprintf(stderr, "gravewaltz: cannot create the saver window: %s\n", SDL_GetError());
        }
    } else {
        form.preview = std::make_unique<PreviewWindow>();
    }
    impl_->forms.emplace(handle, std::move(form));
    return handle;
}

void LinuxPlatform::UnloadForm(WindowHandle window) {
    Impl::Form* form = impl_->Find(window);
    if (!form) return;
    if (form->sdl) SDL_DestroyWindow(form->sdl);  // a foreign X window itself stays
    if (impl_->frameWindow == window) impl_->clock.StopFrames();
    impl_->forms.erase(window);
}

void LinuxPlatform::SetWindowText(WindowHandle window, const std::string& text) {
    Impl::Form* form = impl_->Find(window);
    if (!form) return;
    // Another program's window keeps its own title.
    if (form->sdl && !form->foreign) SDL_SetWindowTitle(form->sdl, text.c_str());
    if (form->preview) form->preview->SetTitle(text);
}

void LinuxPlatform::SetWindowVisible(WindowHandle window, bool visible) {
    Impl::Form* form = impl_->Find(window);
    if (form && form->sdl && !form->foreign) {
        if (visible) SDL_ShowWindow(form->sdl);
        else SDL_HideWindow(form->sdl);
        if (form->outputs && visible) form->outputs->Show(false);
        if (form->outputs && !visible) form->outputs->Hide();
    }
}

WindowHandle LinuxPlatform::FindWindowByTitle(const std::string& title) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 0;
    auto old = XSetErrorHandler(XErrorIgnorer);
    WindowHandle found = 0;
    // Top-level windows are the root's children, or under a reparenting
    // window manager the children of its frames.
    Window root = DefaultRootWindow(display);
    Window rootReturn, parentReturn;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, root, &rootReturn, &parentReturn, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i) {
            if (WindowTitle(display, children[i]) == title) {
                found = static_cast<WindowHandle>(children[i]);
                break;
            }
            Window* inner = nullptr;
            unsigned int innerCount = 0;
            if (XQueryTree(display, children[i], &rootReturn, &parentReturn, &inner, &innerCount)) {
                for (unsigned int j = 0; j < innerCount; ++j) {
                    if (WindowTitle(display, inner[j]) == title) {
                        found = static_cast<WindowHandle>(inner[j]);
                        break;
                    }
                }
                if (inner) XFree(inner);
            }
        }
        if (children) XFree(children);
    }
    XSync(display, False);
    XSetErrorHandler(old);
    XCloseDisplay(display);
    return found;
}

bool LinuxPlatform::GetClientRect(WindowHandle window, Rect& rect) {
    if (window == 0) return false;
    if (Impl::Form* form = impl_->Find(window); form && form->sdl) {
        int w = 0, h = 0;
        SDL_GetWindowSize(form->sdl, &w, &h);
        rect = Rect{0, 0, w, h};
        return true;
    }
    int w = 0, h = 0;
    if (!PreviewWindow::HostClientSize(static_cast<unsigned long>(window), w, h)) return false;
    rect = Rect{0, 0, w, h};
    return true;
}

std::int32_t LinuxPlatform::GetWindowStyle(WindowHandle window) {
    Impl::Form* form = impl_->Find(window);
    return form ? form->style : 0;
}

void LinuxPlatform::SetWindowStyle(WindowHandle window, std::int32_t style) {
    // X11 has no window styles: the child bit only matters through the parent.
    if (Impl::Form* form = impl_->Find(window)) form->style = style;
}

void LinuxPlatform::SetParent(WindowHandle child, WindowHandle parent) {
    Impl::Form* form = impl_->Find(child);
    if (form && form->preview && parent != 0) form->preview->Embed(static_cast<unsigned long>(parent));
    // The saver window over the desktop (parent 0) stays a top-level window.
}

void LinuxPlatform::SetOwner(WindowHandle, WindowHandle) {
    // Owner windows have no X11 counterpart beyond the parent.
}

void LinuxPlatform::SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int cx, int cy,
                                 std::uint32_t flags) {
    Impl::Form* form = impl_->Find(window);
    if (!form) return;
    if (form->preview) {
        form->preview->Place(x, y, cx, cy, (flags & placement::kShowWindow) != 0);
        return;
    }
    if (!form->sdl || form->foreign) return;
    // The windowed mode keeps its own size; the full-screen window already
    // covers the display.
    const bool fullScreen = (SDL_GetWindowFlags(form->sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (insertAfter == placement::kTopmost && fullScreen) SDL_SetWindowAlwaysOnTop(form->sdl, SDL_TRUE);
    if (flags & placement::kShowWindow) {
        if (form->outputs) form->outputs->Show(insertAfter == placement::kTopmost && fullScreen);
        SDL_ShowWindow(form->sdl);
        SDL_RaiseWindow(form->sdl);
    }
}

WindowHandle LinuxPlatform::GetDesktopWindow() { return -2; }

bool LinuxPlatform::GetWindowRect(WindowHandle window, Rect& rect) {
    if (window == GetDesktopWindow()) {
        if (impl_->sdlVideo) {
            SDL_Rect bounds;
            if (SDL_GetDisplayBounds(0, &bounds) == 0) {
                rect = Rect{0, 0, bounds.w, bounds.h};
                return true;
            }
        }
        Display* display = XOpenDisplay(nullptr);
        if (!display) return false;
        rect = Rect{0, 0, DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display))};
        XCloseDisplay(display);
        return true;
    }
    return GetClientRect(window, rect);
}

int LinuxPlatform::ShowCursor(bool show) {
    impl_->cursorCount += show ? 1 : -1;
    if (impl_->sdlVideo) SDL_ShowCursor(impl_->cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return impl_->cursorCount;
}

void LinuxPlatform::SetScreenSaverRunning(bool) {
    // Linux keeps no such flag; SDL already keeps the system's own blanking
    // away while the saver's window is up.
}

bool LinuxPlatform::PreviousInstance() {
    // A lock on a file in the user's own runtime folder, held until the
    // process ends, however it ends. Only the full-screen saver takes it,
    // not a preview in xscreensaver's settings.
    if (impl_->instanceLock >= 0 || impl_->InPreviewPane()) return false;
    int fd = -1;
    if (TryLock(fd, "gravewaltz.lock")) {
        impl_->instanceLock = fd;
        return false;
    }
    if (fd < 0) return false;  // no folder of the user's own: nothing to go by
    close(fd);
    return true;
}

bool LinuxPlatform::TakeMusicRole(std::int16_t& position) {
    if (impl_->InPreviewPane()) return false;
    if (impl_->musicRole) return true;
    // One player per user and display: the lock is held until this process
    // ends; whoever polls next after that takes it over.
    if (!TryLock(impl_->musicLock, "gravewaltz-music-" + DisplayName() + ".lock")) {
        if (impl_->musicLock < 0) return true;  // without a folder to lock in, every instance plays
        impl_->musicWaited = true;
        return false;
    }
    impl_->musicRole = true;
    // Only an instance that waited while another played goes on where that
    // one stopped; a saver that finds no player starts the playlist afresh,
    // whatever an earlier run left in the file.
    char text[8] = {};
    if (impl_->musicWaited && pread(impl_->musicLock, text, sizeof text - 1, 0) > 0) {
        const long recorded = std::strtol(text, nullptr, 10);
        if (recorded >= 1 && recorded <= 7) position = static_cast<std::int16_t>(recorded);
    }
    return true;
}

void LinuxPlatform::RecordMusicPosition(std::int16_t position) {
    if (!impl_->musicRole) return;
    // A position that cannot be written only means that the next player
    // starts the playlist from the top.
    const std::string text = std::to_string(position) + "\n";
    const bool written = ftruncate(impl_->musicLock, 0) == 0 &&
                         pwrite(impl_->musicLock, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
    (void)written;
}

void LinuxPlatform::ChangePassword(WindowHandle) {
    MessageBox("The screen is locked with your account's own password, which the system manages.\r\n"
               "Gravewaltz keeps no password of its own.",
               "Gravewaltz", msgbox::kOk | msgbox::kIconInformation);
}

std::int32_t LinuxPlatform::GetBitsPerPixel(WindowHandle) {
    SDL_DisplayMode mode;
    if (impl_->sdlVideo && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        return static_cast<std::int32_t>(SDL_BITSPERPIXEL(mode.format));
    }
    return 0;
}

bool LinuxPlatform::EnumDisplayMode(std::int32_t index, DisplayMode& mode) {
    if (!impl_->sdlVideo) return false;
    // The desktop's own mode comes first; then every mode the display offers.
    SDL_DisplayMode m;
    if (index == 0) {
        if (SDL_GetDesktopDisplayMode(0, &m) != 0) return false;
    } else if (index - 1 >= SDL_GetNumDisplayModes(0) || SDL_GetDisplayMode(0, index - 1, &m) != 0) {
        return false;
    }
    mode.bitsPerPel = static_cast<std::int16_t>(SDL_BITSPERPIXEL(m.format));
    mode.pelsWidth = m.w;
    mode.pelsHeight = m.h;
    return true;
}

ScreenMetrics LinuxPlatform::Screen() {
    Rect desktop;
    GetWindowRect(GetDesktopWindow(), desktop);
    return ScreenMetrics{desktop.right * 15.0, desktop.bottom * 15.0, 15, 15};
}

void LinuxPlatform::MessageBox(const std::string& text, const std::string& title, std::uint32_t flags) {
    std::string plain = text;
    plain.erase(std::remove(plain.begin(), plain.end(), '\r'), plain.end());
    std::fprintf(stderr, "%s: %s\n", title.c_str(), plain.c_str());
    const char* mode = std::getenv("GRAVEWALTZ_MESSAGE_BOX");
    if ((mode && std::string(mode) == "stderr") || !HasDisplay()) return;
    // The full-screen window steps aside so that the box can be seen.
    for (auto& [handle, form] : impl_->forms) {
        if (form.sdl) {
            SDL_SetWindowAlwaysOnTop(form.sdl, SDL_FALSE);
            SDL_MinimizeWindow(form.sdl);
        }
        if (form.outputs) form.outputs->Minimize();
    }
    const MessageIcon icon = (flags & msgbox::kIconCritical)      ? MessageIcon::Critical
                             : (flags & msgbox::kIconInformation) ? MessageIcon::Information
                                                                  : MessageIcon::Plain;
    ShowX11MessageBox(plain, title, icon);
}

TimerId LinuxPlatform::CreateTimer(std::uint32_t intervalMs, bool enabled, std::function<void()> onTick) {
    return impl_->clock.CreateTimer(intervalMs, enabled, std::move(onTick));
}

void LinuxPlatform::SetTimerEnabled(TimerId timer, bool enabled) { impl_->clock.SetTimerEnabled(timer, enabled); }

bool LinuxPlatform::TimerEnabled(TimerId timer) { return impl_->clock.TimerEnabled(timer); }

std::uint32_t LinuxPlatform::GetTickCount() {
    static const std::uint32_t offset = [] {
        const char* env = std::getenv("GRAVEWALTZ_TICK_OFFSET");  // to try the counter's wrap
        return env ? static_cast<std::uint32_t>(std::strtoul(env, nullptr, 0)) : 0u;
    }();
    return static_cast<std::uint32_t>(MonotonicMs()) + offset;
}

double LinuxPlatform::SecondsSinceMidnight() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm local;
    localtime_r(&ts.tv_sec, &local);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + static_cast<double>(ts.tv_nsec) / 1e9;
}

std::string LinuxPlatform::FormatDate(const std::string& pattern) {
    const std::tm& local = impl_->LocalNow();
    if (pattern == "d") return std::to_string(local.tm_mday);
    const char* format = pattern == "dddd" ? "%A" : pattern == "mmm" ? "%b" : nullptr;
    if (!format) return pattern;
    char text[128];
    const std::size_t n = std::strftime(text, sizeof text, format, &local);
    return std::string(text, n);
}

std::string LinuxPlatform::FormatTime() {
    const std::tm& local = impl_->LocalNow();
    char text[128];
    const std::size_t n = std::strftime(text, sizeof text, "%X", &local);
    return std::string(text, n);
}

float LinuxPlatform::Rnd() { return impl_->random.Next(); }

std::string LinuxPlatform::ResolvePath(const std::string& path) {
    std::string rest;
    if (path.size() >= 3 && (path[0] == 'C' || path[0] == 'c') && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) {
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
        pos = end + 1;
        if (part.empty() || part == ".") {
            if (end == rest.size()) break;
            continue;
        }
        if (part == "..") return "";  // nothing outside drive C
        std::error_code ec;
        if (fs::exists(resolved / part, ec)) {
            resolved /= part;
        } else {
            const std::string match = FindIgnoringCase(resolved, part);
            resolved /= match.empty() ? part : match;
        }
        if (end == rest.size()) break;
    }
    return resolved.string();
}

std::string LinuxPlatform::GetSetting(const std::string& app, const std::string& section, const std::string& key,
                                      const std::string& def) {
    return impl_->store.Get(app, section, key, def);
}

void LinuxPlatform::SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                                const std::string& value) {
    impl_->store.Set(app, section, key, value);
}

std::unique_ptr<SpriteSurface> LinuxPlatform::CreateSpriteSurface(WindowHandle window) {
    return CreateSdlSpriteSurface(*this, window);
}

std::unique_ptr<MidiPlayer> LinuxPlatform::CreateMidiPlayer(WindowHandle) { return CreateFluidMidiPlayer(*this); }

std::unique_ptr<SetupView> LinuxPlatform::CreateSetupView() {
    return LoadSetupView();
}

void LinuxPlatform::SetPreviewPicture(WindowHandle window, const std::vector<std::uint8_t>& jpeg) {
    if (Impl::Form* form = impl_->Find(window); form && form->preview) form->preview->SetPicture(jpeg);
}

int LinuxPlatform::RunMessageLoop() {
    Impl& m = *impl_;
    // The preview lives until its host window is gone.
    for (auto& [handle, form] : m.forms) {
        if (form.preview) return form.preview->RunUntilHostGone();
    }
    if (!m.sdlVideo) return 0;
    for (;;) {
        const std::uint64_t nowMs = MonotonicMs();
        // The first whole millisecond at which a tick or a frame counts as
        // due, so that the wait never ends just short of it and spins.
        std::uint64_t wake = nowMs + 1000;
        if (const auto due = m.clock.NextDueUs()) wake = std::min(wake, (*due + 999) / 1000);
        // Input goes to the saver window.
        WindowEvents* events = nullptr;
        for (auto& [handle, f] : m.forms) {
            if (f.sdl && f.events) events = f.events;
        }

        SDL_Event event;
        const int timeout = wake > nowMs ? static_cast<int>(wake - nowMs) : 0;
        if (SDL_WaitEventTimeout(&event, timeout) && events != nullptr) {
            switch (event.type) {
                case SDL_KEYDOWN:
                    events->KeyDown(VirtualKey(event.key.keysym), ShiftState(event.key.keysym.mod));
                    break;
                case SDL_MOUSEMOTION:
                    // SDL reports the pointer's place when the window appears,
                    // with no movement: that is not a move of the mouse.
                    if (event.motion.xrel != 0 || event.motion.yrel != 0) events->MouseMoved();
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    events->MouseButton();
                    break;
                case SDL_WINDOWEVENT:
                    // The keyboard moving to another of the saver's windows
                    // (those on the other displays) is no lost focus.
                    if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && SDL_GetKeyboardFocus() == nullptr) {
                        events->LostFocus();
                    }
                    if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                        events->Unload();
                        return 0;
                    }
                    break;
                case SDL_QUIT:
                    events->Unload();
                    return 0;
                default:
                    break;
            }
        }
        // Then whatever has fallen due, so that a stream of input never holds
        // back the timers and the frames.
        m.clock.RunDue();
    }
}

}  // namespace gw

// The Linux back end: its state, the command line, the display, time and
// chance and the hosted components. The windows, the message loop, the
// message boxes, the instance locks and the settings store have files of
// their own (linux_windows.cpp, linux_message_loop.cpp,
// linux_message_boxes.cpp, instance_locks.cpp, keyfile_store.cpp).
#include "platform/linux/linux_platform.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <glib.h>
#include <langinfo.h>
#include <unistd.h>
#include <wayland-client-core.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

#include "components/midi_player.h"
#include "components/sprite_surface.h"
#include "platform/linux/drive_c_paths.h"
#include "platform/linux/fluid_midi_player.h"
#include "platform/linux/display_name.h"
#include "platform/linux/linux_platform_impl.h"
#include "platform/linux/sdl_saver_window.h"
#include "platform/linux/setup_module.h"
#include "platform/linux/x11_foreign_windows.h"
#include "settings/setup_view.h"

namespace gw {

namespace {

// What SDL's video needs no time for, as the saver uses it: it reads keys,
// not text, so the input method gets an empty table of compose sequences
// (the locale's own takes milliseconds to read); and where no session bus
// is known, none is started for the display (libdbus would run dbus-launch,
// tens of milliseconds, and leave a bus behind) only for SDL to find no
// input-method server on it. The saver, being the screen saver, has nothing
// to ask of the bus.
class QuietVideoStart {
public:
    QuietVideoStart() {
        if (const char* compose = std::getenv("XCOMPOSEFILE")) savedCompose_ = compose;
        setenv("XCOMPOSEFILE", "/dev/null", 1);
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        std::error_code ec;
        if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr &&
            (runtime == nullptr || !std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec))) {
            setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        }
    }
    ~QuietVideoStart() {
        if (savedCompose_.empty()) unsetenv("XCOMPOSEFILE");
        else setenv("XCOMPOSEFILE", savedCompose_.c_str(), 1);
    }
    QuietVideoStart(const QuietVideoStart&) = delete;
    QuietVideoStart& operator=(const QuietVideoStart&) = delete;

private:
    std::string savedCompose_;
};

}  // namespace

bool LinuxState::InitVideo() {
    if (videoTried) return sdlVideo;
    videoTried = true;
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    // SDL drops a click that comes within a few milliseconds of the
    // window gaining the focus; every press over the saver must end it.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    const QuietVideoStart quiet;
    sdlVideo = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    return sdlVideo;
}

LinuxShared::LinuxShared() : impl_(std::make_unique<Impl>()) {}
LinuxShared::~LinuxShared() = default;

LinuxPlatform::LinuxPlatform(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) impl_->args.emplace_back(argv[i]);
    if (const char* windowed = std::getenv("GRAVEWALTZ_WINDOWED");
        windowed && *windowed == '1' && impl_->saverWindow == Impl::SaverWindow::FullScreen) {
        impl_->saverWindow = Impl::SaverWindow::Windowed;
    }
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
}

LinuxPlatform::~LinuxPlatform() {
    // Windows go before the video subsystem that owns them; clearing the forms then destroys the
    // preview windows as well. The lock descriptors are closed last, so the locks are held until
    // the windows are gone.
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

std::string LinuxPlatform::ResolvePath(const std::string& path) { return ResolveDriveCPath(path); }

std::vector<std::string> LinuxStartUp::Arguments() { return impl_->args; }

void LinuxStartUp::UseHackWindow(HackWindow how, unsigned long windowId) {
    switch (how) {
    case HackWindow::NoHack: break;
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
    case HackWindow::Window: impl_->saverWindow = Impl::SaverWindow::Windowed; break;
    }
}

std::string LinuxStartUp::DisplayProblem(DisplayUse use) {
    // An X display where one is named (XWayland's too), else a Wayland one.
    const NamedDisplays named = DisplaysNamed();
    if (!named.Any()) return "(neither DISPLAY nor WAYLAND_DISPLAY is set)";
    const std::string name = named.OnX() ? named.x : named.wayland;
    if (named.OnX()) {
        Display* display = XOpenDisplay(nullptr);
        if (!display) return name;
        XCloseDisplay(display);
    } else {
        // What draws into a window of another program needs that window's
        // X id: Wayland has no such thing.
        if (use == DisplayUse::Preview) {
            return name +
                   " (the preview draws into an X window, and DISPLAY is not set: a Wayland display alone "
                   "has none)";
        }
        if (use == DisplayUse::Saver && impl_->saverWindow == Impl::SaverWindow::Foreign) {
            return name + " (--root and --window-id draw into an X window, and DISPLAY is not set: a Wayland " +
                   "display alone has none)";
        }
        wl_display* connection = wl_display_connect(nullptr);
        if (!connection) return name;
        wl_display_disconnect(connection);
    }
    if (use != DisplayUse::Saver) return "";
    if (!impl_->InitVideo()) return name + " (" + SDL_GetError() + ")";
    // SDL goes on to a driver that shows nothing when it cannot reach the
    // display; that is only right when it was asked for first.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver == "offscreen" || driver == "dummy") {
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        std::string first = asked ? asked : "";
        first = first.substr(0, first.find(','));
        if (first != driver) return name + " (SDL fell back to its " + driver + " video driver)";
    }
    return "";
}

std::string LinuxStartUp::CommandLine() {
    std::string line;
    for (const auto& a : impl_->args) {
        if (!line.empty()) line += ' ';
        line += a;
    }
    return line;
}

std::int32_t LinuxDisplay::GetBitsPerPixel(WindowHandle) {
    SDL_DisplayMode mode;
    if (impl_->sdlVideo && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        return static_cast<std::int32_t>(SDL_BITSPERPIXEL(mode.format));
    }
    return 0;
}

bool LinuxDisplay::EnumDisplayMode(std::int32_t index, DisplayMode& mode) {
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

ScreenMetrics LinuxDisplay::Screen() {
    Rect desktop;
    GetWindowRect(GetDesktopWindow(), desktop);
    return ScreenMetrics{desktop.right * 15.0, desktop.bottom * 15.0, 15, 15};
}

std::uint32_t LinuxClock::GetTickCount() {
    static const std::uint32_t offset = [] {
        const char* env = std::getenv("GRAVEWALTZ_TICK_OFFSET");  // to try the counter's wrap
        return env ? static_cast<std::uint32_t>(std::strtoul(env, nullptr, 0)) : 0u;
    }();
    return static_cast<std::uint32_t>(MonotonicMs()) + offset;
}

double LinuxClock::SecondsSinceMidnight() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm local;
    localtime_r(&ts.tv_sec, &local);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + static_cast<double>(ts.tv_nsec) / 1e9;
}

namespace {

// The local time formatted in the user's language, as UTF-8 text: strftime
// writes the locale's own character set (ISO-8859-1, EUC-JP ...), which is
// converted; what does not convert is repaired rather than drawn as boxes.
std::string FormatLocal(const char* format, const std::tm& local) {
    char text[256];
    const std::size_t n = std::strftime(text, sizeof text, format, &local);
    const char* charset = nl_langinfo(CODESET);
    if (charset == nullptr || g_ascii_strcasecmp(charset, "UTF-8") == 0 || g_ascii_strcasecmp(charset, "utf8") == 0) {
        return std::string(text, n);
    }
    gsize written = 0;
    gchar* utf8 = g_convert(text, static_cast<gssize>(n), "UTF-8", charset, nullptr, &written, nullptr);
    if (utf8 == nullptr) utf8 = g_utf8_make_valid(text, static_cast<gssize>(n));
    std::string result = utf8;
    g_free(utf8);
    return result;
}

}  // namespace

std::string LinuxClock::FormatDate(const std::string& pattern) {
    const std::tm& local = impl_->LocalNow();
    if (pattern == "d") return std::to_string(local.tm_mday);
    const char* format = pattern == "dddd" ? "%A" : pattern == "mmm" ? "%b" : nullptr;
    if (!format) return pattern;
    return FormatLocal(format, local);
}

std::string LinuxClock::FormatTime() { return FormatLocal("%X", impl_->LocalNow()); }

float LinuxClock::Rnd() { return impl_->random.Next(); }

std::unique_ptr<SpriteSurface> LinuxPlatform::CreateSpriteSurface(WindowHandle window) {
    Impl* m = impl_.get();
    SdlSaverWindow saver;
    saver.handle = window;
    saver.sdl = SdlWindowOf(window);
    saver.fullScreen = m->saverWindow == Impl::SaverWindow::FullScreen;
    saver.setOutputs = [m, window](SdlOutputs* outputs) {
        if (Impl::Form* form = m->Find(window)) form->outputs = outputs;
    };
    return CreateSdlSpriteSurface(
        std::move(saver), [this](const std::string& path) { return ResolvePath(path); },
        [this] { return GetTickCount(); }, FramePacerOf(window));
}

std::unique_ptr<MidiPlayer> LinuxPlatform::CreateMidiPlayer(WindowHandle) {
    return CreateFluidMidiPlayer([this](const std::string& path) { return ResolvePath(path); });
}

std::unique_ptr<SetupView> LinuxPlatform::CreateSetupView() { return LoadSetupView(); }

void LinuxPlatform::SetPreviewPicture(WindowHandle window, const std::vector<std::uint8_t>& jpeg) {
    // A saver form has no preview, so for it, as for an unknown handle, the picture is ignored.
    if (Impl::Form* form = impl_->Find(window); form && form->preview) form->preview->SetPicture(jpeg);
}

}  // namespace gw

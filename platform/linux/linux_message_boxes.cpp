// The message boxes of the Linux back end: every message goes to stderr, and
// where a display can be reached it is also shown in a box of its own
// (x11_message_box.cpp; on Wayland without X, sdl_message_box.cpp), unless
// GRAVEWALTZ_MESSAGE_BOX=stderr.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/linux/linux_platform_impl.h"
#include "platform/linux/sdl_outputs.h"
#include "platform/linux/sdl_message_box.h"
#include "platform/linux/x11_message_box.h"

namespace gw {

namespace {

// True when an X11 or Wayland display is named.
bool HasDisplay() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}

}  // namespace

void LinuxSystem::ChangePassword(WindowHandle) {
    MessageBox(
        "The screen is locked with your account's own password, which the system manages.\r\n"
        "Gravewaltz keeps no password of its own.",
        "Gravewaltz", msgbox::kOk | msgbox::kIconInformation);
}

void LinuxSystem::MessageBox(const std::string& text, const std::string& title, std::uint32_t flags) {
    std::string plain = text;
    plain.erase(std::remove(plain.begin(), plain.end(), '\r'), plain.end());
    std::fprintf(stderr, "%s: %s\n", title.c_str(), plain.c_str());
    const char* mode = std::getenv("GRAVEWALTZ_MESSAGE_BOX");
    if ((mode && std::string(mode) == "stderr") || !HasDisplay()) return;
    const char* x = std::getenv("DISPLAY");
    const bool onX = x && *x;
    // The full-screen window steps aside so that the box can be seen. A
    // Wayland compositor may ignore a window that asks to be minimised,
    // and shows nothing over a full-screen one: there it hides.
    for (auto& [handle, form] : impl_->forms) {
        if (form.sdl && onX) {
            SDL_SetWindowAlwaysOnTop(form.sdl, SDL_FALSE);
            SDL_MinimizeWindow(form.sdl);
        }
        if (form.sdl && !onX && !form.foreign) SDL_HideWindow(form.sdl);
        if (form.outputs && onX) form.outputs->Minimize();
        if (form.outputs && !onX) form.outputs->Hide();
    }
    const MessageIcon icon = (flags & msgbox::kIconCritical)      ? MessageIcon::Critical
                             : (flags & msgbox::kIconInformation) ? MessageIcon::Information
                                                                  : MessageIcon::Plain;
    if (onX) {
        ShowX11MessageBox(plain, title, icon);
    } else if (impl_->InitVideo()) {
        ShowSdlMessageBox(plain, title, icon);
    }
}

}  // namespace gw

// The message boxes of the Linux back end: every message goes to stderr, and
// where a display can be reached it is also shown in a box of its own
// (x11_message_box.cpp; on Wayland without X, sdl_message_box.cpp; both in
// the message box module, message_box_module.h), unless
// GRAVEWALTZ_MESSAGE_BOX=stderr.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/linux/linux_platform_impl.h"
#include "platform/linux/message_box_module.h"
#include "platform/linux/display_name.h"
#include "platform/linux/module_loader.h"
#include "platform/linux/sdl_outputs.h"

namespace gw {

namespace {

// Shows the box from its module, loaded by the first box. When the module
// cannot be had, one line says so (the message itself is on stderr).
void ShowBox(const std::string& text, const std::string& title, MessageIcon icon, bool onX) {
    using Show = bool (*)(const std::string&, const std::string&, MessageIcon, bool);
    static std::string why;
    static const Show show = reinterpret_cast<Show>(
        LoadModuleEntry("gravewaltz-message-box.so", "gw_show_message_box", why));
    if (show == nullptr) {
        std::fprintf(stderr, "gravewaltz: the message box cannot be shown: %s\n", why.c_str());
        return;
    }
    show(text, title, icon, onX);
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
    const NamedDisplays named = DisplaysNamed();
    if ((mode && std::string(mode) == "stderr") || !named.Any()) return;
    const bool onX = named.OnX();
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
    if (onX || impl_->InitVideo()) ShowBox(plain, title, icon, onX);
}

}  // namespace gw

// The message box module's entry point. See message_box_module.h.
#include "platform/linux/message_box_module.h"

#include "platform/linux/sdl_message_box.h"
#include "platform/linux/x11_message_box.h"

// C linkage gives the entry a plain name that dlsym can find, and default visibility keeps it
// exported. The parameters are still C++ types, so program and module must be built alike.
extern "C" __attribute__((visibility("default"))) bool gw_show_message_box(const std::string& text,
                                                                           const std::string& title,
                                                                           gw::MessageIcon icon, bool onX) {
    return onX ? gw::ShowX11MessageBox(text, title, icon) : gw::ShowSdlMessageBox(text, title, icon);
}

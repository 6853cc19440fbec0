// The message box in a window of SDL's, for displays that are not X11
// (Wayland): the same picture as the X11 box (message_box_picture.h), and
// the same keys and button.
#pragma once

#include <string>

#include "platform/linux/message_box_picture.h"

namespace gw {

// Shows `text` under `title` and returns once the user has closed the box:
// OK, Enter, Space, Escape or the close box. SDL's video must be up; false,
// having shown nothing, when the window cannot be made or SDL's driver shows
// nothing (offscreen, dummy). Events of the
// program's other windows that come meanwhile are dropped.
bool ShowSdlMessageBox(const std::string& text, const std::string& title, MessageIcon icon);

}  // namespace gw

// The message box of the Linux back end: a small X window that the program
// draws itself, so that it can be read on any visual, a 256-colour display
// included, where toolkits draw nothing but black.
#pragma once

#include <string>

#include "platform/linux/message_box_picture.h"

namespace gw {

// Shows `text` (lines parted by line feeds) under `title` with the icon and
// an OK button, and returns once the user has closed it: OK, Enter, Space,
// Escape, the close box, or the window destroyed by another program.
// Returns false, having shown nothing, when no display can be opened.
bool ShowX11MessageBox(const std::string& text, const std::string& title, MessageIcon icon);

}  // namespace gw

// The message box (x11_message_box.h, sdl_message_box.h and the picture they
// show) lives in a module of its own, gravewaltz-message-box.so
// (module_loader.h), loaded when the first box is shown: a saver that shows
// none never maps Pango, cairo and their libraries.
#pragma once

#include <string>

#include "platform/linux/message_box_picture.h"

// The module's one entry point: shows the box on the X display, or else in
// a window of SDL's (whose video must be up), and returns once it is
// closed; false when it could show nothing.
extern "C" bool gw_show_message_box(const std::string& text, const std::string& title, gw::MessageIcon icon, bool onX);

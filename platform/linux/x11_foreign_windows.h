// What the Linux back end asks of other programs' X11 windows, each time on
// a display connection of its own that ignores errors (a window may vanish
// while it is looked at).
#pragma once

#include <string>

struct _XDisplay;

namespace gw {

// A top-level window with exactly this title (its _NET_WM_NAME, else its
// WM_NAME), else 0. Under a reparenting window manager the windows inside
// its frames count as top-level.
unsigned long FindTopLevelWindow(const std::string& title);

// Whether the window is smaller than its screen (as the preview pane of
// xscreensaver's settings is); false when it cannot be told.
bool SmallerThanItsScreen(unsigned long window);

// Whether the window exists on the display.
bool WindowExists(unsigned long window);

// Lets the saver draw into another program's window on `display` (the
// connection SDL reads its events from): the window's exposures and its
// destruction are reported there too, and from now on an error about the
// window (it may vanish at any time, and requests already on their way
// then fail) no longer ends the program (x11_window_gone.h). False when the
// window is gone already.
bool WatchForeignWindow(_XDisplay* display, unsigned long window);

}  // namespace gw

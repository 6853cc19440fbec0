// What the Linux back end asks of other programs' X11 windows, each time on
// a display connection of its own that ignores errors (a window may vanish
// while it is looked at).
#pragma once

#include <string>

namespace gw {

// A top-level window with exactly this title (its _NET_WM_NAME, else its
// WM_NAME), else 0. Under a reparenting window manager the windows inside
// its frames count as top-level.
unsigned long FindTopLevelWindow(const std::string& title);

// Whether the window is smaller than its screen (as the preview pane of
// xscreensaver's settings is); false when it cannot be told.
bool SmallerThanItsScreen(unsigned long window);

}  // namespace gw

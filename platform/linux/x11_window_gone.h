// The settings dialog's window destroyed by another program: the requests
// GTK still sends for it fail with BadWindow (or BadDrawable, for drawing
// on it and making pixmaps for it), and GDK ends the program for
// any such error that it did not expect. GDK swaps the process's X error
// handler in and out around its own requests, so the errors are caught
// before any handler, on the display's own error hook.
#pragma once

#include <X11/Xlib.h>

namespace gw {

// From now on a BadWindow or BadDrawable error for `window` on `display` is
// dropped: only
// another program can have destroyed the dialog's own window, and the
// error may be read before the window's destroy event is handled.
void DropErrorsOfWindowGone(Display* display, XID window);
// The window is known to be gone: every such error is dropped, since
// GTK goes on with requests for the window's parts too.
void MarkWindowGone();

}  // namespace gw

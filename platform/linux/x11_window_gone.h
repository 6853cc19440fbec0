// Windows another program may destroy while this one still sends requests
// for them: the settings dialog's own window, and the window of another
// program that the saver draws into. Those requests fail with BadWindow (or
// BadDrawable, for drawing on the window and making pixmaps for it), and an
// error handler ends the program for errors it did not expect. GDK and SDL
// swap the process's X error handler in and out, so the errors are caught
// before any handler, on the display's own error hook.
#pragma once

#include <X11/Xlib.h>

namespace gw {

// From now on a BadWindow or BadDrawable error for `window` on `display` is
// dropped: the window is another program's to destroy, and the error may be
// read before the window's destroy event is handled. The windows watched
// are all on one display.
void DropErrorsOfWindowGone(Display* display, XID window);
// The dialog's window is known to be gone: every such error is dropped,
// since GTK goes on with requests for the window's parts too.
void MarkWindowGone();

}  // namespace gw

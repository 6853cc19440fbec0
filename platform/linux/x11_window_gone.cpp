// The display's error hook for the dialog's window destroyed from outside.
// See x11_window_gone.h.

#include "platform/linux/x11_window_gone.h"

#include <X11/Xlibint.h>
#include <X11/Xproto.h>

// Xlib's internal header defines these for its own use.
#undef min
#undef max

namespace gw {

namespace {

using WireToError = Bool (*)(Display*, XErrorEvent*, xError*);

XID watched = 0;
bool gone = false;
Display* hooked = nullptr;

// Xlib turns every error of these codes that the display reads into an
// error event through this, before any error handler sees it, whether the
// error came with a reply or on its own; false drops it. A request that
// draws on the window, or makes a pixmap for it, fails with BadDrawable.
constexpr int kGoneErrors[] = {BadWindow, BadDrawable};
WireToError before[2] = {};

Bool OnGoneError(Display* display, XErrorEvent* event, xError* wire) {
    if (gone || (watched != 0 && event->resourceid == watched)) return False;
    const WireToError next = before[event->error_code == BadWindow ? 0 : 1];
    return next != nullptr ? next(display, event, wire) : True;
}

}  // namespace

void DropErrorsOfWindowGone(Display* display, XID window) {
    watched = window;
    if (hooked == display) return;
    for (int i = 0; i < 2; ++i) before[i] = XESetWireToError(display, kGoneErrors[i], OnGoneError);
    hooked = display;
}

void MarkWindowGone() { gone = true; }

}  // namespace gw

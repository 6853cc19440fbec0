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
WireToError before = nullptr;

// Xlib turns every BadWindow error the display reads into an error event
// through this, before any error handler sees it, whether the error came
// with a reply or on its own; false drops it.
Bool OnBadWindow(Display* display, XErrorEvent* event, xError* wire) {
    if (gone || (watched != 0 && event->resourceid == watched)) return False;
    return before != nullptr ? before(display, event, wire) : True;
}

}  // namespace

void DropErrorsOfWindowGone(Display* display, XID window) {
    watched = window;
    if (hooked == display) return;
    before = XESetWireToError(display, BadWindow, OnBadWindow);
    hooked = display;
}

void MarkWindowGone() { gone = true; }

}  // namespace gw

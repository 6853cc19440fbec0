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

XID watched = 0;
bool gone = false;
Display* hooked = nullptr;

// Called for every error the display reads, before any error handler;
// true means handled, and the handler is not called.
int OnError(Display*, xError* error, XExtCodes*, int* result) {
    if (error->errorCode != BadWindow || (!gone && (watched == 0 || error->resourceID != watched))) return False;
    *result = 0;
    return True;
}

}  // namespace

void DropErrorsOfWindowGone(Display* display, XID window) {
    watched = window;
    if (hooked == display) return;
    XExtCodes* codes = XAddExtension(display);
    if (codes == nullptr) return;
    XESetError(display, codes->extension, OnError);
    hooked = display;
}

void MarkWindowGone() { gone = true; }

}  // namespace gw

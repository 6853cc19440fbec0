// The display's error hook for windows another program destroys.
// See x11_window_gone.h.

#include "platform/linux/x11_window_gone.h"

// The standard headers come before Xlib's internal one, whose min and max
// macros they would not survive.
#include <algorithm>
#include <vector>

#include <X11/Xlibint.h>
#include <X11/Xproto.h>

// Xlib's internal header defines these for its own use.
#undef min
#undef max

namespace gw {

namespace {

using WireToError = Bool (*)(Display*, XErrorEvent*, xError*);

std::vector<XID> watched;
bool gone = false;
Display* hooked = nullptr;

// Xlib turns every error of these codes that the display reads into an
// error event through this, before any error handler sees it, whether the
// error came with a reply or on its own; false drops it. A request that
// draws on the window, or makes a pixmap for it, fails with BadDrawable.
constexpr int kGoneErrors[] = {BadWindow, BadDrawable};
WireToError before[2] = {};

Bool OnGoneError(Display* display, XErrorEvent* event, xError* wire) {
    if (gone || std::find(watched.begin(), watched.end(), event->resourceid) != watched.end()) return False;
    const WireToError next = before[event->error_code == BadWindow ? 0 : 1];
    return next != nullptr ? next(display, event, wire) : True;
}

}  // namespace

void DropErrorsOfWindowGone(Display* display, XID window) {
    if (std::find(watched.begin(), watched.end(), window) == watched.end()) watched.push_back(window);
    if (hooked == display) return;
    for (int i = 0; i < 2; ++i) before[i] = XESetWireToError(display, kGoneErrors[i], OnGoneError);
    hooked = display;
}

void MarkWindowGone() { gone = true; }

}  // namespace gw

/*
 * Looks up and inspects windows that belong to other programs. The title search and the two
 * queries about a known window each open a connection of their own, swap in an error handler that
 * ignores errors, and put the old one back before closing. WatchForeignWindow instead works on the
 * caller's connection, where its event selection has to last.
 */
#include "platform/linux/x11_foreign_windows.h"

#include <X11/Xlib.h>

#include <string>

#include "platform/linux/x11_window_gone.h"

namespace gw {

namespace {

// Xlib's default handler ends the program on an error such as BadWindow. With this one the failed
// call just returns zero.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

std::string WindowTitle(Display* display, Window window) {
    std::string title;
    // True asks for existing atoms only: if no client ever made these names, no window can carry
    // the property and the older name is read.
    Atom netName = XInternAtom(display, "_NET_WM_NAME", True);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", True);
    if (netName != None && utf8 != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // The length counts 32-bit units, so at most 4096 bytes of the title are read.
        if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
                Success &&
            data) {
            title.assign(reinterpret_cast<char*>(data), count);
            XFree(data);
            if (!title.empty()) return title;
        }
    }
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

}  // namespace

unsigned long FindTopLevelWindow(const std::string& title) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 0;
    auto old = XSetErrorHandler(IgnoreError);
    unsigned long found = 0;
    // Top-level windows are the root's children, or under a reparenting
    // window manager the children of its frames.
    Window root = DefaultRootWindow(display);
    Window rootReturn, parentReturn;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, root, &rootReturn, &parentReturn, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i) {
            if (WindowTitle(display, children[i]) == title) {
                found = children[i];
                break;
            }
            Window* inner = nullptr;
            unsigned int innerCount = 0;
            // Looks one level below the root's children and no deeper. A match inside leaves
            // through the inner break, so the list is still freed, and the outer loop then ends
            // because found is set.
            if (XQueryTree(display, children[i], &rootReturn, &parentReturn, &inner, &innerCount)) {
                for (unsigned int j = 0; j < innerCount; ++j) {
                    if (WindowTitle(display, inner[j]) == title) {
                        found = inner[j];
                        break;
                    }
                }
                if (inner) XFree(inner);
            }
        }
        if (children) XFree(children);
    }
    // Errors arrive later than the requests that cause them. The sync brings them in while they
    // are still ignored; the handler is one for the whole process, so it must then be restored.
    XSync(display, False);
    XSetErrorHandler(old);
    XCloseDisplay(display);
    return found;
}

bool SmallerThanItsScreen(unsigned long window) {
    bool smaller = false;
    if (Display* display = XOpenDisplay(nullptr)) {
        auto old = XSetErrorHandler(IgnoreError);
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, static_cast<Window>(window), &attributes) && attributes.screen) {
            smaller = attributes.width < WidthOfScreen(attributes.screen) ||
                      attributes.height < HeightOfScreen(attributes.screen);
        }
        XSync(display, False);
        XSetErrorHandler(old);
        XCloseDisplay(display);
    }
    return smaller;
}

bool WindowExists(unsigned long window) {
    bool exists = false;
    if (Display* display = XOpenDisplay(nullptr)) {
        auto old = XSetErrorHandler(IgnoreError);
        XWindowAttributes attributes;
        exists = XGetWindowAttributes(display, static_cast<Window>(window), &attributes) != 0;
        XSync(display, False);
        XSetErrorHandler(old);
        XCloseDisplay(display);
    }
    return exists;
}

bool WatchForeignWindow(Display* display, unsigned long window) {
    DropErrorsOfWindowGone(display, window);
    // Whatever this connection selected on the window already stays.
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return false;
    // XSelectInput replaces this connection's mask on the window, so the old bits are passed along
    // with the new ones.
    XSelectInput(display, window, attributes.your_event_mask | ExposureMask | StructureNotifyMask);
    XSync(display, False);
    // The window may have gone just before its destruction was selected.
    return XGetWindowAttributes(display, window, &attributes) != 0;
}

}  // namespace gw

// The dialog's error hook for its window destroyed from outside: only
// BadWindow errors are dropped, for the dialog's own window at once and for
// any window once it is known to be gone; the process's error handler,
// which GDK swaps in and out, sees every other error.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include "platform/linux/x11_window_gone.h"

namespace gw {
namespace {

int errorsSeen = 0;
int lastError = 0;

int Count(Display*, XErrorEvent* error) {
    ++errorsSeen;
    lastError = error->error_code;
    return 0;
}

TEST(X11WindowGone, DropsOnlyBadWindowForTheDialogsWindowThenForAnyOnceGone) {
    Display* dialog = XOpenDisplay(nullptr);
    Display* other = XOpenDisplay(nullptr);
    if (dialog == nullptr || other == nullptr) GTEST_SKIP() << "no X display";
    const Window root = DefaultRootWindow(dialog);
    const Window own = XCreateSimpleWindow(dialog, root, 0, 0, 10, 10, 0, 0, 0);
    const Window part = XCreateSimpleWindow(dialog, root, 0, 0, 10, 10, 0, 0, 0);
    XSync(dialog, False);
    XSetErrorHandler(Count);
    DropErrorsOfWindowGone(dialog, own);

    // Another program destroys both windows.
    XDestroyWindow(other, own);
    XDestroyWindow(other, part);
    XSync(other, False);

    XMapWindow(dialog, own);
    XSync(dialog, False);
    EXPECT_EQ(errorsSeen, 0) << "the dialog's own window";

    XMapWindow(dialog, part);
    XSync(dialog, False);
    EXPECT_EQ(errorsSeen, 1) << "another window, before the dialog knows its window is gone";
    EXPECT_EQ(lastError, BadWindow);

    MarkWindowGone();
    XMapWindow(dialog, part);
    XSync(dialog, False);
    EXPECT_EQ(errorsSeen, 1) << "any window once the dialog's is gone";

    // Errors of another kind still reach the handler.
    XFreePixmap(dialog, own);
    XSync(dialog, False);
    EXPECT_EQ(errorsSeen, 2);
    EXPECT_EQ(lastError, BadPixmap);
    XSetErrorHandler(nullptr);
    XCloseDisplay(other);
    XCloseDisplay(dialog);
}

}  // namespace
}  // namespace gw

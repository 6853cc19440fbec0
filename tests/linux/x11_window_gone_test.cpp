// The dialog's error hook for its window destroyed from outside: only
// BadWindow errors are dropped, for the dialog's own window at once and for
// any window once it is known to be gone; the process's error handler,
// which GDK swaps in and out, sees every other error. Errors are read as
// the dialog's main loop reads them, on their own and not with a reply.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <thread>

#include "platform/linux/x11_window_gone.h"

namespace gw {
namespace {

int windowErrors = 0;
int drawableErrors = 0;
int otherErrors = 0;

int Count(Display*, XErrorEvent* error) {
    ++(error->error_code == BadWindow ? windowErrors : error->error_code == BadDrawable ? drawableErrors : otherErrors);
    return 0;
}

// Sends a request that fails with BadPixmap after what was sent before, and
// reads the display's input as an event loop does until that error is in:
// errors come in the order of their requests, so every earlier one has been
// seen (or dropped) by then.
void ReadErrorsAsTheLoopDoes(Display* display, XID notAPixmap) {
    const int before = otherErrors;
    XFreePixmap(display, notAPixmap);
    XFlush(display);
    for (int i = 0; i < 5000 && otherErrors == before; ++i) {
        XEventsQueued(display, QueuedAfterReading);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(otherErrors, before + 1) << "the marking error never came";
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
    XCreatePixmap(dialog, own, 4, 4, DefaultDepth(dialog, DefaultScreen(dialog)));  // fails: no pixmap to free
    ReadErrorsAsTheLoopDoes(dialog, own);
    EXPECT_EQ(windowErrors, 0) << "the dialog's own window";
    EXPECT_EQ(drawableErrors, 0) << "a pixmap for the dialog's own window";

    XMapWindow(dialog, part);
    ReadErrorsAsTheLoopDoes(dialog, own);
    EXPECT_EQ(windowErrors, 1) << "another window, before the dialog knows its window is gone";

    MarkWindowGone();
    XMapWindow(dialog, part);
    XMapWindow(dialog, own);
    ReadErrorsAsTheLoopDoes(dialog, own);
    XSync(dialog, False);
    EXPECT_EQ(windowErrors, 1) << "any window once the dialog's is gone";

    XSetErrorHandler(nullptr);
    XCloseDisplay(other);
    XCloseDisplay(dialog);
}

}  // namespace
}  // namespace gw

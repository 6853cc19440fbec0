/*
 * Shows a decoded JPEG in a plain X11 window placed inside another program's window. The object
 * holds its own display connection; SetPicture prepares the image, Embed puts the window into the
 * host, and Place sizes and maps it. RunUntilHostGone then paints on exposure until the host goes
 * or an ending signal comes, so Embed has to be called before it. Without a display the object
 * still exists, but its methods do nothing.
 */
#include "platform/linux/preview_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/select.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/linux/jpeg_picture.h"

namespace gw {

namespace {

// Xlib's default handler ends the program on a protocol error. The host can vanish at any moment,
// so errors are swallowed and calls report failure through their results.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// A descriptor that becomes readable when SIGTERM or SIGINT comes, so that
// the preview ends as it does when its host goes; -1 when neither is to be
// caught (a signal ignored when the program started stays ignored).
int EndingSignals() {
    sigset_t caught;
    sigemptyset(&caught);
    for (const int signal : {SIGTERM, SIGINT}) {
        // A null new action only asks for the current one and changes nothing.
        struct sigaction now {};
        if (sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_DFL) sigaddset(&caught, signal);
    }
    if (sigisemptyset(&caught)) return -1;
    // The signals must be blocked, or their default action would end the process before the
    // descriptor could report them.
    sigprocmask(SIG_BLOCK, &caught, nullptr);
    return signalfd(-1, &caught, SFD_CLOEXEC);
}

}  // namespace

// A null display marks an object that could not connect. The image is owned here; the host belongs
// to another program.
struct PreviewWindow::Impl {
    Display* display = nullptr;
    Window window = 0;
    Window host = 0;
    GC gc = nullptr;
    XImage* image = nullptr;
    int imageWidth = 0, imageHeight = 0;
};

PreviewWindow::PreviewWindow() : impl_(new Impl) {
    impl_->display = XOpenDisplay(nullptr);
    if (!impl_->display) {
        std::fprintf(stderr, "gravewaltz: no display for the preview\n");
        return;
    }
    XSetErrorHandler(IgnoreErrors);
    Display* d = impl_->display;
    // X refuses windows of zero size, so it starts as 1 x 1. It stays unmapped under the root
    // window until Embed and Place are called.
    impl_->window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, BlackPixel(d, DefaultScreen(d)));
    XSelectInput(d, impl_->window, ExposureMask | StructureNotifyMask);
    impl_->gc = XCreateGC(d, impl_->window, 0, nullptr);
}

PreviewWindow::~PreviewWindow() {
    if (impl_->display) {
        // XDestroyImage frees the pixel data as well. The window needs no call of its own, since
        // closing the connection destroys it.
        if (impl_->image) XDestroyImage(impl_->image);
        if (impl_->gc) XFreeGC(impl_->display, impl_->gc);
        XCloseDisplay(impl_->display);
    }
    delete impl_;
}

void PreviewWindow::SetTitle(const std::string& title) {
    if (impl_->display) XStoreName(impl_->display, impl_->window, title.c_str());
}

// The old image is replaced only once the new one is complete, so a failure leaves it in use.
// Nothing is painted here; that waits for an exposure.
void PreviewWindow::SetPicture(const std::vector<std::uint8_t>& jpeg) {
    if (!impl_->display || jpeg.empty()) return;
    RgbPicture picture;
    std::string why;
    if (!DecodeJpeg(jpeg, picture, why)) {
        std::fprintf(stderr, "gravewaltz: the preview picture cannot be decoded: %s\n", why.c_str());
        return;
    }
    Display* d = impl_->display;
    const int screen = DefaultScreen(d);
    Visual* visual = DefaultVisual(d, screen);
    const int depth = DefaultDepth(d, screen);
    XImage* image = XCreateImage(d, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(picture.width), static_cast<unsigned>(picture.height), 32, 0);
    if (!image) return;
    // Allocated with malloc because XDestroyImage releases it with free. The row length was worked
    // out by XCreateImage and includes padding.
    image->data = static_cast<char*>(std::malloc(static_cast<std::size_t>(image->bytes_per_line) * picture.height));
    if (!image->data) {
        XDestroyImage(image);
        return;
    }
    // Per pixel through the visual's masks, so that any depth works.
    auto channel = [](unsigned long mask, unsigned value) -> unsigned long {
        // Without this test a zero mask would keep the search for its lowest bit running forever.
        if (!mask) return 0;
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        int bits = 0;
        while ((mask >> (shift + bits)) & 1) ++bits;
        // For a green mask of 0x07E0 the shift is 5 and there are 6 bits: the value 200 becomes
        // 200 >> 2 = 50, then 50 << 5 = 0x0640.
        return (static_cast<unsigned long>(value >> (8 - std::min(bits, 8))) << shift) & mask;
    };
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* row = picture.rgb.data() + std::size_t(y) * std::size_t(picture.width) * 3;
        for (int x = 0; x < picture.width; ++x) {
            const unsigned r = row[3 * x], g = row[3 * x + 1], b = row[3 * x + 2];
            XPutPixel(image, x, y,
                      channel(visual->red_mask, r) | channel(visual->green_mask, g) | channel(visual->blue_mask, b));
        }
    }
    impl_->imageWidth = picture.width;
    impl_->imageHeight = picture.height;
    if (impl_->image) XDestroyImage(impl_->image);
    impl_->image = image;
}

void PreviewWindow::Embed(unsigned long host) {
    if (!impl_->display) return;
    impl_->host = host;
    // Asks for the host's DestroyNotify, on which RunUntilHostGone ends.
    XSelectInput(impl_->display, host, StructureNotifyMask);
    XReparentWindow(impl_->display, impl_->window, host, 0, 0);
    XSync(impl_->display, False);
}

void PreviewWindow::Place(int x, int y, int width, int height, bool show) {
    if (!impl_->display) return;
    // Sizes are raised to at least 1 because X rejects zero. A window that was given an empty size
    // is not mapped below.
    XMoveResizeWindow(impl_->display, impl_->window, x, y, static_cast<unsigned>(std::max(width, 1)),
                      static_cast<unsigned>(std::max(height, 1)));
    if (show && width > 0 && height > 0) XMapWindow(impl_->display, impl_->window);
    XSync(impl_->display, False);
}

void PreviewWindow::Draw() {
    if (impl_->image) {
        // Copied at its own size from the top-left corner; the picture is not scaled to the
        // window.
        XPutImage(impl_->display, impl_->window, impl_->gc, impl_->image, 0, 0, 0, 0,
                  static_cast<unsigned>(impl_->imageWidth), static_cast<unsigned>(impl_->imageHeight));
        XFlush(impl_->display);
    }
}

// Returns 1 when there was no display and 0 for every other ending.
int PreviewWindow::RunUntilHostGone() {
    if (!impl_->display) return 1;
    if (impl_->host == 0) {
        std::fprintf(stderr, "gravewaltz: the preview has no host window\n");
        return 0;
    }
    Display* d = impl_->display;
    const int fd = ConnectionNumber(d);
    const int signals = EndingSignals();
    for (;;) {
        // Xlib's queue must be emptied before select: events it has already read no longer make
        // the socket readable. XPending also sends out waiting requests.
        while (XPending(d)) {
            XEvent event;
            XNextEvent(d, &event);
            // A count above zero means that more exposures follow, so one paint at the last of
            // them is enough.
            if (event.type == Expose && event.xexpose.count == 0) Draw();
            if (event.type == DestroyNotify &&
                (event.xdestroywindow.window == impl_->host || event.xdestroywindow.window == impl_->window)) {
                return 0;
            }
        }
        // The host may be gone before its destruction could be watched.
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(d, impl_->host, &attributes)) return 0;
        // Select overwrites both the set and the timeout, so they are made anew on each pass.
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(fd, &fds);
        if (signals >= 0) FD_SET(signals, &fds);
        // Wakes at least every five seconds, so that the host is checked again even when no event
        // arrives.
        timeval timeout{5, 0};
        if (select(std::max(fd, signals) + 1, &fds, nullptr, nullptr, &timeout) > 0 && signals >= 0 &&
            FD_ISSET(signals, &fds)) {
            close(signals);
            return 0;
        }
    }
}

bool PreviewWindow::HostClientSize(unsigned long window, int& width, int& height) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    // The handler is shared by the whole process, so the earlier one is put back before returning.
    // On failure the caller's width and height stay as they were.
    auto old = XSetErrorHandler(IgnoreErrors);
    XWindowAttributes attributes;
    const bool ok = XGetWindowAttributes(d, window, &attributes) != 0;
    if (ok) {
        width = attributes.width;
        height = attributes.height;
    }
    XSetErrorHandler(old);
    XCloseDisplay(d);
    return ok;
}

}  // namespace gw

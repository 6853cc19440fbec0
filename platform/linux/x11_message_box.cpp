// The box is laid out and drawn into a picture of its own, in true colour
// (message_box_picture.h), and then put on the screen pixel by pixel in the
// colours the display has: on a true-colour visual each colour is made from
// the visual's masks; on any other (256 colours, grey, static colours) the
// few colours the picture uses are asked of the colour map, as near as it
// has them. Nothing of it depends on the toolkit's idea of the display.
#include "platform/linux/x11_message_box.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace gw {

namespace {

// Returning lets Xlib carry on, where its default handler would end the program.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// Pixel values of 8-bit colours on the display's default visual.
class PixelMap {
public:
    PixelMap(Display* display, int screen)
        : display_(display), visual_(DefaultVisual(display, screen)), colormap_(DefaultColormap(display, screen)) {
        // Only a TrueColor visual has fixed masks that give the pixel directly. DirectColor has
        // masks too, but its channels pass through a colour map, so it takes the other path.
        trueColour_ = visual_->c_class == TrueColor;
        if (!trueColour_) {
            // Always there, whatever else the colour map lacks.
            known_.push_back({0, 0, 0, BlackPixel(display, screen)});
            known_.push_back({255, 255, 255, WhitePixel(display, screen)});
        }
    }
    // One entry is freed for each successful XAllocColor, duplicates included, since the server
    // counts each allocation. The display must still be open here; ShowX11MessageBox closes it
    // only after ShowOn has returned.
    ~PixelMap() {
        if (!allocated_.empty()) {
            XFreeColors(display_, colormap_, allocated_.data(), static_cast<int>(allocated_.size()), 0);
        }
    }
    PixelMap(const PixelMap&) = delete;
    PixelMap& operator=(const PixelMap&) = delete;

    unsigned long Pixel(unsigned r, unsigned g, unsigned b) {
        if (trueColour_) return Part(r, visual_->red_mask) | Part(g, visual_->green_mask) | Part(b, visual_->blue_mask);
        // Sixteen levels of each: the colours of text edges blend into a few
        // dozen entries of the colour map, not hundreds.
        const unsigned qr = Quantise(r), qg = Quantise(g), qb = Quantise(b);
        // Four bits for each channel: levels 15, 8 and 0 make the key 0xF80. The answer is cached
        // even when it is only the nearest colour, so a full colour map is asked once for each
        // key.
        const unsigned key = qr << 8 | qg << 4 | qb;
        auto it = cache_.find(key);
        if (it != cache_.end()) return it->second;
        const unsigned long pixel = Allocate(Level(qr), Level(qg), Level(qb));
        cache_.emplace(key, pixel);
        return pixel;
    }

private:
    struct Known {
        int r, g, b;
        unsigned long pixel;
    };

    // Rounds to the nearest of sixteen levels, and Level spreads them back over 0 to 255. So 128
    // gives (1920 + 127) / 255 = 8, which becomes 136, while 0 and 255 come back unchanged.
    static unsigned Quantise(unsigned value) { return (value * 15 + 127) / 255; }
    static unsigned Level(unsigned level) { return level * 17; }

    // Scales an 8-bit value to the width of the mask and moves it into place. For the mask 0xF800
    // the shift is 11 and top is 31, so 128 becomes (3968 + 127) / 255 = 16 and lands as 0x8000.
    static unsigned long Part(unsigned value, unsigned long mask) {
        // An empty mask has no lowest set bit, so the search for the shift below would find no
        // end.
        if (mask == 0) return 0;
        int shift = 0;
        while (((mask >> shift) & 1) == 0) ++shift;
        const unsigned long top = mask >> shift;
        return ((value * top + 127) / 255) << shift;
    }

    unsigned long Allocate(unsigned r, unsigned g, unsigned b) {
        XColor colour{};
        // Times 257 stretches 8 bits to X's 16 exactly: 255 becomes 65535, where a shift by 8
        // would stop at 65280.
        colour.red = static_cast<unsigned short>(r * 257);
        colour.green = static_cast<unsigned short>(g * 257);
        colour.blue = static_cast<unsigned short>(b * 257);
        colour.flags = DoRed | DoGreen | DoBlue;
        if (XAllocColor(display_, colormap_, &colour)) {
            allocated_.push_back(colour.pixel);
            // The server writes back the colour it really gave, which on a static visual may
            // differ from the one asked. That one is remembered, so later distances are measured
            // against what the screen shows.
            known_.push_back({colour.red >> 8, colour.green >> 8, colour.blue >> 8, colour.pixel});
            return colour.pixel;
        }
        // A full colour map: the nearest colour that is had.
        const Known* best = &known_.front();
        // Minus one means nothing is measured yet, so the first entry is always taken. With only
        // black and white known, the grey 136 is 55488 from black and 42483 from white, so white
        // is chosen. The pixel is not added to allocated_, as no new allocation was made.
        long bestDistance = -1;
        for (const Known& k : known_) {
            const long dr = k.r - static_cast<long>(r), dg = k.g - static_cast<long>(g),
                       db = k.b - static_cast<long>(b);
            const long distance = dr * dr + dg * dg + db * db;
            if (bestDistance < 0 || distance < bestDistance) {
                bestDistance = distance;
                best = &k;
            }
        }
        return best->pixel;
    }

    Display* display_;
    Visual* visual_;
    Colormap colormap_;
    bool trueColour_ = false;
    std::map<unsigned, unsigned long> cache_;
    std::vector<Known> known_;
    std::vector<unsigned long> allocated_;
};

// The picture in the display's own pixels.
XImage* ToXImage(Display* display, int screen, PixelMap& pixels, cairo_surface_t* surface) {
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    // The last argument, 0, lets Xlib work out the bytes per line from the depth and the 32-bit
    // padding. The memory can only be sized after that, so the image is created without data.
    XImage* image = XCreateImage(display, DefaultVisual(display, screen),
                                 static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (image == nullptr) return nullptr;
    // XDestroyImage releases this memory with free, so it must come from the malloc family.
    image->data = static_cast<char*>(
        std::calloc(static_cast<std::size_t>(image->bytes_per_line), static_cast<std::size_t>(height)));
    if (image->data == nullptr) {
        XDestroyImage(image);
        return nullptr;
    }
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        // Each pixel is read as one native 32-bit word with red in bits 16 to 23. XPutPixel then
        // sees to the depth and byte order of the display's image.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t rgb = row[x];
            XPutPixel(image, x, y, pixels.Pixel((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
        }
    }
    return image;
}

void SetUtf8Property(Display* display, Window window, const char* name, const std::string& value) {
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, window, XInternAtom(display, name, False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(value.data()), static_cast<int>(value.size()));
}

void SetAtomProperty(Display* display, Window window, const char* name, const char* value) {
    const Atom atom = XInternAtom(display, value, False);
    // Format 32 means an array of C longs to Xlib, even where a long has 64 bits. Atom is an
    // unsigned long, so its address can be passed as it is.
    XChangeProperty(display, window, XInternAtom(display, name, False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&atom), 1);
}

// Shows the box on an open display; false if its pictures cannot be made.
bool ShowOn(Display* display, const std::string& text, const std::string& title, MessageIcon icon) {
    const int screen = DefaultScreen(display);
    const int screenWidth = DisplayWidth(display, screen);
    const int screenHeight = DisplayHeight(display, screen);
    const std::string caption = ValidUtf8(title);
    const std::unique_ptr<MessageBoxPicture> picture = DrawMessageBox(text, icon, screenWidth, screenHeight);
    if (picture == nullptr) return false;
    const MessageBoxPicture& box = *picture;
    // Must outlive the event loop: its destructor gives back the colour cells that both pictures
    // and the window's background use.
    PixelMap pixels(display, screen);
    // Both states are converted beforehand, so a press or release only copies a finished picture.
    XImage* pictures[2] = {nullptr, nullptr};  // button up, button pressed
    for (int pressed = 0; pressed < 2; ++pressed) {
        pictures[pressed] = ToXImage(display, screen, pixels, box.pictures[pressed]);
    }
    if (pictures[0] == nullptr || pictures[1] == nullptr) {
        for (XImage* image : pictures) {
            if (image != nullptr) XDestroyImage(image);
        }
        return false;
    }

    // A dialog window of fixed size in the middle of the screen, above the
    // others.
    const int x = std::max(0, (screenWidth - box.width) / 2);
    // A box larger than the screen starts at 0, so its top left corner stays visible: a height of
    // 700 on a screen of 600 would otherwise give -50.
    const int y = std::max(0, (screenHeight - box.height) / 2);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), x, y,
                                              static_cast<unsigned>(box.width), static_cast<unsigned>(box.height), 0,
                                              BlackPixel(display, screen), pixels.Pixel(255, 255, 255));
    XSizeHints* size = XAllocSizeHints();
    size->flags = PPosition | USPosition | PMinSize | PMaxSize;
    size->x = x;
    size->y = y;
    // Equal smallest and largest sizes are how a window manager is told that the window cannot be
    // resized.
    size->min_width = size->max_width = box.width;
    size->min_height = size->max_height = box.height;
    XClassHint* kind = XAllocClassHint();
    // XClassHint takes pointers to non-const char, so the names are arrays and not literals. They
    // are sent to the server by the call below and need not last longer.
    char className[] = "Gravewaltz";
    char instanceName[] = "gravewaltz";
    kind->res_name = instanceName;
    kind->res_class = className;
    Xutf8SetWMProperties(display, window, caption.c_str(), caption.c_str(), nullptr, 0, size, nullptr, kind);
    XFree(size);
    XFree(kind);
    SetUtf8Property(display, window, "_NET_WM_NAME", caption);
    // A long, not a pid_t, for the same reason of format 32: Xlib reads a whole long from this
    // address.
    const long pid = getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    // Type and state are set before the window is mapped, because a window manager reads them at
    // that moment; once mapped, a change of state has to be requested by a message.
    SetAtomProperty(display, window, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG");
    SetAtomProperty(display, window, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE");
    // Without this protocol a window manager may close the window by cutting the connection, which
    // ends the program. With it, closing arrives as a ClientMessage in the loop below.
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteWindow, 1);
    // Selected before mapping, so that the first Expose, which draws the box, and the MapNotify
    // are not missed.
    XSelectInput(display, window,
                 ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask);
    GC gc = XCreateGC(display, window, 0, nullptr);
    XMapRaised(display, window);

    bool pressed = false;
    bool destroyed = false;
    for (bool done = false; !done;) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        case Expose: {
            // Picture and window share their coordinates, so just the uncovered rectangle is
            // copied from the state now shown.
            const XExposeEvent& e = event.xexpose;
            XPutImage(display, window, gc, pictures[pressed ? 1 : 0], e.x, e.y, e.x, e.y,
                      static_cast<unsigned>(e.width), static_cast<unsigned>(e.height));
            break;
        }
        // Focus is asked for only once the window is mapped, since X refuses it to a window that
        // is not viewable.
        case MapNotify: XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime); break;
        case KeyPress: {
            // Index 0 is the key's unshifted symbol, so Shift or Caps Lock makes no difference.
            const KeySym key = XLookupKeysym(&event.xkey, 0);
            done = key == XK_Return || key == XK_KP_Enter || key == XK_space || key == XK_Escape;
            break;
        }
        case ButtonPress:
        case ButtonRelease: {
            if (event.xbutton.button != Button1) break;
            // The box closes only when the left button goes down and comes up over the button. A
            // release elsewhere raises the button again and leaves the box open, and a release
            // after a press made elsewhere does nothing.
            const bool over = box.OverButton(event.xbutton.x, event.xbutton.y);
            const bool press = event.type == ButtonPress && over;
            if (event.type == ButtonRelease && pressed && over) done = true;
            if (press != pressed) {
                pressed = press;
                XPutImage(display, window, gc, pictures[pressed ? 1 : 0], box.buttonX, box.buttonY, box.buttonX,
                          box.buttonY, kButtonWidth, kButtonHeight);
            }
            break;
        }
        case ClientMessage: done = static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow; break;
        // Remembered so that the window is not destroyed a second time below.
        case DestroyNotify: destroyed = done = event.xdestroywindow.window == window; break;
        default: break;
        }
    }

    XFreeGC(display, gc);
    if (!destroyed) XDestroyWindow(display, window);
    for (XImage* image : pictures) XDestroyImage(image);
    XSync(display, False);
    return true;
}

}  // namespace

// Returns only once the user has dismissed the box or its window is gone. False means that no
// window was ever shown, for want of a display or of the pictures.
bool ShowX11MessageBox(const std::string& text, const std::string& title, MessageIcon icon) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    // A window destroyed by another program makes later requests on it
    // fail; nothing here needs their results.
    auto oldHandler = XSetErrorHandler(IgnoreXErrors);
    const bool shown = ShowOn(display, text, title, icon);
    // ShowOn's colours are given back as it returns, after its own sync. This one collects any
    // error from that before the old handler is in force again.
    XSync(display, False);
    XSetErrorHandler(oldHandler);
    XCloseDisplay(display);
    return shown;
}

}  // namespace gw

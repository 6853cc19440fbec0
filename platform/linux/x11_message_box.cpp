// The box is laid out and drawn with Pango and cairo into a picture of its
// own, in true colour, and then put on the screen pixel by pixel in the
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
#include <glib.h>
#include <pango/pangocairo.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

namespace gw {

namespace {

// Layout, in pixels.
constexpr int kMargin = 16;
constexpr int kIconSize = 32;
constexpr int kIconGap = 12;
// This minimum is for the whole box, while kMaxTextWidth bounds the text column alone: with an
// icon, the widest text makes a box of 44 + 640 + 32 = 716 pixels.
constexpr int kMinWidth = 280;
constexpr int kMaxTextWidth = 640;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 26;
// 26 + 22 = 48 pixels, which leaves 11 above and below the button.
constexpr int kBandHeight = kButtonHeight + 2 * 11;
constexpr const char* kFont = "Sans 10";

// Channels run from 0 to 1, as cairo takes them; the constants below are written as 255ths.
struct Colour {
    double r, g, b;
};
constexpr Colour kBody{1.0, 1.0, 1.0};
constexpr Colour kBand{240 / 255.0, 240 / 255.0, 240 / 255.0};
constexpr Colour kText{0.0, 0.0, 0.0};
constexpr Colour kButtonFace{225 / 255.0, 225 / 255.0, 225 / 255.0};
constexpr Colour kButtonPressed{204 / 255.0, 228 / 255.0, 247 / 255.0};
constexpr Colour kButtonEdge{0.0, 120 / 255.0, 215 / 255.0};  // the default button's
constexpr Colour kCritical{200 / 255.0, 30 / 255.0, 30 / 255.0};
constexpr Colour kInformation{0.0, 100 / 255.0, 200 / 255.0};
constexpr Colour kSign{1.0, 1.0, 1.0};

void SetColour(cairo_t* cr, const Colour& c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// Xlib's default handler would end the program. The value returned here is ignored.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// Pixel values of 8-bit colours on the display's default visual.
class PixelMap {
public:
    PixelMap(Display* display, int screen)
        : display_(display), visual_(DefaultVisual(display, screen)), colormap_(DefaultColormap(display, screen)) {
        // Only a TrueColor visual has fixed ramps, where the masks alone give the pixel.
        // DirectColor has masks too, but its ramps can be changed, so it goes through the colour
        // map.
        trueColour_ = visual_->c_class == TrueColor;
        if (!trueColour_) {
            // Always there, whatever else the colour map lacks.
            known_.push_back({0, 0, 0, BlackPixel(display, screen)});
            known_.push_back({255, 255, 255, WhitePixel(display, screen)});
        }
    }
    // Needs the display still open. Each successful XAllocColor has its own entry in allocated_,
    // duplicates included, so every allocation is released once.
    ~PixelMap() {
        if (!allocated_.empty()) {
            XFreeColors(display_, colormap_, allocated_.data(), static_cast<int>(allocated_.size()), 0);
        }
    }
    PixelMap(const PixelMap&) = delete;
    PixelMap& operator=(const PixelMap&) = delete;

    // Takes channels from 0 to 255. Off true colour, the first use of a quantised colour asks the
    // server and later uses come from the cache, so a picture costs few round trips.
    unsigned long Pixel(unsigned r, unsigned g, unsigned b) {
        if (trueColour_) return Part(r, visual_->red_mask) | Part(g, visual_->green_mask) | Part(b, visual_->blue_mask);
        // Sixteen levels of each: the colours of text edges blend into a few
        // dozen entries of the colour map, not hundreds.
        const unsigned qr = Quantise(r), qg = Quantise(g), qb = Quantise(b);
        // Four bits a channel, so different levels never share a key; white is 15, 15, 15, or
        // 0xFFF.
        const unsigned key = qr << 8 | qg << 4 | qb;
        auto it = cache_.find(key);
        if (it != cache_.end()) return it->second;
        // The colour asked for is rebuilt from the key, not taken from the arguments, so the
        // result does not depend on which of the colours sharing a key came first.
        const unsigned long pixel = Allocate(Level(qr), Level(qg), Level(qb));
        cache_.emplace(key, pixel);
        return pixel;
    }

private:
    struct Known {
        int r, g, b;
        unsigned long pixel;
    };

    // Rounds to the nearest of the levels 0 to 15: 225 gives (3375 + 127) / 255 = 13, which Level
    // turns back into 221.
    static unsigned Quantise(unsigned value) { return (value * 15 + 127) / 255; }
    // 15 * 17 = 255, so black and white come through unchanged.
    static unsigned Level(unsigned level) { return level * 17; }

    // Scales an 8-bit channel to the width of its mask and moves it into place. For mask 0xF800
    // the shift is 11 and top is 31, so 225 becomes 27 and the result is 0xD800. An empty mask has
    // to return early, as the loop looks for a set bit.
    static unsigned long Part(unsigned value, unsigned long mask) {
        if (mask == 0) return 0;
        int shift = 0;
        while (((mask >> shift) & 1) == 0) ++shift;
        const unsigned long top = mask >> shift;
        return ((value * top + 127) / 255) << shift;
    }

    unsigned long Allocate(unsigned r, unsigned g, unsigned b) {
        XColor colour{};
        // X channels have 16 bits; 257 maps 255 to 65535 exactly, where a shift by 8 would stop at
        // 65280.
        colour.red = static_cast<unsigned short>(r * 257);
        colour.green = static_cast<unsigned short>(g * 257);
        colour.blue = static_cast<unsigned short>(b * 257);
        colour.flags = DoRed | DoGreen | DoBlue;
        if (XAllocColor(display_, colormap_, &colour)) {
            allocated_.push_back(colour.pixel);
            // XAllocColor writes back the colour it really gave, which may differ from the one
            // asked for, so the later distance search compares true values.
            known_.push_back({colour.red >> 8, colour.green >> 8, colour.blue >> 8, colour.pixel});
            return colour.pixel;
        }
        // A full colour map: the nearest colour that is had.
        const Known* best = &known_.front();
        // Negative means that nothing has been compared yet. known_ is not empty here, because the
        // constructor put black and white in it.
        long bestDistance = -1;
        for (const Known& k : known_) {
            const long dr = k.r - static_cast<long>(r), dg = k.g - static_cast<long>(g),
                       db = k.b - static_cast<long>(b);
            // Squared distance. With only black and white known, 204, 221, 255 is 51² + 34² + 0² =
            // 3757 from white and 155482 from black, so white is taken.
            const long distance = dr * dr + dg * dg + db * db;
            if (bestDistance < 0 || distance < bestDistance) {
                bestDistance = distance;
                best = &k;
            }
        }
        // The pixel is borrowed from an earlier entry, so it is not added to allocated_; that
        // would free it once too often.
        return best->pixel;
    }

    Display* display_;
    Visual* visual_;
    Colormap colormap_;
    bool trueColour_ = false;
    // Pixel values by quantised key, fallback choices included: a key keeps its pixel for the life
    // of the map.
    std::map<unsigned, unsigned long> cache_;
    std::vector<Known> known_;
    // Only what XAllocColor gave. The black and white pixels belong to the screen and must not be
    // freed.
    std::vector<unsigned long> allocated_;
};

// Positions in pixels from the window's top left corner. Drawing and the mouse test both read
// them, so the button is clicked where it is drawn.
struct BoxLayout {
    int width = 0;
    int height = 0;
    int textX = 0;
    int textY = 0;
    int buttonX = 0;
    int buttonY = 0;
};

// The caller owns the layout and releases it with g_object_unref. The box's text and the button's
// label both come from here, so they share font and smoothing.
PangoLayout* MakeLayout(cairo_t* cr, const char* text) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    cairo_font_options_t* options = cairo_font_options_create();
    // Grey edges only: coloured ones would turn to stray colours on a
    // display of few colours.
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    cairo_font_options_destroy(options);
    // Pango must be told that the context was changed, or the layout may go on using what it
    // worked out with the old options.
    pango_layout_context_changed(layout);
    PangoFontDescription* font = pango_font_description_from_string(kFont);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, text, -1);
    return layout;
}

// x and y are the top left corner of the icon's square. Every icon but Critical gets the "i", so
// the caller leaves out Plain.
void DrawIcon(cairo_t* cr, MessageIcon icon, double x, double y) {
    const double r = kIconSize / 2.0;
    const double cx = x + r;
    const double cy = y + r;
    SetColour(cr, icon == MessageIcon::Critical ? kCritical : kInformation);
    // The radius of 15.5 keeps the smoothed edge inside the 32-pixel square.
    cairo_arc(cr, cx, cy, r - 0.5, 0, 2 * G_PI);
    cairo_fill(cr);
    SetColour(cr, kSign);
    if (icon == MessageIcon::Critical) {
        // A white cross on a red disc.
        cairo_set_line_width(cr, 3.5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, cx - 7, cy - 7);
        cairo_line_to(cr, cx + 7, cy + 7);
        cairo_move_to(cr, cx + 7, cy - 7);
        cairo_line_to(cr, cx - 7, cy + 7);
        cairo_stroke(cr);
    } else {
        // A white "i" on a blue disc.
        cairo_arc(cr, cx, cy - 8, 2.5, 0, 2 * G_PI);
        cairo_fill(cr);
        // The stem runs from 3 above the centre to 10 below it; the dot ends 5.5 above, which
        // leaves a gap of 2.5 pixels.
        cairo_rectangle(cr, cx - 2, cy - 3, 4, 13);
        cairo_fill(cr);
    }
}

// The whole box as a true-colour picture, its button up or pressed.
cairo_surface_t* Draw(const BoxLayout& box, PangoLayout* text, MessageIcon icon, bool pressed) {
    // One 32-bit word a pixel, with red, green and blue in the low 24 bits; ToXImage takes them
    // apart by these shifts. The caller destroys the surface.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, box.width, box.height);
    cairo_t* cr = cairo_create(surface);
    SetColour(cr, kBody);
    cairo_paint(cr);
    SetColour(cr, kBand);
    cairo_rectangle(cr, 0, box.height - kBandHeight, box.width, kBandHeight);
    cairo_fill(cr);
    if (icon != MessageIcon::Plain) DrawIcon(cr, icon, kMargin, kMargin);
    SetColour(cr, kText);
    cairo_move_to(cr, box.textX, box.textY);
    pango_cairo_show_layout(cr, text);

    SetColour(cr, pressed ? kButtonPressed : kButtonFace);
    cairo_rectangle(cr, box.buttonX, box.buttonY, kButtonWidth, kButtonHeight);
    cairo_fill(cr);
    SetColour(cr, kButtonEdge);
    cairo_set_line_width(cr, 1);
    // A line is centred on its path, so the half-pixel offset makes it cover whole pixels, and the
    // size less 1 keeps it within the button's face.
    cairo_rectangle(cr, box.buttonX + 0.5, box.buttonY + 0.5, kButtonWidth - 1, kButtonHeight - 1);
    cairo_stroke(cr);
    PangoLayout* label = MakeLayout(cr, "OK");
    int labelWidth = 0;
    int labelHeight = 0;
    pango_layout_get_pixel_size(label, &labelWidth, &labelHeight);
    SetColour(cr, kText);
    cairo_move_to(cr, box.buttonX + (kButtonWidth - labelWidth) / 2.0,
                  box.buttonY + (kButtonHeight - labelHeight) / 2.0);
    pango_cairo_show_layout(cr, label);
    g_object_unref(label);
    cairo_destroy(cr);
    // Cairo may hold back drawing; the flush is needed before the pixels are read directly.
    cairo_surface_flush(surface);
    return surface;
}

// The picture in the display's own pixels.
XImage* ToXImage(Display* display, int screen, PixelMap& pixels, cairo_surface_t* surface) {
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    // With no data and a line length of 0, Xlib works out bytes_per_line itself, and the buffer is
    // then allocated to match.
    XImage* image = XCreateImage(display, DefaultVisual(display, screen),
                                 static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (image == nullptr) return nullptr;
    // XDestroyImage releases this buffer with the image, so it has to come from the C allocator.
    image->data = static_cast<char*>(
        std::calloc(static_cast<std::size_t>(image->bytes_per_line), static_cast<std::size_t>(height)));
    if (image->data == nullptr) {
        XDestroyImage(image);
        return nullptr;
    }
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        // The stride counts bytes and may exceed the width's, so each row is found from it before
        // the cast to pixels.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t rgb = row[x];
            // XPutPixel sees to the image's depth and byte order.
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
    // Format 32 properties are passed to Xlib as an array of longs, which is the size of an Atom,
    // even where a long has 64 bits.
    const Atom atom = XInternAtom(display, value, False);
    XChangeProperty(display, window, XInternAtom(display, name, False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&atom), 1);
}

// Pango needs valid UTF-8; bytes that are not get replacement characters instead of spoiling the
// text.
std::string ValidUtf8(const std::string& text) {
    gchar* valid = g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size()));
    std::string result(valid);
    g_free(valid);
    return result;
}

// Shows the box on an open display; false if its pictures cannot be made.
bool ShowOn(Display* display, const std::string& text, const std::string& title, MessageIcon icon) {
    const int screen = DefaultScreen(display);
    const int screenWidth = DisplayWidth(display, screen);
    const int screenHeight = DisplayHeight(display, screen);
    const std::string message = ValidUtf8(text);
    const std::string caption = ValidUtf8(title);

    // Measure the text: lines wrap at the widest a box may be, and a text
    // too long for the screen ends in an ellipsis.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    // The one-pixel surface is never shown; it only gives Pango a context to measure in.
    cairo_t* measure = cairo_create(scratch);
    PangoLayout* layout = MakeLayout(measure, message.c_str());
    const int iconSpace = icon == MessageIcon::Plain ? 0 : kIconSize + kIconGap;
    // On a 1024-pixel screen with an icon, 1024 - 32 - 44 = 948 is cut to 640; at 320 pixels 244
    // remain. The floor of 100 keeps the width positive on a tiny screen.
    const int widest = std::max(100, std::min(kMaxTextWidth, screenWidth - 2 * kMargin - iconSpace));
    pango_layout_set_width(layout, widest * PANGO_SCALE);
    // Breaks between words, and inside a word only when it is too long for a line, such as a file
    // path.
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    // A positive height is a limit in Pango units and works only together with ellipsizing. A
    // screen 480 pixels high leaves 480 - 48 - 64 = 368 for text.
    pango_layout_set_height(layout, std::max(40, screenHeight - kBandHeight - 4 * kMargin) * PANGO_SCALE);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    int textWidth = 0;
    int textHeight = 0;
    pango_layout_get_pixel_size(layout, &textWidth, &textHeight);

    BoxLayout box;
    // For an icon and text of 200 x 16, 44 + 200 + 32 = 276 is raised to 280. The height is 16 +
    // 32 + 16 + 48 = 112, the text starts at y 24, halfway down the icon, and the button is at
    // 176, 75.
    box.width = std::max(kMinWidth, iconSpace + textWidth + 2 * kMargin);
    const int body = std::max(textHeight, icon == MessageIcon::Plain ? 0 : kIconSize);
    box.height = kMargin + body + kMargin + kBandHeight;
    box.textX = kMargin + iconSpace;
    box.textY = kMargin + (icon != MessageIcon::Plain && textHeight < kIconSize ? (kIconSize - textHeight) / 2 : 0);
    box.buttonX = box.width - kMargin - kButtonWidth;
    box.buttonY = box.height - kBandHeight + (kBandHeight - kButtonHeight) / 2;

    // Lives until the function returns, so its colours stay allocated for as long as the box is on
    // the screen.
    PixelMap pixels(display, screen);
    XImage* pictures[2] = {nullptr, nullptr};  // button up, button pressed
    // Both states are made before the window exists, so a failure returns with nothing shown, and
    // a click only has to copy a picture.
    for (int pressed = 0; pressed < 2; ++pressed) {
        cairo_surface_t* surface = Draw(box, layout, icon, pressed == 1);
        pictures[pressed] = ToXImage(display, screen, pixels, surface);
        cairo_surface_destroy(surface);
    }
    g_object_unref(layout);
    cairo_destroy(measure);
    cairo_surface_destroy(scratch);
    if (pictures[0] == nullptr || pictures[1] == nullptr) {
        for (XImage* picture : pictures) {
            if (picture != nullptr) XDestroyImage(picture);
        }
        return false;
    }

    // A dialog window of fixed size in the middle of the screen, above the
    // others.
    const int x = std::max(0, (screenWidth - box.width) / 2);
    const int y = std::max(0, (screenHeight - box.height) / 2);
    // The window takes its depth and visual from the root, the same ones the pictures were made
    // for; XPutImage needs the depths to agree.
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), x, y,
                                              static_cast<unsigned>(box.width), static_cast<unsigned>(box.height), 0,
                                              BlackPixel(display, screen), pixels.Pixel(255, 255, 255));
    XSizeHints* size = XAllocSizeHints();
    size->flags = PPosition | USPosition | PMinSize | PMaxSize;
    size->x = x;
    size->y = y;
    // Equal least and greatest sizes tell the window manager that the box cannot be resized.
    size->min_width = size->max_width = box.width;
    size->min_height = size->max_height = box.height;
    XClassHint* kind = XAllocClassHint();
    // XClassHint takes pointers to non-const char, hence arrays and not literals.
    char className[] = "Gravewaltz";
    char instanceName[] = "gravewaltz";
    kind->res_name = instanceName;
    kind->res_class = className;
    Xutf8SetWMProperties(display, window, caption.c_str(), caption.c_str(), nullptr, 0, size, nullptr, kind);
    XFree(size);
    XFree(kind);
    SetUtf8Property(display, window, "_NET_WM_NAME", caption);
    // A long, not a pid_t, since Xlib reads format 32 data as longs.
    const long pid = getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    SetAtomProperty(display, window, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG");
    // Set directly because the window is not mapped yet; the window manager reads the state when
    // it maps the window.
    SetAtomProperty(display, window, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE");
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    // With this protocol the close box sends a ClientMessage; without it a window manager would
    // usually cut the whole connection.
    XSetWMProtocols(display, window, &deleteWindow, 1);
    // Has to come before the mapping, or the first Expose and MapNotify could be missed.
    XSelectInput(display, window,
                 ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask);
    GC gc = XCreateGC(display, window, 0, nullptr);
    XMapRaised(display, window);

    auto overButton = [&box](int px, int py) {
        return px >= box.buttonX && px < box.buttonX + kButtonWidth && py >= box.buttonY &&
               py < box.buttonY + kButtonHeight;
    };
    bool pressed = false;
    bool destroyed = false;
    for (bool done = false; !done;) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        case Expose: {
            const XExposeEvent& e = event.xexpose;
            // Window and picture share their coordinates, so just the exposed rectangle is copied.
            XPutImage(display, window, gc, pictures[pressed ? 1 : 0], e.x, e.y, e.x, e.y,
                      static_cast<unsigned>(e.width), static_cast<unsigned>(e.height));
            break;
        }
        // The server refuses focus for a window that is not viewable, so this waits for the
        // mapping.
        case MapNotify: XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime); break;
        case KeyPress: {
            const KeySym key = XLookupKeysym(&event.xkey, 0);
            // Index 0 gives the key's symbol without modifiers, so Shift or Caps Lock makes no
            // difference.
            done = key == XK_Return || key == XK_KP_Enter || key == XK_space || key == XK_Escape;
            break;
        }
        case ButtonPress:
        case ButtonRelease: {
            if (event.xbutton.button != Button1) break;
            const bool over = overButton(event.xbutton.x, event.xbutton.y);
            const bool press = event.type == ButtonPress && over;
            // A click counts only if it both began and ended on the button. Releasing elsewhere
            // just puts the button back up, so the user can still change their mind.
            if (event.type == ButtonRelease && pressed && over) done = true;
            if (press != pressed) {
                pressed = press;
                XPutImage(display, window, gc, pictures[pressed ? 1 : 0], box.buttonX, box.buttonY, box.buttonX,
                          box.buttonY, kButtonWidth, kButtonHeight);
            }
            break;
        }
        case ClientMessage: done = static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow; break;
        // The flag keeps the code after the loop from destroying a window that has already gone.
        case DestroyNotify: destroyed = done = event.xdestroywindow.window == window; break;
        default: break;
        }
    }

    XFreeGC(display, gc);
    if (!destroyed) XDestroyWindow(display, window);
    for (XImage* picture : pictures) XDestroyImage(picture);
    XSync(display, False);
    return true;
}

}  // namespace

// Also returns false when the pictures cannot be made. The calling thread is blocked until the box
// is closed.
bool ShowX11MessageBox(const std::string& text, const std::string& title, MessageIcon icon) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    // A window destroyed by another program makes later requests on it
    // fail; nothing here needs their results.
    auto oldHandler = XSetErrorHandler(IgnoreXErrors);
    const bool shown = ShowOn(display, text, title, icon);
    // ShowOn's colours are freed as it returns, after its own sync; this one brings in any errors
    // from that before the old handler is back.
    XSync(display, False);
    XSetErrorHandler(oldHandler);
    XCloseDisplay(display);
    return shown;
}

}  // namespace gw

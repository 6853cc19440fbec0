// The message box's picture: its text laid out with Pango and the whole box
// drawn with cairo, in true colour, whatever shows it.
#include "platform/linux/message_box_picture.h"

#include <cairo.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <string>

namespace gw {

namespace {

// Layout, in pixels.
constexpr int kMargin = 16;
constexpr int kIconSize = 32;
// An icon takes 32 + 12 = 44 pixels to the left of the text; a plain box leaves no room for one.
constexpr int kIconGap = 12;
// This is the least width of the whole box, while the next limit is for the text alone. The widest
// box with an icon is 640 + 44 + 2 * 16 = 716 pixels.
constexpr int kMinWidth = 280;
constexpr int kMaxTextWidth = 640;
// The band is 26 + 22 = 48 pixels high, with 11 above the button and 11 below.
constexpr int kBandHeight = kButtonHeight + 2 * 11;
constexpr const char* kFont = "Sans 10";

// Cairo takes channels from 0 to 1, hence the division of byte values by 255.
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

// The caller owns the layout and must unref it. The message and the button's label both come from
// here, so they share font and smoothing.
PangoLayout* MakeLayout(cairo_t* cr, const char* text) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    cairo_font_options_t* options = cairo_font_options_create();
    // Grey edges only: coloured ones would turn to stray colours on a
    // display of few colours.
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    cairo_font_options_destroy(options);
    // The context was changed behind the layout's back; without this call it could go on using
    // what it had worked out with the old options.
    pango_layout_context_changed(layout);
    PangoFontDescription* font = pango_font_description_from_string(kFont);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, text, -1);
    return layout;
}

void DrawIcon(cairo_t* cr, MessageIcon icon, double x, double y) {
    const double r = kIconSize / 2.0;
    const double cx = x + r;
    const double cy = y + r;
    SetColour(cr, icon == MessageIcon::Critical ? kCritical : kInformation);
    // Half a pixel less than the full radius keeps the smoothed rim inside the 32-pixel square.
    cairo_arc(cr, cx, cy, r - 0.5, 0, 2 * G_PI);
    cairo_fill(cr);
    SetColour(cr, kSign);
    if (icon == MessageIcon::Critical) {
        // A white cross on a red disc.
        cairo_set_line_width(cr, 3.5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // Each arm ends about 9.9 pixels from the centre and its round cap adds 1.75, so the cross
        // stays well within the disc's 15.5.
        cairo_move_to(cr, cx - 7, cy - 7);
        cairo_line_to(cr, cx + 7, cy + 7);
        cairo_move_to(cr, cx + 7, cy - 7);
        cairo_line_to(cr, cx - 7, cy + 7);
        cairo_stroke(cr);
    } else {
        // A white "i" on a blue disc.
        cairo_arc(cr, cx, cy - 8, 2.5, 0, 2 * G_PI);
        cairo_fill(cr);
        // The dot ends at cy - 5.5 and the stem starts at cy - 3, which leaves a gap of 2.5
        // pixels.
        cairo_rectangle(cr, cx - 2, cy - 3, 4, 13);
        cairo_fill(cr);
    }
}

// The whole box as a true-colour picture, its button up or pressed.
cairo_surface_t* Draw(const MessageBoxPicture& box, PangoLayout* text, MessageIcon icon, bool pressed) {
    // A failure needs no check here: cairo hands back a surface in an error state on which drawing
    // does nothing, and DrawMessageBox looks at the status at the end.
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
    // A line one pixel wide is sharp only when its path runs through pixel centres. With buttonX
    // 272 the path goes from 272.5 to 359.5 and colours columns 272 and 359, the button's first
    // and last.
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
    // Finishes pending drawing, so that the pixels can be read straight from the surface's memory.
    cairo_surface_flush(surface);
    return surface;
}

}  // namespace

std::string ValidUtf8(const std::string& text) {
    // With the length given, a zero byte inside the text is replaced too and does not cut it
    // short. MakeLayout can then rely on the closing zero.
    gchar* valid = g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size()));
    std::string result(valid);
    g_free(valid);
    return result;
}

MessageBoxPicture::~MessageBoxPicture() {
    for (cairo_surface_t* surface : pictures) {
        if (surface != nullptr) cairo_surface_destroy(surface);
    }
}

// The right and bottom edges are outside: with buttonX 272, columns 272 to 359 hit the button and
// 360 does not.
bool MessageBoxPicture::OverButton(int x, int y) const {
    return x >= buttonX && x < buttonX + kButtonWidth && y >= buttonY && y < buttonY + kButtonHeight;
}

std::unique_ptr<MessageBoxPicture> DrawMessageBox(const std::string& text, MessageIcon icon, int screenWidth,
                                                  int screenHeight) {
    const std::string message = ValidUtf8(text);

    // Measure the text: lines wrap at the widest a box may be, and a text
    // too long for the screen ends in an ellipsis.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* measure = cairo_create(scratch);
    PangoLayout* layout = MakeLayout(measure, message.c_str());
    const int iconSpace = icon == MessageIcon::Plain ? 0 : kIconSize + kIconGap;
    // A 640-pixel screen and an icon leave 640 - 32 - 44 = 564 pixels; a 1920-pixel screen gives
    // the full 640. The floor of 100 keeps the width positive on tiny screens.
    const int widest = std::max(100, std::min(kMaxTextWidth, screenWidth - 2 * kMargin - iconSpace));
    pango_layout_set_width(layout, widest * PANGO_SCALE);
    // Breaks between words where it can, and inside a word that is wider than a line, such as a
    // long path.
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    // A positive height is a limit that Pango applies only together with ellipsizing, set on the
    // next line. A screen 1080 high allows 1080 - 48 - 64 = 968 pixels.
    pango_layout_set_height(layout, std::max(40, screenHeight - kBandHeight - 4 * kMargin) * PANGO_SCALE);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    int textWidth = 0;
    int textHeight = 0;
    pango_layout_get_pixel_size(layout, &textWidth, &textHeight);

    auto picture = std::make_unique<MessageBoxPicture>();
    MessageBoxPicture& box = *picture;
    // With an icon and text of 300 x 20, the width is 44 + 300 + 32 = 376 and the height 16 + 32 +
    // 16 + 48 = 112. The text is centred on the icon at y = 16 + 6 = 22, and the button lands at
    // 272, 75.
    box.width = std::max(kMinWidth, iconSpace + textWidth + 2 * kMargin);
    const int body = std::max(textHeight, icon == MessageIcon::Plain ? 0 : kIconSize);
    box.height = kMargin + body + kMargin + kBandHeight;
    box.textX = kMargin + iconSpace;
    box.textY = kMargin + (icon != MessageIcon::Plain && textHeight < kIconSize ? (kIconSize - textHeight) / 2 : 0);
    box.buttonX = box.width - kMargin - kButtonWidth;
    box.buttonY = box.height - kBandHeight + (kBandHeight - kButtonHeight) / 2;

    // Draw reads the positions from the box, so all of them must be set by now. The measured
    // layout itself is drawn, so its lines break just as they did when measured.
    for (int pressed = 0; pressed < 2; ++pressed) box.pictures[pressed] = Draw(box, layout, icon, pressed == 1);
    g_object_unref(layout);
    cairo_destroy(measure);
    cairo_surface_destroy(scratch);
    for (cairo_surface_t* surface : box.pictures) {
        // Returning null also destroys the box, which releases both surfaces.
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return nullptr;
    }
    return picture;
}

}  // namespace gw

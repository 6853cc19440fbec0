// The settings dialog's style sheet and pictures.
#include "platform/linux/gtk_setup_style.h"

#include <cstdio>
#include <string>
#include <utility>

#include "platform/linux/data_folder.h"
#include "settings/setup_layout.h"

namespace gw {

namespace {

// The style sheet; @orange@, @bold@ and @small@ are replaced by the design's
// colour and fonts before it is loaded.
constexpr const char* kStyleSheet = R"css(
.gw-setup, .gw-setup fixed { background-color: #000000; }
.gw-setup * {
  font-family: "Liberation Sans"; font-size: 8pt; font-weight: normal;
  text-shadow: none; -gtk-icon-shadow: none; box-shadow: none;
}
.gw-setup label { color: @orange@; background: none; }
.gw-setup .gw-bold, .gw-setup .gw-bold * {
  @bold@
}
.gw-setup .gw-small {
  @small@
}
.gw-setup frame > border {
  border: 1px solid #808080; border-radius: 0;
}
.gw-setup frame > label { padding: 0 2px; margin-left: 4px; }

.gw-setup checkbutton { padding: 0; margin: 0; min-height: 0; background-color: #000000; }
.gw-setup checkbutton > check {
  min-width: 11px; min-height: 11px; margin: 0 4px 0 0; padding: 0;
  border-radius: 0; border: 1px solid #808080;
  background-image: none; background-color: #ffffff; color: #000000;
}
/* The default font's line is a pixel taller than the smallest boxes. */
.gw-setup checkbutton > label { padding: 0; margin: -1px 0; }
.gw-setup checkbutton:focus > label { outline: 1px dotted @orange@; }

.gw-setup entry {
  min-height: 0; min-width: 0; padding: 0 2px; margin: 0;
  border: 1px solid #808080; border-radius: 0;
  background-image: none; background-color: @orange@; color: #000000;
}
.gw-setup entry selection { background-color: #000080; color: #ffffff; }
.gw-setup entry#txtMouseS { background-color: #ffffff; color: #000000; }
.gw-setup entry#txtMessage { padding-bottom: 32px; }

.gw-setup textview, .gw-setup textview text {
  background-color: @orange@; color: #000000;
}
.gw-setup scrolledwindow, .gw-setup scrolledwindow > * { min-width: 0; min-height: 0; }
.gw-setup scrolledwindow { border: 1px solid #808080; }
.gw-setup scrolledwindow undershoot, .gw-setup scrolledwindow overshoot { background: none; }

.gw-setup combobox { min-height: 0; padding: 0; margin: 0; }
.gw-setup combobox entry { border-right-width: 0; }
.gw-setup combobox button {
  min-height: 0; min-width: 0; padding: 0 1px; margin: 0;
  border: 1px solid #808080; border-radius: 0;
  background-image: none; background-color: rgb(212, 208, 200);
}
.gw-setup combobox arrow { color: #000000; min-width: 12px; min-height: 12px; }

.gw-setup button {
  min-height: 0; min-width: 0; padding: 0 2px; margin: 0;
  border: 1px solid #404040; border-radius: 0;
  background-image: none; background-color: rgb(212, 208, 200);
}
.gw-setup button:hover { background-color: rgb(226, 223, 216); }
.gw-setup button:active { background-color: rgb(190, 186, 178); }
.gw-setup button > label { color: #000000; }

.gw-setup scrollbar {
  -GtkScrollbar-has-backward-stepper: true;
  -GtkScrollbar-has-forward-stepper: true;
  background-color: rgb(236, 233, 216); border: 0; padding: 0; margin: 0;
}
.gw-setup scrollbar trough { min-height: 17px; border: 0; background-color: rgb(236, 233, 216); }
.gw-setup scrollbar slider {
  min-width: 17px; min-height: 15px; margin: 0; border-radius: 0;
  border: 1px solid #808080; background-color: rgb(212, 208, 200);
}
.gw-setup scrollbar button {
  min-width: 17px; min-height: 15px; padding: 0; border-radius: 0;
  border: 1px solid #808080; background-color: rgb(212, 208, 200); color: #000000;
}
/* The sound-off list, a menu in a window of its own (the only menus of
   the dialog besides the text boxes' own): compact, in the combo's font. */
menu { padding: 0; border: 1px solid #000000; }
menu menuitem { min-height: 0; padding: 0 4px; }
menu menuitem label { @bold@ }
)css";

// Gives a colour as a CSS value without a closing semicolon, since the sheet's rules write their
// own after @orange@. A colour of 255, 128 and 0 becomes "rgb(255, 128, 0)".
std::string CssColour(const SetupColour& c) {
    return "rgb(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " + std::to_string(c.blue) + ")";
}

// Gives whole declarations, each with its semicolon, because @bold@ and @small@ stand alone inside
// their rules.
std::string CssFont(const SetupFontFace& f) {
    // The family name shares these 128 bytes with the rest of the rule; snprintf cuts a longer
    // result short.
    char rule[128];
    // The size is put together from whole numbers, so a locale's decimal comma cannot get into the
    // CSS. The two-digit padding matters: 805 gives 8.05pt, where a plain %d would give 8.5pt; 825
    // gives 8.25pt.
    std::snprintf(rule, sizeof rule, "font-family: %s; font-size: %d.%02dpt; font-weight: %s;", f.family,
                  f.hundredthsOfAPoint / 100, f.hundredthsOfAPoint % 100, f.bold ? "bold" : "normal");
    return rule;
}

}  // namespace

// Works on a fresh copy of the template at each call. A mark used in the template needs an entry
// in the table below, or it reaches GTK's CSS parser as it stands.
std::string SetupStyleSheet() {
    std::string css = kStyleSheet;
    const std::pair<std::string, std::string> fill[] = {
        {"@orange@", CssColour(kSetupOrange)},
        {"@bold@", CssFont(kSetupBoldFont)},
        {"@small@", CssFont(kSetupSmallFont)},
    };
    for (const auto& [mark, text] : fill) {
        // The search goes on behind the text just put in, so inserted text is not searched again
        // for the same mark, and the loop ends even if a replacement contained its own mark.
        for (std::size_t at = css.find(mark); at != std::string::npos; at = css.find(mark, at + text.size())) {
            css.replace(at, mark.size(), text);
        }
    }
    return css;
}

// The caller owns the picture returned and must unref it, as GtkSetupView does in its destructor.
// Null is an ordinary result that callers have to handle.
GdkPixbuf* LoadArt(const char* name) {
    const std::string folder = DataFolder();
    if (!folder.empty()) {
        const std::string path = folder + "/art/" + name;
        // A picture that isn't there is passed over silently; only a file that exists but cannot
        // be loaded is reported below.
        if (!g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) return nullptr;
        // Must start as null, as GLib requires. It is set exactly when the load returns null, so
        // the message can be read below without another check.
        GError* error = nullptr;
        GdkPixbuf* picture = gdk_pixbuf_new_from_file(path.c_str(), &error);
        if (picture != nullptr) return picture;
        g_printerr("gravewaltz: cannot read %s: %s\n", path.c_str(), error->message);
        g_error_free(error);
    }
    return nullptr;
}

// Needs no file, so it can stand in when LoadArt gives null for the icon. The caller owns the new
// pixbuf.
GdkPixbuf* DrawFallbackIcon() {
    constexpr int kSize = 64;
    // A new ARGB32 surface starts fully transparent, so whatever is not painted below stays
    // see-through.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1.0, 128.0 / 255.0, 0.0);
    // Centre (32, 34) and radius 26 cover 6 to 58 across and 8 to 60 down, inside the 64-pixel
    // square.
    cairo_arc(cr, 32, 34, 26, 0, 2 * G_PI);
    // Filling also clears the path, so the disc is not painted again with the dark shapes.
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.1, 0.05, 0.0);
    cairo_move_to(cr, 20, 28);
    cairo_line_to(cr, 27, 20);
    cairo_line_to(cr, 30, 30);
    cairo_close_path(cr);
    // The second triangle mirrors the first about x = 32: 20 becomes 44, 27 becomes 37 and 30
    // becomes 34. One fill paints both.
    cairo_move_to(cr, 44, 28);
    cairo_line_to(cr, 37, 20);
    cairo_line_to(cr, 34, 30);
    cairo_close_path(cr);
    cairo_fill(cr);
    // Cairo's y axis points down, so these angles run through the lower half of the circle: from
    // the right, about (44, 44), through (32, 52) to the left, about (20, 44).
    cairo_arc(cr, 32, 38, 14, 0.15 * G_PI, 0.85 * G_PI);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    cairo_destroy(cr);
    // The pixels are copied into the pixbuf, so the surface must live until here and can be
    // released straight after.
    GdkPixbuf* icon = gdk_pixbuf_get_from_surface(surface, 0, 0, kSize, kSize);
    cairo_surface_destroy(surface);
    return icon;
}

}  // namespace gw

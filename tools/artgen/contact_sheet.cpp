// A sheet with every frame of every set as the scene shows it (key colour
// see-through), each labelled with its file name.
#include <algorithm>
#include <cstring>

#include "artgen.h"
#include "paint.h"

namespace artgen {
namespace {

constexpr int kSheetW = 1900;
constexpr int kPad = 10;
constexpr int kLabel = 16;

// The flattened picture as an ARGB surface with the key colour cleared.
cairo_surface_t* asShown(const Picture& p) {
    RgbImage img = render(p);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.width, img.height);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const std::uint8_t* q = &img.rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) +
                                              static_cast<std::size_t>(x)) *
                                             3];
            // The match is exact, so a pixel even one step off the key colour stays opaque. A
            // picture that is not keyed keeps its pixels of that colour.
            const bool clear = p.keyed && q[0] == kKeyR && q[1] == kKeyG && q[2] == kKeyB;
            // Cairo expects premultiplied colour in native-endian words. Alpha 255 leaves the
            // channels unchanged and a clear pixel is zero throughout, so no multiplication is
            // needed.
            const std::uint32_t v = clear ? 0u
                                          : (0xFF000000u | static_cast<std::uint32_t>(q[0]) << 16 |
                                             static_cast<std::uint32_t>(q[1]) << 8 | q[2]);
            std::memcpy(data + static_cast<std::ptrdiff_t>(y) * stride + 4 * x, &v, 4);
        }
    // Cairo has to be told of pixels written behind its back before it draws from the surface.
    cairo_surface_mark_dirty(s);
    return s;
}

struct Cell {
    // Points into the vector given to contactSheet, which must stay unchanged while the cells are
    // in use.
    const Picture* picture;
    double scale;
    // Place on the sheet in its pixels, after scaling; h includes the label strip.
    int x, y, w, h;
};

}  // namespace

cairo_surface_t* contactSheet(const std::vector<Picture>& pictures) {
    // Lay the cells out set by set, each set starting on a new row.
    std::vector<Cell> cells;
    std::vector<std::pair<std::string, int>> headings;
    int y = kPad;
    std::string set;
    int x = kPad, rowH = 0;
    for (const Picture& p : pictures) {
        const double scale = p.width > 600 ? 0.5 : 1.0;
        const int w = static_cast<int>(p.width * scale), h = static_cast<int>(p.height * scale) + kLabel;
        if (p.set != set) {
            // Closes the last row of the previous set. If the first set is one 1024 × 768 picture,
            // its heading is at y 10 and its cell at 32, 400 tall with the label, so the next
            // heading lands at 442.
            y += rowH + (set.empty() ? 0 : kPad);
            set = p.set;
            headings.push_back({set, y});
            y += 22;
            x = kPad;
            rowH = 0;
        }
        if (x + w > kSheetW - kPad) {
            x = kPad;
            y += rowH + kPad;
            rowH = 0;
        }
        cells.push_back({&p, scale, x, y, w, h});
        x += w + kPad;
        rowH = std::max(rowH, h);
    }
    // y is still the top of the last row, so that row's height is added here. An empty list gives
    // a sheet 20 pixels high.
    const int height = y + rowH + kPad;
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSheetW, height);
    cairo_t* cr = cairo_create(sheet);
    setCol(cr, rgb(40, 44, 58));
    cairo_paint(cr);
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    for (const auto& [name, hy] : headings) {
        cairo_set_font_size(cr, 17);
        setCol(cr, rgb(255, 150, 40));
        cairo_move_to(cr, kPad, hy + 16);
        cairo_show_text(cr, name.c_str());
    }
    cairo_set_font_size(cr, 11);
    for (const Cell& c : cells) {
        const int ph = c.h - kLabel;
        // checkerboard behind see-through pictures
        for (int cy = 0; cy < ph; cy += 10)
            for (int cx = 0; cx < c.w; cx += 10) {
                setCol(cr, ((cx + cy) / 10) % 2 ? rgb(70, 76, 96) : rgb(58, 63, 80));
                // Tiles are cut at the picture's edge: at width 288 the last column is 8 wide.
                cairo_rectangle(cr, c.x + cx, c.y + cy, std::min(10, c.w - cx), std::min(10, ph - cy));
                cairo_fill(cr);
            }
        cairo_surface_t* s = asShown(*c.picture);
        cairo_save(cr);
        cairo_translate(cr, c.x, c.y);
        cairo_scale(cr, c.scale, c.scale);
        // The source is fixed to the transform in force now, so the translation and scale must
        // come first.
        cairo_set_source_surface(cr, s, 0, 0);
        cairo_paint(cr);
        // Back to sheet coordinates, so that labels of halved pictures keep their full size.
        cairo_restore(cr);
        cairo_surface_destroy(s);
        setCol(cr, rgb(225, 225, 235));
        cairo_move_to(cr, c.x + 2, c.y + ph + 12);
        cairo_show_text(cr, c.picture->file.c_str());
    }
    cairo_destroy(cr);
    cairo_surface_flush(sheet);
    // The caller owns the surface and must destroy it.
    return sheet;
}

}  // namespace artgen

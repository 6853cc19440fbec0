// Small props used in several pictures: jack-o'-lanterns and bats.
#include <cmath>

#include "artgen.h"
#include "paint.h"

namespace artgen {

// Builds a pumpkin and a bat as cairo paths whose measures derive from one size argument, so they
// scale freely. The pumpkin is layered back to front (halo, stem, lobes, face), with the face
// holes sharing one painter lambda; the bat gathers its wings, body and head into a single path
// and fills it once. Both expect an empty current path and leave the context's colour changed.
void drawPumpkin(cairo_t* cr, double cx, double baseY, double size, bool lit, int face, bool glow) {
    const double h = size, w = size * 1.3;
    const double cy = baseY - h / 2;
    if (lit && glow) {  // glow on the ground and the air around
        // The glow reaches zero opacity at radius 1.6 h, exactly where the arc below ends, so no
        // rim shows.
        cairo_pattern_t* halo = cairo_pattern_create_radial(cx, cy, h * 0.3, cx, cy, h * 1.6);
        stopCol(halo, 0, rgb(255, 150, 40), 0.35);
        stopCol(halo, 1, rgb(255, 110, 20), 0);
        cairo_set_source(cr, halo);
        cairo_arc(cr, cx, cy, h * 1.6, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_pattern_destroy(halo);
    }
    // stem
    cairo_new_path(cr);
    cairo_move_to(cr, cx - h * 0.06, cy - h * 0.38);
    cairo_curve_to(cr, cx - h * 0.05, cy - h * 0.55, cx + h * 0.02, cy - h * 0.62, cx + h * 0.14, cy - h * 0.66);
    cairo_line_to(cr, cx + h * 0.16, cy - h * 0.58);
    cairo_curve_to(cr, cx + h * 0.08, cy - h * 0.55, cx + h * 0.07, cy - h * 0.48, cx + h * 0.08, cy - h * 0.38);
    cairo_close_path(cr);
    fillInk(cr, rgb(90, 110, 40), std::fmax(1.0, h * 0.04));
    // lobes, outer ones first
    const Col orange = rgb(246, 126, 22), deep = rgb(176, 64, 8), light = rgb(255, 178, 70);
    // Pairs are centre offset and half-width as fractions of w. The outer lobes reach 0.32 + 0.30
    // = 0.62 w from the centre, so size 30 (w = 39) spans about 48 units, not 39.
    const double lobes[][2] = {{-0.32, 0.30}, {0.32, 0.30}, {-0.16, 0.34}, {0.16, 0.34}, {0, 0.3}};
    for (auto l : lobes) {
        const double lx = cx + l[0] * w, rx = w * l[1];
        ellipse(cr, lx, cy, rx, h * 0.48);
        cairo_pattern_t* g = cairo_pattern_create_radial(lx - rx * 0.3, cy - h * 0.2, 1, lx, cy, rx * 1.2);
        stopCol(g, 0, light);
        stopCol(g, 0.5, orange);
        stopCol(g, 1, deep);
        fillInk(cr, g, std::fmax(1.0, h * 0.035));
    }
    // carved face
    const Col inner = lit ? rgb(255, 224, 90) : rgb(60, 20, 6);
    const Col innerDeep = lit ? rgb(255, 140, 20) : rgb(30, 10, 4);
    // Paints whatever path is current and leaves it empty. The gradient is centred on the pumpkin,
    // not the hole, so eyes, nose and mouth seem lit by one flame.
    auto carve = [&] {
        cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 1, cx, cy, h * 0.5);
        stopCol(g, 0, inner);
        stopCol(g, 1, innerDeep);
        fillInk(cr, g, std::fmax(0.8, h * 0.03), rgb(90, 30, 4));
    };
    const double e = h * 0.13;
    for (double sx : {-1.0, 1.0}) {
        cairo_new_path(cr);
        const double ex = cx + sx * w * 0.2, ey = cy - h * 0.1;
        if (face == 2) {
            ellipse(cr, ex, ey, e * 0.8, e);
        } else {
            cairo_move_to(cr, ex - e, ey + e * 0.6);
            cairo_line_to(cr, ex + sx * e * 0.3, ey - e);
            cairo_line_to(cr, ex + e, ey + e * 0.6);
            cairo_close_path(cr);
        }
        carve();
    }
    cairo_new_path(cr);
    cairo_move_to(cr, cx, cy - h * 0.02);
    cairo_line_to(cr, cx - e * 0.5, cy + e * 0.6);
    cairo_line_to(cr, cx + e * 0.5, cy + e * 0.6);
    cairo_close_path(cr);
    carve();
    cairo_new_path(cr);
    const double my = cy + h * 0.16, mw = w * 0.34;
    if (face == 2) {
        ellipse(cr, cx, my + h * 0.06, mw * 0.35, h * 0.1);
    } else {
        cairo_move_to(cr, cx - mw, my - h * 0.04);
        cairo_curve_to(cr, cx - mw * 0.5, my + h * 0.2, cx + mw * 0.5, my + h * 0.2, cx + mw, my - h * 0.04);
        // The lower lip ran left to right, so the teeth must run back right to left. With 3 teeth,
        // i goes 6 to 0 and the odd points 5, 3 and 1 hang down by 0.07 h.
        const int teeth = face == 1 ? 3 : 2;
        // jagged upper edge with teeth
        for (int i = teeth * 2; i >= 0; --i) {
            const double tx = cx - mw + 2 * mw * i / (teeth * 2);
            const double ty = my + ((i % 2) ? h * 0.07 : 0.0) - h * 0.02 * std::cos((tx - cx) / mw * 1.5);
            cairo_line_to(cr, tx, ty);
        }
        cairo_close_path(cr);
    }
    carve();
}

void drawBat(cairo_t* cr, double x, double y, double span, double flap, Col c) {
    const double s = span / 2;
    // A flap of 0.5 is level, and larger values raise the tips because y grows downward. Span 34
    // with flap 0.2 gives s = 17 and lift = -4.59, so the tips drop.
    const double lift = (flap - 0.5) * s * 0.9;
    cairo_new_path(cr);
    for (double side : {-1.0, 1.0}) {
        cairo_move_to(cr, x, y - s * 0.08);
        cairo_curve_to(cr, x + side * s * 0.4, y - s * 0.2 - lift * 0.5, x + side * s * 0.7, y - s * 0.3 - lift,
                       x + side * s, y - s * 0.15 - lift);
        // scalloped lower edge
        cairo_curve_to(cr, x + side * s * 0.85, y + s * 0.05 - lift * 0.6, x + side * s * 0.75,
                       y + s * 0.05 - lift * 0.5, x + side * s * 0.66, y + s * 0.12 - lift * 0.5);
        // Lift fades from full at the tip to a quarter here and none at the body, so the wing
        // flexes while its root stays attached.
        cairo_curve_to(cr, x + side * s * 0.55, y - lift * 0.3, x + side * s * 0.45, y - lift * 0.25,
                       x + side * s * 0.36, y + s * 0.12 - lift * 0.25);
        cairo_curve_to(cr, x + side * s * 0.28, y + s * 0.02, x + side * s * 0.18, y, x, y + s * 0.12);
        cairo_close_path(cr);
    }
    ellipse(cr, x, y + s * 0.02, s * 0.12, s * 0.2);
    // head with ears
    cairo_new_sub_path(cr);
    cairo_move_to(cr, x - s * 0.1, y - s * 0.12);
    cairo_line_to(cr, x - s * 0.12, y - s * 0.32);
    cairo_line_to(cr, x - s * 0.03, y - s * 0.2);
    cairo_line_to(cr, x + s * 0.03, y - s * 0.2);
    cairo_line_to(cr, x + s * 0.12, y - s * 0.32);
    cairo_line_to(cr, x + s * 0.1, y - s * 0.12);
    cairo_close_path(cr);
    setCol(cr, c);
    cairo_fill(cr);
}

}  // namespace artgen

// Drawing helpers shared by the figures and the scenery.
#pragma once

#include <cairo.h>

#include <cmath>
#include <cstdint>

namespace artgen {

inline constexpr double kPi = 3.14159265358979323846;

struct Col {
    double r, g, b;
};

constexpr Col rgb(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }
inline Col mix(Col a, Col b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
inline Col scaled(Col a, double f) { return {a.r * f, a.g * f, a.b * f}; }

// The outline ink of every figure and the rim colour under edge pixels.
inline constexpr Col kInk = rgb(22, 14, 28);

inline void setCol(cairo_t* cr, Col c, double a = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }
inline void stopCol(cairo_pattern_t* p, double at, Col c, double a = 1.0) {
    cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, a);
}

// Strokes the current path with the ink, or only clears it when `ink` is 0.
inline void inkRim(cairo_t* cr, double ink, Col inkCol) {
    if (ink > 0) {
        setCol(cr, inkCol);
        cairo_set_line_width(cr, ink);
        cairo_stroke(cr);
    } else {
        cairo_new_path(cr);
    }
}
// Fills the current path with `fill`, then strokes it with the ink.
inline void fillInk(cairo_t* cr, Col fill, double ink = 2.0, Col inkCol = kInk) {
    setCol(cr, fill);
    cairo_fill_preserve(cr);
    inkRim(cr, ink, inkCol);
}
// Same with a pattern; the pattern is released.
inline void fillInk(cairo_t* cr, cairo_pattern_t* fill, double ink = 2.0, Col inkCol = kInk) {
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    inkRim(cr, ink, inkCol);
}
// A stroked line with an inked rim: a wide dark stroke under a narrower one.
inline void inkLine(cairo_t* cr, Col c, double width, double ink = 2.0) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setCol(cr, kInk);
    cairo_set_line_width(cr, width + 2 * ink);
    cairo_stroke_preserve(cr);
    setCol(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

inline void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry, double angle = 0) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_close_path(cr);
    cairo_restore(cr);
}

// Linear gradient across a direction, light in the middle (a rounded look).
inline cairo_pattern_t* shade(double x0, double y0, double x1, double y1, Col light, Col dark) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    stopCol(p, 0, dark);
    stopCol(p, 0.35, light);
    stopCol(p, 0.55, light);
    stopCol(p, 1, dark);
    return p;
}
// Linear gradient from `edge` to `mid` (at `at`) and back to `edge`.
inline cairo_pattern_t* band(double x0, double y0, double x1, double y1, Col edge, Col mid, double at) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    stopCol(p, 0, edge);
    stopCol(p, at, mid);
    stopCol(p, 1, edge);
    return p;
}

// Small fixed-seed generator so that every build draws the same picture.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : s_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

private:
    std::uint64_t s_;
};

// Smooth 0 → 1 → 0 style easing helpers for poses.
inline double ease(double t) { return 0.5 - 0.5 * std::cos(kPi * t); }
inline double lerp(double a, double b, double t) { return a + (b - a) * t; }
inline double deg(double d) { return d * kPi / 180.0; }

// Two-bone reach: from root to target with segment lengths a and b; the
// middle joint bends to the side given by `bend` (+1 or −1). Writes the joint.
inline void reach(double rx, double ry, double tx, double ty, double a, double b, double bend, double& jx, double& jy) {
    double dx = tx - rx, dy = ty - ry;
    double d = std::sqrt(dx * dx + dy * dy);
    double maxd = (a + b) * 0.999;
    if (d > maxd) {
        dx *= maxd / d;
        dy *= maxd / d;
        d = maxd;
    }
    if (d < 1e-6) d = 1e-6;
    double ca = (a * a + d * d - b * b) / (2 * a * d);
    ca = std::fmax(-1.0, std::fmin(1.0, ca));
    double ang = std::atan2(dy, dx) + bend * std::acos(ca);
    jx = rx + a * std::cos(ang);
    jy = ry + a * std::sin(ang);
}

}  // namespace artgen

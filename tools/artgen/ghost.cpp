// The two ghosts: a sheet puppet with a rippling hem, floppy arms and a
// cheerful face. One dances, the other flies with a trailing wisp.
#include <cmath>

#include "artgen.h"
#include "paint.h"

namespace artgen {
namespace {

const Col kSheet = rgb(250, 252, 255);
const Col kSheetShade = rgb(176, 194, 232);
const Col kGhostInk = rgb(34, 30, 70);

struct GhostPose {
    double cx = 80, cy = 50;  // head centre
    double tilt = 0;          // whole body rotation
    double armL = 0.9, armR = 0.9;  // arm angle from straight down, outwards
    double wave = 0;          // hem ripple phase
    double tail = 0;          // 0 = round hem, 1 = a long trailing wisp
    double tailSwing = 0;     // sideways swing of the wisp
    double mouth = 0.5;       // 0 small … 1 wide "boo"
    double look = 0;          // eyes to the side, −1 … 1
};

constexpr double kR = 33;  // head radius

cairo_pattern_t* sheetFill() {
    cairo_pattern_t* g = cairo_pattern_create_radial(-12, -14, 4, 0, 10, 78);
    stopCol(g, 0, kSheet);
    stopCol(g, 0.45, rgb(236, 242, 255));
    stopCol(g, 1, kSheetShade);
    return g;
}

void arm(cairo_t* cr, double side, double ang, double wave) {
    // a floppy lobe of sheet from the shoulder
    const double sx = side * (kR - 6), sy = 22;
    const double dx = side * std::sin(ang), dy = std::cos(ang);
    const double L = 40;
    const double tx = sx + dx * L, ty = sy + dy * L;
    const double nx = -dy * side, ny = dx * side;  // perpendicular
    const double flop = 5 * std::sin(wave);
    cairo_new_path(cr);
    cairo_move_to(cr, sx - nx * 11, sy - ny * 11);
    cairo_curve_to(cr, sx + dx * L * 0.5 - nx * 12, sy + dy * L * 0.5 - ny * 12, tx - nx * 9 + flop * nx,
                   ty - ny * 9 + flop * ny, tx, ty);
    cairo_curve_to(cr, tx + nx * 7, ty + ny * 7, sx + dx * L * 0.6 + nx * 6, sy + dy * L * 0.6 + ny * 6, sx + nx * 10,
                   sy + ny * 10);
    cairo_close_path(cr);
    fillInk(cr, sheetFill(), 2.6, kGhostInk);
}

void bodyPath(cairo_t* cr, const GhostPose& p) {
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, kR, kPi, 2 * kPi);
    if (p.tail < 0.5) {
        // sides flare to a rippling hem of four tails
        const double hemY = 66, half = 46;
        cairo_curve_to(cr, kR + 2, 24, half - 2, 40, half, hemY - 6);
        const int n = 4;
        double px = half, py = hemY - 6;
        for (int i = 0; i < n; ++i) {
            const double x0 = half - (2 * half) * i / n, x1 = half - (2 * half) * (i + 1) / n;
            const double tipX = (x0 + x1) / 2 + 3 * std::sin(p.wave + i);
            const double tipY = hemY + 6 * std::sin(p.wave + i * 1.4);
            const double notchY = hemY - 10 + 3 * std::sin(p.wave * 1.3 + i);
            cairo_curve_to(cr, px, py + 8, tipX + 8, tipY, tipX, tipY);
            cairo_curve_to(cr, tipX - 8, tipY, x1 + 4, notchY + 6, x1, i == n - 1 ? hemY - 6 : notchY);
            px = x1;
            py = notchY;
        }
        cairo_curve_to(cr, -half + 2, 40, -kR - 2, 24, -kR, 0);
    } else {
        // body narrows into a wisp that trails down and back
        const double sw = p.tailSwing;
        cairo_curve_to(cr, kR + 1, 28, 24, 52, 6 + sw * 0.3, 66);
        cairo_curve_to(cr, -10 + sw * 0.6, 80, -26 + sw, 86, -50 + sw, 84 + 6 * std::sin(p.wave));
        cairo_curve_to(cr, -60 + sw, 83, -66 + sw * 0.8, 74, -58 + sw * 0.8, 70);
        cairo_curve_to(cr, -48 + sw * 0.8, 73, -40 + sw * 0.5, 70, -34 + sw * 0.3, 58);
        cairo_curve_to(cr, -30, 44, -kR - 2, 24, -kR, 0);
    }
    cairo_close_path(cr);
}

void face(cairo_t* cr, const GhostPose& p) {
    const double lx = p.look * 3;
    for (double s : {-1.0, 1.0}) {
        const double ex = s * 12 + lx, ey = -2;
        ellipse(cr, ex, ey, 7, 10);
        setCol(cr, kGhostInk);
        cairo_fill(cr);
        ellipse(cr, ex - 2, ey - 4, 2.6, 3.4);
        setCol(cr, rgb(255, 255, 255));
        cairo_fill(cr);
        ellipse(cr, ex + 2.2, ey + 4, 1.2, 1.4);
        cairo_fill(cr);
        // rosy cheek
        cairo_pattern_t* g = cairo_pattern_create_radial(s * 20 + lx, 12, 0, s * 20 + lx, 12, 7);
        stopCol(g, 0, rgb(255, 150, 190), 0.7);
        stopCol(g, 1, rgb(255, 150, 190), 0);
        cairo_set_source(cr, g);
        cairo_arc(cr, s * 20 + lx, 12, 7, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
    ellipse(cr, lx * 0.7, 16, 5 + 3 * p.mouth, 4 + 6 * p.mouth);
    fillInk(cr, rgb(70, 26, 60), 1.5, kGhostInk);
    ellipse(cr, lx * 0.7, 18 + 3 * p.mouth, 3 + 1.5 * p.mouth, 1.5 + 2 * p.mouth);
    setCol(cr, rgb(230, 90, 120));
    cairo_fill(cr);
}

void drawGhost(cairo_t* cr, const GhostPose& p) {
    cairo_save(cr);
    cairo_translate(cr, p.cx, p.cy);
    cairo_rotate(cr, p.tilt);
    arm(cr, -1, p.armL, p.wave);
    arm(cr, 1, p.armR, p.wave + 1.5);
    bodyPath(cr, p);
    fillInk(cr, sheetFill(), 3.0, kGhostInk);
    // soft folds of the sheet
    cairo_set_line_width(cr, 2.0);
    setCol(cr, kSheetShade, 0.8);
    if (p.tail < 0.5) {
        for (double s : {-1.0, 1.0}) {
            cairo_move_to(cr, s * 18, 34);
            cairo_curve_to(cr, s * 22, 44, s * 20, 52, s * 24, 60);
        }
    } else {
        cairo_move_to(cr, 10, 40);
        cairo_curve_to(cr, 4, 56, -14, 68, -34, 74);
    }
    cairo_stroke(cr);
    face(cr, p);
    cairo_restore(cr);
}

}  // namespace

void drawDancingGhost(cairo_t* cr, double t) {
    // Sways from one side to the other, throwing its arms up in turn while
    // the hem ripples.
    const double s = ease(t), u = 2 * s - 1;
    GhostPose p;
    p.cx = 80 + 6 * u;
    p.cy = 48 - 5 * std::sin(kPi * s);
    p.tilt = 0.2 * u;
    p.armL = deg(60 + 70 * std::fmax(0.0, -u) + 20 * (1 - std::fabs(u)));
    p.armR = deg(60 + 70 * std::fmax(0.0, u) + 20 * (1 - std::fabs(u)));
    p.wave = 2 * kPi * s;
    p.mouth = 0.3 + 0.5 * std::fabs(u);
    p.look = u;
    drawGhost(cr, p);
}

void drawFlyingGhost(cairo_t* cr, double t) {
    // Arms out in front, the wisp of its sheet whipping behind.
    const double s = ease(t), u = 2 * s - 1;
    GhostPose p;
    p.cx = 90;
    p.cy = 40 + 3 * u;
    p.tilt = 0.12 + 0.05 * u;
    p.tail = 1;
    p.tailSwing = 8 * u;
    p.wave = kPi * s;
    p.armL = deg(70 - 10 * u);
    p.armR = deg(100 + 20 * u);
    p.mouth = 0.9 - 0.3 * s;
    p.look = 0.6;
    drawGhost(cr, p);
}

}  // namespace artgen

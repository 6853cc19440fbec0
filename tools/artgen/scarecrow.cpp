// The scarecrow on his pole: sack head, floppy hat, plaid shirt, patched
// overalls and straw everywhere. He wiggles on the pole, kicking his
// dangling legs and flapping his loose forearms; a crow keeps him company.
#include <cmath>

#include "artgen.h"
#include "paint.h"

namespace artgen {
namespace {

// Paints one pose of a swinging figure, chosen entirely by the time passed to drawScarecrow. That
// time is eased into a swing value from -1 to 1 and a flutter phase, which drive the legs, arms,
// head, hat, straw and bird. Parts are painted back to front, and most are drawn in a local space
// at their own joint between a save and a restore. Gradients are created per shape and handed to
// fillInk, which releases them. The helpers add to the current path, so each shape must begin with
// that path empty.
const Col kPole = rgb(120, 82, 46), kPoleDark = rgb(70, 44, 22);
const Col kSack = rgb(214, 178, 116), kSackDark = rgb(160, 118, 64);
const Col kShirt = rgb(206, 66, 34), kShirtDark = rgb(120, 28, 18), kCheck = rgb(250, 170, 60);
const Col kDenim = rgb(60, 96, 160), kDenimDark = rgb(30, 52, 100);
const Col kHatStraw = rgb(196, 150, 66), kHatDark = rgb(128, 90, 36);
const Col kStrawC = rgb(236, 196, 90), kStrawD = rgb(170, 122, 44);
const Col kCrow = rgb(26, 24, 38), kCrowSheen = rgb(70, 80, 120);

// The figure's vertical axis and the middle of the crossbar. Body, sleeves and elbows are placed
// from these, so moving one shifts them together, but the crossbar's left end and the bird's x are
// fixed numbers.
constexpr double kCx = 105, kBarY = 176;

// A tuft of straw at (x, y) pointing along ang.
void straw(cairo_t* cr, double x, double y, double ang, double len, double flutter, int n = 7) {
    // The fan is symmetric about ang: with n = 7, f runs from -3/7 to 3/7, a spread of about 0.47
    // radians either way. Dividing by 2.0 keeps it centred for even n too.
    for (int i = 0; i < n; ++i) {
        const double f = (i - (n - 1) / 2.0) / n;
        // The i * 1.7 offset puts the stalks out of step with one another. Flutter enters through
        // a sine, so a full turn of it returns the tuft to its first shape.
        const double a = ang + f * 1.1 + 0.12 * std::sin(flutter + i * 1.7);
        const double l = len * (0.7 + 0.3 * std::cos(i * 2.3));
        cairo_new_path(cr);
        cairo_move_to(cr, x, y);
        cairo_curve_to(cr, x + std::cos(a) * l * 0.5, y + std::sin(a) * l * 0.5, x + std::cos(a + 0.15) * l * 0.8,
                       y + std::sin(a + 0.15) * l * 0.8, x + std::cos(a + 0.2) * l, y + std::sin(a + 0.2) * l);
        // Stroking stalk by stalk lets a later one lay its dark rim over an earlier one, which
        // keeps them distinct.
        inkLine(cr, i % 2 ? kStrawC : kStrawD, 2.2, 1.2);
    }
}

// Covers the box with checks but does not clip, and a bar starting just before x1 runs up to 5
// units past it. Callers therefore set a clip first and restore it afterwards. Needs x0 < x1 and
// y0 < y1.
void plaid(cairo_t* cr, double x0, double y0, double x1, double y1) {
    setCol(cr, kShirtDark, 0.55);
    for (double x = x0; x < x1; x += 14) {
        cairo_rectangle(cr, x, y0, 5, y1 - y0);
    }
    for (double y = y0; y < y1; y += 14) {
        cairo_rectangle(cr, x0, y, x1 - x0, 5);
    }
    // Both sets of bars are filled as one path, so crossings get the same 0.55 opacity as the
    // rest; two separate fills would darken them.
    cairo_fill(cr);
    setCol(cr, kCheck, 0.6);
    cairo_set_line_width(cr, 1);
    // The bars cover 0 to 5 of each 14-unit period, so an offset of 9 puts the thin line inside
    // the gap.
    for (double x = x0 + 9; x < x1; x += 14) {
        cairo_move_to(cr, x, y0);
        cairo_line_to(cr, x, y1);
    }
    for (double y = y0 + 9; y < y1; y += 14) {
        cairo_move_to(cr, x0, y);
        cairo_line_to(cr, x1, y);
    }
    cairo_stroke(cr);
}

void patch(cairo_t* cr, double x, double y, double w, double h, double a, Col c) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, a);
    cairo_rectangle(cr, -w / 2, -h / 2, w, h);
    fillInk(cr, c, 1.6);
    setCol(cr, rgb(250, 240, 210));
    cairo_set_line_width(cr, 1);
    // Stitches straddle the top and bottom edges by 2 units each way. A width of 14 gives k = -4,
    // 0 and 4, so three stitches per edge, clear of the corners.
    for (double k = -w / 2 + 3; k < w / 2 - 1; k += 4) {
        cairo_move_to(cr, k, -h / 2 - 2);
        cairo_line_to(cr, k + 1.5, -h / 2 + 2);
        cairo_move_to(cr, k, h / 2 - 2);
        cairo_line_to(cr, k + 1.5, h / 2 + 2);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

// A dangling trouser leg from the hip, swung by ang, ending in a boot.
void dangleLeg(cairo_t* cr, double hx, double hy, double ang, double side, double flutter) {
    cairo_save(cr);
    cairo_translate(cr, hx, hy);
    // The hip is now the origin, so the leg turns about it. A positive angle carries the boot to
    // the left: at 0.32 the hem point (0, 104) lands near (-33, 99).
    cairo_rotate(cr, ang);
    cairo_new_path(cr);
    cairo_move_to(cr, -15, 0);
    cairo_curve_to(cr, -16, 40, -14, 80, -16, 104);
    cairo_line_to(cr, 16, 104);
    cairo_curve_to(cr, 15, 80, 16, 40, 15, 0);
    cairo_close_path(cr);
    // The gradient is set under the rotated axes, so the shading swings with the cloth.
    fillInk(cr, shade(-16, 0, 16, 0, kDenim, kDenimDark), 2.4);
    patch(cr, side * 3, 60, 14, 12, 0.2 * side, rgb(200, 120, 60));
    setCol(cr, kDenimDark);
    cairo_set_line_width(cr, 1.2);
    cairo_move_to(cr, side * 8, 4);
    cairo_line_to(cr, side * 8, 100);
    cairo_stroke(cr);
    straw(cr, 0, 104, kPi / 2, 16, flutter, 6);
    // boot
    cairo_new_path(cr);
    cairo_move_to(cr, -11, 106);
    cairo_line_to(cr, 11, 106);
    // Multiplying by side turns the toe outward, to the left for -1 and to the right for 1.
    cairo_curve_to(cr, 13, 116, side * 26, 114, side * 28, 124);
    cairo_curve_to(cr, side * 26, 130, -side * 8, 131, -side * 12, 127);
    cairo_curve_to(cr, -side * 14, 120, -side * 12, 112, -11, 106);
    cairo_close_path(cr);
    fillInk(cr, shade(-12, 100, 20, 130, rgb(124, 78, 40), rgb(70, 40, 20)), 2.2);
    cairo_restore(cr);
}

// A sleeve lying along the crossbar, with a loose forearm flopping at ang.
void arm(cairo_t* cr, double side, double ang, double flutter) {
    const double sx = kCx + side * 28, ex = kCx + side * 58;
    cairo_new_path(cr);
    cairo_move_to(cr, sx, kBarY - 13);
    cairo_line_to(cr, ex, kBarY - 11);
    cairo_line_to(cr, ex, kBarY + 12);
    cairo_line_to(cr, sx, kBarY + 16);
    cairo_close_path(cr);
    fillInk(cr, kShirt, 2.4);
    cairo_save(cr);
    // For the left arm ex is smaller than sx, hence the minimum and absolute value to get a left
    // edge and a positive width. The clip is undone by the restore; a cairo clip can otherwise
    // only shrink.
    cairo_rectangle(cr, std::fmin(sx, ex), kBarY - 13, std::fabs(ex - sx), 29);
    cairo_clip(cr);
    plaid(cr, std::fmin(sx, ex) - 6, kBarY - 20, std::fmax(sx, ex) + 6, kBarY + 20);
    cairo_restore(cr);
    // forearm
    cairo_save(cr);
    cairo_translate(cr, ex, kBarY);
    // Multiplying by side mirrors the motion, so for both arms a positive ang lowers the hand and
    // a negative one raises it.
    cairo_rotate(cr, side * ang);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, -11);
    cairo_line_to(cr, side * 28, -9);
    cairo_line_to(cr, side * 28, 10);
    cairo_line_to(cr, 0, 12);
    cairo_close_path(cr);
    fillInk(cr, kShirt, 2.4);
    cairo_save(cr);
    // The box must begin at -28 on the left, where the sleeve extends toward negative x.
    cairo_rectangle(cr, side > 0 ? 0 : -28, -11, 28, 23);
    cairo_clip(cr);
    plaid(cr, -40, -20, 40, 20);
    cairo_restore(cr);
    straw(cr, side * 28, 0, side > 0 ? 0 : kPi, 16, flutter, 7);
    cairo_restore(cr);
    // rope tying the elbow to the bar
    cairo_rectangle(cr, ex - 3, kBarY - 13, 6, 26);
    // The rope is painted after the rotation is undone, so it stays upright on the bar and covers
    // the joint between sleeve and forearm.
    fillInk(cr, rgb(200, 170, 110), 1.4);
}

// The origin is the perch, and bob lifts the bird by that many units. Caw runs from 0 to 1 in the
// call below, which passes the positive half of the swing, so the beak stays shut for the other
// half.
void crow(cairo_t* cr, double x, double y, double bob, double caw) {
    cairo_save(cr);
    cairo_translate(cr, x, y - bob);
    // tail
    cairo_new_path(cr);
    cairo_move_to(cr, 6, -8);
    cairo_line_to(cr, 26, 2);
    cairo_line_to(cr, 22, 6);
    cairo_line_to(cr, 4, -2);
    cairo_close_path(cr);
    fillInk(cr, kCrow, 1.8);
    // body
    ellipse(cr, 0, -12, 14, 10, 0.3);
    cairo_pattern_t* g = cairo_pattern_create_radial(-4, -18, 1, 0, -12, 14);
    stopCol(g, 0, kCrowSheen);
    stopCol(g, 1, kCrow);
    fillInk(cr, g, 1.8);
    // head
    ellipse(cr, -10, -24, 7.5, 7);
    fillInk(cr, kCrow, 1.8);
    // beak, open when it caws
    cairo_new_path(cr);
    cairo_move_to(cr, -16, -27);
    // The upper tip rises and the lower tip falls by 3 * caw, so the gap between them grows from 3
    // units to 9.
    cairo_line_to(cr, -27, -24 - caw * 3);
    cairo_line_to(cr, -16, -23);
    cairo_close_path(cr);
    fillInk(cr, rgb(240, 180, 40), 1.2);
    cairo_new_path(cr);
    cairo_move_to(cr, -16, -23);
    cairo_line_to(cr, -25, -21 + caw * 3);
    cairo_line_to(cr, -15, -21);
    cairo_close_path(cr);
    fillInk(cr, rgb(220, 150, 30), 1.2);
    // eye
    cairo_arc(cr, -11, -26, 2.2, 0, 2 * kPi);
    setCol(cr, rgb(255, 230, 90));
    cairo_fill(cr);
    cairo_arc(cr, -11.5, -26, 1, 0, 2 * kPi);
    setCol(cr, kInk);
    cairo_fill(cr);
    // wing
    cairo_new_path(cr);
    cairo_move_to(cr, -6, -16);
    cairo_curve_to(cr, 2, -20, 12, -14, 16, -6);
    cairo_curve_to(cr, 8, -6, 0, -8, -6, -16);
    cairo_close_path(cr);
    fillInk(cr, rgb(40, 40, 60), 1.2);
    // feet
    setCol(cr, rgb(240, 180, 40));
    cairo_set_line_width(cr, 1.6);
    for (double fx : {-4.0, 2.0}) {
        cairo_move_to(cr, fx, -3);
        // Adding bob cancels the upward shift of the local space, so the toes stay on the perch
        // while the legs stretch.
        cairo_line_to(cr, fx - 1, 2 + bob);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

}  // namespace

// As t goes from 0 to 1, u swings from -1 to 1, slowing at both ends; t from 1 to 2 swings it
// back. The scaling below is not undone here, so the caller must save and restore the context
// around this call.
void drawScarecrow(cairo_t* cr, double t) {
    const double s = ease(t), u = 2 * s - 1;
    const double flutter = 2 * kPi * s;
    // Scaling between two opposite translations keeps the point (105, 446) fixed, so the figure
    // shrinks toward its foot. The bar at 176 lands at 446 - 0.9 * 270 = 203.
    cairo_translate(cr, kCx, 446);
    cairo_scale(cr, 0.9, 0.9);
    cairo_translate(cr, -kCx, -446);

    // the pole and the mound it stands in
    ellipse(cr, kCx, 440, 46, 8);
    fillInk(cr, rgb(60, 42, 30), 2.0);
    cairo_rectangle(cr, kCx - 8, 120, 16, 320);
    fillInk(cr, shade(kCx - 8, 0, kCx + 8, 0, kPole, kPoleDark), 2.4);
    // crossbar ends show beyond the sleeves
    cairo_rectangle(cr, 14, kBarY - 6, 182, 12);
    fillInk(cr, shade(0, kBarY - 6, 0, kBarY + 6, kPole, kPoleDark), 2.2);

    // legs swing like pendulums, one forward while the other goes back
    const double legY = 286;
    dangleLeg(cr, kCx - 16, legY, 0.32 * u, -1, flutter);
    // The factor -0.7 makes this leg swing against the other and less far: at u = 1 the angles are
    // 0.32 and about -0.17. Both legs precede the overalls, whose lower edge then hides the hips.
    dangleLeg(cr, kCx + 16, legY, 0.32 * u * -0.7 + 0.05, 1, flutter + 1);

    // body wiggles a little about the bar
    cairo_save(cr);
    cairo_translate(cr, kCx, kBarY);
    // Turning about the bar keeps the shoulders nearly still while the hem, 116 units lower, moves
    // by over 4. Legs and arms are drawn outside this rotation.
    cairo_rotate(cr, 0.04 * u);
    cairo_translate(cr, -kCx, -kBarY);
    // overalls' bib and shirt
    cairo_new_path(cr);
    cairo_move_to(cr, kCx - 34, kBarY - 14);
    cairo_curve_to(cr, kCx - 40, kBarY + 30, kCx - 36, kBarY + 80, kCx - 32, legY + 6);
    cairo_line_to(cr, kCx + 32, legY + 6);
    cairo_curve_to(cr, kCx + 36, kBarY + 80, kCx + 40, kBarY + 30, kCx + 34, kBarY - 14);
    cairo_close_path(cr);
    fillInk(cr, kShirt, 2.6);
    cairo_save(cr);
    cairo_rectangle(cr, kCx - 40, kBarY - 14, 80, legY - kBarY + 20);
    cairo_clip(cr);
    plaid(cr, kCx - 44, kBarY - 14, kCx + 44, legY + 6);
    cairo_restore(cr);
    // overalls
    cairo_new_path(cr);
    cairo_move_to(cr, kCx - 24, kBarY + 36);
    cairo_line_to(cr, kCx + 24, kBarY + 36);
    cairo_line_to(cr, kCx + 33, legY + 8);
    cairo_line_to(cr, kCx - 33, legY + 8);
    cairo_close_path(cr);
    fillInk(cr, shade(kCx - 33, 0, kCx + 33, 0, kDenim, kDenimDark), 2.4);
    for (double sd : {-1.0, 1.0}) {
        cairo_new_path(cr);
        cairo_move_to(cr, kCx + sd * 20, kBarY + 38);
        cairo_line_to(cr, kCx + sd * 26, kBarY - 12);
        inkLine(cr, kDenim, 6, 1.6);
        cairo_arc(cr, kCx + sd * 20, kBarY + 42, 3.2, 0, 2 * kPi);
        fillInk(cr, kCheck, 1.2);
    }
    patch(cr, kCx + 10, legY - 34, 18, 14, -0.15, rgb(120, 150, 70));
    // straw poking out at the waist and neck
    straw(cr, kCx - 30, legY + 4, kPi * 0.75, 14, flutter, 4);
    straw(cr, kCx + 30, legY + 4, kPi * 0.25, 14, flutter + 2, 4);
    cairo_restore(cr);

    // arms along the bar, forearms flapping in turn
    arm(cr, -1, -0.5 * std::fmax(0.0, u) + 0.35 * std::sin(kPi * s) * 0.5, flutter);
    // Each arm lifts in its own half of the swing: at u = 1 the left is at -0.5 and this one at 0,
    // at u = -1 the reverse. Midway both droop by 0.175.
    arm(cr, 1, -0.5 * std::fmax(0.0, -u) + 0.35 * std::sin(kPi * s) * 0.5, flutter + 1.3);

    // sack head, tied at the neck, tilting with the beat
    const double tilt = 0.2 * u;
    cairo_save(cr);
    cairo_translate(cr, kCx, kBarY - 24);
    cairo_rotate(cr, tilt);
    straw(cr, 0, 2, kPi / 2, 18, flutter, 9);
    // Only appends the outline. Filling consumes the path, so the outline is built once for the
    // cloth and again as the clip for the weave.
    auto sack = [&] {
        cairo_move_to(cr, 0, -2);
        cairo_curve_to(cr, -30, 0, -38, -30, -34, -52);
        cairo_curve_to(cr, -30, -80, 30, -80, 34, -52);
        cairo_curve_to(cr, 38, -30, 30, 0, 0, -2);
        cairo_close_path(cr);
    };
    cairo_new_path(cr);
    sack();
    cairo_pattern_t* g = cairo_pattern_create_radial(-10, -50, 2, 0, -40, 44);
    stopCol(g, 0, rgb(236, 206, 150));
    stopCol(g, 0.6, kSack);
    stopCol(g, 1, kSackDark);
    fillInk(cr, g, 2.6);
    // burlap weave
    cairo_save(cr);
    sack();
    cairo_clip(cr);
    setCol(cr, kSackDark, 0.35);
    cairo_set_line_width(cr, 0.8);
    for (double k = -40; k < 40; k += 4) {
        cairo_move_to(cr, k, -80);
        cairo_line_to(cr, k + 4, 0);
        cairo_move_to(cr, -40, k - 40);
        cairo_line_to(cr, 40, k - 38);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
    // rope at the neck
    cairo_new_path(cr);
    cairo_move_to(cr, -18, -8);
    cairo_curve_to(cr, -6, -2, 6, -2, 18, -8);
    inkLine(cr, rgb(200, 170, 110), 5, 1.4);
    // button eyes
    for (double sd : {-1.0, 1.0}) {
        cairo_arc(cr, sd * 13, -44, 7, 0, 2 * kPi);
        fillInk(cr, rgb(40, 30, 40), 1.6);
        // The highlight is offset to the upper left on both eyes rather than mirrored, so the
        // light seems to come from one side.
        cairo_arc(cr, sd * 13 - 2, -46, 1.8, 0, 2 * kPi);
        setCol(cr, rgb(150, 140, 160));
        cairo_fill(cr);
        setCol(cr, rgb(220, 200, 160));
        cairo_set_line_width(cr, 1.2);
        cairo_move_to(cr, sd * 13 - 3, -44);
        cairo_line_to(cr, sd * 13 + 3, -44);
        cairo_move_to(cr, sd * 13, -47);
        cairo_line_to(cr, sd * 13, -41);
        cairo_stroke(cr);
    }
    // triangle nose patch
    cairo_new_path(cr);
    cairo_move_to(cr, 0, -38);
    cairo_line_to(cr, -5, -29);
    cairo_line_to(cr, 5, -29);
    cairo_close_path(cr);
    fillInk(cr, rgb(236, 120, 40), 1.4);
    // stitched grin, wider at the end of each swing
    const double grin = 16 + 4 * std::fabs(u);
    cairo_new_path(cr);
    cairo_move_to(cr, -grin, -22);
    cairo_curve_to(cr, -grin * 0.5, -12, grin * 0.5, -12, grin, -22);
    setCol(cr, kInk);
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1.4);
    for (int k = -3; k <= 3; ++k) {
        // The stitches track the mouth curve. At k = 0, y is -22 + 7.5 = -14.5, the curve's lowest
        // point; at k = 3, x is 0.83 of grin and y about -19.7. Scaling by grin keeps them on the
        // line as it widens.
        const double x = k * grin / 3.6, y = -22 + 10 * (1 - (x / grin) * (x / grin)) * 0.75;
        cairo_move_to(cr, x, y - 4);
        cairo_line_to(cr, x, y + 4);
    }
    cairo_stroke(cr);
    // floppy straw hat
    cairo_save(cr);
    cairo_translate(cr, 0, -62);
    // This adds to the head's tilt and partly opposes it. At u = 1 the hat stands at 0.2 - 0.16 =
    // 0.04 radians, at u = -1 at -0.24.
    cairo_rotate(cr, -0.1 - 0.06 * u);
    cairo_new_path(cr);
    // The brim's ends move in opposite directions, since the right one subtracts the same sine. At
    // flutter = pi / 2 the left is at 8 and the right at 0. The closing curve must repeat this
    // start point exactly.
    cairo_move_to(cr, -62, 4 + 4 * std::sin(flutter));
    cairo_curve_to(cr, -50, -10, 50, -10, 62, 4 - 4 * std::sin(flutter));
    cairo_curve_to(cr, 50, 14, -50, 14, -62, 4 + 4 * std::sin(flutter));
    cairo_close_path(cr);
    fillInk(cr, shade(-62, 0, 62, 0, kHatStraw, kHatDark), 2.6);
    cairo_new_path(cr);
    cairo_move_to(cr, -30, 0);
    cairo_curve_to(cr, -32, -30, -16, -42, 2, -42);
    cairo_curve_to(cr, 18, -42, 32, -30, 30, 0);
    cairo_curve_to(cr, 10, 5, -10, 5, -30, 0);
    cairo_close_path(cr);
    fillInk(cr, shade(-30, 0, 30, 0, kHatStraw, kHatDark), 2.6);
    cairo_new_path(cr);
    cairo_move_to(cr, -30, -4);
    cairo_curve_to(cr, -10, 1, 10, 1, 30, -4);
    cairo_line_to(cr, 30, -12);
    cairo_curve_to(cr, 10, -7, -10, -7, -30, -12);
    cairo_close_path(cr);
    fillInk(cr, rgb(150, 40, 40), 1.6);
    patch(cr, 14, -26, 11, 9, 0.3, rgb(110, 70, 140));
    straw(cr, -40, 6, kPi * 0.8, 12, flutter, 4);
    cairo_restore(cr);
    cairo_restore(cr);

    // the crow on the left end of the bar, bobbing and cawing
    crow(cr, 30, kBarY - 12, 3 * std::sin(kPi * s), std::fmax(0.0, u));
}

}  // namespace artgen

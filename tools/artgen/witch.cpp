// The witch: flying to the left on her broom with cape and hair in the
// wind, and dancing with her broom as a partner.
#include <cmath>

#include "artgen.h"
#include "paint.h"

namespace artgen {
namespace {

// Paired tones here serve as the two ends of a gradient or as the base and its detail lines. The
// band and buckle colours and the two stripe colours are laid down flat.
const Col kSkin = rgb(132, 196, 92), kSkinShade = rgb(70, 130, 56);
const Col kHair = rgb(236, 96, 34), kHairShade = rgb(160, 44, 18);
const Col kDress = rgb(44, 26, 64), kDressLight = rgb(88, 56, 120);
const Col kCape = rgb(118, 44, 150), kCapeLining = rgb(60, 18, 76);
const Col kHat = rgb(36, 22, 52), kHatLight = rgb(86, 60, 116);
const Col kBand = rgb(200, 70, 150), kBuckle = rgb(250, 210, 70);
const Col kWood = rgb(138, 86, 44), kWoodDark = rgb(84, 48, 22);
const Col kStraw = rgb(226, 180, 76), kStrawDark = rgb(160, 112, 40);
const Col kStripeA = rgb(30, 20, 34), kStripeB = rgb(240, 120, 30);
const Col kBoot = rgb(26, 18, 30);

// One path is stroked three times, each pass narrower than the last, so the order wide to narrow
// is what leaves the rim visible. The two ends must differ, because the length l is a divisor
// further down.
void broomStick(cairo_t* cr, double x0, double y0, double x1, double y1, double w) {
    cairo_new_path(cr);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    // This is set before cairo_save, so the round cap is still in force on cr when the function
    // returns.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setCol(cr, kInk);
    // The ink is 4 wider than the wood and so shows 2 on either side: for w = 7 an 11 wide ink
    // line lies under a 7 wide wooden one. Stroking with preserve keeps the path for the next
    // pass.
    cairo_set_line_width(cr, w + 4);
    cairo_stroke_preserve(cr);
    setCol(cr, kWood);
    cairo_set_line_width(cr, w);
    cairo_stroke_preserve(cr);
    // a light streak along the wood
    cairo_save(cr);
    const double dx = x1 - x0, dy = y1 - y0, l = std::hypot(dx, dy);
    cairo_translate(cr, -dy / l * w * 0.22, dx / l * w * 0.22);
    setCol(cr, rgb(196, 140, 84));
    cairo_set_line_width(cr, w * 0.3);
    cairo_stroke(cr);
    cairo_restore(cr);
    // knots
    for (double k : {0.3, 0.62}) {
        // The knots sit at 30% and 62% of the way from the first end, turned to the slope of the
        // stick. For a stick from x = 12 to x = 212 that puts them at x = 72 and x = 136.
        ellipse(cr, x0 + dx * k, y0 + dy * k, w * 0.35, w * 0.28, std::atan2(dy, dx));
        setCol(cr, kWoodDark);
        cairo_fill(cr);
    }
}

// Bristles fanning from (x, y) along the direction ang, flutter 0 … 1.
void bristles(cairo_t* cr, double x, double y, double ang, double len, double spread, double flutter) {
    // The fan is built in its own frame, with x running along the bristles and y across them, so
    // len and spread scale it and ang only turns it. The save and restore pair keeps that frame
    // away from the caller.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, ang);
    cairo_new_path(cr);
    // Flutter draws the two outer corners of the tip towards the middle while the root stays
    // still. With spread 46 the corners lie at -23 and 25.3 for flutter 0, and at -17 and 20.3 for
    // flutter 1.
    cairo_move_to(cr, 0, -spread * 0.22);
    cairo_curve_to(cr, len * 0.4, -spread * 0.3, len * 0.8, -spread * 0.55 + flutter * 4, len,
                   -spread * 0.5 + flutter * 6);
    cairo_line_to(cr, len * 1.02, spread * 0.1 - flutter * 3);
    cairo_line_to(cr, len * 0.98, spread * 0.55 - flutter * 5);
    cairo_curve_to(cr, len * 0.8, spread * 0.55, len * 0.4, spread * 0.3, 0, spread * 0.22);
    cairo_close_path(cr);
    fillInk(cr, band(0, -spread * 0.5, 0, spread * 0.5, kStrawDark, kStraw, 0.4), 2.4);
    setCol(cr, kStrawDark);
    cairo_set_line_width(cr, 1.1);
    // Here f runs from -1 to 1 in steps of 0.25. Strand i = 4 has f = 0 and stays straight on the
    // axis, and since flutter is multiplied by f, the outermost strands move furthest.
    for (int i = 0; i < 9; ++i) {
        const double f = (i - 4) / 4.0;
        cairo_move_to(cr, len * 0.12, f * spread * 0.2);
        cairo_curve_to(cr, len * 0.5, f * spread * 0.32, len * 0.8, f * spread * 0.45 + flutter * 3 * f, len * 0.96,
                       f * spread * 0.5 + flutter * 4 * f);
    }
    // One stroke draws all nine strands. They were added without a cairo_new_path, so this counts
    // on the fillInk above having left the path empty.
    cairo_stroke(cr);
    // binding cord
    cairo_rectangle(cr, len * 0.1, -spread * 0.26, len * 0.1, spread * 0.52);
    // The cord goes on last to cover the strands near the root. Its half height of 0.26 spread
    // exceeds the root's 0.22, so it stands out slightly on both sides.
    fillInk(cr, rgb(170, 40, 50), 1.8);
    cairo_restore(cr);
}

// Striped stocking from a to b (width w), ending in a pointed boot.
void leg(cairo_t* cr, double ax, double ay, double bx, double by, double w, double toeDir, double toeLift) {
    // Point a is the hip end and b the ankle, and they must not coincide, since l divides the
    // normal (nx, ny). The stocking follows the direction of the limb, but the boot is laid out
    // along the picture axes and stays level however the leg slants.
    const double dx = bx - ax, dy = by - ay, l = std::hypot(dx, dy);
    const double nx = -dy / l, ny = dx / l;
    // The outline is needed twice, once to fill and once to clip, because drawing uses up the
    // current path. It tapers from w at the top to 0.8 w at the ankle, for example from 10 to 8.
    auto stocking = [&] {
        cairo_move_to(cr, ax + nx * w / 2, ay + ny * w / 2);
        cairo_line_to(cr, bx + nx * w * 0.4, by + ny * w * 0.4);
        cairo_line_to(cr, bx - nx * w * 0.4, by - ny * w * 0.4);
        cairo_line_to(cr, ax - nx * w / 2, ay - ny * w / 2);
        cairo_close_path(cr);
    };
    cairo_new_path(cr);
    stocking();
    fillInk(cr, kStripeA, 2.2);
    cairo_save(cr);
    stocking();
    cairo_clip(cr);
    setCol(cr, kStripeB);
    // Five stripes start at 0.08, 0.28, 0.48, 0.68 and 0.88 of the length, each 0.09 long, so the
    // last ends at 0.97, short of the ankle. They reach w to either side, twice the half width at
    // the top, and the clip trims them to the taper.
    for (double k = 0.08; k < 1; k += 0.2) {
        const double cx = ax + dx * k, cy = ay + dy * k;
        cairo_move_to(cr, cx + nx * w, cy + ny * w);
        cairo_line_to(cr, cx - nx * w, cy - ny * w);
        cairo_line_to(cr, cx - nx * w + dx * 0.09, cy - ny * w + dy * 0.09);
        cairo_line_to(cr, cx + nx * w + dx * 0.09, cy + ny * w + dy * 0.09);
        cairo_close_path(cr);
    }
    cairo_fill(cr);
    // The restore lifts the clip. Without it the boot would be cut off at the edges of the
    // stocking.
    cairo_restore(cr);
    // boot with a curled toe
    cairo_new_path(cr);
    cairo_move_to(cr, bx - w * 0.6, by - w * 0.5);
    cairo_line_to(cr, bx + w * 0.6, by - w * 0.5);
    // The sign of toeDir, -1 or 1, chooses the side the toe points to. toeLift is subtracted from
    // the toe points only, since y grows downwards, so the toe rises while the heel stays in
    // place.
    cairo_curve_to(cr, bx + w * 0.7, by + w * 0.2, bx + toeDir * w * 0.6, by + w * 0.5, bx + toeDir * w * 1.6,
                   by + w * 0.45 - toeLift);
    cairo_curve_to(cr, bx + toeDir * w * 2.1, by + w * 0.4 - toeLift, bx + toeDir * w * 2.2, by - w * 0.1 - toeLift,
                   bx + toeDir * w * 1.9, by - w * 0.3 - toeLift);
    cairo_curve_to(cr, bx + toeDir * w * 2.0, by + w * 0.1 - toeLift, bx + toeDir * w * 1.6, by + w * 0.95, bx,
                   by + w * 0.95);
    cairo_curve_to(cr, bx - w * 0.7, by + w * 0.95, bx - w * 0.7, by + w * 0.2, bx - w * 0.6, by - w * 0.5);
    cairo_close_path(cr);
    fillInk(cr, kBoot, 2.0);
    cairo_move_to(cr, bx - w * 0.3, by - w * 0.1);
    cairo_line_to(cr, bx + w * 0.4, by - w * 0.1);
    setCol(cr, kBuckle);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

// Pointed hat: brim centred at (x, y), cone leaning back and its tip bent.
void hat(cairo_t* cr, double x, double y, double brimW, double height, double tilt, double tipBend) {
    // The origin is the centre of the brim and the cone grows towards negative y. A positive tilt
    // carries the top to the right, and the sign of tipBend chooses the side the tip falls to.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, tilt);
    // brim
    ellipse(cr, 0, 0, brimW, brimW * 0.2);
    fillInk(cr, band(-brimW, 0, brimW, 0, kHat, kHatLight, 0.4), 2.6);
    // cone with a crooked tip
    const double base = brimW * 0.5;
    // The left edge climbs to the tip at (tipBend, -height), and the right edge comes back through
    // a kink at 45% of the height. Only the points near the tip depend on tipBend, so the base
    // keeps its place on the brim when the tip moves.
    cairo_new_path(cr);
    cairo_move_to(cr, -base, -2);
    cairo_curve_to(cr, -base * 0.6, -height * 0.4, -base * 0.2, -height * 0.7, tipBend * 0.4, -height * 0.88);
    cairo_curve_to(cr, tipBend * 0.6, -height * 0.95, tipBend * 0.9, -height * 0.98, tipBend, -height);
    cairo_curve_to(cr, tipBend * 0.8, -height * 0.9, base * 0.4, -height * 0.7, base * 0.5, -height * 0.45);
    cairo_curve_to(cr, base * 0.7, -height * 0.3, base * 0.9, -height * 0.1, base, -2);
    cairo_curve_to(cr, base * 0.5, 4, -base * 0.5, 4, -base, -2);
    cairo_close_path(cr);
    fillInk(cr, band(-base, 0, base, 0, kHat, kHatLight, 0.35), 2.6);
    // band and buckle
    cairo_new_path(cr);
    // Only the width of the band follows the brim. Its height above the brim and the 12 by 10
    // buckle are fixed, so they are the same size on the small hat with brim 34 as on the large
    // one with brim 62.
    cairo_move_to(cr, -base * 0.97, -6);
    cairo_curve_to(cr, -base * 0.5, -1, base * 0.5, -1, base * 0.97, -6);
    cairo_line_to(cr, base * 0.9, -15);
    cairo_curve_to(cr, base * 0.5, -10, -base * 0.5, -10, -base * 0.9, -15);
    cairo_close_path(cr);
    fillInk(cr, kBand, 1.8);
    cairo_rectangle(cr, -6, -14, 12, 10);
    fillInk(cr, kBuckle, 1.6);
    cairo_rectangle(cr, -2.5, -11, 5, 4);
    setCol(cr, kBand);
    cairo_fill(cr);
    cairo_restore(cr);
}

// ---- flying -------------------------------------------------------------------------

void flying(cairo_t* cr, double t) {
    // The parts are painted from back to front, so the order of the blocks decides what covers
    // what. Apart from the bob, which moves everything, the body stays fixed and the motion comes
    // from sines of w with different offsets.
    const double s = ease(t);
    // As s goes from 0 to 1, w covers half a turn. sin(w) starts and ends at 0, so the bob closes,
    // but sin(w + 1) goes from 0.84 to -0.84, so the first and last pictures differ in the cloth
    // and hair.
    const double w = kPi * s;  // wind phase across the set
    const double bob = 2 * std::sin(w);
    cairo_save(cr);
    cairo_translate(cr, 0, 9 + bob);

    // cape streaming to the right, behind everything
    {
        cairo_new_path(cr);
        // The two points at the shoulder, here and at (160, 98), carry no sine and keep the cape
        // attached to her.
        cairo_move_to(cr, 134, 66);
        const double a = 8;
        // The phase offset grows with the distance from the shoulder, so the cloth ripples instead
        // of moving as one piece.
        cairo_curve_to(cr, 170, 44 + a * std::sin(w), 210, 40 + a * std::sin(w + 1), 244, 40 + a * std::sin(w + 2));
        cairo_curve_to(cr, 262, 38 + a * std::sin(w + 2.5), 278, 46 + a * std::sin(w + 3), 292,
                       44 + a * std::sin(w + 3.5));
        // ragged trailing edge
        cairo_line_to(cr, 280, 60 + a * std::sin(w + 3.2));
        cairo_line_to(cr, 288, 72 + a * std::sin(w + 3.0));
        cairo_line_to(cr, 268, 78 + a * std::sin(w + 2.6));
        cairo_line_to(cr, 272, 92 + a * std::sin(w + 2.2));
        // The lower edge runs back with falling offsets that roughly match the upper edge at the
        // same x, for example 1.8 at x = 240 against 2 at x = 244. The two edges therefore move
        // together and the cape keeps its width.
        cairo_curve_to(cr, 240, 96 + a * std::sin(w + 1.8), 200, 100 + a * std::sin(w + 1), 160, 98);
        cairo_close_path(cr);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 40, 0, 100);
        stopCol(g, 0, kCape);
        stopCol(g, 1, kCapeLining);
        fillInk(cr, g, 2.6);
        // folds
        setCol(cr, kCapeLining);
        cairo_set_line_width(cr, 2);
        for (int k = 0; k < 3; ++k) {
            const double y = 58 + k * 12;
            cairo_move_to(cr, 170, y);
            cairo_curve_to(cr, 200, y - 4 + 4 * std::sin(w + k), 230, y + 2 + 4 * std::sin(w + k + 1), 258,
                           y - 2 + 5 * std::sin(w + k + 2));
        }
        cairo_stroke(cr);
    }

    // hair streaming back over the cape
    for (int lock = 0; lock < 4; ++lock) {
        // The roots step down by 6 but each lock is 14 high, so neighbours overlap and leave no
        // gap. The tips end at x = 202, 212, 222 and 232, and adding lock to the phase keeps them
        // from waving in step.
        const double y0 = 38 + lock * 6, len = 70 + lock * 10;
        cairo_new_path(cr);
        cairo_move_to(cr, 128, y0);
        cairo_curve_to(cr, 150, y0 - 8 + 5 * std::sin(w + lock), 150 + len * 0.5, y0 + 6 * std::sin(w + lock + 1.5),
                       132 + len, y0 + 4 + 8 * std::sin(w + lock + 2.5));
        cairo_curve_to(cr, 150 + len * 0.5, y0 + 12 + 6 * std::sin(w + lock + 1.2), 150, y0 + 14, 128, y0 + 14);
        cairo_close_path(cr);
        cairo_pattern_t* g = cairo_pattern_create_linear(128, 0, 132 + len, 0);
        stopCol(g, 0, kHairShade);
        stopCol(g, 0.4, kHair);
        stopCol(g, 1, rgb(255, 160, 70));
        fillInk(cr, g, 2.0);
    }

    // broom: stick from the front (left) end back to the bristles
    bristles(cr, 206, 116, 0.1 + 0.02 * std::sin(w), 84, 46, 0.5 + 0.5 * std::sin(w * 2));
    broomStick(cr, 12, 100, 212, 117, 7);

    // skirt draped over the broom, hem fluttering
    {
        cairo_new_path(cr);
        cairo_move_to(cr, 124, 92);
        cairo_curve_to(cr, 140, 86, 164, 88, 178, 100);
        cairo_curve_to(cr, 188, 110, 194, 124, 196 + 3 * std::sin(w + 1), 136);
        // The hem runs from right to left, x = 190 down to 130 in steps of 15. Even points hang at
        // 142 and odd ones at 130, which makes the zigzag, and each shifts by up to 3 with its own
        // phase.
        for (int k = 0; k < 5; ++k) {
            const double x = 190 - k * 15, y = (k % 2 ? 130 : 142) + 3 * std::sin(w + k);
            cairo_line_to(cr, x, y);
        }
        cairo_curve_to(cr, 118, 128, 114, 108, 124, 92);
        cairo_close_path(cr);
        cairo_pattern_t* g = cairo_pattern_create_linear(120, 90, 190, 140);
        stopCol(g, 0, kDressLight);
        stopCol(g, 1, kDress);
        fillInk(cr, g, 2.4);
    }
    // legs dangling forward under the broom
    leg(cr, 150, 128, 118, 156, 10, -1, 3 * std::sin(w));
    leg(cr, 134, 126, 100, 150, 10, -1, 2 * std::sin(w + 1));

    // torso leaning forward
    {
        cairo_new_path(cr);
        cairo_move_to(cr, 156, 100);
        cairo_curve_to(cr, 152, 80, 144, 66, 130, 58);
        cairo_curve_to(cr, 120, 56, 112, 62, 110, 70);
        cairo_curve_to(cr, 112, 84, 118, 96, 124, 104);
        cairo_close_path(cr);
        cairo_pattern_t* g = cairo_pattern_create_linear(110, 60, 156, 100);
        stopCol(g, 0, kDressLight);
        stopCol(g, 1, kDress);
        fillInk(cr, g, 2.4);
    }
    // arm reaching to the stick, hand gripping it
    {
        cairo_new_path(cr);
        cairo_move_to(cr, 128, 66);
        cairo_curve_to(cr, 112, 76, 100, 84, 88, 92);
        inkLine(cr, kDress, 9, 2.0);
        // The hand must stay on the stick. At x = 84 the stick's centre line is at 100 + 17 * 72 /
        // 200 = 106.1 and its inked half width is 5.5, so a hand centred at 97 with a radius of
        // about 6 just overlaps it.
        ellipse(cr, 84, 97, 7, 6, 0.3);
        fillInk(cr, kSkin, 2.0);
        // flared cuff
        cairo_new_path(cr);
        cairo_move_to(cr, 98, 80);
        cairo_line_to(cr, 84, 84);
        cairo_line_to(cr, 94, 96);
        cairo_close_path(cr);
        fillInk(cr, kDressLight, 1.8);
    }

    // head in profile, facing left
    {
        // The face, ear, wisps and hat are placed relative to this point and move with it. The
        // streaming hair, torso and arm have their own fixed coordinates and would have to be
        // moved separately.
        const double hx = 116, hy = 46;
        // back hair under the hat
        ellipse(cr, hx + 10, hy + 2, 14, 16);
        fillInk(cr, kHair, 2.0);
        cairo_new_path(cr);
        // The outline starts at the back of the crown, runs down the profile on the left and
        // returns under the jaw to the same point. The nose tip at hx - 34 is its leftmost point.
        cairo_move_to(cr, hx + 10, hy - 14);
        cairo_curve_to(cr, hx - 2, hy - 16, hx - 12, hy - 10, hx - 13, hy - 2);
        // long hooked nose
        cairo_curve_to(cr, hx - 20, hy - 1, hx - 28, hy + 2, hx - 34, hy + 8);
        cairo_curve_to(cr, hx - 26, hy + 9, hx - 18, hy + 8, hx - 13, hy + 8);
        // mouth and pointed chin
        cairo_curve_to(cr, hx - 12, hy + 11, hx - 15, hy + 13, hx - 14, hy + 14);
        cairo_curve_to(cr, hx - 18, hy + 19, hx - 16, hy + 23, hx - 11, hy + 24);
        cairo_curve_to(cr, hx - 2, hy + 24, hx + 8, hy + 20, hx + 12, hy + 12);
        cairo_curve_to(cr, hx + 16, hy + 2, hx + 16, hy - 12, hx + 10, hy - 14);
        cairo_close_path(cr);
        cairo_pattern_t* g = cairo_pattern_create_radial(hx - 6, hy, 2, hx, hy + 4, 26);
        stopCol(g, 0, rgb(170, 224, 120));
        stopCol(g, 0.6, kSkin);
        stopCol(g, 1, kSkinShade);
        fillInk(cr, g, 2.4);
        // wart, eye, brow, grin
        cairo_arc(cr, hx - 24, hy + 1, 1.6, 0, 2 * kPi);
        fillInk(cr, kSkinShade, 0.8);
        ellipse(cr, hx - 6, hy - 2, 3.4, 4);
        fillInk(cr, rgb(255, 250, 200), 1.2);
        ellipse(cr, hx - 7.2, hy - 1.5, 1.6, 2.2);
        // This colour also serves the brow and the mouth stroked below, which set only their line
        // widths. A fill in another colour placed between them would recolour those lines.
        setCol(cr, kInk);
        cairo_fill(cr);
        cairo_move_to(cr, hx - 11, hy - 8);
        cairo_line_to(cr, hx - 1, hy - 6);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        cairo_move_to(cr, hx - 13, hy + 12);
        cairo_curve_to(cr, hx - 9, hy + 15, hx - 4, hy + 14, hx - 1, hy + 10);
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
        cairo_move_to(cr, hx - 6, hy + 13.5);
        cairo_line_to(cr, hx - 5, hy + 17);
        cairo_line_to(cr, hx - 3.5, hy + 13);
        fillInk(cr, rgb(255, 255, 230), 0.8);
        // ear
        ellipse(cr, hx + 8, hy + 3, 3.2, 5, 0.2);
        fillInk(cr, kSkin, 1.4);
        // wisps of hair in front of the ear, blowing back
        cairo_new_path(cr);
        cairo_move_to(cr, hx + 2, hy - 10);
        cairo_curve_to(cr, hx + 14, hy - 8, hx + 24, hy - 4 + 2 * std::sin(w), hx + 34, hy - 6 + 3 * std::sin(w + 1));
        cairo_curve_to(cr, hx + 24, hy + 2, hx + 14, hy, hx + 6, hy - 2);
        cairo_close_path(cr);
        fillInk(cr, kHair, 1.8);
        // hat, its tip blown back
        hat(cr, hx + 2, hy - 12, 34, 46, 0.32, 24 + 6 * std::sin(w + 0.5));
    }
    cairo_restore(cr);
}

// ---- dancing ---------------------------------------------------------------------------

void dancing(cairo_t* cr, double t) {
    // u goes from -1 to 1 as s goes from 0 to 1, and its sign tells which side she is on. Almost
    // every moving part is a multiple of u, so the parts stay in time with each other.
    const double s = ease(t), u = 2 * s - 1;
    const double cx = 150, floor = 352;
    const double sway = 0.07 * u;
    cairo_save(cr);
    // The origin moves to the floor before the rotation, so she sways about her feet and heights
    // above the floor are negative y. At u = 1 the turn of 0.07 carries a head 238 up about 15 to
    // the right after scaling.
    cairo_translate(cr, cx, floor);
    cairo_scale(cr, 0.9, 0.9);
    cairo_rotate(cr, sway);

    const double hipX = 8 * u;
    // The head shifts by up to 12 and the hips by up to 8, so the body bends into the sway. She
    // stands 4 taller at the middle of the move than at its ends.
    const double headX = hipX + 4 * u, headY = -238 - 4 * std::sin(kPi * s);

    // cape behind the figure, swinging out on the side she sways to
    {
        cairo_new_path(cr);
        // The shoulder points follow headX, while the lower ones carry negative multiples of u. At
        // u = 1 the shoulders are 12 to the right and the outer hem corners 26 to the left, so the
        // cloth trails the body.
        cairo_move_to(cr, headX - 26, -196);
        cairo_curve_to(cr, -70 - 14 * u, -150, -96 - 20 * u, -80, -92 - 26 * u, -40);
        cairo_line_to(cr, -70 - 20 * u, -52);
        cairo_line_to(cr, -56 - 14 * u, -36);
        cairo_line_to(cr, 56 - 14 * u, -36);
        cairo_line_to(cr, 70 - 20 * u, -52);
        cairo_line_to(cr, 92 - 26 * u, -40);
        cairo_curve_to(cr, 96 - 20 * u, -80, 70 - 14 * u, -150, headX + 26, -196);
        cairo_close_path(cr);
        fillInk(cr, band(-90, 0, 90, 0, kCapeLining, kCape, 0.5), 2.6);
    }
    // long hair down the back
    {
        cairo_new_path(cr);
        // The top follows the head and the tips trail it by up to 20 the other way, as with the
        // cape.
        cairo_move_to(cr, headX - 30, headY + 10);
        cairo_curve_to(cr, headX - 46 - 10 * u, headY + 50, headX - 40 - 16 * u, headY + 80, headX - 30 - 20 * u,
                       headY + 96);
        cairo_line_to(cr, headX - 16 - 10 * u, headY + 84);
        cairo_line_to(cr, headX + 16 - 10 * u, headY + 84);
        cairo_line_to(cr, headX + 30 - 20 * u, headY + 96);
        cairo_curve_to(cr, headX + 40 - 16 * u, headY + 80, headX + 46 - 10 * u, headY + 50, headX + 30, headY + 10);
        cairo_close_path(cr);
        fillInk(cr, band(headX - 40, 0, headX + 40, 0, kHairShade, kHair, 0.5), 2.2);
    }

    // legs: weight on one foot, the other heel kicks up in turn
    const double liftL = std::fmax(0.0, u), liftR = std::fmax(0.0, -u);
    // Only one lift is above zero at a time, and at u = 0 both feet are down. Squaring makes the
    // foot leave the floor gently: it is up 6 at u = 0.5 and 24 at u = 1. The hips at -90 are
    // hidden by the skirt, which is drawn later.
    leg(cr, hipX - 12, -90, -22 + hipX * 0.3 - 6 * liftL, -16 - 24 * liftL * liftL, 11, -1, 4 * liftL);
    leg(cr, hipX + 12, -90, 22 + hipX * 0.3 + 6 * liftR, -16 - 24 * liftR * liftR, 11, 1, 4 * liftR);

    // skirt: bell with ragged hem, swinging the opposite way of the sway
    {
        const double swing = -22 * u;
        cairo_new_path(cr);
        cairo_move_to(cr, hipX - 24, -150);
        cairo_curve_to(cr, hipX - 40, -120, -66 + swing, -90, -78 + swing * 1.2, -58);
        // An even n puts both end points of the hem on the higher row of the zigzag, so the two
        // sides match.
        const int n = 8;
        for (int k = 0; k <= n; ++k) {
            const double f = static_cast<double>(k) / n;
            // The corners take 1.2 of the swing and the middle 0.8. At u = 1 the swing is -22, so
            // the left corner goes from -78 to -104.4 while the middle moves only 17.6.
            const double x = -78 + 156 * f + swing * (1.2 - 0.4 * std::sin(kPi * f));
            const double y = -58 + (k % 2 ? 12 : 0) + 6 * std::sin(kPi * f) + 4 * std::sin(6 * s + k);
            cairo_line_to(cr, x, y);
        }
        cairo_curve_to(cr, 66 + swing, -90, hipX + 40, -120, hipX + 24, -150);
        cairo_close_path(cr);
        fillInk(cr, band(-80, 0, 80, 0, kDress, kDressLight, 0.45), 2.6);
        // folds
        setCol(cr, kDress);
        cairo_set_line_width(cr, 2);
        for (int k = -2; k <= 2; ++k) {
            // The folds start 8 apart at the waist and end 28 apart at the hem, following the hips
            // above and the swing below.
            cairo_move_to(cr, hipX + k * 8, -140);
            cairo_curve_to(cr, hipX + k * 14 + swing * 0.3, -110, k * 22 + swing * 0.8, -80, k * 28 + swing, -56);
        }
        cairo_stroke(cr);
    }
    // bodice and a sash
    {
        cairo_new_path(cr);
        // The top edge follows the head and the bottom edge the hips, so the bodice slants between
        // them.
        cairo_move_to(cr, headX - 24, -196);
        cairo_curve_to(cr, headX - 28, -176, hipX - 22, -160, hipX - 24, -146);
        cairo_line_to(cr, hipX + 24, -146);
        cairo_curve_to(cr, hipX + 22, -160, headX + 28, -176, headX + 24, -196);
        cairo_curve_to(cr, headX + 10, -202, headX - 10, -202, headX - 24, -196);
        cairo_close_path(cr);
        fillInk(cr, band(-30, 0, 30, 0, kDress, kDressLight, 0.5), 2.4);
        // The sash spans -154 to -145 and hides the seam where the bodice ends at -146 over the
        // skirt's top at -150.
        cairo_rectangle(cr, hipX - 25, -154, 50, 9);
        fillInk(cr, kBand, 1.8);
        // lacing
        setCol(cr, kBuckle);
        cairo_set_line_width(cr, 1.2);
        for (int k = 0; k < 4; ++k) {
            // The crosses slide from the head's x towards the hips' x to stay on the slanting
            // bodice: at u = 1 they sit at 12, 11, 10 and 9. The lowest ends at -157, just above
            // the sash.
            const double y = -190 + k * 9, x = headX + (hipX - headX) * (k / 4.0);
            cairo_move_to(cr, x - 4, y);
            cairo_line_to(cr, x + 4, y + 6);
            cairo_move_to(cr, x + 4, y);
            cairo_line_to(cr, x - 4, y + 6);
        }
        cairo_stroke(cr);
    }

    // broom standing beside her as a partner, leaning in time with the dance
    const double bAng = deg(14 * u);  // handle angle from vertical
    // The hand is the anchor for both the arm and the broom, so changing it here moves the two
    // together. It drops by 6 at the ends of the sway.
    const double handX = headX + 58 + 4 * u, handY = -206 + 6 * std::fabs(u);
    {
        // (dx, dy) is the unit vector from the hand down the handle, with angle 0 pointing
        // straight down. She holds the stick 26 below its top, with 130 left beneath her hand,
        // whatever the lean.
        const double dx = std::sin(bAng), dy = std::cos(bAng);
        const double topX = handX - dx * 26, topY = handY - dy * 26;
        const double botX = handX + dx * 130, botY = handY + dy * 130;
        broomStick(cr, topX, topY, botX, botY, 6);
        // Drawn after the stick, the bristles cover its lower end, and they start 4 back up the
        // handle so that no gap shows. atan2 turns the direction into the angle from the x axis
        // that bristles expects, a quarter turn when the broom is upright.
        bristles(cr, botX - dx * 4, botY - dy * 4, std::atan2(dy, dx), 58, 40, 0.5 + 0.5 * u);
    }
    // arms: right up to the broom, left on the hip or waving
    {
        cairo_new_path(cr);
        cairo_move_to(cr, headX + 22, -190);
        cairo_curve_to(cr, headX + 40, -196, handX - 6, handY + 22, handX, handY + 4);
        inkLine(cr, kDress, 10, 2.2);
        ellipse(cr, handX, handY, 7, 7);
        fillInk(cr, kSkin, 2.0);
        // wave is 0 for the whole half with u at or above 0, so the hand rests on the hip there.
        // It then grows to 1 at u = -1, where the hand has moved from about -150 to -236, near the
        // height of the head.
        const double wave = std::fmax(0.0, -u);
        const double lhX = lerp(hipX - 30, headX - 66, wave), lhY = lerp(-150, -236, wave);
        const double elX = lerp(headX - 50, headX - 54, wave), elY = lerp(-166, -196, wave);
        cairo_new_path(cr);
        cairo_move_to(cr, headX - 22, -190);
        // Using the elbow for both control points pulls the curve towards it without passing
        // through it, which gives a soft bend.
        cairo_curve_to(cr, elX, elY, elX, elY, lhX, lhY);
        inkLine(cr, kDress, 10, 2.2);
        ellipse(cr, lhX, lhY, 7, 7);
        fillInk(cr, kSkin, 2.0);
        // long green fingers on the waving hand
        if (wave > 0.05) {
            for (int f = 0; f < 3; ++f) {
                // The angles are -2.2, -1.8 and -1.4, and negative angles point up, so the fingers
                // fan around the upright with a bias to the left. They are 11 long from the centre
                // of a hand of radius 7 and stick out by about 4.
                const double a = -2.2 + f * 0.4;
                cairo_new_path(cr);
                cairo_move_to(cr, lhX, lhY);
                cairo_line_to(cr, lhX + 11 * std::cos(a), lhY + 11 * std::sin(a));
                inkLine(cr, kSkin, 2.6, 1.2);
            }
        }
    }

    // head, front view
    {
        const double hx = headX, hy = headY;
        // hair on the sides of the face
        for (double sd : {-1.0, 1.0}) {
            cairo_new_path(cr);
            cairo_move_to(cr, hx + sd * 14, hy - 24);
            // sd mirrors the shape, but the u terms have the same sign on both sides, so both
            // strands blow the same way.
            cairo_curve_to(cr, hx + sd * 40, hy - 20, hx + sd * 44 - 6 * u, hy + 20, hx + sd * 36 - 10 * u, hy + 46);
            cairo_curve_to(cr, hx + sd * 28, hy + 30, hx + sd * 24, hy + 10, hx + sd * 22, hy);
            cairo_close_path(cr);
            fillInk(cr, kHair, 2.0);
        }
        cairo_new_path(cr);
        cairo_move_to(cr, hx, hy - 28);
        cairo_curve_to(cr, hx + 20, hy - 28, hx + 26, hy - 10, hx + 24, hy + 6);
        cairo_curve_to(cr, hx + 22, hy + 20, hx + 10, hy + 32, hx + 2, hy + 38);
        cairo_curve_to(cr, hx - 10, hy + 32, hx - 22, hy + 20, hx - 24, hy + 6);
        cairo_curve_to(cr, hx - 26, hy - 10, hx - 20, hy - 28, hx, hy - 28);
        cairo_close_path(cr);
        cairo_pattern_t* g = cairo_pattern_create_radial(hx - 6, hy - 6, 2, hx, hy, 34);
        stopCol(g, 0, rgb(176, 228, 126));
        stopCol(g, 0.6, kSkin);
        stopCol(g, 1, kSkinShade);
        fillInk(cr, g, 2.4);
        // eyes with a wink at the end of each swing
        for (double sd : {-1.0, 1.0}) {
            const double ex = hx + sd * 9 + u * 1.5, ey = hy - 4;
            // Above u = 0.6 the eye on the right closes, and below -0.6 the one on the left. sd *
            // u cannot pass 0.6 for both, so one eye is always open.
            if (sd * u > 0.6) {
                cairo_move_to(cr, ex - 5, ey);
                cairo_curve_to(cr, ex - 2, ey + 3, ex + 2, ey + 3, ex + 5, ey);
                setCol(cr, kInk);
                cairo_set_line_width(cr, 2);
                cairo_stroke(cr);
            } else {
                ellipse(cr, ex, ey, 5, 5.5);
                fillInk(cr, rgb(255, 248, 190), 1.4);
                // The pupil moves by 1.5 u on top of the eye's own shift, so she glances towards
                // the side she sways to.
                ellipse(cr, ex + u * 1.5, ey + 0.5, 2.2, 3);
                setCol(cr, kInk);
                cairo_fill(cr);
            }
            // The sd terms lower the inner end of each brow and raise the outer one, which gives
            // the scowl. For the left eye the ends are 10.5 and 6.5 above the eye's centre.
            cairo_move_to(cr, ex - 6, ey - 9 + sd * 1.5);
            cairo_line_to(cr, ex + 6, ey - 8 - sd * 1.5);
            setCol(cr, kHairShade);
            cairo_set_line_width(cr, 2.4);
            cairo_stroke(cr);
        }
        // long nose with a wart
        cairo_new_path(cr);
        cairo_move_to(cr, hx - 3, hy - 2);
        // Only the tip of the nose follows u, by up to 4, while its root stays between the eyes.
        cairo_curve_to(cr, hx - 4, hy + 8, hx - 8, hy + 14, hx - 6 + 4 * u, hy + 18);
        cairo_curve_to(cr, hx - 1, hy + 18, hx + 4, hy + 14, hx + 3, hy - 2);
        cairo_close_path(cr);
        fillInk(cr, mix(kSkin, kSkinShade, 0.3), 1.8);
        cairo_arc(cr, hx + 2.5, hy + 10, 1.6, 0, 2 * kPi);
        fillInk(cr, kSkinShade, 0.8);
        // grin with one tooth
        cairo_new_path(cr);
        cairo_move_to(cr, hx - 12, hy + 19);
        cairo_curve_to(cr, hx - 6, hy + 29, hx + 8, hy + 29, hx + 13, hy + 18);
        cairo_curve_to(cr, hx + 6, hy + 23, hx - 6, hy + 23, hx - 12, hy + 19);
        cairo_close_path(cr);
        fillInk(cr, rgb(110, 20, 40), 1.6);
        cairo_rectangle(cr, hx + 2, hy + 21.5, 4, 3.5);
        fillInk(cr, rgb(255, 255, 230), 0.8);
        // hat with its tip flopping to the side
        hat(cr, hx, hy - 22, 62, 96, -0.05 * u, -22 - 26 * u);
    }
    cairo_restore(cr);
}

}  // namespace

// Both entry points hand over to a function that saves and restores cr, so the caller's transform
// and pen settings survive the call. drawSkeleton, by contrast, leaves its scaling on cr.
void drawFlyingWitch(cairo_t* cr, double t) { flying(cr, t); }
void drawDancingWitch(cairo_t* cr, double t) { dancing(cr, t); }

}  // namespace artgen

// The background: a moonlit Halloween night over a graveyard, with a haunted
// house on the hill, bare trees, an iron fence and jack-o'-lanterns.
#include <cmath>
#include <initializer_list>

#include "artgen.h"
#include "paint.h"

namespace artgen {


namespace {

// Paints a fixed 1024 by 768 night scene from far to near, each layer covering parts of the ones
// before it, so the call order in drawBackground is the depth order. One seeded generator is
// passed through sky, moon, mist and foreground, and each takes the next numbers from it, so an
// extra draw in one changes the look of those after it. Trees and lawn use generators of their own
// and stay independent. Most helpers work in canvas coordinates, append to the current path and
// finish by filling or stroking it, which leaves it empty for the next.
constexpr double kW = 1024, kH = 768;
// Shared by the haze, the star mask and the disc, so the moon moves as a whole. The clouds follow
// it too, but bats near it have fixed positions.
constexpr double kMoonX = 500, kMoonY = 170, kMoonR = 74;
const Col kSilhouette = rgb(16, 11, 26);

struct P2 {
    double x, y;
};

// A soft elliptical puff of colour c, `alpha` at the centre fading out at the rim.
void puff(cairo_t* cr, double cx, double cy, double rx, double ry, Col c, double alpha) {
    // The gradient is a circle of radius rx, and the scaling below flattens circle and gradient
    // together into the ellipse. The source must therefore be set after the scale. Needs rx above
    // zero.
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, rx);
    stopCol(g, 0, c, alpha);
    stopCol(g, 1, c, 0);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, 1, ry / rx);
    cairo_translate(cr, -cx, -cy);
    cairo_set_source(cr, g);
    cairo_arc(cr, cx, cy, rx, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_pattern_destroy(g);
}

void sky(cairo_t* cr, Rng& rng) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 600);
    stopCol(g, 0, rgb(6, 6, 24));
    stopCol(g, 0.45, rgb(26, 20, 62));
    stopCol(g, 0.8, rgb(64, 38, 88));
    stopCol(g, 1, rgb(110, 58, 96));
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);

    // moonlight haze
    cairo_pattern_t* glow = cairo_pattern_create_radial(kMoonX, kMoonY, kMoonR * 0.9, kMoonX, kMoonY, 380);
    // Opacity is zero at the outer radius of 380, so painting the whole surface leaves the sky
    // beyond it unchanged.
    stopCol(glow, 0, rgb(200, 200, 235), 0.55);
    stopCol(glow, 0.25, rgb(140, 130, 200), 0.22);
    stopCol(glow, 1, rgb(90, 70, 160), 0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);

    // stars: none behind the calendar corner, faint ones only under the title
    for (int i = 0; i < 340; ++i) {
        // The power crowds the stars toward the top: a middling draw of 0.5 becomes about 0.33, so
        // y is 155 rather than 235.
        const double x = rng.range(0, kW), y = std::pow(rng.uniform(), 1.6) * 470;
        const double b = rng.uniform();
        const double dm = std::hypot(x - kMoonX, y - kMoonY);
        // The skips come after three draws, while a kept star takes a fourth for its colour.
        // Changing a skip zone therefore alters the stars that follow and everything later on the
        // same generator.
        if (x < 140 && y < 130) continue;
        if (dm < kMoonR + 30) continue;
        double a = 0.35 + 0.65 * b;
        if (x > 650 && y < 160) a *= 0.5;
        // Stars fade near the moon. At 40 units from its edge the factor is 0.25, and from 160
        // units on they keep full strength.
        a *= std::fmin(1.0, (dm - kMoonR) / 160);
        // Squaring b makes large stars rare, with radii from 0.5 up to 1.6.
        const double r = 0.5 + 1.1 * b * b;
        setCol(cr, mix(rgb(255, 250, 225), rgb(190, 210, 255), rng.uniform()), a);
        cairo_arc(cr, x, y, r, 0, 2 * kPi);
        cairo_fill(cr);
        // Needs a star that is both large and unfaded. In the dimmed upper right a is at most 0.5,
        // so no twinkles appear there.
        if (b > 0.93 && a > 0.6) {  // a twinkle
            cairo_set_line_width(cr, 0.8);
            setCol(cr, rgb(255, 255, 240), 0.6 * a);
            cairo_move_to(cr, x - 5, y);
            cairo_line_to(cr, x + 5, y);
            cairo_move_to(cr, x, y - 5);
            cairo_line_to(cr, x, y + 5);
            cairo_stroke(cr);
        }
    }
}

void moon(cairo_t* cr, Rng& rng) {
    cairo_pattern_t* g = cairo_pattern_create_radial(kMoonX - 22, kMoonY - 26, 6, kMoonX, kMoonY, kMoonR);
    stopCol(g, 0, rgb(255, 253, 232));
    stopCol(g, 0.7, rgb(248, 236, 190));
    stopCol(g, 1, rgb(226, 206, 150));
    cairo_set_source(cr, g);
    cairo_arc(cr, kMoonX, kMoonY, kMoonR, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // seas and craters
    cairo_save(cr);
    cairo_arc(cr, kMoonX, kMoonY, kMoonR, 0, 2 * kPi);
    // Seas near the edge are cut to the disc. The restore must come before the clouds, which
    // extend past it.
    cairo_clip(cr);
    const struct {
        double x, y, rx, ry, a;
    } seas[] = {{-22, -18, 26, 18, 0.4}, {18, 8, 30, 20, -0.3}, {-10, 30, 16, 11, 0.2}, {34, -30, 12, 9, 0}};
    for (auto s : seas) {
        ellipse(cr, kMoonX + s.x, kMoonY + s.y, s.rx, s.ry, s.a);
        setCol(cr, rgb(205, 188, 140), 0.45);
        cairo_fill(cr);
    }
    for (int i = 0; i < 14; ++i) {
        // The square root spreads craters evenly by area; a plain uniform radius would crowd the
        // centre. Holding d to kMoonR - 10 keeps even a crater of radius 7.5 inside the rim.
        const double a = rng.range(0, 2 * kPi), d = std::sqrt(rng.uniform()) * (kMoonR - 10);
        const double x = kMoonX + d * std::cos(a), y = kMoonY + d * std::sin(a), r = rng.range(2.5, 7.5);
        setCol(cr, rgb(190, 170, 125), 0.45);
        // A dark disc shifted down and right under a smaller light one shifted up and left leaves
        // a dark crescent, which reads as a raised lower rim.
        cairo_arc(cr, x + 0.8, y + 0.8, r, 0, 2 * kPi);
        cairo_fill(cr);
        setCol(cr, rgb(255, 250, 225), 0.5);
        cairo_arc(cr, x - 0.6, y - 0.6, r * 0.75, 0, 2 * kPi);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    // thin clouds drifting across the moon
    const struct {
        double x, y, w, h;
    } clouds[] = {
        {kMoonX - 150, kMoonY + 30, 250, 12}, {kMoonX - 20, kMoonY + 52, 210, 9}, {kMoonX - 210, kMoonY - 40, 150, 7}};
    for (auto c : clouds) {
        for (int k = 0; k < 5; ++k) {
            // Five puffs make one cloud. Their centres are 0.18 w apart and their radii 0.2 w, so
            // they overlap into a streak, and the remainders vary height and thickness to break
            // its outline.
            const double cx = c.x + c.w * (0.15 + 0.18 * k), cy = c.y + (k % 2) * 2;
            const double rx = c.w * 0.2, ry = c.h * (0.8 + 0.25 * (k % 3));
            puff(cr, cx, cy, rx, ry, rgb(70, 52, 104), 0.6);
        }
    }
}

// Far hills and the hill of the house.
void hills(cairo_t* cr) {
    // farthest ridge
    cairo_move_to(cr, 0, 500);
    cairo_curve_to(cr, 160, 470, 260, 505, 420, 488);
    cairo_curve_to(cr, 580, 470, 700, 500, 840, 478);
    cairo_curve_to(cr, 930, 466, 990, 480, kW, 470);
    cairo_line_to(cr, kW, kH);
    cairo_line_to(cr, 0, kH);
    cairo_close_path(cr);
    setCol(cr, rgb(52, 36, 78));
    cairo_fill(cr);
    // house hill on the left
    cairo_move_to(cr, 0, 395);
    cairo_curve_to(cr, 60, 360, 110, 348, 165, 350);
    cairo_curve_to(cr, 240, 352, 300, 420, 420, 470);
    cairo_curve_to(cr, 500, 500, 600, 540, 720, 600);
    cairo_line_to(cr, 720, kH);
    cairo_line_to(cr, 0, kH);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 350, 0, 560);
    stopCol(g, 0, rgb(40, 28, 60));
    stopCol(g, 1, rgb(28, 20, 44));
    // Zero ink means fill without an outline; the call still clears the path and releases the
    // gradient.
    fillInk(cr, g, 0);
    // right-hand slope
    cairo_move_to(cr, 560, 560);
    // Painted last, so this slope covers the tail of the house hill where they overlap, between x
    // = 560 and 720.
    cairo_curve_to(cr, 700, 520, 820, 505, kW, 515);
    cairo_line_to(cr, kW, kH);
    cairo_line_to(cr, 560, kH);
    cairo_close_path(cr);
    setCol(cr, rgb(34, 24, 52));
    cairo_fill(cr);
}

// Light runs from 0 to 1 and sets both the halo's strength and the pane's colour: 0.35 gives a
// halo opacity of about 0.12 and mostly deep orange glass. The halo spreads 2.2 widths from the
// centre, so it spills onto the wall.
void litWindow(cairo_t* cr, double x, double y, double w, double h, bool arched, double light) {
    cairo_pattern_t* glow = cairo_pattern_create_radial(x + w / 2, y + h / 2, 1, x + w / 2, y + h / 2, w * 2.2);
    stopCol(glow, 0, rgb(255, 190, 80), 0.35 * light);
    stopCol(glow, 1, rgb(255, 150, 40), 0);
    cairo_set_source(cr, glow);
    cairo_arc(cr, x + w / 2, y + h / 2, w * 2.2, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    cairo_new_path(cr);
    if (arched) {
        cairo_move_to(cr, x, y + h);
        cairo_line_to(cr, x, y + w / 2);
        // With y growing downward, the sweep from pi to 2 pi passes over the top from left to
        // right. Its radius is w / 2, so an arched window needs h of at least that.
        cairo_arc(cr, x + w / 2, y + w / 2, w / 2, kPi, 2 * kPi);
        cairo_line_to(cr, x + w, y + h);
        cairo_close_path(cr);
    } else {
        cairo_rectangle(cr, x, y, w, h);
    }
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
    stopCol(g, 0, mix(rgb(255, 140, 30), rgb(255, 230, 140), light));
    stopCol(g, 1, mix(rgb(200, 70, 10), rgb(255, 170, 60), light));
    fillInk(cr, g, 0);
    // window bars
    setCol(cr, kSilhouette);
    cairo_set_line_width(cr, 1.6);
    cairo_move_to(cr, x + w / 2, y + 1);
    cairo_line_to(cr, x + w / 2, y + h);
    cairo_move_to(cr, x, y + h * 0.55);
    cairo_line_to(cr, x + w, y + h * 0.55);
    cairo_stroke(cr);
}

void hauntedHouse(cairo_t* cr) {
    const Col wall = rgb(20, 14, 30), rim = rgb(70, 60, 110);
    // Adds one closed outline to the path without painting it. The parts of the house are then
    // filled together, and since their corners are listed in the same turning direction, overlaps
    // stay solid. An outline listed the other way would cut holes where it overlaps a neighbour.
    auto poly = [&](std::initializer_list<P2> pts) {
        bool first = true;
        for (auto p : pts) {
            if (first) cairo_move_to(cr, p.x, p.y);
            else cairo_line_to(cr, p.x, p.y);
            first = false;
        }
        cairo_close_path(cr);
    };
    // main body, slightly crooked
    poly({{88, 352}, {90, 282}, {200, 280}, {203, 354}});
    // roof of the main body
    poly({{78, 286}, {118, 236}, {172, 234}, {212, 284}});
    // tower on the left
    poly({{70, 354}, {72, 250}, {110, 248}, {112, 354}});
    poly({{64, 254}, {91, 176}, {118, 252}});
    // wing on the right
    poly({{196, 356}, {197, 304}, {248, 306}, {250, 362}});
    poly({{190, 308}, {222, 276}, {256, 309}});
    // chimney
    poly({{160, 250}, {161, 222}, {172, 221}, {174, 246}});
    setCol(cr, wall);
    cairo_fill(cr);
    // moonlit rims on the roofs (moon is to the upper right)
    cairo_set_line_width(cr, 1.5);
    setCol(cr, rim, 0.9);
    // These segments repeat corner coordinates from the outlines above, so moving a roof or the
    // chimney means changing both places.
    cairo_move_to(cr, 91, 176);
    cairo_line_to(cr, 118, 252);
    cairo_move_to(cr, 172, 234);
    cairo_line_to(cr, 212, 284);
    cairo_move_to(cr, 222, 276);
    cairo_line_to(cr, 256, 309);
    cairo_move_to(cr, 172, 221);
    cairo_line_to(cr, 174, 246);
    cairo_stroke(cr);
    // spire and weather vane
    cairo_set_line_width(cr, 1.6);
    setCol(cr, wall);
    cairo_move_to(cr, 91, 178);
    cairo_line_to(cr, 91, 160);
    cairo_move_to(cr, 84, 166);
    cairo_line_to(cr, 98, 166);
    cairo_stroke(cr);
    // windows
    litWindow(cr, 84, 262, 12, 18, true, 1.0);
    // Windows go on after the walls so that their halos light them. The differing light values
    // make some rooms look nearly dark.
    litWindow(cr, 84, 300, 12, 18, true, 0.6);
    litWindow(cr, 110, 296, 16, 20, false, 0.9);
    litWindow(cr, 160, 296, 16, 20, false, 0.35);
    litWindow(cr, 137, 252, 12, 14, true, 0.8);
    litWindow(cr, 214, 322, 14, 16, false, 1.0);
    // door
    cairo_move_to(cr, 134, 354);
    cairo_line_to(cr, 134, 326);
    cairo_arc(cr, 143, 326, 9, kPi, 2 * kPi);
    cairo_line_to(cr, 152, 354);
    cairo_close_path(cr);
    setCol(cr, rgb(120, 50, 20));
    cairo_fill(cr);
    // a broken shutter hanging askew
    cairo_save(cr);
    cairo_translate(cr, 176, 296);
    // The pivot is the upper right corner of the window at 160 to 176. The turn carries the
    // shutter's lower end about 7 units left, across the glass.
    cairo_rotate(cr, 0.35);
    cairo_rectangle(cr, 0, 0, 6, 20);
    setCol(cr, wall);
    cairo_fill(cr);
    cairo_restore(cr);
}

// A gnarled bare tree grown from a fixed seed.
void branch(cairo_t* cr, Rng& rng, double x, double y, double ang, double len, double w, int depth) {
    // One limb is two half-lengths that turn by bend and then back by half as much. It draws with
    // the colour already set by tree.
    const double bend = rng.range(-0.25, 0.25);
    const double x1 = x + std::cos(ang + bend) * len * 0.5, y1 = y + std::sin(ang + bend) * len * 0.5;
    const double x2 = x1 + std::cos(ang - bend * 0.5) * len * 0.5, y2 = y1 + std::sin(ang - bend * 0.5) * len * 0.5;
    cairo_move_to(cr, x, y);
    // Using the midpoint for both control points pulls the curve toward the kink without a sharp
    // corner.
    cairo_curve_to(cr, x1, y1, x1, y1, x2, y2);
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    // The limb is stroked before this test, so the last twigs still appear. Recursion ends at
    // depth 0 or earlier, once the width is below 0.9.
    if (depth == 0 || w < 0.9) return;
    // The two thickest levels of a depth 6 tree fork in two without taking a random number; lower
    // levels have two children in about 60 percent of cases and three otherwise.
    const int kids = depth > 4 ? 2 : (rng.uniform() < 0.6 ? 2 : 3);
    for (int k = 0; k < kids; ++k) {
        // Children alternate sides: the first and third turn one way, the second the other. The
        // small second term keeps forks from looking regular.
        const double spread = rng.range(0.3, 0.75) * (k % 2 ? 1 : -1) + rng.range(-0.1, 0.1);
        // branches bend a little upward
        double na = ang + spread;
        // Moves the angle 12 percent of the way to straight up, which is -pi / 2 here. A
        // horizontal limb at 0 becomes about -0.19.
        na += (-kPi / 2 - na) * 0.12;
        branch(cr, rng, x2, y2, na, len * rng.range(0.62, 0.8), w * rng.range(0.58, 0.72), depth - 1);
    }
}

// Lean shifts the trunk's top sideways in canvas units. Depth should be at least 1, because the
// third limb gets depth - 1 and branch stops on exactly 0; a negative value would leave just the
// width test.
void tree(cairo_t* cr, std::uint64_t seed, double x, double y, double height, double trunkW, double lean, int depth) {
    Rng rng(seed);
    setCol(cr, kSilhouette);
    // roots
    for (int i = -2; i <= 2; ++i) {
        cairo_move_to(cr, x, y - 10);
        cairo_curve_to(cr, x + i * 8, y - 4, x + i * 16, y, x + i * 22, y + 4);
        cairo_set_line_width(cr, trunkW * 0.35);
        cairo_stroke(cr);
    }
    // trunk as a tapered shape
    cairo_move_to(cr, x - trunkW * 0.7, y + 2);
    // The trunk narrows from 1.4 trunkW at the foot to 0.5 trunkW at 60 percent of the height,
    // close to the 0.55 trunkW of the limbs that start there.
    cairo_curve_to(cr, x - trunkW * 0.4, y - height * 0.3, x + lean * 0.3 - trunkW * 0.5, y - height * 0.5,
                   x + lean - trunkW * 0.25, y - height * 0.6);
    cairo_line_to(cr, x + lean + trunkW * 0.25, y - height * 0.6);
    cairo_curve_to(cr, x + lean * 0.3 + trunkW * 0.5, y - height * 0.5, x + trunkW * 0.4, y - height * 0.3,
                   x + trunkW * 0.7, y + 2);
    cairo_close_path(cr);
    cairo_fill(cr);
    const double tx = x + lean, ty = y - height * 0.6;
    branch(cr, rng, tx, ty, -kPi / 2 - 0.5, height * 0.32, trunkW * 0.55, depth);
    branch(cr, rng, tx, ty, -kPi / 2 + 0.45, height * 0.34, trunkW * 0.55, depth);
    // This lower limb leaves the trunk on the side it leans toward: a positive lean sends it
    // right, otherwise left.
    branch(cr, rng, x + lean * 0.6, y - height * 0.42, -kPi / 2 + (lean > 0 ? 1.0 : -1.0), height * 0.25, trunkW * 0.35,
           depth - 1);
}

void fence(cairo_t* cr, double y0, double x0, double x1) {
    const Col iron = rgb(14, 10, 20);
    setCol(cr, iron);
    cairo_set_line_width(cr, 3);
    cairo_move_to(cr, x0, y0 - 38);
    cairo_line_to(cr, x1, y0 - 36);
    cairo_move_to(cr, x0, y0 - 10);
    cairo_line_to(cr, x1, y0 - 9);
    cairo_stroke(cr);
    int n = 0;
    // Counting bars in n lets sines of n supply the unevenness, so the fence needs no generator
    // and a bar keeps its shape when others are added after it.
    for (double x = x0; x <= x1; x += 15, ++n) {
        const double lean = std::sin(n * 1.7) * 1.8;
        const double top = y0 - 52 + std::sin(n * 0.9) * 2;
        cairo_set_line_width(cr, 2.4);
        cairo_move_to(cr, x, y0 + 2);
        cairo_line_to(cr, x + lean, top);
        cairo_stroke(cr);
        // spear head
        cairo_move_to(cr, x + lean, top - 9);
        cairo_line_to(cr, x + lean - 3.5, top + 1);
        cairo_line_to(cr, x + lean + 3.5, top + 1);
        cairo_close_path(cr);
        cairo_fill(cr);
        // Bars are 15 units apart, so a post stands every 90 units, starting with the first bar.
        if (n % 6 == 0) {  // stout post with a ball
            cairo_rectangle(cr, x - 4, top, 8, y0 - top + 2);
            cairo_fill(cr);
            cairo_arc(cr, x, top - 4, 5, 0, 2 * kPi);
            cairo_fill(cr);
        }
        // curls between the bars
        cairo_set_line_width(cr, 1.3);
        // The curl sits halfway to the next bar, so the last one lies just beyond the final bar.
        cairo_arc(cr, x + 7.5, y0 - 30, 3.2, 0, 2 * kPi);
        cairo_stroke(cr);
    }
}

// The origin is the middle of the foot and up is negative, so the stone tilts about its base.
// Kinds 0 and 1 are a rounded slab and a cross, and other values give the shouldered slab.
void tombstone(cairo_t* cr, double x, double base, double w, double h, int kind, double tilt) {
    const Col stone = rgb(92, 92, 120), light = rgb(150, 150, 182), dark = rgb(50, 48, 72);
    cairo_save(cr);
    cairo_translate(cr, x, base);
    cairo_rotate(cr, tilt);
    cairo_new_path(cr);
    if (kind == 0) {  // rounded top
        cairo_move_to(cr, -w / 2, 0);
        cairo_line_to(cr, -w / 2, -h + w / 2);
        // The arc's centre is half a width below the top, so the stone is exactly h tall. Needs h
        // above w / 2.
        cairo_arc(cr, 0, -h + w / 2, w / 2, kPi, 2 * kPi);
        cairo_line_to(cr, w / 2, 0);
        cairo_close_path(cr);
    } else if (kind == 1) {  // cross
        // Here a is half the thickness of the upright, and the crossbar is 2 a deep. For w = 30
        // and h = 46 its top is at 28.5 + 16.8 = 45.3, just under the head; a wider or shorter
        // cross would let the bar rise past it.
        const double a = w * 0.28;
        cairo_move_to(cr, -a, 0);
        cairo_line_to(cr, -a, -h * 0.62);
        cairo_line_to(cr, -w / 2, -h * 0.62);
        cairo_line_to(cr, -w / 2, -h * 0.62 - 2 * a);
        cairo_line_to(cr, -a, -h * 0.62 - 2 * a);
        cairo_line_to(cr, -a, -h);
        cairo_line_to(cr, a, -h);
        cairo_line_to(cr, a, -h * 0.62 - 2 * a);
        cairo_line_to(cr, w / 2, -h * 0.62 - 2 * a);
        cairo_line_to(cr, w / 2, -h * 0.62);
        cairo_line_to(cr, a, -h * 0.62);
        cairo_line_to(cr, a, 0);
        cairo_close_path(cr);
    } else {  // square with shoulders
        cairo_move_to(cr, -w / 2, 0);
        cairo_line_to(cr, -w / 2, -h * 0.8);
        cairo_line_to(cr, -w * 0.3, -h * 0.8);
        // The control points are at full height but the curve reaches three quarters of the way to
        // them, so the crown peaks at 0.95 h.
        cairo_curve_to(cr, -w * 0.3, -h, w * 0.3, -h, w * 0.3, -h * 0.8);
        cairo_line_to(cr, w / 2, -h * 0.8);
        cairo_line_to(cr, w / 2, 0);
        cairo_close_path(cr);
    }
    cairo_pattern_t* g = cairo_pattern_create_linear(-w / 2, -h, w / 2, 0);
    stopCol(g, 0, light);
    stopCol(g, 0.45, stone);
    stopCol(g, 1, dark);
    fillInk(cr, g, 2.0, rgb(14, 10, 22));
    if (kind != 1) {
        cairo_select_font_face(cr, "Liberation Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, w * 0.32);
        cairo_text_extents_t e;
        cairo_text_extents(cr, "RIP", &e);
        // Subtracting the bearing as well as half the width centres the visible letters, since
        // their ink need not start at the text origin.
        cairo_move_to(cr, -e.width / 2 - e.x_bearing, -h * 0.5);
        setCol(cr, dark);
        cairo_show_text(cr, "RIP");
        setCol(cr, dark, 0.8);
        cairo_set_line_width(cr, 1.2);
        for (int i = 0; i < 2; ++i) {
            cairo_move_to(cr, -w * 0.25, -h * 0.36 + i * 6);
            cairo_line_to(cr, w * 0.25, -h * 0.36 + i * 6);
        }
        cairo_stroke(cr);
        // a crack
        cairo_move_to(cr, w * 0.2, -h * 0.85);
        cairo_line_to(cr, w * 0.05, -h * 0.7);
        cairo_line_to(cr, w * 0.15, -h * 0.6);
        cairo_stroke(cr);
    }
    // The grass is drawn outside the tilt, so it stays level and hides the slanted foot.
    cairo_restore(cr);
    // a tuft of grass at the foot
    setCol(cr, rgb(20, 30, 26));
    ellipse(cr, x, base + 1, w * 0.75, 4);
    cairo_fill(cr);
}

void mist(cairo_t* cr, Rng& rng, double y, double thickness, double alpha) {
    for (int i = 0; i < 22; ++i) {
        // Centres may fall 60 units beyond either side, which keeps the bank from thinning at the
        // canvas edges. Vertically they stay within half of thickness.
        const double x = rng.range(-60, kW + 60), yy = y + rng.range(-thickness, thickness) * 0.5;
        const double rx = rng.range(80, 180), ry = rng.range(8, 20);
        // Alpha is per puff; where several overlap the mist is denser than the value suggests.
        puff(cr, x, yy, rx, ry, rgb(170, 160, 210), alpha);
    }
}

void ground(cairo_t* cr, Rng& rng) {
    // graveyard lawn
    cairo_move_to(cr, 0, 590);
    cairo_curve_to(cr, 250, 575, 500, 600, 700, 585);
    cairo_curve_to(cr, 850, 575, 950, 590, kW, 582);
    cairo_line_to(cr, kW, kH);
    cairo_line_to(cr, 0, kH);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 580, 0, kH);
    stopCol(g, 0, rgb(30, 36, 44));
    stopCol(g, 0.5, rgb(18, 22, 28));
    stopCol(g, 1, rgb(8, 8, 12));
    fillInk(cr, g, 0);
    // grass blades along the lawn's edge
    setCol(cr, rgb(30, 36, 44));
    cairo_set_line_width(cr, 1.2);
    for (double x = 0; x < kW; x += 3) {
        // The sine roughly follows the lawn's curved edge, between about 580 and 596 with the
        // jitter. Blades start 4 units below it so their roots merge with the grass.
        const double y = 588 - 6 * std::sin(x / 160) + rng.range(-2, 2);
        cairo_move_to(cr, x, y + 4);
        cairo_line_to(cr, x + rng.range(-3, 3), y - rng.range(2, 8));
    }
    cairo_stroke(cr);
}

void foreground(cairo_t* cr, Rng& rng) {
    // the front strip darkens to nearly black so that the message reads
    cairo_move_to(cr, 0, 690);
    cairo_curve_to(cr, 300, 680, 600, 698, kW, 684);
    cairo_line_to(cr, kW, kH);
    cairo_line_to(cr, 0, kH);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 680, 0, kH);
    stopCol(g, 0, rgb(16, 18, 22));
    stopCol(g, 0.5, rgb(8, 8, 12));
    stopCol(g, 1, rgb(4, 4, 6));
    fillInk(cr, g, 0);
    setCol(cr, rgb(16, 18, 22));
    cairo_set_line_width(cr, 1.4);
    // Blades here are curved, closer together and taller than on the lawn, which makes the strip
    // look nearer. They are gathered in one path and stroked together.
    for (double x = 0; x < kW; x += 2.5) {
        const double y = 688 - 5 * std::sin(x / 120 + 1) + rng.range(-1, 1);
        cairo_move_to(cr, x, y + 4);
        cairo_curve_to(cr, x, y - 3, x + rng.range(-4, 4), y - 6, x + rng.range(-6, 6), y - rng.range(4, 14));
    }
    cairo_stroke(cr);
}

}  // namespace

// Covers the whole canvas, so it belongs before any figure. It sets colours, widths and caps
// without restoring them.
void drawBackground(cairo_t* cr) {
    Rng rng(0x6A4E5EEDull);
    sky(cr, rng);
    moon(cr, rng);
    // The first two bats overlap the disc and show as silhouettes against it. They follow the moon
    // so its clouds do not veil them, and precede the hills.
    drawBat(cr, 448, 150, 34, 0.2, kSilhouette);
    drawBat(cr, 540, 205, 26, 0.8, kSilhouette);
    drawBat(cr, 600, 120, 18, 0.5, kSilhouette);
    drawBat(cr, 330, 90, 16, 0.1, rgb(30, 22, 50));
    hills(cr);
    hauntedHouse(cr);
    // trees framing the scene
    tree(cr, 11, 985, 640, 400, 30, -25, 6);
    tree(cr, 23, 330, 486, 170, 12, 10, 5);
    tree(cr, 37, 14, 640, 250, 18, -6, 5);
    // A generator for the grass alone: changing the number of blades leaves the mist and the front
    // strip as they were.
    Rng ground1(77);
    ground(cr, ground1);
    // Starting and ending 10 units outside the canvas hides the ends of the rails. The mist that
    // follows softens the bars' feet.
    fence(cr, 600, -10, kW + 10);
    mist(cr, rng, 600, 30, 0.16);
    // the graves
    const struct {
        double x, base, w, h;
        int kind;
        double tilt;
    } graves[] = {{40, 652, 40, 58, 0, -0.08},  {120, 640, 30, 46, 1, 0.06}, {236, 660, 38, 52, 2, 0.04},
                  {335, 640, 28, 40, 0, -0.1},  {430, 655, 42, 60, 0, 0.05}, {540, 645, 30, 50, 1, -0.05},
                  {650, 662, 46, 64, 2, -0.03}, {760, 644, 34, 48, 0, 0.09}, {860, 656, 30, 54, 1, 0.02},
                  {965, 648, 40, 52, 2, -0.07}};
    for (auto gr : graves) tombstone(cr, gr.x, gr.base, gr.w, gr.h, gr.kind, gr.tilt);
    // This second bank lies over the feet of the graves, and the front strip then covers its lower
    // part.
    mist(cr, rng, 672, 26, 0.2);
    foreground(cr, rng);
    // jack-o'-lanterns, clear of the dancers and above the message strip
    drawPumpkin(cr, 236, 718, 30, true, 0);
    drawPumpkin(cr, 662, 716, 38, true, 1);
    // Drawn after its larger neighbour, whose right side it overlaps, so it appears to stand in
    // front.
    drawPumpkin(cr, 692, 720, 22, true, 2);
    drawPumpkin(cr, 30, 716, 26, true, 2);
    // At this size the proportional outlines would be under half a unit wide, so the minimum
    // widths in drawPumpkin take effect.
    drawPumpkin(cr, 146, 358, 12, true, 1);  // on the house steps
}

}  // namespace artgen

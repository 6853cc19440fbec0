// Pictures with lettering: the "Happy Halloween" title, the calendar page,
// the settings banner and the program icon.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "artgen.h"
#include "paint.h"

namespace artgen {
namespace {

// Paints lettering and the scenery around it, in fixed coordinates, on a Cairo context the caller
// supplies. Words go through two steps: spookyTextPath leaves a distorted outline as the context's
// current path, and paintDripping takes that path and colours it. The two must therefore run back
// to back and be given the same baseline. Each picture is painted back to front, so the order of
// the calls decides what covers what.
const Col kOrangeTop = rgb(255, 214, 80), kOrangeLow = rgb(236, 92, 12);
const Col kSlimeTop = rgb(200, 255, 110), kSlimeLow = rgb(60, 170, 40);

// Lays out `text` at (x, baseline) so that it is `width` wide, as a path
// whose outline wobbles a little, like letters painted by an unsteady hand.
void spookyTextPath(cairo_t* cr, const char* text, double x, double baseline, double width, double size, double wobble,
                    double seed) {
    cairo_select_font_face(cr, "Liberation Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text, &e);
    // Only the width is stretched: an advance of 136 for a wanted 170 gives 1.25, while the height
    // follows `size`. The text must not be empty, as its advance is the divisor.
    const double sx = width / e.x_advance;
    cairo_save(cr);
    cairo_translate(cr, x, baseline);
    cairo_scale(cr, sx, 1.0);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 0);
    cairo_text_path(cr, text);
    // The path is not part of the saved state, so it survives this. Its points were transformed
    // when added, and the copy below returns them in the caller's coordinates.
    cairo_restore(cr);
    // Flattening turns curves into short lines. The loop then meets only moves, lines and closes,
    // and there are many points along a curve to shift.
    cairo_path_t* flat = cairo_copy_path_flat(cr);
    cairo_new_path(cr);
    // The length counts the header and its points, so each step lands on the next header; the
    // point itself is at i + 1.
    for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
        const cairo_path_data_t& d = flat->data[i];
        if (d.header.type == CAIRO_PATH_CLOSE_PATH) {
            cairo_close_path(cr);
            continue;
        }
        const double px = flat->data[i + 1].point.x, py = flat->data[i + 1].point.y;
        // The shift depends only on position and seed, so equal points move alike and contours
        // stay closed. A wobble of 1.1 moves x by up to 1.1 and y by up to 0.66.
        const double qx = px + wobble * std::sin(py * 0.35 + seed),
                     qy = py + wobble * 0.6 * std::sin(px * 0.21 + seed * 2);
        if (d.header.type == CAIRO_PATH_MOVE_TO) cairo_move_to(cr, qx, qy);
        else cairo_line_to(cr, qx, qy);
    }
    cairo_path_destroy(flat);
}

// Paints the current path as dripping paint: a thick dark rim, drips
// running from the bottoms of the letters, a gradient fill and a gloss.
void paintDripping(cairo_t* cr, double top, double baseline, Col hi, Col lo, double rim, std::uint64_t seed) {
    // Stroking and filling consume the current path, so a copy is kept and appended again for each
    // layer.
    cairo_path_t* path = cairo_copy_path(cr);
    double x0, y0, x1, y1;
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    // where the letters sit on the baseline, drips may run
    struct Drip {
        // `w` is half the width at the top of the drip and the radius of the drop at its end.
        double x, len, w;
    };
    std::vector<Drip> drips;
    Rng rng(seed);
    // Probes two units above the baseline, where the path must still be current. Inside a letter
    // there is an 11% chance of a drip; no random number is drawn elsewhere.
    for (double x = x0 + 3; x < x1 - 3; x += 1) {
        if (cairo_in_fill(cr, x, baseline - 2) && rng.uniform() < 0.11) {
            // Values in braces are evaluated left to right, so length is drawn before width with
            // any compiler.
            drips.push_back({x, rng.range(4, 12), rng.range(2.2, 3.4)});
            // With the loop's own step the next probe is 10 units on, which keeps drips apart.
            x += 9;
        }
    }
    // Adds the drips to the current path, widened by `grow`. Rim and fill use the same list, so
    // they line up. Each drip starts 3 units above the baseline, inside the letter.
    auto dripPath = [&](double grow) {
        for (const Drip& d : drips) {
            cairo_new_sub_path(cr);
            cairo_move_to(cr, d.x - d.w - grow, baseline - 3);
            cairo_line_to(cr, d.x - d.w * 0.7 - grow, baseline + d.len - d.w);
            cairo_arc_negative(cr, d.x, baseline + d.len - d.w, d.w * 0.7 + grow, kPi, 0);
            cairo_line_to(cr, d.x + d.w + grow, baseline - 3);
            cairo_close_path(cr);
            cairo_new_sub_path(cr);
            cairo_arc(cr, d.x, baseline + d.len, d.w + grow, 0, 2 * kPi);
        }
    };
    // rim
    cairo_new_path(cr);
    cairo_append_path(cr, path);
    setCol(cr, kInk);
    // A stroke is centred on the outline, and the fill later covers its inner half. Doubling the
    // width leaves `rim` visible outside.
    cairo_set_line_width(cr, rim * 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    cairo_new_path(cr);
    dripPath(rim);
    cairo_fill(cr);
    // fill
    cairo_pattern_t* g = cairo_pattern_create_linear(0, top, 0, baseline + 14);
    stopCol(g, 0, hi);
    stopCol(g, 0.75, lo);
    stopCol(g, 1, scaled(lo, 0.8));
    cairo_set_source(cr, g);
    cairo_new_path(cr);
    cairo_append_path(cr, path);
    cairo_fill(cr);
    dripPath(0);
    cairo_fill(cr);
    // The context holds its own reference while the pattern is its source.
    cairo_pattern_destroy(g);
    // gloss on the upper part of the letters
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_append_path(cr, path);
    // Confines the gloss to the letters; the restore below lifts the clip again. The shine fades
    // out halfway to the baseline, at 27 for top 8 and baseline 46.
    cairo_clip(cr);
    cairo_pattern_t* gloss = cairo_pattern_create_linear(0, top, 0, top + (baseline - top) * 0.5);
    stopCol(gloss, 0, rgb(255, 255, 240), 0.55);
    stopCol(gloss, 1, rgb(255, 255, 240), 0);
    cairo_set_source(cr, gloss);
    cairo_paint(cr);
    cairo_pattern_destroy(gloss);
    cairo_restore(cr);
    cairo_path_destroy(path);
}

// Only adds a closed shape, leaving the painting to the caller. cairo_arc joins each corner to the
// one before with a straight line, which makes the sides. `r` must not exceed half the shorter
// side.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void cobweb(cairo_t* cr, double cx, double cy, double r, double a0, double a1, Col c, double alpha) {
    setCol(cr, c, alpha);
    cairo_set_line_width(cr, 0.8);
    const int spokes = 5;
    for (int i = 0; i < spokes; ++i) {
        // Spokes include both end angles, so a quarter turn puts them 22.5 degrees apart. With y
        // pointing down, negative angles point up.
        const double a = a0 + (a1 - a0) * i / (spokes - 1);
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    // Gives four rings, at 0.3, 0.53, 0.76 and 0.99 of the radius.
    for (double k = 0.3; k <= 1.0; k += 0.23) {
        for (int i = 0; i + 1 < spokes; ++i) {
            const double a = a0 + (a1 - a0) * i / (spokes - 1), b = a0 + (a1 - a0) * (i + 1) / (spokes - 1);
            const double m = (a + b) / 2;
            cairo_move_to(cr, cx + r * k * std::cos(a), cy + r * k * std::sin(a));
            // Both control points lie at 85% of the ring's radius, midway between the spokes, so
            // the thread sags towards the centre.
            cairo_curve_to(cr, cx + r * k * 0.85 * std::cos(m), cy + r * k * 0.85 * std::sin(m),
                           cx + r * k * 0.85 * std::cos(m), cy + r * k * 0.85 * std::sin(m), cx + r * k * std::cos(b),
                           cy + r * k * std::sin(b));
        }
    }
    // One stroke for the whole web: stroked singly, half-transparent threads would darken where
    // they cross.
    cairo_stroke(cr);
}

}  // namespace

void drawTitle(cairo_t* cr) {
    // "Happy" in slime green over "Halloween" in pumpkin orange.
    spookyTextPath(cr, "Happy", 56, 46, 170, 50, 1.1, 0.7);
    paintDripping(cr, 8, 46, kSlimeTop, kSlimeLow, 3.4, 5);
    // Painted second, so this word lies over any drips of the first that reach it.
    spookyTextPath(cr, "Halloween", 8, 100, 272, 60, 1.3, 2.1);
    paintDripping(cr, 54, 100, kOrangeTop, kOrangeLow, 3.8, 9);
    // a little bat flying off the "y"
    drawBat(cr, 250, 22, 36, 0.25, kInk);
    drawBat(cr, 32, 26, 22, 0.7, kInk);
}

void drawCalendar(cairo_t* cr) {
    const double W = kCalendarW, H = kCalendarH;
    // two pages peeking out beneath
    for (int k = 2; k >= 1; --k) {
        roundedRect(cr, 2 + k * 1.5, 2 + k * 2, W - 8, H - 9, 7);
        fillInk(cr, mix(rgb(232, 220, 190), rgb(190, 176, 146), k / 2.0), 1.6);
    }
    roundedRect(cr, 2, 2, W - 8, H - 9, 7);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, W, H);
    stopCol(g, 0, rgb(255, 252, 240));
    stopCol(g, 0.7, rgb(250, 242, 218));
    stopCol(g, 1, rgb(234, 220, 186));
    fillInk(cr, g, 2.2);
    // a thin orange border inside the page
    roundedRect(cr, 5.5, 5.5, W - 14, H - 15, 5);
    setCol(cr, rgb(240, 140, 40), 0.7);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // cobweb in the lower right corner, a pumpkin and a spider
    cobweb(cr, W - 10, H - 11, 30, -kPi, -kPi / 2, rgb(120, 110, 120), 0.7);
    drawPumpkin(cr, W - 28, H - 11, 16, false, 0, false);
    setCol(cr, kInk);
    cairo_set_line_width(cr, 0.8);
    cairo_move_to(cr, W - 14, 8);
    // The thread ends at 22, inside the body drawn next, which spans 21.2 to 26.8.
    cairo_line_to(cr, W - 14, 22);
    cairo_stroke(cr);
    cairo_arc(cr, W - 14, 24, 2.8, 0, 2 * kPi);
    cairo_fill(cr);
    // Mirrors three legs to either side, ending at heights 21, 24 and 27.
    for (double sd : {-1.0, 1.0})
        for (int l = 0; l < 3; ++l) {
            cairo_move_to(cr, W - 14, 24);
            cairo_line_to(cr, W - 14 + sd * 5, 21 + l * 3);
        }
    cairo_stroke(cr);
}

void drawBanner(cairo_t* cr) {
    const double W = kBannerW, H = kBannerH;
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, H);
    stopCol(g, 0, rgb(14, 10, 34));
    stopCol(g, 0.6, rgb(52, 28, 80));
    stopCol(g, 1, rgb(150, 60, 40));
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    Rng rng(4242);
    for (int i = 0; i < 70; ++i) {
        setCol(cr, rgb(255, 250, 220), rng.range(0.3, 0.9));
        cairo_arc(cr, rng.range(0, W), rng.range(0, H * 0.6), rng.range(0.4, 1.2), 0, 2 * kPi);
        cairo_fill(cr);
    }
    // moon with glow on the left
    cairo_pattern_t* glow = cairo_pattern_create_radial(70, 30, 18, 70, 30, 70);
    stopCol(glow, 0, rgb(255, 240, 200), 0.5);
    stopCol(glow, 1, rgb(255, 240, 200), 0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
    cairo_arc(cr, 70, 30, 20, 0, 2 * kPi);
    setCol(cr, rgb(252, 240, 200));
    cairo_fill(cr);
    drawBat(cr, 120, 18, 22, 0.3, {0.06, 0.04, 0.1});
    drawBat(cr, 505, 14, 18, 0.7, {0.06, 0.04, 0.1});
    drawBat(cr, 540, 28, 12, 0.2, {0.06, 0.04, 0.1});
    // graveyard silhouette along the bottom
    setCol(cr, rgb(14, 8, 20));
    cairo_move_to(cr, 0, H);
    cairo_line_to(cr, 0, H - 10);
    for (double x = 0; x <= W; x += 8) cairo_line_to(cr, x, H - 10 - 3 * std::sin(x / 40));
    cairo_line_to(cr, W, H);
    cairo_close_path(cr);
    cairo_fill(cr);
    // Each row is centre x, width and height.
    const double stones[][3] = {{20, 16, 18}, {150, 12, 14}, {455, 14, 16}, {590, 12, 20}};
    for (auto st : stones) {
        cairo_move_to(cr, st[0] - st[1] / 2, H - 8);
        cairo_line_to(cr, st[0] - st[1] / 2, H - 8 - st[2] + st[1] / 2);
        // The half circle forms the rounded top. For the stone at 150 its centre is at H - 16 and
        // its radius 6, so the top is at H - 22, 14 above the foot.
        cairo_arc(cr, st[0], H - 8 - st[2] + st[1] / 2, st[1] / 2, kPi, 2 * kPi);
        cairo_line_to(cr, st[0] + st[1] / 2, H - 8);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    drawPumpkin(cr, 30 + 170, H - 3, 30, true, 1);
    drawPumpkin(cr, 428, H - 3, 26, true, 0);
    // the name
    spookyTextPath(cr, "Gravewaltz", 220, 48, 190, 44, 0.8, 1.3);
    paintDripping(cr, 14, 48, kOrangeTop, kOrangeLow, 3.0, 17);
    // The lettering left its own font selected, so this one must be set before measuring.
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_ITALIC, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 12);
    cairo_text_extents_t e;
    const char* sub = "Halloween Screen Saver";
    cairo_text_extents(cr, sub, &e);
    // 315 is the middle of the name above, 220 + 190 / 2; an advance of 140 would start the line
    // at 245.
    cairo_move_to(cr, 315 - e.x_advance / 2, 66);
    setCol(cr, rgb(255, 220, 150));
    cairo_show_text(cr, sub);
}

// The pumpkin whole inside the square, its rim included: its outer lobes
// reach 0.81 of its height to each side, its stem 0.66 above its middle and
// its body 0.48 below.
void drawIcon(cairo_t* cr) {
    const double h = 35, middle = 32 + (0.66 - 0.48) / 2 * h;
    drawPumpkin(cr, 32, middle + h / 2, h, true, 1, false);
}

void drawWizard(cairo_t* cr) {
    const double W = kWizardW, H = kWizardH;
    // Draws a picture of the scene at (x, y), scaled.
    auto placed = [cr](double x, double y, double scale, const std::function<void()>& draw) {
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, scale, scale);
        draw();
        cairo_restore(cr);
    };
    // the night of the scene, its moon under the title; a dancer and a ghost
    const double s = 0.43;
    placed(W / 2 - 500 * s, 0, s, [cr] { drawBackground(cr); });
    placed(34, 150, 0.5, [cr] { drawSkeleton(cr, 1, 0.3); });
    placed(92, 104, 0.42, [cr] { drawDancingGhost(cr, 0.2); });
    drawPumpkin(cr, 24, H - 6, 20, true, 0);
    drawPumpkin(cr, 140, H - 8, 24, true, 1);
    // The title, laid out for this width: "Happy" over "Halloween", both
    // whole inside the picture with their rims and drips.
    spookyTextPath(cr, "Happy", 34, 40, W - 68, 34, 0.8, 0.7);
    paintDripping(cr, 10, 40, kSlimeTop, kSlimeLow, 2.6, 5);
    spookyTextPath(cr, "Halloween", 8, 80, W - 16, 36, 0.9, 2.1);
    paintDripping(cr, 48, 80, kOrangeTop, kOrangeLow, 2.8, 9);
}

}  // namespace artgen

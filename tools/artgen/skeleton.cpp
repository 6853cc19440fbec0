// The dancing skeletons: a puppet of bones posed by joint angles, and three
// dances, each a function from phase to pose.
#include <cmath>

#include "artgen.h"
#include "paint.h"

namespace artgen {
namespace {

const Col kBone = rgb(242, 236, 216);
const Col kBoneShade = rgb(170, 158, 134);
const Col kHollow = rgb(34, 16, 36);

struct P {
    double x, y;
};
P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
P operator*(P a, double k) { return {a.x * k, a.y * k}; }
P rot(P v, double a) { return {v.x * std::cos(a) - v.y * std::sin(a), v.x * std::sin(a) + v.y * std::cos(a)}; }
double len(P v) { return std::sqrt(v.x * v.x + v.y * v.y); }
P unit(P v) {
    double l = len(v);
    return l > 1e-9 ? v * (1 / l) : P{0, 1};
}
P perp(P v) { return {-v.y, v.x}; }
bool operator==(P a, P b) { return a.x == b.x && a.y == b.y; }

// Pose of the puppet. Limb angles count from straight down, positive
// outwards (away from the body), in the frame of the torso.
struct Pose {
    double px = 0, py = 0;   // pelvis shift from its rest place
    double lean = 0;         // torso rotation, positive leans to the right of the picture
    double head = 0;         // head tilt on top of the lean
    double jaw = 0.2;        // 0 shut … 1 wide open
    double lsh = 0.3, lel = 0.2, rsh = 0.3, rel = 0.2;  // shoulders and elbows
    double lfx = 0, lfy = 0, rfx = 0, rfy = 0;         // foot shifts (negative y lifts)
    double ltoe = 0, rtoe = 0;                         // foot tilt, positive points the toes down
    Col eye = rgb(255, 140, 30);
};

// Rest geometry (pixels of the 170 × 300 picture).
constexpr double kCx = 85, kPelvisY = 170, kSoleY = 292;
constexpr double kThigh = 54, kShin = 52, kSpine = 84;
constexpr double kUpper = 35, kFore = 31;

// A bone from a to b: shaft with two knobs at each end. Ink first, then the
// shaded fill, so that touching parts of one bone merge.
void bone(cairo_t* cr, P a, P b, double w, double knob = 1.0) {
    P d = unit(b - a), n = perp(d);
    auto shape = [&] {
        cairo_new_path(cr);
        // shaft, slightly waisted
        P m = (a + b) * 0.5;
        cairo_move_to(cr, a.x + n.x * w * 0.42, a.y + n.y * w * 0.42);
        cairo_curve_to(cr, m.x + n.x * w * 0.30, m.y + n.y * w * 0.30, m.x + n.x * w * 0.30, m.y + n.y * w * 0.30,
                       b.x + n.x * w * 0.42, b.y + n.y * w * 0.42);
        cairo_line_to(cr, b.x - n.x * w * 0.42, b.y - n.y * w * 0.42);
        cairo_curve_to(cr, m.x - n.x * w * 0.30, m.y - n.y * w * 0.30, m.x - n.x * w * 0.30, m.y - n.y * w * 0.30,
                       a.x - n.x * w * 0.42, a.y - n.y * w * 0.42);
        cairo_close_path(cr);
        const double r = w * 0.40 * knob;
        for (P e : {a, b}) {
            P in = e == a ? d : d * -1;
            for (double s : {-1.0, 1.0}) {
                P c = e + n * (s * w * 0.30) + in * (r * 0.25);
                cairo_new_sub_path(cr);
                cairo_arc(cr, c.x, c.y, r, 0, 2 * kPi);
            }
        }
    };
    shape();
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    setCol(cr, kInk);
    cairo_set_line_width(cr, 3.2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    shape();
    P m = (a + b) * 0.5;
    fillInk(
        cr,
        shade(m.x - n.x * w * 0.7, m.y - n.y * w * 0.7, m.x + n.x * w * 0.7, m.y + n.y * w * 0.7, kBone, kBoneShade),
        0);
}

// A curved rib: a thick inked stroke.
void rib(cairo_t* cr, P a, P c1, P c2, P b, double w) {
    cairo_new_path(cr);
    cairo_move_to(cr, a.x, a.y);
    cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, b.x, b.y);
    inkLine(cr, kBone, w, 1.6);
}

void hand(cairo_t* cr, P wrist, P dir, double side) {
    dir = unit(dir);
    P palm = wrist + dir * 5;
    ellipse(cr, palm.x, palm.y, 6, 4.6, std::atan2(dir.y, dir.x));
    fillInk(cr, kBone, 1.6);
    for (int f = 0; f < 4; ++f) {
        double a = (f - 1.5) * 0.28;
        P fd = rot(dir, a);
        P s = palm + fd * 4;
        P m = s + fd * 5;
        P e = m + rot(fd, 0.35 * side) * 4;
        cairo_new_path(cr);
        cairo_move_to(cr, s.x, s.y);
        cairo_line_to(cr, m.x, m.y);
        cairo_line_to(cr, e.x, e.y);
        inkLine(cr, kBone, 2.2, 1.2);
    }
    P th = palm + rot(dir, -1.1 * side) * 5;
    cairo_new_path(cr);
    cairo_move_to(cr, palm.x, palm.y);
    cairo_line_to(cr, th.x, th.y);
    inkLine(cr, kBone, 2.4, 1.2);
}

void foot(cairo_t* cr, P ankle, double side, double toe) {
    P d = rot(P{side, 0}, side * toe);
    P heel = ankle + P{-side * 3, 4};
    P tip = heel + d * 20 + P{0, 2};
    bone(cr, heel, tip, 8.5, 0.9);
    for (int k = 0; k < 3; ++k) {
        P s = tip + rot(d, side * (-0.3 + 0.3 * k)) * 2;
        P e = s + rot(d, side * (0.35 + 0.15 * k)) * 4.5;
        cairo_new_path(cr);
        cairo_move_to(cr, s.x, s.y);
        cairo_line_to(cr, e.x, e.y);
        inkLine(cr, kBone, 2.4, 1.1);
    }
}

void skull(cairo_t* cr, P c, double tilt, double jaw, Col eye) {
    cairo_save(cr);
    cairo_translate(cr, c.x, c.y);
    cairo_rotate(cr, tilt);
    // jaw first, behind the face
    const double jd = 2 + jaw * 6;
    cairo_new_path(cr);
    cairo_move_to(cr, -13, 10);
    cairo_curve_to(cr, -13, 18 + jd, -8, 22 + jd, 0, 22 + jd);
    cairo_curve_to(cr, 8, 22 + jd, 13, 18 + jd, 13, 10);
    cairo_close_path(cr);
    fillInk(cr, shade(-14, 0, 14, 0, kBone, kBoneShade), 2.4);
    // dark mouth between the jaws
    cairo_rectangle(cr, -9, 15, 18, jd + 1);
    fillInk(cr, kHollow, 0);
    // lower teeth
    for (int i = 0; i < 6; ++i) {
        cairo_rectangle(cr, -8.4 + i * 2.8, 15 + jd, 2.6, 3.2);
        fillInk(cr, kBone, 0.8);
    }
    // cranium and cheekbones as one shape
    cairo_new_path(cr);
    cairo_move_to(cr, -12, 16);
    cairo_curve_to(cr, -15, 12, -21, 6, -20, -6);
    cairo_curve_to(cr, -19, -22, -9, -28, 0, -28);
    cairo_curve_to(cr, 9, -28, 19, -22, 20, -6);
    cairo_curve_to(cr, 21, 6, 15, 12, 12, 16);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_radial(-6, -14, 2, 0, -4, 27);
    stopCol(g, 0, rgb(255, 252, 240));
    stopCol(g, 0.55, kBone);
    stopCol(g, 1, kBoneShade);
    fillInk(cr, g, 2.6);
    // upper teeth
    for (int i = 0; i < 6; ++i) {
        cairo_rectangle(cr, -8.4 + i * 2.8, 12.5, 2.6, 3.6);
        fillInk(cr, kBone, 0.8);
    }
    // eye sockets with a glow deep inside
    for (double s : {-1.0, 1.0}) {
        cairo_new_path(cr);
        cairo_move_to(cr, s * 2.5, -4);
        cairo_curve_to(cr, s * 3, -11, s * 13, -12, s * 14, -4);
        cairo_curve_to(cr, s * 14.5, 2, s * 8, 5, s * 5, 4);
        cairo_curve_to(cr, s * 2, 3, s * 2, 0, s * 2.5, -4);
        cairo_close_path(cr);
        fillInk(cr, kHollow, 1.2);
        cairo_pattern_t* glow = cairo_pattern_create_radial(s * 8, -3, 0, s * 8, -3, 5);
        stopCol(glow, 0, rgb(255, 240, 170));
        stopCol(glow, 0.35, eye);
        stopCol(glow, 1, eye, 0);
        cairo_set_source(cr, glow);
        ellipse(cr, s * 8, -3, 5, 5);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
    }
    // nose
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 3);
    cairo_curve_to(cr, -2, 5, -4, 8, -3, 10);
    cairo_line_to(cr, 0, 9);
    cairo_line_to(cr, 3, 10);
    cairo_curve_to(cr, 4, 8, 2, 5, 0, 3);
    cairo_close_path(cr);
    fillInk(cr, kHollow, 0.8);
    // a crack on the brow
    cairo_new_path(cr);
    cairo_move_to(cr, 8, -26);
    cairo_line_to(cr, 6, -21);
    cairo_line_to(cr, 9, -18);
    cairo_line_to(cr, 7, -14);
    setCol(cr, kBoneShade);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void drawPose(cairo_t* cr, const Pose& p) {
    const P pelvis{kCx + p.px, kPelvisY + p.py};
    auto torso = [&](P local) { return pelvis + rot(local, p.lean); };
    const double plean = p.lean * 0.4;
    auto hipf = [&](P local) { return pelvis + rot(local, plean); };

    // legs
    struct Leg {
        double side, fx, fy, toe;
    };
    for (Leg leg : {Leg{-1, p.lfx, p.lfy, p.ltoe}, Leg{1, p.rfx, p.rfy, p.rtoe}}) {
        P hip = hipf({leg.side * 13, 8});
        P ankle{kCx + leg.side * 20 + leg.fx, kSoleY - 8 + leg.fy};
        P knee;
        reach(hip.x, hip.y, ankle.x, ankle.y, kThigh, kShin, -leg.side, knee.x, knee.y);
        // pull the ankle back if out of reach
        P dir = unit(ankle - knee);
        ankle = knee + dir * kShin;
        bone(cr, hip, knee, 9.5);
        bone(cr, knee, ankle, 8.5);
        ellipse(cr, knee.x, knee.y, 4.2, 3.6);  // kneecap
        fillInk(cr, kBone, 1.4);
        foot(cr, ankle, leg.side, leg.toe);
    }

    // spine (lumbar vertebrae) and pelvis
    for (int i = 0; i < 5; ++i) {
        P v = torso({0, -6.0 - i * 6.5});
        ellipse(cr, v.x, v.y, 5.2, 3.4, p.lean);
        fillInk(cr, shade(v.x - 5, v.y, v.x + 5, v.y, kBone, kBoneShade), 1.4);
    }
    {
        cairo_save(cr);
        cairo_translate(cr, pelvis.x, pelvis.y);
        cairo_rotate(cr, plean);
        cairo_new_path(cr);
        cairo_move_to(cr, 0, -6);
        cairo_curve_to(cr, -6, -12, -20, -14, -23, -6);
        cairo_curve_to(cr, -25, 2, -18, 10, -12, 14);
        cairo_curve_to(cr, -8, 16, -4, 12, 0, 14);
        cairo_curve_to(cr, 4, 12, 8, 16, 12, 14);
        cairo_curve_to(cr, 18, 10, 25, 2, 23, -6);
        cairo_curve_to(cr, 20, -14, 6, -12, 0, -6);
        cairo_close_path(cr);
        fillInk(cr, shade(-24, 0, 24, 0, kBone, kBoneShade), 2.4);
        for (double s : {-1.0, 1.0}) {
            ellipse(cr, s * 9, 7, 3.6, 3.0, s * 0.4);
            fillInk(cr, kHollow, 0.8);
            ellipse(cr, s * 13, -3, 5, 3.5, s * 0.5);
            setCol(cr, kBoneShade, 0.6);
            cairo_fill(cr);
        }
        cairo_restore(cr);
    }

    // rib cage
    const P neck = torso({0, -kSpine});
    for (int i = 0; i < 4; ++i) {
        for (double s : {-1.0, 1.0}) {
            const double y = -kSpine + 14 + i * 9.5;
            const double w = 17 + 6 * std::sin((i + 1) / 4.5 * kPi);
            rib(cr, torso({0, y}), torso({s * w * 0.7, y - 6}), torso({s * (w + 3), y + 2}),
                torso({s * (w - 4), y + 10 + i}), 4.2);
        }
    }
    // backbone through the chest and the breastbone over it
    bone(cr, torso({0, -40}), torso({0, -kSpine + 4}), 5.5, 0.7);
    bone(cr, torso({0, -kSpine + 10}), torso({0, -48}), 7.5, 0.8);
    // collarbones
    const P lsh = torso({-23, -kSpine + 6}), rsh = torso({23, -kSpine + 6});
    bone(cr, torso({-2, -kSpine + 4}), lsh, 5, 0.8);
    bone(cr, torso({2, -kSpine + 4}), rsh, 5, 0.8);

    // neck and skull
    for (int i = 0; i < 2; ++i) {
        P v = neck + rot(P{0, -4.0 - i * 5.0}, p.lean + p.head * 0.5);
        ellipse(cr, v.x, v.y, 4, 2.8, p.lean);
        fillInk(cr, kBone, 1.2);
    }
    skull(cr, neck + rot(P{0, -30}, p.lean + p.head * 0.6), p.lean + p.head, p.jaw, p.eye);

    // arms last, in front of the chest
    struct Arm {
        P shoulder;
        double side, sh, el;
    };
    for (Arm arm : {Arm{lsh, -1, p.lsh, p.lel}, Arm{rsh, 1, p.rsh, p.rel}}) {
        P d1 = rot(P{arm.side * std::sin(arm.sh), std::cos(arm.sh)}, p.lean);
        P elbow = arm.shoulder + d1 * kUpper;
        const double fa = arm.sh + arm.el;
        P d2 = rot(P{arm.side * std::sin(fa), std::cos(fa)}, p.lean);
        P wrist = elbow + d2 * kFore;
        bone(cr, arm.shoulder, elbow, 8);
        bone(cr, elbow, wrist, 7);
        hand(cr, wrist, d2, arm.side);
    }
}

Pose dancePose(int dance, double t) {
    Pose p;
    const double s = ease(t);
    const double u = 2 * s - 1;  // −1 … 1 across the move
    switch (dance) {
    case 1: {
        // Sway from side to side, dipping at each end, one hand waving high
        // and the other on the hip.
        p.eye = rgb(255, 140, 30);
        p.px = 8 * u;
        p.py = 4 + 7 * u * u;
        p.lean = -0.12 * u;
        p.head = 0.30 * u;
        p.jaw = 0.15 + 0.6 * u * u;
        p.rsh = deg(140 + 22 * u);
        p.rel = deg(18 - 34 * u);
        p.lsh = deg(38 + 10 * u);  // other hand on the hip
        p.lel = deg(-78 + 10 * u);
        p.lfy = -16 * std::pow(std::fmax(0.0, u), 2.0);
        p.lfx = 6 * std::fmax(0.0, u);
        p.ltoe = 0.6 * std::fmax(0.0, u);
        p.rfy = -16 * std::pow(std::fmax(0.0, -u), 2.0);
        p.rfx = -6 * std::fmax(0.0, -u);
        p.rtoe = 0.6 * std::fmax(0.0, -u);
        break;
    }
    case 2: {
        // Both arms high, swinging over the head, with a kick to each side
        // and a double bounce.
        p.eye = rgb(120, 255, 90);
        const double b = std::sin(2 * kPi * s);
        p.py = 6 - 7 * b * b;
        p.px = 4 * u;
        p.lean = 0.10 * u;
        p.head = -0.22 * u;
        p.jaw = 0.2 + 0.5 * b * b;
        p.rsh = deg(150 + 18 * u);
        p.rel = deg(5 + 20 * (1 - u));
        p.lsh = deg(150 - 18 * u);
        p.lel = deg(5 + 20 * (1 + u));
        const double kickR = std::fmax(0.0, u), kickL = std::fmax(0.0, -u);
        p.rfx = 26 * kickR * kickR;
        p.rfy = -30 * kickR * kickR;
        p.rtoe = -0.5 * kickR;
        p.lfx = -26 * kickL * kickL;
        p.lfy = -30 * kickL * kickL;
        p.ltoe = -0.5 * kickL;
        break;
    }
    default: {
        // Jumping jack: feet together and arms down, then a jump with arms
        // and legs spread wide.
        p.eye = rgb(255, 60, 60);
        const double j = t;
        p.py = 6 - 14 * std::sin(kPi * j);
        p.lsh = p.rsh = deg(22 + 143 * j * j);
        p.lel = p.rel = deg(10 + 110 * std::sqrt(std::sin(kPi * j)));
        p.lfx = 9 - 22 * j;  // the feet part as the legs open
        p.rfx = -9 + 22 * j;
        p.lfy = p.rfy = -12 * std::sin(kPi * j);
        p.ltoe = p.rtoe = 0.4 * std::sin(kPi * j);
        p.head = 0.12 * std::sin(2 * kPi * j);
        p.jaw = 0.1 + 0.9 * j;
        break;
    }
    }
    return p;
}

}  // namespace

void drawSkeleton(cairo_t* cr, int dance, double t) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // a touch smaller than the rest geometry, standing on the same spot
    cairo_translate(cr, kCx, kSoleY);
    cairo_scale(cr, 0.95, 0.95);
    cairo_translate(cr, -kCx, -kSoleY);
    drawPose(cr, dancePose(dance, t));
}

}  // namespace artgen

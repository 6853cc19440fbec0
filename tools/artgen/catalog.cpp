// The pictures of the scene: file names, sizes and which drawing makes each.
#include <cstdio>

#include "artgen.h"

namespace artgen {
namespace {

// Adds a set of n pictures; picture i (from 1) is drawn at phase
// t = (i − 1) / (n − 1), so the set runs one way through its move and the
// scene's back-and-forth playing makes the loop.
void addSet(std::vector<Picture>& out, const char* set, const char* pattern, int n, int w, int h,
            const std::function<void(cairo_t*, double)>& draw) {
    for (int i = 1; i <= n; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, pattern, i);
        const double t = n > 1 ? static_cast<double>(i - 1) / (n - 1) : 0.0;
        out.push_back({name, set, w, h, true, [draw, t](cairo_t* cr) { draw(cr, t); }});
    }
}

}  // namespace

std::vector<Picture> scenePictures() {
    std::vector<Picture> out;
    out.push_back({"bg.bmp", "bg", 1024, 768, false, drawBackground});
    out.push_back({"Calendar.bmp", "Calendar", kCalendarW, kCalendarH, true, drawCalendar});
    out.push_back({"halloween.bmp", "halloween", kTitleW, kTitleH, true, drawTitle});
    addSet(out, "1-SkelDance", "1-SkelDance-%02d.bmp", 18, kSkelW, kSkelH,
           [](cairo_t* cr, double t) { drawSkeleton(cr, 1, t); });
    addSet(out, "2-SkelDance", "2-SkelDance-%02d.bmp", 15, kSkelW, kSkelH,
           [](cairo_t* cr, double t) { drawSkeleton(cr, 2, t); });
    addSet(out, "3-SkelDance", "3-SkelDance-%02d.bmp", 5, kSkelW, kSkelH,
           [](cairo_t* cr, double t) { drawSkeleton(cr, 3, t); });
    addSet(out, "1-GhostDance", "1-GhostDance-%02d.bmp", 15, kGhostW, kGhostH, drawDancingGhost);
    addSet(out, "1-WitchDance", "1-WitchDance-%02d.bmp", 16, kWitchW, kWitchH, drawDancingWitch);
    addSet(out, "1-CrowDance", "1-CrowDance-%02d.bmp", 15, kCrowW, kCrowH, drawScarecrow);
    addSet(out, "GhostFly", "GhostFly%d.bmp", 5, kGhostW, kGhostH, drawFlyingGhost);
    addSet(out, "WitchFly", "WitchFly%d.bmp", 5, kWitchFlyW, kWitchFlyH, drawFlyingWitch);
    return out;
}

}  // namespace artgen

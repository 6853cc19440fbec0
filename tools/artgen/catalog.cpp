// The pictures of the scene: which drawing makes the pictures of each member
// of the cast, and at which size. File names and picture counts come from
// the cast itself.
#include <stdexcept>
#include <string_view>

#include "artgen.h"
#include "scene/cast.h"

namespace artgen {
namespace {

// How the pictures of one member of the cast are drawn. A set of n pictures
// is drawn at phase t = (i − 1) / (n − 1) for picture i (from 1), so the set
// runs one way through its move and the scene's back-and-forth playing makes
// the loop.
struct Look {
    std::string_view slot;
    int width, height;
    std::function<void(cairo_t*, double)> draw;
};

const Look& lookOf(std::string_view slot) {
    static const Look kLooks[] = {
        {"SprBackground", 1024, 768, [](cairo_t* cr, double) { drawBackground(cr); }},
        {"SprCalendar", kCalendarW, kCalendarH, [](cairo_t* cr, double) { drawCalendar(cr); }},
        {"SprHalloween", kTitleW, kTitleH, [](cairo_t* cr, double) { drawTitle(cr); }},
        {"SprSkel1", kSkelW, kSkelH, [](cairo_t* cr, double t) { drawSkeleton(cr, 1, t); }},
        {"SprSkel2", kSkelW, kSkelH, [](cairo_t* cr, double t) { drawSkeleton(cr, 2, t); }},
        {"SprSkel3", kSkelW, kSkelH, [](cairo_t* cr, double t) { drawSkeleton(cr, 3, t); }},
        {"SprGhost1", kGhostW, kGhostH, drawDancingGhost},
        {"SprWitchDance", kWitchW, kWitchH, drawDancingWitch},
        {"SprCrow", kCrowW, kCrowH, drawScarecrow},
        {"SprGhost2", kGhostW, kGhostH, drawFlyingGhost},
        {"SprWitchFly", kWitchFlyW, kWitchFlyH, drawFlyingWitch},
    };
    for (const Look& look : kLooks) {
        if (look.slot == slot) return look;
    }
    throw std::logic_error("no drawing for the cast member " + std::string(slot));
}

// The set a member's pictures are shown under on the contact sheet: the
// stem without its separating dash.
std::string setName(const gw::CastMember& member) {
    std::string set = member.stem;
    if (!set.empty() && set.back() == '-') set.pop_back();
    return set;
}

}  // namespace

std::vector<Picture> scenePictures() {
    std::vector<Picture> out;
    for (const gw::CastMember& member : gw::kCast) {
        const Look& look = lookOf(member.slot);
        const int n = member.pictures;
        for (int i = 1; i <= n; ++i) {
            const double t = n > 1 ? static_cast<double>(i - 1) / (n - 1) : 0.0;
            const auto& draw = look.draw;
            out.push_back({gw::PictureFile(member, i), setName(member), look.width, look.height, member.keyed,
                           [draw, t](cairo_t* cr) { draw(cr, t); }});
        }
    }
    return out;
}

}  // namespace artgen

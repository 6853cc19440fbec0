// The cast of the scene: eleven sprites and their 175 frames, all loaded
// from the asset folder while the window loads.
#include <cstdio>

#include "scene/form1.h"

namespace gw {

namespace {

struct CastMember {
    std::string Form1::*slot;
    const char* stem;      // file name before the picture number
    int pictures;          // picture files in the set (1: a single picture)
    int digits;            // digits of the picture number
    std::int32_t transparency;
    std::int32_t x, y;
};

const CastMember kCast[] = {
    {&Form1::SprBackground, "bg", 1, 0, kOpaque, 0, 0},
    {&Form1::SprCalendar, "Calendar", 1, 0, kTransparentKey, 5, 5},
    {&Form1::SprHalloween, "halloween", 1, 0, kTransparentKey, 670, 0},
    {&Form1::SprSkel1, "1-SkelDance-", 18, 2, kTransparentKey, 50, 450},
    {&Form1::SprSkel2, "2-SkelDance-", 15, 2, kTransparentKey, 450, 450},
    {&Form1::SprSkel3, "3-SkelDance-", 5, 2, kTransparentKey, 850, 450},
    {&Form1::SprGhost1, "1-GhostDance-", 15, 2, kTransparentKey, 475, 300},
    {&Form1::SprWitchDance, "1-WitchDance-", 16, 2, kTransparentKey, 700, 400},
    {&Form1::SprCrow, "1-CrowDance-", 15, 2, kTransparentKey, 250, 315},
    {&Form1::SprGhost2, "GhostFly", 5, 1, kTransparentKey, 50, 275},
    {&Form1::SprWitchFly, "WitchFly", 5, 1, kTransparentKey, 1025, 475},
};

constexpr std::int32_t kFrameDelay = 70;

// The file of frame f of a set of n pictures played 1 ... n ... 2.
std::string FrameFile(const CastMember& member, int frame) {
    if (member.pictures == 1) return std::string(member.stem) + ".bmp";
    const int picture = frame <= member.pictures ? frame : 2 * member.pictures - frame;
    char number[8];
    std::snprintf(number, sizeof number, "%0*d", member.digits, picture);
    return std::string(member.stem) + number + ".bmp";
}

}  // namespace

void Form1::LoadSprites() {
    SpriteSurface& surface = *sprites_;
    for (const CastMember& member : kCast) {
        const std::int32_t sprite = surface.CreateSprite();
        this->*member.slot = std::to_string(sprite);
        const int frames = member.pictures == 1 ? 1 : 2 * member.pictures - 2;
        for (int f = 1; f <= frames; ++f) {
            surface.LoadSpriteFrame(sprite, f, AssetFolder + FrameFile(member, f), member.transparency);
        }
        if (member.pictures == 1) {
            surface.SetSpriteY(sprite, member.y);
            surface.SetSpriteX(sprite, member.x);
        } else {
            surface.SetAnimation(sprite, 1);
            surface.SetFrameDelay(sprite, kFrameDelay);
            surface.SetSpriteX(sprite, member.x);
            surface.SetSpriteY(sprite, member.y);
        }
    }
}

}  // namespace gw

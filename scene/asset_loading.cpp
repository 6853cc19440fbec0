// The cast of the scene: eleven sprites and their 175 frames, all loaded
// from the asset folder while the window loads.
#include <string_view>

#include "scene/cast.h"
#include "scene/form1.h"

namespace gw {

namespace {

// Builds the scene's sprites from the kCast table. LoadSprites walks the table once, creates a
// sprite for each entry, keeps its number as decimal text in the matching Form1 field, loads its
// frames and sets its starting place. kSlotFields pairs with kCast by index, and a compile-time
// check keeps the two in step.
struct SlotField {
    std::string_view name;
    std::string Form1::*field;
};

// The window's field for each slot of the cast, in cast order.
constexpr SlotField kSlotFields[] = {
    {"SprBackground", &Form1::SprBackground},
    {"SprCalendar", &Form1::SprCalendar},
    {"SprHalloween", &Form1::SprHalloween},
    {"SprSkel1", &Form1::SprSkel1},
    {"SprSkel2", &Form1::SprSkel2},
    {"SprSkel3", &Form1::SprSkel3},
    {"SprGhost1", &Form1::SprGhost1},
    {"SprWitchDance", &Form1::SprWitchDance},
    {"SprCrow", &Form1::SprCrow},
    {"SprGhost2", &Form1::SprGhost2},
    {"SprWitchFly", &Form1::SprWitchFly},
};

// The sizes are compared first, so the loop cannot index past either table. Comparing the names
// also catches two swapped rows, which would put one sprite's number in another's field.
constexpr bool SlotsMatchCast() {
    if (sizeof kSlotFields / sizeof kSlotFields[0] != static_cast<std::size_t>(kCastSize)) return false;
    for (int i = 0; i < kCastSize; ++i) {
        if (kSlotFields[i].name != kCast[i].slot) return false;
    }
    return true;
}
static_assert(SlotsMatchCast(), "every member of the cast needs its window field, in cast order");

constexpr std::int32_t kFrameDelay = 70;

}  // namespace

void Form1::LoadSprites() {
    SpriteSurface& surface = *sprites_;
    for (int i = 0; i < kCastSize; ++i) {
        const CastMember& member = kCast[i];
        const SpriteId sprite = surface.CreateSprite();
        // Spr() later turns this text back into a SpriteId by reading its leading digits.
        this->*kSlotFields[i].field = std::to_string(Number(sprite));
        const std::int32_t transparency = member.keyed ? kTransparentKey : kOpaque;
        // A set plays forward and then back without repeating its ends: 18 pictures give 34
        // frames, where frame 19 loads picture 17 and frame 34 picture 2.
        for (int f = 1; f <= FrameCount(member); ++f) {
            surface.LoadSpriteFrame(sprite, FrameNumber{f}, AssetFolder + FrameFile(member, f), transparency);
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

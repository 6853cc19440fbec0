// The cast of the scene: the eleven sprites in the order they are built,
// each with the picture files it is made of and where it starts. The scene
// loads its sprites from this table and the artwork generator draws the
// pictures it names, so both always agree on file names and frame counts.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace gw {

struct CastMember {
    const char* slot;   // the saver window's field that keeps the sprite number
    const char* stem;   // file name before the picture number
    int pictures;       // picture files in the set (1: a single picture)
    int digits;         // digits of the picture number (0 for a single picture)
    bool keyed;         // drawn with a see-through key colour (all but the background)
    std::int32_t x, y;  // starting position in the 1024 × 768 session
};

inline constexpr CastMember kCast[] = {
    {"SprBackground", "bg", 1, 0, false, 0, 0},
    {"SprCalendar", "Calendar", 1, 0, true, 5, 5},
    {"SprHalloween", "halloween", 1, 0, true, 670, 0},
    {"SprSkel1", "1-SkelDance-", 18, 2, true, 50, 450},
    {"SprSkel2", "2-SkelDance-", 15, 2, true, 450, 450},
    {"SprSkel3", "3-SkelDance-", 5, 2, true, 850, 450},
    {"SprGhost1", "1-GhostDance-", 15, 2, true, 475, 300},
    {"SprWitchDance", "1-WitchDance-", 16, 2, true, 700, 400},
    {"SprCrow", "1-CrowDance-", 15, 2, true, 250, 315},
    {"SprGhost2", "GhostFly", 5, 1, true, 50, 275},
    {"SprWitchFly", "WitchFly", 5, 1, true, 1025, 475},
};

inline constexpr int kCastSize = static_cast<int>(sizeof kCast / sizeof kCast[0]);

// Frames of a member: a set of n pictures plays 1 ... n ... 2, so 2n − 2.
constexpr int FrameCount(const CastMember& member) { return member.pictures == 1 ? 1 : 2 * member.pictures - 2; }

// The file of picture `picture` (from 1) of a member.
inline std::string PictureFile(const CastMember& member, int picture) {
    if (member.pictures == 1) return std::string(member.stem) + ".bmp";
    char number[16];
    std::snprintf(number, sizeof number, "%0*d", member.digits, picture);
    return std::string(member.stem) + number + ".bmp";
}

// The file of frame `frame` (from 1) in playing order.
inline std::string FrameFile(const CastMember& member, int frame) {
    const int picture = frame <= member.pictures ? frame : 2 * member.pictures - frame;
    return PictureFile(member, picture);
}

}  // namespace gw

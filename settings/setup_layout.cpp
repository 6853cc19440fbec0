/*
 * Holds the settings dialog as two constant tables, one describing the controls and one listing
 * names in Tab order, and hands out read-only views of them. The tables are linked by name alone:
 * a row's container and each focus entry must spell a name in the control table exactly, and a
 * wrong name is reported nowhere. Offsets are stored relative to the container, so PlaceOnDialog
 * looks containers up through FindSetupItem and adds their offsets. Both tables have static
 * storage, so the spans and pointers returned stay valid for the whole run and are not the
 * caller's to free.
 */
#include "settings/setup_layout.h"

#include <algorithm>
#include <iterator>

namespace gw {

namespace {

using C = SetupControl;
using K = SetupKind;
using F = SetupFont;
// Used in rows the dialog's logic has no name for: picture boxes, frames, labels and the fixed
// text in Text1. Their optional is empty, so a view must test it before reading control or index.
constexpr std::nullopt_t kNone = std::nullopt;

// clang-format off
constexpr SetupItem kItems[] = {
    {"Picture1", K::Picture, nullptr, "", 0, 0, kSetupClientWidthTwips, 1065, F::Default, nullptr, kNone},

    {"Frame25", K::Frame, nullptr, "Show Message", 75, 1170, 4770, 1785, F::Bold, nullptr, kNone},
    {"chkShowMessage", K::CheckBox, "Frame25", "Show Message", 90, 180, 1455, 375, F::Default, nullptr,
     SetupBinding{C::chkShowMessage, 0}},
    {"Label38", K::Label, "Frame25", "Font Size:", 2940, 285, 735, 210, F::Default, nullptr, kNone},
    {"txtFontSizeMsg", K::TextBox, "Frame25", "", 3705, 255, 495, 285, F::Bold, nullptr,
     SetupBinding{C::txtFontSizeMsg, 0}},
    {"Label39", K::Label, "Frame25", "Type your message below:", 210, 600, 2250, 255, F::Default, nullptr, kNone},
    {"txtMessage", K::TextBox, "Frame25", "", 180, 840, 4395, 765, F::Default, nullptr, SetupBinding{C::txtMessage, 0}},

    {"Frame10", K::Frame, nullptr, "Sound", 5325, 1170, 3750, 2025, F::Bold, nullptr, kNone},
    {"chkSound", K::CheckBox, "Frame10", "Sound On", 120, 240, 1065, 255, F::Default, nullptr,
     SetupBinding{C::chkSound, 0}},
    {"Label1", K::Label, "Frame10", "Turn sound off after:", 345, 720, 1530, 255, F::Default, nullptr, kNone},
    {"cboSoundOff", K::ComboBox, "Frame10", "", 1935, 660, 1710, 330, F::Bold, nullptr,
     SetupBinding{C::cboSoundOff, 0}},
    {"Text1", K::MultiLineText, "Frame10", kKeyInstructions, 180, 1170, 3420, 750, F::Default, nullptr, kNone},

    {"Spookreel", K::Frame, nullptr, "Screensaver Settings", 165, 3345, 2655, 2730, F::Bold, nullptr, kNone},
    {"ChkText", K::CheckBox, "Spookreel", "Show Happy Halloween Text", 165, 315, 2430, 255, F::Default, nullptr,
     SetupBinding{C::ChkText, 0}},
    {"ChkSkel1", K::CheckBox, "Spookreel", "Show Skeleton # 1 Dancing", 165, 651, 2340, 195, F::Default, nullptr,
     SetupBinding{C::ChkSkel1, 0}},
    {"ChkSkel2", K::CheckBox, "Spookreel", "Show Skeleton # 2 Dancing", 165, 927, 2340, 195, F::Default, nullptr,
     SetupBinding{C::ChkSkel2, 0}},
    {"ChkSkel3", K::CheckBox, "Spookreel", "Show Skeleton # 3 Dancing", 165, 1203, 2340, 195, F::Default, nullptr,
     SetupBinding{C::ChkSkel3, 0}},
    {"ChkGhost1", K::CheckBox, "Spookreel", "Show Ghost", 165, 1479, 1515, 195, F::Default, nullptr,
     SetupBinding{C::ChkGhost1, 0}},
    {"ChkWitchDance", K::CheckBox, "Spookreel", "Show Witch Dancing", 165, 1755, 1875, 210, F::Default, nullptr,
     SetupBinding{C::ChkWitchDance, 0}},
    {"ChkWitchFly", K::CheckBox, "Spookreel", "Show Witch Flying", 165, 2046, 1680, 195, F::Default, nullptr,
     SetupBinding{C::ChkWitchFly, 0}},
    {"chkCrow", K::CheckBox, "Spookreel", "Show Scare Crow", 165, 2325, 1680, 225, F::Default, nullptr,
     SetupBinding{C::chkCrow, 0}},

    {"Frame2", K::Frame, nullptr, "MIDI Sounds", 3000, 3360, 1935, 2715, F::Bold, nullptr, kNone},
    {"chkMidi0", K::CheckBox, "Frame2", "MIDI # 1", 60, 330, 1740, 225, F::Default, nullptr, SetupBinding{C::chkMidi, 0}},
    {"chkMidi1", K::CheckBox, "Frame2", "MIDI # 2", 60, 677, 1740, 225, F::Default, nullptr, SetupBinding{C::chkMidi, 1}},
    {"chkMidi2", K::CheckBox, "Frame2", "MIDI # 3", 60, 1024, 1740, 225, F::Default, nullptr, SetupBinding{C::chkMidi, 2}},
    {"chkMidi3", K::CheckBox, "Frame2", "MIDI # 4", 60, 1371, 1740, 225, F::Default, nullptr, SetupBinding{C::chkMidi, 3}},
    {"chkMidi4", K::CheckBox, "Frame2", "MIDI # 5", 60, 1718, 1740, 225, F::Default, nullptr, SetupBinding{C::chkMidi, 4}},
    {"chkMidi5", K::CheckBox, "Frame2", "MIDI # 6", 60, 2065, 1740, 225, F::Default, nullptr, SetupBinding{C::chkMidi, 5}},
    {"chkMidi6", K::CheckBox, "Frame2", "MIDI # 7", 60, 2415, 1740, 225, F::Default, nullptr, SetupBinding{C::chkMidi, 6}},

    {"Frame23", K::Frame, nullptr, "Mouse Sensitivity", 5325, 3840, 3765, 855, F::Bold,
     "Change the sensitivity of the mouse", kNone},
    {"hsbMouseS", K::ScrollBar, "Frame23", "", 75, 300, 2970, 255, F::Default, nullptr, SetupBinding{C::hsbMouseS, 0}},
    {"txtMouseS", K::TextBox, "Frame23", "", 3150, 285, 495, 285, F::Bold, nullptr, SetupBinding{C::txtMouseS, 0}},
    {"Label32", K::Label, "Frame23", "Light Touch", 300, 555, 855, 195, F::Small, nullptr, kNone},
    {"Label33", K::Label, "Frame23", "HeavyTouch", 2100, 585, 870, 195, F::Small, nullptr, kNone},

    {"Frame1", K::Frame, nullptr, "Calendar/Clock", 5835, 5295, 2745, 750, F::Bold, nullptr, kNone},
    {"chkCalendar", K::CheckBox, "Frame1", "Show", 930, 360, 750, 210, F::Default, nullptr,
     SetupBinding{C::chkCalendar, 0}},

    {"Picture2", K::Picture, nullptr, "", 0, 6315, kSetupClientWidthTwips, 585, F::Default, nullptr, kNone},
    {"cmdAbout", K::Button, "Picture2", "&About", 6900, 90, 795, 375, F::Default, nullptr, SetupBinding{C::cmdAbout, 0}},
    {"cmdOK", K::Button, "Picture2", "&OK", 8325, 90, 855, 375, F::Bold, "Exit", SetupBinding{C::cmdOK, 0}},
};
// clang-format on

// clang-format off
constexpr const char* kFocusOrder[] = {
    "Picture1", "Picture2", "cmdAbout", "cmdOK", "chkMidi6", "chkMidi5", "chkMidi4", "chkMidi3",
    "chkMidi2", "chkMidi1", "chkMidi0", "chkCrow", "ChkWitchFly", "ChkWitchDance", "ChkGhost1",
    "ChkSkel3", "ChkSkel2", "ChkSkel1", "ChkText", "chkSound", "cboSoundOff", "Text1", "chkCalendar",
    "hsbMouseS", "txtMouseS", "chkShowMessage", "txtMessage", "txtFontSizeMsg",
};
// clang-format on

}  // namespace

// Because a container's row comes before the rows inside it, a view can create the controls in one
// pass and find each parent already made. A new row has to go below its container to keep that
// true.
std::span<const SetupItem> SetupItems() { return kItems; }

// A linear search that returns the first match, so names must stay unique. Case counts: the table
// has both "chkSound" and "ChkText". The MIDI boxes are found as "chkMidi0" to "chkMidi6"; plain
// "chkMidi" finds nothing.
const SetupItem* FindSetupItem(std::string_view name) {
    // With a string_view on the left, == compares characters; two plain char pointers would
    // compare addresses.
    const auto it = std::find_if(std::begin(kItems), std::end(kItems),
                                 [&](const SetupItem& item) { return name == item.name; });
    // The end position must not be dereferenced, so it is turned into null first.
    return it == std::end(kItems) ? nullptr : &*it;
}

// Adds up offsets from the control outwards. For chkSound, 120, 240 inside Frame10 at 5325, 1170
// gives 5445, 1410, which is pixel 363, 94 at 15 twips a pixel. A control that lies directly on
// the dialog keeps its own offsets.
SetupPlace PlaceOnDialog(const SetupItem& item) {
    SetupPlace place{item.left, item.top, item.width, item.height};
    // The null test comes before each lookup because a string_view cannot be built from a null
    // pointer. The walk ends at a container that has none itself, or at a name that is not found.
    // Containers must not form a ring, or it would never end; at present they nest one level deep.
    for (const SetupItem* in = item.container ? FindSetupItem(item.container) : nullptr; in != nullptr;
         in = in->container ? FindSetupItem(in->container) : nullptr) {
        // Only the corner moves; width and height stay the control's own.
        place.left += in->left;
        place.top += in->top;
    }
    return place;
}

// The order is independent of the control table: it starts with the picture boxes and buttons,
// then runs through the MIDI boxes from the seventh back to the first. Frames and labels are
// absent. Each entry is a name to pass to FindSetupItem.
std::span<const char* const> SetupFocusOrder() { return kFocusOrder; }

}  // namespace gw

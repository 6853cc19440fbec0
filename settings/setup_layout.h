// The design of the settings dialog, for every toolkit that draws it: the
// window, each control with its kind, caption, place and size in twips,
// font and tooltip, and the focus order. A view (settings/setup_view.h)
// builds its window from this and adds only what its toolkit needs.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "settings/setup_view.h"

namespace gw {

inline constexpr const char* kSetupWindowTitle = "Gravewaltz - a Halloween screen saver by the Gravewaltz developers";

// The client area, in twips; 15 twips make a pixel at 96 pixels per inch.
inline constexpr int kSetupClientWidthTwips = 9300;
inline constexpr int kSetupClientHeightTwips = 6900;
inline constexpr int kSetupTwipsPerPixel = 15;

// The mouse-sensitivity scroll bar. The lower end is 0 rather than 2 so
// that the two values below 2, which the saver treats differently (1: the
// first move ends it; 0: moving the mouse never does), can be chosen, and
// so that the read default "1" of a missing MouseSen is shown as it is.
inline constexpr int kMouseSenMin = 0;
inline constexpr int kMouseSenMax = 20;
inline constexpr int kMouseSenSmallStep = 1;
inline constexpr int kMouseSenLargeStep = 2;
// The bar's position before the dialog loads.
inline constexpr int kMouseSenStart = 2;

struct SetupColour {
    int red, green, blue;
};
// The captions of frames, check boxes and labels, and the ground of the
// text boxes and the combo box, on the dialog's black.
inline constexpr SetupColour kSetupOrange = {255, 128, 0};

// What the banner (Picture1) shows when its picture is missing: the product
// name in orange on black.
inline constexpr const char* kSetupBannerText = "Gravewaltz";

// The instructions in Text1, each line ended by a carriage return and a
// line feed.
inline constexpr const char* kKeyInstructions =
    " While the screensaver is running:\r\n"
    "Press the  \"Q\" key to stop the sound\r\n"
    "Press the \"S\" key to start the sound\r\n";

enum class SetupKind {
    Picture,    // a picture box: the banner, or the bar that holds the buttons
    Frame,      // a frame with a caption around other controls
    CheckBox,
    Label,
    TextBox,    // one line
    MultiLineText,
    ComboBox,   // editable, with a drop-down list
    ScrollBar,  // horizontal
    Button,
};

// Default: the toolkit's own. Bold: Arial 8.25 pt bold. Small: Arial
// 6.75 pt regular.
enum class SetupFont { Default, Bold, Small };

struct SetupFontFace {
    const char* family;
    int hundredthsOfAPoint;
    bool bold;
};
inline constexpr SetupFontFace kSetupBoldFont = {"Arial", 825, true};
inline constexpr SetupFontFace kSetupSmallFont = {"Arial", 675, false};

// How the dialog's logic names a control (SetupControl and index).
struct SetupBinding {
    SetupControl control;
    int index;
};

struct SetupItem {
    const char* name;       // the control's name in the design
    SetupKind kind;
    const char* container;  // the frame or picture box it lies in; null: the dialog
    // The caption ("&" before the access key's letter), or a text box's
    // first text.
    const char* caption;
    // Twips from the container's outer corner.
    int left, top, width, height;
    SetupFont font;
    const char* tooltip;    // null: none
    std::optional<SetupBinding> binding;  // none for what the logic never touches
};

// Every control, containers before what they hold, in the design's order.
std::span<const SetupItem> SetupItems();

// The control of that name, or null.
const SetupItem* FindSetupItem(std::string_view name);

// Where a control lies on the dialog, in twips from the client area's
// corner.
struct SetupPlace {
    int left, top, width, height;
};
SetupPlace PlaceOnDialog(const SetupItem& item);

// The controls that take the focus, in the order Tab moves through them.
std::span<const char* const> SetupFocusOrder();

}  // namespace gw

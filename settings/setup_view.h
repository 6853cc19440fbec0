// The view of the settings dialog: the window and its controls, as a toolkit
// draws them. The dialog's logic (Setup, settings/setup_dialog.h) fills the
// controls, reads them back and reacts to what the user does; a toolkit
// (GTK on Linux, a fake in the tests) implements this interface.
//
// Rules every implementation keeps:
// - Set* calls never raise events; only the user's own actions do.
// - Events reach SetupEvents one at a time, on the thread that called
//   RunModal, and only while RunModal runs.
#pragma once

#include <string>
#include <vector>

#include "settings/settings_keys.h"

namespace gw {

// The controls of the dialog that the logic touches, named as the dialog
// names them. The seven boxes of the chkMidi array share one name and are
// told apart by an index 0 ... 6; every other control has index 0.
enum class SetupControl {
    chkShowMessage,
    txtMessage,
    txtFontSizeMsg,
    chkSound,
    cboSoundOff,
    chkMidi,
    chkCalendar,
    hsbMouseS,
    txtMouseS,
    ChkText,
    ChkSkel1,
    ChkSkel2,
    ChkSkel3,
    ChkGhost1,
    ChkWitchDance,
    ChkWitchFly,
    chkCrow,
    cmdOK,
    cmdAbout,
};

// One box for each of the keys MIDI1 ... MIDI7.
inline constexpr int kMidiBoxes = static_cast<int>(keys::MIDI.size()) - 1;

// What the user did, delivered by the view to the logic.
class SetupEvents {
public:
    virtual ~SetupEvents() = default;
    // A check box or a button was clicked. For a check box the view has
    // already flipped its state; Checked() tells the new one.
    virtual void Clicked(SetupControl control, int index) = 0;
    // The text of a text box changed (every keystroke, paste or deletion).
    virtual void TextChanged(SetupControl control) = 0;
    // The position of a scroll bar changed: by an arrow, the track, at every
    // step while the thumb is dragged, and once more when it is released.
    virtual void ScrollChanged(SetupControl control) = 0;
    // An item of a combo box's list was chosen (not raised for typed text).
    virtual void ItemChosen(SetupControl control, int item) = 0;
};

class SetupView {
public:
    virtual ~SetupView() = default;

    // Where the user's actions go; null stops their delivery.
    virtual void SetEvents(SetupEvents* events) = 0;

    // Check boxes.
    virtual void SetChecked(SetupControl control, int index, bool checked) = 0;
    virtual bool Checked(SetupControl control, int index) = 0;

    // Text boxes and the edit field of a combo box.
    virtual void SetText(SetupControl control, const std::string& text) = 0;
    virtual std::string Text(SetupControl control) = 0;

    // The list of a combo box.
    virtual void SetItems(SetupControl control, const std::vector<std::string>& items) = 0;

    // Scroll bars: the range min ... max (both reachable), the small step of
    // the arrows and the large step of the track, and the position.
    virtual void SetScrollRange(SetupControl control, int min, int max, int smallStep, int largeStep) = 0;
    virtual void SetScrollPosition(SetupControl control, int position) = 0;
    virtual int ScrollPosition(SetupControl control) = 0;

    // Shows the dialog modally, with no owner, and returns once it has been
    // closed by Close() or by the window's close box.
    virtual void RunModal() = 0;
    // Closes the dialog; RunModal returns once the current event is done.
    virtual void Close() = 0;

    // A modal message box over the dialog, with an OK button only.
    virtual void MessageBox(const std::string& text, const std::string& title) = 0;
};

}  // namespace gw

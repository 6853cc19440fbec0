// The settings dialog of the configure mode: fills every control from the
// settings store when it loads and writes each change back the moment the
// user makes it. There is no Apply and no Cancel; OK only closes.
//
//     auto view = platform.CreateSetupView();
//     Setup setup(platform, *view);
//     setup.Show();   // returns when the dialog has closed
#pragma once

#include <string>
#include <vector>

#include "settings/setup_layout.h"
#include "settings/setup_view.h"

namespace gw {

class Platform;

// The title of the dialog's message boxes, and the About box's text.
inline constexpr const char* kSetupTitle = "Gravewaltz";
inline constexpr const char* kAboutText = "Gravewaltz v 1.1\nMade by the Gravewaltz developers";
// The box that tells of a store that refuses a write, around its reason.
inline constexpr const char* kStoreProblemText = "Your settings cannot be saved:\n";
inline constexpr const char* kStoreProblemAfter = "\n\nWhat you change now is not kept.";

// The choices of the sound-off list: "Never" (stored as "0"), then the
// minutes of kSoundOffMinutes (settings/settings_keys.h) in decimal.
std::vector<std::string> SoundOffChoices();

class Setup : private SetupEvents {
public:
    Setup(Platform& platform, SetupView& view);
    ~Setup() override;
    Setup(const Setup&) = delete;
    Setup& operator=(const Setup&) = delete;

    // Loads the controls from the store and shows the dialog modally until
    // it is closed. A stored value that a control cannot take is reported
    // in a message box and the dialog is not shown; the store is then left
    // exactly as it was, and Show returns false. A `notice` (what the saver
    // lacks, say) is told in a box, and on standard error, once the
    // controls are loaded.
    bool Show(const std::string& notice = {});

private:
    struct Loaded;

    // Reads and converts every value the dialog shows; throws
    // ConversionError before anything has been written.
    Loaded Read();
    // Fills the controls; a value that differs from the control's state
    // before loading runs its change handling, which stores it. The texts
    // are let go as they are handed to their boxes.
    void Apply(Loaded& loaded);

    // SetupEvents
    void Clicked(SetupControl control, int index) override;
    void TextChanged(SetupControl control) override;
    void ScrollChanged(SetupControl control) override;
    void ItemChosen(SetupControl control, int item) override;

    void StoreCheck(SetupControl control, int index);
    // Writes one key. The first write the store refuses in this dialog's
    // life is told in a message box (and on standard error) with the
    // store's reason; later ones are not told again.
    void Store(const std::string& key, const std::string& value);

    Platform& platform_;
    SetupView& view_;
    bool storeProblemTold_ = false;
};

}  // namespace gw

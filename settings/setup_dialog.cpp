#include "settings/setup_dialog.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "contract/platform.h"
#include "settings/settings_keys.h"
#include "settings/settings_store.h"

namespace gw {

namespace {

// The key under which a check box keeps its state; empty for a control
// that is not a check box.
std::string CheckKey(SetupControl control, int index) {
    switch (control) {
    case SetupControl::chkShowMessage: return keys::ShowMsg;
    case SetupControl::chkSound: return keys::Sound;
    case SetupControl::chkMidi:
        return index >= 0 && index < kMidiBoxes ? keys::MIDI[static_cast<std::size_t>(index) + 1] : "";
    case SetupControl::chkCalendar: return keys::Calendar;
    case SetupControl::ChkText: return keys::ShowText;
    case SetupControl::ChkSkel1: return keys::ShowSkel1;
    case SetupControl::ChkSkel2: return keys::ShowSkel2;
    case SetupControl::ChkSkel3: return keys::ShowSkel3;
    case SetupControl::ChkGhost1: return keys::ShowGhost1;
    case SetupControl::ChkWitchDance: return keys::ShowWitchDance;
    case SetupControl::ChkWitchFly: return keys::ShowWitchFly;
    case SetupControl::chkCrow: return keys::ShowCrow;
    default: return {};
    }
}

enum class StepKind { Check, Text, SoundOff, MouseSen };

struct Step {
    StepKind kind;
    SetupControl control;
    int index;
    std::string key;
};

// The load steps, in the order they run.
std::vector<Step> LoadSteps() {
    using C = SetupControl;
    auto check = [](C c, int i = 0) { return Step{StepKind::Check, c, i, CheckKey(c, i)}; };
    std::vector<Step> steps = {
        check(C::chkShowMessage),
        {StepKind::Text, C::txtMessage, 0, keys::Message},
        {StepKind::Text, C::txtFontSizeMsg, 0, keys::FontSize},
        check(C::chkSound),
        {StepKind::SoundOff, C::cboSoundOff, 0, keys::SoundOff},
    };
    for (int i = 0; i < kMidiBoxes; ++i) steps.push_back(check(C::chkMidi, i));
    steps.push_back(check(C::chkCalendar));
    steps.push_back({StepKind::MouseSen, C::hsbMouseS, 0, keys::MouseSen});
    for (C c : {C::ChkText, C::ChkSkel1, C::ChkSkel2, C::ChkSkel3, C::ChkGhost1, C::ChkWitchDance, C::ChkWitchFly,
                C::chkCrow}) {
        steps.push_back(check(c));
    }
    return steps;
}

}  // namespace

std::vector<std::string> SoundOffChoices() {
    std::vector<std::string> choices = {kSoundOffNever};
    for (std::int16_t minutes : kSoundOffMinutes) choices.push_back(std::to_string(minutes));
    return choices;
}

struct Setup::Loaded {
    struct Value {
        Step step;
        std::string text;       // as stored
        std::int16_t number = 0;  // check boxes and the scroll bar
    };
    std::vector<Value> values;
};

Setup::Setup(Platform& platform, SetupView& view) : platform_(platform), view_(view) {}

Setup::~Setup() { view_.SetEvents(nullptr); }

bool Setup::Show(const std::string& notice) {
    // The controls' state before loading: boxes cleared, texts empty, the
    // scroll bar at its start, the sound-off choice "Never".
    view_.SetItems(SetupControl::cboSoundOff, SoundOffChoices());
    view_.SetText(SetupControl::cboSoundOff, kSoundOffNever);
    view_.SetScrollRange(SetupControl::hsbMouseS, kMouseSenMin, kMouseSenMax, kMouseSenSmallStep, kMouseSenLargeStep);
    view_.SetScrollPosition(SetupControl::hsbMouseS, kMouseSenStart);
    view_.SetText(SetupControl::txtMouseS, "");
    view_.SetText(SetupControl::txtMessage, "");
    view_.SetText(SetupControl::txtFontSizeMsg, "");
    for (const Step& step : LoadSteps()) {
        if (step.kind == StepKind::Check) view_.SetChecked(step.control, step.index, false);
    }

    // Everything is converted before the first value is written back, so
    // that a value the dialog cannot take leaves the store untouched.
    Loaded loaded;
    try {
        loaded = Read();
    } catch (const ConversionError& error) {
        platform_.MessageBox(std::string(error.what()) + " The settings dialog cannot open.", kSetupTitle,
                             msgbox::kOk | msgbox::kIconCritical);
        return false;
    }

    view_.SetEvents(this);
    Apply(loaded);
    if (!notice.empty()) {
        std::fprintf(stderr, "gravewaltz: %s\n", notice.c_str());
        std::fflush(stderr);
        view_.MessageBox(notice, kSetupTitle);
    }
    view_.RunModal();
    view_.SetEvents(nullptr);
    return true;
}

Setup::Loaded Setup::Read() {
    Loaded loaded;
    for (const Step& step : LoadSteps()) {
        Loaded::Value value{step, ReadSetting(platform_, step.key, kReadDefault), 0};
        switch (step.kind) {
        case StepKind::Check:
        case StepKind::MouseSen: value.number = ToInteger(value.text, step.key); break;
        case StepKind::SoundOff: {
            double minutes = 0;
            if (!ReadNumber(value.text, minutes)) {
                throw ConversionError("The stored value of " + step.key + " (\"" + value.text + "\") is not a number.");
            }
            if (minutes == 0) value.text = kSoundOffNever;
            break;
        }
        case StepKind::Text: break;
        }
        loaded.values.push_back(std::move(value));
    }
    return loaded;
}

void Setup::Apply(Loaded& loaded) {
    for (Loaded::Value& value : loaded.values) {
        const Step& step = value.step;
        switch (step.kind) {
        case StepKind::Check:
                // A box is ticked by 1 alone, the value every switch of the
                // saver is on for. Any other number (a hand-edited "2", say)
                // shows a cleared box, which equals the state before loading,
                // so the stored text is kept until the user clicks the box.
            if (value.number == 1) {
                view_.SetChecked(step.control, step.index, true);
                Clicked(step.control, step.index);
            }
            break;
        case StepKind::Text:
            if (!value.text.empty()) {
                // What the box now holds is written back as it was read
                // (the store keeps a value it already holds without a new
                // file), not read back from the box: the dialog keeps no
                // copy of a long message beside the box's and the store's.
                view_.SetText(step.control, value.text);
                Store(step.key, value.text);
                std::string().swap(value.text);
            }
            break;
        case StepKind::SoundOff:
                // Choosing an item is what stores SoundOff; filling the text
                // does not.
            view_.SetText(step.control, value.text);
            break;
        case StepKind::MouseSen: {
                // A value outside the bar's range is shown at the nearer end
                // but not written back: the user has not chosen that position,
                // and the saver goes on using the stored number until they do.
            const int position = std::clamp<int>(value.number, kMouseSenMin, kMouseSenMax);
            view_.SetScrollPosition(step.control, position);
            if (position == value.number && position != kMouseSenStart) {
                ScrollChanged(step.control);
            } else {
                view_.SetText(SetupControl::txtMouseS, std::to_string(position));
            }
            break;
        }
        }
    }
}

void Setup::Clicked(SetupControl control, int index) {
    switch (control) {
    case SetupControl::cmdOK: view_.Close(); return;
    case SetupControl::cmdAbout: view_.MessageBox(kAboutText, kSetupTitle); return;
    default: StoreCheck(control, index); return;
    }
}

void Setup::StoreCheck(SetupControl control, int index) {
    if (control == SetupControl::chkMidi && (index < 0 || index >= kMidiBoxes)) return;
    const std::string key = CheckKey(control, index);
    if (key.empty()) return;
    Store(key, view_.Checked(control, index) ? "1" : "0");
}

void Setup::TextChanged(SetupControl control) {
    // The texts are stored whole and as typed: the font size is not checked,
    // and may be empty or not a number.
    if (control == SetupControl::txtMessage) {
        Store(keys::Message, view_.Text(control));
    } else if (control == SetupControl::txtFontSizeMsg) {
        Store(keys::FontSize, view_.Text(control));
    }
    // txtMouseS and the combo box's edit field store nothing.
}

void Setup::ScrollChanged(SetupControl control) {
    if (control != SetupControl::hsbMouseS) return;
    const std::string position = std::to_string(view_.ScrollPosition(control));
    view_.SetText(SetupControl::txtMouseS, position);
    Store(keys::MouseSen, position);
}

void Setup::ItemChosen(SetupControl control, int item) {
    if (control != SetupControl::cboSoundOff) return;
    if (item < 0 || item > static_cast<int>(kSoundOffMinutes.size())) return;
    // Item 0 is "Never"; item i is the i-th time of the list.
    Store(keys::SoundOff, item == 0 ? "0" : std::to_string(kSoundOffMinutes[static_cast<std::size_t>(item - 1)]));
}

void Setup::Store(const std::string& key, const std::string& value) {
    const std::string problem = WriteSetting(platform_, key, value);
    if (problem.empty() || storeProblemTold_) return;
    storeProblemTold_ = true;
    std::fprintf(stderr, "gravewaltz: %s\n", problem.c_str());
    std::fflush(stderr);
    view_.MessageBox(kStoreProblemText + problem + kStoreProblemAfter, kSetupTitle);
}

}  // namespace gw

// The settings dialog's logic, driven through a fake view on the test
// platform's in-memory store.
#include "settings/setup_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/test/test_platform.h"
#include "settings/setup_layout.h"
#include "settings/setup_view.h"

namespace gw {
namespace {

using C = SetupControl;

// A view that keeps the controls' state in maps and plays a scripted user
// while it runs modally.
class FakeView : public SetupView {
public:
    // The view keeps a plain pointer and does not own it. The user's actions below call through it
    // without a null check, so they work only once the dialog has set it, that is, from within the
    // modal run.
    void SetEvents(SetupEvents* events) override { events_ = events; }
    // Setting a control from the dialog's side raises no event here. Events come only from the
    // user's actions below, so a test can tell the two apart.
    void SetChecked(C control, int index, bool checked) override { checks[{control, index}] = checked; }
    // A box never set reads as cleared, because the map adds a false entry for it.
    bool Checked(C control, int index) override { return checks[{control, index}]; }
    void SetText(C control, const std::string& text) override { texts[control] = text; }
    std::string Text(C control) override { return texts[control]; }
    void SetItems(C control, const std::vector<std::string>& list) override { items[control] = list; }
    void SetScrollRange(C, int min, int max, int, int) override {
        scrollMin = min;
        scrollMax = max;
    }
    // The position is kept as given, without holding it to the range, so a test sees exactly what
    // the dialog asked for.
    void SetScrollPosition(C, int position) override { scroll = position; }
    int ScrollPosition(C) override { return scroll; }
    // Returns as soon as the script ends, which stands for the dialog being dismissed. The flag is
    // set first, so a run without a script still shows that the dialog came up.
    void RunModal() override {
        ran = true;
        if (user) user(*this);
    }
    void Close() override { closed = true; }
    void MessageBox(const std::string& text, const std::string& title) override { messages.emplace_back(text, title); }

    // ---- the user's actions, as the toolkit reports them ------------------------
    void Click(C control, int index = 0) {
        // The tick changes before the event goes out, so a handler that asks the view for the
        // box's state gets the new one. The two buttons have no state and stay out of the map.
        if (control != C::cmdOK && control != C::cmdAbout) checks[{control, index}] = !checks[{control, index}];
        events_->Clicked(control, index);
    }
    void Type(C control, const std::string& text) {
        // As with a box, the new text must be in place before the event, since the event carries
        // only the control.
        texts[control] = text;
        events_->TextChanged(control);
    }
    void Choose(int item) {
        // The item must exist: at() throws when the index is out of range, which includes the case
        // where the dialog has not filled the list yet.
        texts[C::cboSoundOff] = items[C::cboSoundOff].at(static_cast<std::size_t>(item));
        events_->ItemChosen(C::cboSoundOff, item);
    }
    // Reports even when the position has not changed, which lets a script play the release of the
    // thumb after a drag.
    void Scroll(int position) {
        scroll = position;
        events_->ScrollChanged(C::hsbMouseS);
    }

    // Keyed by control and index because the MIDI boxes share one control; a box that stands alone
    // has index 0.
    std::map<std::pair<C, int>, bool> checks;
    std::map<C, std::string> texts;
    std::map<C, std::vector<std::string>> items;
    // Minus one lies outside the bar's range of 0 to 20, so it shows that the dialog never set the
    // value.
    int scroll = -1;
    int scrollMin = -1;
    int scrollMax = -1;
    bool ran = false;
    bool closed = false;
    // Text first, then title, for each box in the order shown.
    std::vector<std::pair<std::string, std::string>> messages;
    // Runs once inside RunModal; left empty, the dialog opens and ends with nothing done.
    std::function<void(FakeView&)> user;

private:
    SetupEvents* events_ = nullptr;
};

// Every check box with its key, in the order the dialog loads them.
const std::vector<std::tuple<C, int, std::string>> kCheckBoxes = {
    {C::chkShowMessage, 0, "ShowMsg"},
    {C::chkSound, 0, "Sound"},
    {C::chkMidi, 0, "MIDI1"},
    {C::chkMidi, 1, "MIDI2"},
    {C::chkMidi, 2, "MIDI3"},
    {C::chkMidi, 3, "MIDI4"},
    {C::chkMidi, 4, "MIDI5"},
    {C::chkMidi, 5, "MIDI6"},
    {C::chkMidi, 6, "MIDI7"},
    {C::chkCalendar, 0, "Calendar"},
    {C::ChkText, 0, "ShowText"},
    {C::ChkSkel1, 0, "ShowSkel1"},
    {C::ChkSkel2, 0, "ShowSkel2"},
    {C::ChkSkel3, 0, "ShowSkel3"},
    {C::ChkGhost1, 0, "ShowGhost1"},
    {C::ChkWitchDance, 0, "ShowWitchDance"},
    {C::ChkWitchFly, 0, "ShowWitchFly"},
    {C::chkCrow, 0, "ShowCrow"},
};

// A store as the saver's first run leaves it, but with every box cleared,
// so that loading writes nothing back.
std::map<std::string, std::string> QuietStore() {
    // Loading writes a value back only when it differs from what the control holds before loading,
    // so each value here has to match that starting state. A test that begins with this store can
    // take any write it sees as caused by its own change.
    std::map<std::string, std::string> store;
    for (const auto& [control, index, key] : kCheckBoxes) store[key] = "0";
    store["Message"] = "";
    store["FontSize"] = "";
    // Loading never writes this key, but the value must still be a number, or loading ends with an
    // error box.
    store["SoundOff"] = "0";
    // Two is where the bar stands before loading. Any other position in the range, such as 10,
    // would be written back.
    store["MouseSen"] = "2";
    return store;
}

// Fill the store and the script before Show, and read the results from the two members afterwards.
struct Dialog {
    test::TestPlatform platform;
    FakeView view;

    void Show() {
        // The dialog object lives only for this call, so user actions belong in the view's script
        // and not after Show returns.
        Setup setup(platform, view);
        setup.Show();
    }
};

// With nothing stored, each key falls back to its default of 1. The bar starts at 2, so its 1
// counts as a change and is written too. Of the 22 keys read, 21 are written, all but SoundOff.
TEST(SetupDialogLoad, EmptyStoreTicksEveryBoxAndWritesTheShownValuesInLoadOrder) {
    Dialog d;
    d.Show();

    for (const auto& [control, index, key] : kCheckBoxes) {
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_TRUE((d.view.checks[{control, index}])) << key;
    }
    EXPECT_EQ(d.view.texts[C::txtMessage], "1");
    EXPECT_EQ(d.view.texts[C::txtFontSizeMsg], "1");
    EXPECT_EQ(d.view.texts[C::cboSoundOff], "1");
    EXPECT_EQ(d.view.scroll, 1);
    EXPECT_EQ(d.view.texts[C::txtMouseS], "1");
    EXPECT_TRUE(d.view.ran);

    // SoundOff is stored only when an item is chosen, never by loading.
    const std::vector<std::string> expected = {
        "ShowMsg=1",   "Message=1",   "FontSize=1",  "Sound=1",      "MIDI1=1",          "MIDI2=1",        "MIDI3=1",
        "MIDI4=1",     "MIDI5=1",     "MIDI6=1",     "MIDI7=1",      "Calendar=1",       "MouseSen=1",     "ShowText=1",
        "ShowSkel1=1", "ShowSkel2=1", "ShowSkel3=1", "ShowGhost1=1", "ShowWitchDance=1", "ShowWitchFly=1", "ShowCrow=1",
    };
    // Comparing the whole list also catches a missing write, a second write and a change of order.
    EXPECT_EQ(d.platform.storeWrites, expected);
    for (const std::string& call : d.platform.CallsStartingWith("SaveSetting")) {
        EXPECT_NE(call.find("Spookreel"), std::string::npos) << call;
        EXPECT_NE(call.find("Settings"), std::string::npos) << call;
    }
}

TEST(SetupDialogLoad, ReadsEveryKeyOnceInLoadOrderWithTheDefaultOne) {
    Dialog d;
    d.Show();
    std::vector<std::string> expected;
    for (const char* key :
         {"ShowMsg",   "Message",   "FontSize",   "Sound",          "SoundOff",     "MIDI1",    "MIDI2",    "MIDI3",
          "MIDI4",     "MIDI5",     "MIDI6",      "MIDI7",          "Calendar",     "MouseSen", "ShowText", "ShowSkel1",
          "ShowSkel2", "ShowSkel3", "ShowGhost1", "ShowWitchDance", "ShowWitchFly", "ShowCrow"}) {
        // Builds the call as the platform logs it, for example GetSetting("Spookreel", "Settings",
        // "ShowMsg", "1"), where the last argument is the default.
        expected.push_back(std::string("GetSetting(\"Spookreel\", \"Settings\", \"") + key + "\", \"1\")");
    }
    // A key read twice or out of turn makes the lists differ.
    EXPECT_EQ(d.platform.CallsStartingWith("GetSetting"), expected);
}

TEST(SetupDialogLoad, ViewStartsFromTheStateBeforeLoading) {
    Dialog d;
    d.platform.store = QuietStore();
    d.view.checks[{C::chkSound, 0}] = true;  // whatever the view held before
    d.view.texts[C::txtMessage] = "stale";
    d.Show();
    // The stale tick and text must be gone although the store itself gives no reason to change
    // these controls: the dialog sets up the view before it loads.
    EXPECT_FALSE((d.view.checks[{C::chkSound, 0}]));
    EXPECT_EQ(d.view.texts[C::txtMessage], "");
    EXPECT_EQ(d.view.scrollMin, kMouseSenMin);
    EXPECT_EQ(d.view.scrollMax, 20);
    // Stops here on a wrong size, since front and back on an empty list are undefined.
    ASSERT_EQ(d.view.items[C::cboSoundOff].size(), 20u);
    EXPECT_EQ(d.view.items[C::cboSoundOff].front(), "Never");
    EXPECT_EQ(d.view.items[C::cboSoundOff].back(), "480");
    // Clearing the stale state counts as set-up and must not reach the store.
    EXPECT_TRUE(d.platform.storeWrites.empty());
}

// One stored value, what the dialog shows for it, and what loading writes
// back (nothing when it equals the control's state before loading).
struct LoadCase {
    // Becomes part of the test's name, so it has to be unique in the list and made of letters and
    // digits.
    const char* name;
    const char* key;
    const char* stored;
    // Runs after Show has returned, on the state the dialog left in the view.
    std::function<void(FakeView&)> check;
    // No value means that no write at all is expected.
    std::optional<std::string> written;
};

class SetupDialogLoadValue : public ::testing::TestWithParam<LoadCase> {};

TEST_P(SetupDialogLoadValue, ShowsAndWritesBack) {
    const LoadCase& c = GetParam();
    Dialog d;
    d.platform.store = QuietStore();
    // Only this key departs from the quiet store, so whatever is written must come from it.
    d.platform.store[c.key] = c.stored;
    d.Show();
    c.check(d.view);
    std::vector<std::string> expected;
    if (c.written) expected.push_back(std::string(c.key) + "=" + *c.written);
    EXPECT_EQ(d.platform.storeWrites, expected);
    EXPECT_TRUE(d.platform.messageBoxes.empty());
}

// This helper and the three below capture by value, because the returned check runs long after the
// helper's arguments are gone.
auto ComboShows(const std::string& text) {
    return [text](FakeView& v) { EXPECT_EQ(v.texts[C::cboSoundOff], text); };
}
// The bar and the number box beside it have to agree, so both are checked.
auto BarAt(int position) {
    return [position](FakeView& v) {
        EXPECT_EQ(v.scroll, position);
        EXPECT_EQ(v.texts[C::txtMouseS], std::to_string(position));
    };
}
// Looks at index 0 only, so of the MIDI boxes it could check just the first.
auto Box(C control, bool ticked) {
    return [control, ticked](FakeView& v) { EXPECT_EQ((v.checks[{control, 0}]), ticked); };
}
auto TextShows(C control, const std::string& text) {
    return [control, text](FakeView& v) { EXPECT_EQ(v.texts[control], text); };
}

// The values shown and written can differ. A sensitivity of 2.5 rounds to 2, the bar's start, so
// nothing is written, while 0 is a change from 2 and is written. Out of range, 300 is shown as 20
// and -5 as 0, yet neither is written, so the stored number survives. In the same way a box ticks
// only for 1: a stored 2 shows a cleared box and stays in the store.
INSTANTIATE_TEST_SUITE_P(
    Values, SetupDialogLoadValue,
    ::testing::Values(
        LoadCase{"SoundOffZeroIsNever", "SoundOff", "0", ComboShows("Never"), std::nullopt},
        LoadCase{"SoundOffZeroWithBlanksIsNever", "SoundOff", " 0.0 ", ComboShows("Never"), std::nullopt},
        LoadCase{"SoundOffInTheList", "SoundOff", "45", ComboShows("45"), std::nullopt},
        LoadCase{"SoundOffNotInTheListShownUnaltered", "SoundOff", "7", ComboShows("7"), std::nullopt},
        LoadCase{"BoxZeroStaysCleared", "Sound", "0", Box(C::chkSound, false), std::nullopt},
        LoadCase{"BoxOneTicksAndWrites", "Sound", "1", Box(C::chkSound, true), "1"},
        LoadCase{"BoxOneWithBlanksWritesPlainOne", "ShowCrow", " 1 ", Box(C::chkCrow, true), "1"},
        LoadCase{"BoxOtherNumberShowsClearedAndIsKept", "ShowText", "2", Box(C::ChkText, false), std::nullopt},
        LoadCase{"MessageAsStored", "Message", "  Boo! ", TextShows(C::txtMessage, "  Boo! "), "  Boo! "},
        LoadCase{"EmptyMessageWritesNothing", "Message", "", TextShows(C::txtMessage, ""), std::nullopt},
        LoadCase{"FontSizeNotANumberIsShown", "FontSize", "big", TextShows(C::txtFontSizeMsg, "big"), "big"},
        LoadCase{"MouseSenAtTheStartWritesNothing", "MouseSen", "2", BarAt(2), std::nullopt},
        LoadCase{"MouseSenRoundsHalfToEven", "MouseSen", "2.5", BarAt(2), std::nullopt},
        LoadCase{"MouseSenInRange", "MouseSen", "10", BarAt(10), "10"},
        LoadCase{"MouseSenZeroIsTheLowerEnd", "MouseSen", "0", BarAt(0), "0"},
        LoadCase{"MouseSenBelowTheRangeShownAtTheEndAndKept", "MouseSen", "-5", BarAt(0), std::nullopt},
        LoadCase{"MouseSenAboveTheRangeShownAtTheEndAndKept", "MouseSen", "300", BarAt(20), std::nullopt}),
    [](const auto& p) { return std::string(p.param.name); });

// A stored value the dialog cannot take: one message box that names the
// key, no dialog, and the store exactly as it was.
struct BadValue {
    const char* key;
    const char* stored;
};

class SetupDialogConversionError : public ::testing::TestWithParam<BadValue> {};

TEST_P(SetupDialogConversionError, ReportsTheKeyAndWritesNothing) {
    const BadValue& c = GetParam();
    Dialog d;
    // An otherwise empty store, so that every key before the bad one would
    // be written back if loading wrote as it went.
    d.platform.store[c.key] = c.stored;
    // A copy of the store, so that the comparison after Show also covers the keys that were never
    // stored.
    const auto before = d.platform.store;
    d.Show();

    EXPECT_TRUE(d.platform.storeWrites.empty());
    EXPECT_EQ(d.platform.store, before);
    EXPECT_FALSE(d.view.ran);
    // Must stop on failure, because the next line takes the first box.
    ASSERT_EQ(d.platform.messageBoxes.size(), 1u);
    const auto& box = d.platform.messageBoxes[0];
    EXPECT_NE(box.text.find(c.key), std::string::npos) << box.text;
    // The message is expected to be a single line.
    EXPECT_EQ(box.text.find('\n'), std::string::npos) << box.text;
    EXPECT_EQ(box.title, "Gravewaltz");
    EXPECT_EQ(box.flags, msgbox::kOk | msgbox::kIconCritical);
}

// Numbers have to fit a signed 16-bit integer, -32768 to 32767, so 40000 and -32769 are errors,
// whereas a sensitivity of 300 converts and is merely held to the bar's end. A comma does not
// serve as the decimal point, and the list's word Never is not accepted in place of the stored 0.
INSTANTIATE_TEST_SUITE_P(Values, SetupDialogConversionError,
                         ::testing::Values(BadValue{"ShowMsg", "yes"}, BadValue{"Sound", ""},
                                           BadValue{"SoundOff", "Never"}, BadValue{"SoundOff", ""},
                                           BadValue{"MIDI7", "x1"}, BadValue{"Calendar", "40000"},
                                           BadValue{"MouseSen", "-32769"}, BadValue{"MouseSen", "ten"},
                                           BadValue{"ShowCrow", "1,5"}),
                         [](const auto& p) {
                             // Test names may hold only letters, digits and underscores, so other
                             // characters of the value turn into underscores. MouseSen with
                             // -32769, at index 6, becomes MouseSen__327696.
                             std::string name = std::string(p.param.key) + "_";
                             for (char ch : std::string(p.param.stored)) {
                                 // The cast is needed because isalnum is undefined for a negative
                                 // char.
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             // The index keeps two values apart that differ only in replaced
                             // characters.
                             return name + std::to_string(p.index);
                         });

// Message and FontSize are taken as text with no conversion, so a value that is no number still
// lets the dialog open.
TEST(SetupDialogConversionError, TextKeysNeverFail) {
    Dialog d;
    d.platform.store = QuietStore();
    d.platform.store["Message"] = "not a number";
    d.platform.store["FontSize"] = "";
    d.Show();
    EXPECT_TRUE(d.view.ran);
    EXPECT_TRUE(d.platform.messageBoxes.empty());
}

// What the user does while the dialog runs, and what it stores.
struct UserCase {
    const char* name;
    std::function<void(FakeView&)> user;
    // The expected writes in order, repeats included.
    std::vector<std::string> writes;
};

class SetupDialogUser : public ::testing::TestWithParam<UserCase> {};

TEST_P(SetupDialogUser, StoresEachChangeAtOnce) {
    const UserCase& c = GetParam();
    Dialog d;
    // Keeps loading silent, so the list compared below holds the user's changes alone.
    d.platform.store = QuietStore();
    d.view.user = c.user;
    d.Show();
    EXPECT_EQ(d.platform.storeWrites, c.writes);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, SetupDialogUser,
    ::testing::Values(
        UserCase{"BoxClickedTwice",
                 [](FakeView& v) {
                     // The box starts cleared, so the first click stores 1 and the second 0.
                     v.Click(C::chkCalendar);
                     v.Click(C::chkCalendar);
                 },
                 {"Calendar=1", "Calendar=0"}},
        UserCase{"MidiBoxesByIndex",
                 [](FakeView& v) {
                     // The index counts from 0 and the key from 1, so index 6 is stored as MIDI7.
                     v.Click(C::chkMidi, 0);
                     v.Click(C::chkMidi, 6);
                     v.Click(C::chkMidi, 3);
                 },
                 {"MIDI1=1", "MIDI7=1", "MIDI4=1"}},
        UserCase{"ChoosingNeverStoresZero", [](FakeView& v) { v.Choose(0); }, {"SoundOff=0"}},
        UserCase{"ChoosingAnItemStoresItsText",
                 [](FakeView& v) {
                     // Items count from 0 with Never first; item 6 is 10 and item 19, the last, is
                     // 480.
                     v.Choose(6);
                     v.Choose(19);
                 },
                 {"SoundOff=10", "SoundOff=480"}},
        UserCase{"TypedComboTextIsNotStored",
                 [](FakeView& v) {
                     // Typing reports a change of text and not a chosen item, and only a chosen
                     // item is stored.
                     v.Type(C::cboSoundOff, "7");
                     v.Type(C::cboSoundOff, "77");
                 },
                 {}},
        UserCase{"ThumbDraggedStoresEveryStepAndTheRelease",
                 [](FakeView& v) {
                     // Repeats are not dropped: the release at 7 is stored again, which makes five
                     // writes from four positions.
                     for (int p : {3, 4, 5, 7}) v.Scroll(p);
                     v.Scroll(7);  // released
                 },
                 {"MouseSen=3", "MouseSen=4", "MouseSen=5", "MouseSen=7", "MouseSen=7"}},
        UserCase{"FontSizeCleared",
                 [](FakeView& v) {
                     v.Type(C::txtFontSizeMsg, "1");
                     v.Type(C::txtFontSizeMsg, "");
                 },
                 {"FontSize=1", "FontSize="}},
        UserCase{"MessageAtEveryKeystroke",
                 [](FakeView& v) {
                     // One write per change of text, including the step back from Boo to Bo.
                     for (const char* typed : {"B", "Bo", "Boo", "Bo"}) v.Type(C::txtMessage, typed);
                 },
                 {"Message=B", "Message=Bo", "Message=Boo", "Message=Bo"}},
        UserCase{"TypingTheSensitivityNumberStoresNothing", [](FakeView& v) { v.Type(C::txtMouseS, "15"); }, {}},
        UserCase{"OkAndAboutStoreNothing",
                 [](FakeView& v) {
                     v.Click(C::cmdAbout);
                     v.Click(C::cmdOK);
                 },
                 {}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(SetupDialogUser, EveryCheckBoxStoresUnderItsKey) {
    for (const auto& [control, index, key] : kCheckBoxes) {
        Dialog d;
        d.platform.store = QuietStore();
        // The copies are named in the capture because structured bindings cannot be captured
        // directly before C++20.
        d.view.user = [control = control, index = index](FakeView& v) { v.Click(control, index); };
        d.Show();
        // Exactly one write is allowed, so a click that also stored another box's key would fail.
        EXPECT_EQ(d.platform.storeWrites, std::vector<std::string>{key + "=1"}) << key;
    }
}

TEST(SetupDialogUser, ScrollingShowsThePositionInTheNumberBox) {
    Dialog d;
    d.platform.store = QuietStore();
    // Filled while the script runs, since after Show only the last position could still be read.
    std::vector<std::string> shown;
    d.view.user = [&shown](FakeView& v) {
        // Takes in both ends of the range, 0 and 20.
        for (int p : {0, 1, 20}) {
            v.Scroll(p);
            shown.push_back(v.texts[C::txtMouseS]);
        }
    };
    d.Show();
    EXPECT_EQ(shown, (std::vector<std::string>{"0", "1", "20"}));
}

// A store that refuses every write is told of once in the dialog's life,
// with its reason, whether the first refusal comes while loading or from
// the user; the dialog itself goes on.
TEST(SetupDialogStoreProblem, ARefusedWriteIsToldOnceWithTheStoresReason) {
    const std::string reason = "cannot write /home/u/.config/Spookreel/settings.ini: No space left on device";
    struct Case {
        const char* name;
        bool quietStore;  // loading writes nothing back
    };
    for (const Case& c : {Case{"refused while loading", false}, Case{"refused at the user's first change", true}}) {
        Dialog d;
        // Without the quiet store the defaults are written back on loading, so the first refusal
        // comes before the user acts.
        if (c.quietStore) d.platform.store = QuietStore();
        // From here on the platform's store turns down each write with this reason.
        d.platform.storeRefusal = reason;
        std::size_t boxesBeforeUser = 0;
        d.view.user = [&](FakeView& v) {
            // Taken before the first action, to tell a box shown while loading from one caused by
            // the user.
            boxesBeforeUser = v.messages.size();
            // The actions go through a single box, a text, the bar, the list and an indexed box,
            // so the one message has to hold across the different kinds of change and not just for
            // one control.
            v.Click(C::chkShowMessage);
            v.Type(C::txtMessage, "B");
            v.Type(C::txtMessage, "Bo");
            v.Scroll(7);
            v.Choose(3);
            v.Click(C::chkMidi, 4);
        };
        // Captured around Show alone; the capture has to be ended before the checks so that their
        // own output is not swallowed.
        testing::internal::CaptureStderr();
        d.Show();
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(d.view.messages.size(), 1u) << c.name;
        // With the quiet store the count is 0, as the first refusal is the click on the message
        // box; otherwise loading has already shown the one box.
        EXPECT_EQ(boxesBeforeUser, c.quietStore ? 0u : 1u) << c.name;
        EXPECT_NE(d.view.messages[0].first.find(reason), std::string::npos)
            << c.name << ": " << d.view.messages[0].first;
        EXPECT_EQ(d.view.messages[0].second, kSetupTitle) << c.name;
        // The exact match means the reason is printed once too, however many writes are refused.
        EXPECT_EQ(err, "gravewaltz: " + reason + "\n") << c.name;
        EXPECT_TRUE(d.view.ran) << c.name;
        // The bar's number still follows the user although the new position could not be stored.
        EXPECT_EQ(d.view.texts[C::txtMouseS], "7") << c.name;
    }
}

TEST(SetupDialogButtons, OkClosesTheDialog) {
    Dialog d;
    d.platform.store = QuietStore();
    d.view.user = [](FakeView& v) { v.Click(C::cmdOK); };
    d.Show();
    // The modal run ends with the script in any case, so the call to Close is what proves that the
    // button works.
    EXPECT_TRUE(d.view.closed);
}

TEST(SetupDialogButtons, AboutShowsTheVersionAndTheMaker) {
    Dialog d;
    d.platform.store = QuietStore();
    d.view.user = [](FakeView& v) { v.Click(C::cmdAbout); };
    d.Show();
    // Showing the version must leave the settings open.
    EXPECT_FALSE(d.view.closed);
    ASSERT_EQ(d.view.messages.size(), 1u);
    const auto& [text, title] = d.view.messages[0];
    EXPECT_EQ(title, "Gravewaltz");
    EXPECT_EQ(text.substr(0, text.find('\n')), "Gravewaltz v 1.1");
    // Some text has to follow the first line: with the line break that line takes 17 characters,
    // so the whole needs at least 18.
    EXPECT_GT(text.size(), std::string("Gravewaltz v 1.1\n").size());
}

// ---- the design that every view builds from ---------------------------------

TEST(SetupDesign, EveryControlLiesInsideAContainerMadeBeforeIt) {
    // Holds the names met so far in the walk, which makes it serve two checks: a name used twice,
    // and a container that comes after its contents.
    std::set<std::string> names;
    for (const SetupItem& item : SetupItems()) {
        EXPECT_TRUE(names.insert(item.name).second) << item.name << " twice";
        if (item.container == nullptr) {
            // Only a frame or a picture may lie directly on the dialog; anything else needs a
            // container.
            EXPECT_TRUE(item.kind == SetupKind::Frame || item.kind == SetupKind::Picture) << item.name;
        } else {
            const SetupItem* in = FindSetupItem(item.container);
            // Has to stop the test when the name is unknown, as the pointer is used below.
            ASSERT_NE(in, nullptr) << item.name << " lies in " << item.container;
            // A view that builds the controls in list order needs the parent to exist before the
            // child.
            EXPECT_TRUE(names.count(item.container)) << item.name << " comes before " << item.container;
            EXPECT_TRUE(in->kind == SetupKind::Frame || in->kind == SetupKind::Picture) << item.container;
            // An item's position counts from its container's corner, so the container's width is
            // the limit here, and the dialog's own size is checked separately below.
            EXPECT_LE(item.left + item.width, in->width) << item.name;
            EXPECT_LE(item.top + item.height, in->height) << item.name;
        }
        const SetupPlace place = PlaceOnDialog(item);
        EXPECT_LE(place.left + place.width, kSetupClientWidthTwips) << item.name;
        EXPECT_LE(place.top + place.height, kSetupClientHeightTwips) << item.name;
    }
    // A control in a frame counts from the frame's corner.
    const SetupPlace midi7 = PlaceOnDialog(*FindSetupItem("chkMidi6"));
    // The frame's corner at 3000, 3360 plus the box's own 60, 2415 gives 3060, 5775; the size is
    // unchanged.
    EXPECT_EQ(std::make_tuple(midi7.left, midi7.top, midi7.width, midi7.height),
              std::make_tuple(3000 + 60, 3360 + 2415, 1740, 225));
}

TEST(SetupDesign, TheLogicFindsEachOfItsControlsOnce) {
    std::map<std::pair<C, int>, int> bound;
    for (const SetupItem& item : SetupItems()) {
        // Items without a binding are of no concern to the logic and are passed over.
        if (item.binding) ++bound[{item.binding->control, item.binding->index}];
    }
    std::vector<std::pair<C, int>> wanted = {
        {C::chkShowMessage, 0}, {C::txtMessage, 0}, {C::txtFontSizeMsg, 0}, {C::chkSound, 0},      {C::cboSoundOff, 0},
        {C::chkCalendar, 0},    {C::hsbMouseS, 0},  {C::txtMouseS, 0},      {C::ChkText, 0},       {C::ChkSkel1, 0},
        {C::ChkSkel2, 0},       {C::ChkSkel3, 0},   {C::ChkGhost1, 0},      {C::ChkWitchDance, 0}, {C::ChkWitchFly, 0},
        {C::chkCrow, 0},        {C::cmdOK, 0},      {C::cmdAbout, 0}};
    for (int i = 0; i < kMidiBoxes; ++i) wanted.push_back({C::chkMidi, i});
    // Must come before the loop, because looking up a control that is missing adds it to the map.
    // Equal sizes together with a count of one for each wanted control also rule out a binding
    // that nobody asked for.
    EXPECT_EQ(bound.size(), wanted.size());
    for (const auto& control : wanted) EXPECT_EQ(bound[control], 1) << static_cast<int>(control.first);
}

TEST(SetupDesign, TheFocusOrderHoldsEveryControlThatTakesTheFocusOnce) {
    std::set<std::string> inOrder;
    // Checks that each name exists, which the second loop over the order below relies on when it
    // uses the item unchecked.
    for (const char* name : SetupFocusOrder()) {
        ASSERT_NE(FindSetupItem(name), nullptr) << name;
        EXPECT_TRUE(inOrder.insert(name).second) << name << " twice";
    }
    for (const SetupItem& item : SetupItems()) {
        // A picture takes the focus although it can hold other controls; a frame does not.
        const bool takesFocus = item.kind != SetupKind::Label && item.kind != SetupKind::Frame;
        // Works in both directions: a control left out of the order fails, and so does a label or
        // frame put into it.
        EXPECT_EQ(inOrder.count(item.name), takesFocus ? 1u : 0u) << item.name;
    }
    // Each frame's controls follow one another, as a toolkit that keeps the
    // order per container needs.
    std::vector<std::string> containers;
    for (const char* name : SetupFocusOrder()) {
        const SetupItem* item = FindSetupItem(name);
        // An item directly on the dialog counts under its own name. A picture and the controls
        // inside it therefore share one name and form a single run.
        const std::string in = item->container ? item->container : name;
        if (containers.empty() || containers.back() != in) {
            // A new run may not bring back a container that was left earlier: the order A, A, B
            // passes, while A, B, A fails at the last step.
            EXPECT_EQ(std::count(containers.begin(), containers.end(), in), 0) << name << " leaves " << in;
            containers.push_back(in);
        }
    }
}

}  // namespace
}  // namespace gw

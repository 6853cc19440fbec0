/*
 * Checks how the command line picks a mode and what each mode does to windows, settings and
 * messages. CommandText tidies the arguments, ModeKey takes the first two characters to choose the
 * mode, and HostHandle reads the host window's number from the end of the text. The first tests
 * call these functions directly, partly against a slow reference version. The later ones run a
 * whole start on the test platform and compare its call log, message boxes and error output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "settings/setup_view.h"
#include "tests/core/fixture.h"

namespace gw::test {
namespace {

TEST(CommandText, TrimsAndLowersAndKeysOnTwoCharacters) {
    struct Case {
        const char* arguments;
        const char* text;
        const char* key;
    };
    // ModeKey is given the tidied text, so /P and /p share a key. A text shorter than two
    // characters is its own key.
    const Case cases[] = {
        {"/S", "/s", "/s"},           {"  /s  ", "/s", "/s"},       {"", "", ""},    {"   ", "", ""},
        {"/c:1234", "/c:1234", "/c"}, {"/P 1234", "/p 1234", "/p"}, {"x", "x", "x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CommandText(c.arguments), c.text) << c.arguments;
        EXPECT_EQ(ModeKey(CommandText(c.arguments)), c.key) << c.arguments;
    }
}

TEST(HostHandle, IsTheLongestNumericTail) {
    struct Case {
        const char* text;
        std::int32_t handle;
    };
    // The longest tail wins, so -5 keeps its sign. Halves round to even, 12.5 to 12 and 13.5 to
    // 14, and a text with no numeric tail gives 0.
    const Case cases[] = {
        {"/p 1234", 1234}, {"/p:1234", 1234}, {"/p1234", 1234}, {"/p", 0}, {"/p -5", -5}, {"/p 2147483647", 2147483647},
        {"/p 12.5", 12},   {"/p 13.5", 14},   {"/p x", 0},      {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(HostHandle(c.text), c.handle) << c.text;
}

// The handle by its definition: the first tail, dropping one character at a
// time from the front, that reads as a number. Empty: an overflow.
std::optional<std::int32_t> HandleByDefinition(const std::string& text) {
    // Starting at the front tries the longest tail first. The first one that reads as a number
    // decides, even when it is out of range and a shorter one would fit.
    for (std::size_t start = 0; start < text.size(); ++start) {
        double value = 0;
        if (!ReadNumber(text.substr(start), value)) continue;
        const double rounded = std::nearbyint(value);
        // Negating the whole range test also sends a value that is not a number here, since its
        // comparisons are false.
        if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) return std::nullopt;
        return static_cast<std::int32_t>(rounded);
    }
    return 0;
}

TEST(HostHandle, AgreesWithItsDefinitionOnEveryShortText) {
    // Every text of up to five characters made of these.
    const std::string alphabet = " \t19.+-eEx";
    std::vector<std::string> texts = {""};
    // Each pass extends the texts of the previous length, held between from and to, by each of the
    // ten characters. The end is fixed before the list grows. This makes
    // 1+10+100+1000+10000+100000 = 111111 texts.
    for (std::size_t from = 0, length = 1; length <= 5; ++length) {
        const std::size_t to = texts.size();
        for (std::size_t i = from; i < to; ++i) {
            for (char c : alphabet) texts.push_back(texts[i] + c);
        }
        from = to;
    }
    int differ = 0;
    for (const auto& text : texts) {
        // Stays empty when HostHandle throws, which matches the empty result the definition gives
        // for an overflow.
        std::optional<std::int32_t> found;
        try {
            found = HostHandle(text);
        } catch (const OverflowError&) {
        }
        // The counter goes up on each mismatch, but just the first ten are printed.
        if (found != HandleByDefinition(text) && ++differ <= 10) ADD_FAILURE() << "\"" << text << "\"";
    }
    EXPECT_EQ(differ, 0) << "of " << texts.size() << " texts";
}

TEST(HostHandle, LongCommandLines) {
    // The arguments alternate between runs of 128000 sevens and runs of x, and the closing x stops
    // the sevens from being a numeric tail. Reading afresh from each start would cost about
    // 128000*128000/2, some 8 billion characters, for one run of sevens. A single pass from the
    // end avoids that.
    std::string twelve = "/s";
    for (int i = 0; i < 12; ++i) twelve += " " + std::string(128000, i % 2 ? 'x' : '7') + "x";
    const std::string megabyte(1 << 20, 'x');
    struct Case {
        const char* name;
        std::string text;
        std::int32_t handle;
    };
    const Case cases[] = {
        {"twelve long arguments, no number", twelve, 0},
        {"twelve long arguments, then a handle", twelve + " 4321", 4321},
        {"a megabyte, then a handle", "/p " + megabyte + "-12", -12},
        {"a megabyte of blanks around a handle", "/p" + std::string(1 << 20, ' ') + "99", 99},
        {"a megabyte of zeros", "/p " + std::string(1 << 20, '0') + "5", 5},
    };
    for (const auto& c : cases) EXPECT_EQ(HostHandle(c.text), c.handle) << c.name;
    EXPECT_THROW(HostHandle("/p " + std::string(1 << 20, '9')), OverflowError);
}

TEST(HostHandle, OutOfRangeIsAnOverflow) {
    // This is one past the 32-bit maximum. The shorter tail 147483648 would fit, but the longest
    // numeric tail decides, so the result is an error and not another window's number.
    EXPECT_THROW(HostHandle("/p 2147483648"), OverflowError);
    EXPECT_THROW(HostHandle("/p 99999999999999999999"), OverflowError);
    EXPECT_THROW(HostHandle("/p -2147483649"), OverflowError);
}

// Which mode each command line starts.
TEST(StartUp, ChoosesTheModeByItsKey) {
    struct Case {
        const char* command;
        bool previousInstance;
        bool displayDialog;
        const char* expected;  // the first telling call, or "" for none
    };
    // A previous instance stops just the /s start. Preview and settings may run beside a saver,
    // and an unknown key such as /x or -s starts no mode.
    const Case cases[] = {
        {"", false, false, "LoadForm(\"Saver\")"},
        {"/s", false, false, "LoadForm(\"Saver\")"},
        {"/S", false, false, "LoadForm(\"Saver\")"},
        {"  /s  ", false, false, "LoadForm(\"Saver\")"},
        {"", true, false, "LoadForm(\"Saver\")"},       // no key: the rule does not apply
        {"/s", true, false, ""},                        // a second saver ends at once
        {"/s", true, true, "LoadForm(\"Saver\")"},      // unless the display dialog is open
        {"/p 1234", true, false, "LoadForm(\"Preview\")"},
        {"/c:1234", true, false, "CreateSetupView()"},
        {"/a", false, false, "ChangePassword"},
        {"/x", false, false, ""},
        {"-s", false, false, ""},
    };
    for (const auto& c : cases) {
        Saver saver(std::map<std::string, std::string>{}, c.command);
        saver.platform.previousInstance = c.previousInstance;
        if (c.displayDialog) saver.platform.topLevelTitles.insert("Display Properties");
        saver.Start();
        const auto& calls = saver.platform.calls;
        const bool anyMode = std::any_of(calls.begin(), calls.end(), [](const std::string& s) {
            return s.rfind("LoadForm", 0) == 0 || s.rfind("CreateSetupView", 0) == 0 ||
                   s.rfind("ChangePassword", 0) == 0;
        });
        // An empty expectation means that none of the three kinds of mode call may appear in the
        // log.
        if (std::string(c.expected).empty()) {
            EXPECT_FALSE(anyMode) << "command '" << c.command << "'";
        } else {
            EXPECT_FALSE(saver.platform.CallsStartingWith(c.expected).empty()) << "command '" << c.command << "'";
        }
    }
}

// A dialog that only keeps its message boxes.
class BoxesOnlyView : public SetupView {
public:
    // The vector is held by reference, so it must outlive the view, and the test can read it after
    // the dialog has gone.
    explicit BoxesOnlyView(std::vector<std::string>& boxes) : boxes_(boxes) {}
    void SetEvents(SetupEvents*) override {}
    void SetChecked(SetupControl, int, bool) override {}
    bool Checked(SetupControl, int) override { return false; }
    void SetText(SetupControl, const std::string&) override {}
    std::string Text(SetupControl) override { return ""; }
    void SetItems(SetupControl, const std::vector<std::string>&) override {}
    void SetScrollRange(SetupControl, int, int, int, int) override {}
    void SetScrollPosition(SetupControl, int) override {}
    int ScrollPosition(SetupControl) override { return 0; }
    // Returning at once ends the dialog. The marker left in the list shows whether a warning came
    // before it.
    void RunModal() override { boxes_.push_back("<shown>"); }
    void Close() override {}
    void MessageBox(const std::string& text, const std::string&) override { boxes_.push_back(text); }

private:
    std::vector<std::string>& boxes_;
};

// The settings dialog says so when the saver has no pictures to show, as
// the back end finds the picture folder, before the dialog is shown.
TEST(StartUp, TheSettingsDialogTellsOfAMissingOrEmptyPictureFolder) {
    const struct {
        const char* problem;
        std::vector<std::string> boxes;
    } cases[] = {
        {"", {"<shown>"}},
        {"is missing",
         {"The saver has no pictures to show: the picture folder C:\\Corvantis\\Gravewaltz\\ is missing. "
          "Install Gravewaltz again to bring them back.",
          "<shown>"}},
        {"holds no pictures",
         {"The saver has no pictures to show: the picture folder C:\\Corvantis\\Gravewaltz\\ holds no pictures. "
          "Install Gravewaltz again to bring them back.",
          "<shown>"}},
    };
    for (const auto& c : cases) {
        Saver saver(std::map<std::string, std::string>{}, "/c");
        std::vector<std::string> boxes;
        saver.platform.setupViewFactory = [&] { return std::make_unique<BoxesOnlyView>(boxes); };
        saver.platform.picturesProblem = c.problem;
        testing::internal::CaptureStderr();
        saver.Start();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(boxes, c.boxes) << c.problem;
        EXPECT_EQ(saver.platform.CallsStartingWith("PicturesProblem(\"C:\\Corvantis\\Gravewaltz\\\")").size(), 1u)
            << c.problem;
        // More than one entry means a warning came before the marker. The same text must then
        // reach standard error, and without a problem nothing may be printed.
        EXPECT_EQ(err, c.boxes.size() > 1 ? "gravewaltz: " + c.boxes[0] + "\n" : "") << c.problem;
    }
}

TEST(StartUp, FullScreenLoadsTheWindowBeforePlacingIt) {
    Saver saver;
    saver.platform.desktop = Rect{0, 0, 1920, 1080};
    saver.Start();
    std::vector<std::string> placement;
    for (const auto& call : saver.platform.calls) {
        // No name here is a prefix of another, so a call is added at most once and the log's order
        // is kept.
        for (const char* name :
             {"GetClientRect", "LoadForm", "OpenSession", "SetWindowText", "GetWindowStyle", "SetWindowStyle",
              "SetParent", "SetOwner", "SetWindowPos", "GetWindowRect", "SetScreenSaverRunning", "ShowCursor"}) {
            if (call.rfind(name, 0) == 0) placement.push_back(call);
        }
    }
    const WindowHandle w = saver.platform.LastWindow();
    const std::string h = std::to_string(w);
    // With no host the handle is 0, and the first placement takes that window's empty client size.
    // The later one stretches the window over the 1920 by 1080 desktop, while the drawing session
    // stays at 1024 by 768. The window must be loaded first, since the later calls need its
    // handle.
    const std::vector<std::string> expected = {
        "GetClientRect(0)",
        "LoadForm(\"Saver\") -> " + h,
        "ShowCursor(false)",
        "OpenSession(1024, 768, 32, \"\")",
        "SetWindowText(" + h + ", \"Preview\")",
        "GetWindowStyle(" + h + ")",
        "SetWindowStyle(" + h + ", 1073741824)",
        "SetParent(" + h + ", 0)",
        "SetOwner(" + h + ", 0)",
        "SetWindowPos(" + h + ", 0, 0, 0, 0, 0, 84)",
        "GetWindowRect(16)",
        "SetWindowPos(" + h + ", -1, 0, 0, 1920, 1080, 64)",
        "SetScreenSaverRunning(true)",
    };
    EXPECT_EQ(placement, expected);
}

TEST(StartUp, PreviewBecomesAChildOfTheHostAtItsSize) {
    Saver saver(std::map<std::string, std::string>{}, "/p 4660");
    // The size is registered under the handle from the command line, so the placement below
    // matches only if that handle was read correctly.
    saver.platform.clientRects[4660] = Rect{0, 0, 152, 112};
    saver.Start();
    const std::string p = std::to_string(saver.platform.LastWindow());
    EXPECT_EQ(saver.platform.CallsStartingWith("SetParent"), std::vector<std::string>{"SetParent(" + p + ", 4660)"});
    EXPECT_EQ(saver.platform.CallsStartingWith("SetOwner"), std::vector<std::string>{"SetOwner(" + p + ", 4660)"});
    EXPECT_EQ(saver.platform.CallsStartingWith("SetWindowPos"),
              std::vector<std::string>{"SetWindowPos(" + p + ", 0, 0, 0, 152, 112, 84)"});
    EXPECT_EQ(saver.platform.CallsStartingWith("SetWindowText"),
              std::vector<std::string>{"SetWindowText(" + p + ", \"Preview\")"});
    // A preview loads its own form and leaves the system's screen saver flag alone.
    EXPECT_FALSE(saver.module.form1().Loaded());
    EXPECT_TRUE(saver.platform.CallsStartingWith("SetScreenSaverRunning").empty());
}

TEST(StartUp, AnOutOfRangeHandleEndsWithAMessageAndAFailingStatus) {
    // This number is 2 to the power 32. Cut to 32 bits it would be 0, the same as no host, so it
    // has to be refused.
    Saver saver(std::map<std::string, std::string>{}, "/p 4294967296");
    EXPECT_NE(saver.module.Main(), 0);
    ASSERT_EQ(saver.platform.messageBoxes.size(), 1u);
    EXPECT_NE(saver.platform.messageBoxes[0].text.find("4294967296"), std::string::npos);
    EXPECT_TRUE(saver.platform.CallsStartingWith("LoadForm").empty());
}

TEST(StartUp, AConversionErrorEndsTheSaverAndLeavesTheStoreAsItWas) {
    // One value is no number and the other is beyond 16 bits, so both ways a conversion can fail
    // are covered.
    for (const char* bad : {"abc", "40000"}) {
        Saver saver({{"MouseSen", bad}});
        const auto before = saver.platform.store;
        EXPECT_NE(saver.module.Main(), 0) << bad;
        ASSERT_EQ(saver.platform.messageBoxes.size(), 1u) << bad;
        EXPECT_NE(saver.platform.messageBoxes[0].text.find("MouseSen"), std::string::npos);
        EXPECT_EQ(saver.platform.store, before);
        // Whatever the failed start did to the cursor must be balanced again, and the drawing
        // session must not have been opened, since the settings are converted before it.
        EXPECT_EQ(saver.platform.cursorCount, 0);
        EXPECT_FALSE(saver.platform.screenSaverRunning);
        EXPECT_TRUE(saver.platform.CallsStartingWith("OpenSession").empty());
    }
}

}  // namespace
}  // namespace gw::test

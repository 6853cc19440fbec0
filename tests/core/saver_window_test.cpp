/*
 * Drives a started saver through mouse, keyboard, focus and display settings, and checks when it
 * ends and what it leaves behind. Input goes in through the test platform, and the fixture's Ends
 * turns an ending into its exit status, or -1 while the saver runs on. The platform records its
 * calls as text, so the tests can compare which calls were made and in what order. The display
 * tests set depth, size and mode list before the start, because start-up reads them to choose the
 * session it opens. Each test builds its own objects and shares no state with the others.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "tests/core/fixture.h"

namespace gw::test {
namespace {

// ---- input ------------------------------------------------------------------

// Moves at given times (ms after start); whether the saver has ended after each.
struct MoveCase {
    const char* name;
    // Text, as the store holds it. Zero and negative values must switch ending by mouse moves off.
    const char* mouseSen;
    double startSeconds;                 // time of day at the first move
    std::vector<std::uint64_t> gapsMs;   // pause before each move
    int endsAtMove;                      // 1-based, 0 = never
};

TEST(MouseMoves, EndTheSaverWithinTheTenSecondWindow) {
    std::vector<std::uint64_t> ten(10, 100), nineThenPause(9, 100);
    // The tenth move comes 11 s after the ninth and yet is expected to end the saver: a move that
    // arrives too late is still counted before the window starts again.
    nineThenPause.push_back(11000);
    // The eighth move comes 7 * 1.5 = 10.5 s after the first and closes the window at a count of
    // eight. The four moves left cannot reach ten, so the saver runs on.
    std::vector<std::uint64_t> spread(12, 1500);  // 1.5 s apart: the window closes after 10 s
    // Eight quick moves, the ninth exactly 10 s after the first (the window
    // stays open), the tenth just after it.
    std::vector<std::uint64_t> exactTen = {0, 100, 100, 100, 100, 100, 100, 100, 9300, 100};
    // In the midnight row the saver starts 2 s before the day ends and the ten moves span 9 * 1.5
    // = 13.5 s. The same pace closes the window in the spread row, but here the time of day begins
    // again at 0 and the count must go on to ten.
    const MoveCase cases[] = {
        {"ten quick moves", "10", 3600, ten, 10},
        {"nine, a pause, one more", "10", 3600, nineThenPause, 10},
        {"one move is enough", "1", 3600, {100}, 1},
        {"zero never ends", "0", 3600, std::vector<std::uint64_t>(40, 50), 0},
        {"negative never ends", "-3", 3600, std::vector<std::uint64_t>(40, 50), 0},
        {"moves spread out", "10", 3600, spread, 0},
        {"exactly ten seconds keeps the window", "10", 3600, exactTen, 10},
        {"across midnight keeps counting", "10", 86400 - 2, std::vector<std::uint64_t>(10, 1500), 10},
    };
    for (const auto& c : cases) {
        Saver saver({{"MouseSen", c.mouseSen}});
        saver.platform.daySecondsStart = c.startSeconds;
        ASSERT_EQ(saver.Start(), -1) << c.name;
        int ended = 0;
        for (std::size_t i = 0; i < c.gapsMs.size() && !ended; ++i) {
            // Only the clock value is raised; the platform's Advance is not used, so no timer runs
            // between the moves.
            saver.platform.now += c.gapsMs[i];
            if (saver.Ends([&] { saver.platform.MouseMove(); }) == 0) ended = static_cast<int>(i) + 1;
        }
        EXPECT_EQ(ended, c.endsAtMove) << c.name;
    }
}

TEST(MouseMoves, BeforeTheSceneIsReadyAreNotCounted) {
    TestPlatform platform;
    // The form is built directly and never started, which leaves its scene not ready. The stub
    // supplies the other forms that the constructor asks for. With MouseSen at 1 a single counted
    // move would be enough to end the saver.
    struct NoForms : OtherForms {
        void UnloadSetup() override {}
        void UnloadPreview() override {}
    } others;
    Form1 form(platform, others);
    form.Settings.MouseSen = 1;
    form.MouseMoved();
    EXPECT_EQ(form.MouseMoves, 0);
}

TEST(MouseMoves, SaturateInsteadOfOverflowing) {
    Saver saver({{"MouseSen", "0"}});
    saver.platform.daySecondsStart = 86400 - 1;
    saver.Start();
    // The counter is 16 bits wide, with 32767 as its largest value. The first of the three moves
    // reaches it and the other two must leave it there. MouseSen 0 keeps the count from ending the
    // saver, and a window start equal to the current time of day keeps the window open, so nothing
    // resets the count meanwhile.
    saver.form().MouseMoves = 32766;
    saver.form().MouseMoveStart = 86399;
    for (int i = 0; i < 3; ++i) saver.platform.MouseMove();
    EXPECT_EQ(saver.form().MouseMoves, 32767);
}

TEST(Keys, QAndSActOnTheMusicAndAnyOtherKeyEnds) {
    Saver saver;
    saver.Start();
    const TimerId midi = saver.form().TimerMidi;
    saver.platform.Key(81);
    EXPECT_FALSE(saver.platform.TimerEnabled(midi));
    EXPECT_EQ(saver.platform.CallsStartingWith("Stop").size(), 1u);
    saver.platform.Key(83);
    EXPECT_TRUE(saver.platform.TimerEnabled(midi));
    saver.platform.Key(81, 1);  // Shift+Q is Q
    EXPECT_FALSE(saver.platform.TimerEnabled(midi));
    for (std::int16_t key :
         {std::int16_t{27}, std::int16_t{32}, std::int16_t{65}, std::int16_t{13}, std::int16_t{16}}) {
        // Each key needs a fresh saver, because a platform whose loop has ended delivers no
        // further input.
        Saver other;
        other.Start();
        EXPECT_EQ(other.Ends([&] { other.platform.Key(key); }), 0) << key;
    }
    Saver clicked;
    clicked.Start();
    EXPECT_EQ(clicked.Ends([&] { clicked.platform.MouseClick(); }), 0);
}

TEST(CloseDown, PutsEverythingBackInOrder) {
    Saver saver;
    saver.Start();
    EXPECT_EQ(saver.platform.cursorCount, -1);
    EXPECT_TRUE(saver.platform.screenSaverRunning);
    // From here on only the calls of the close-down are recorded, so the list below can be
    // compared whole, including its order.
    saver.platform.ClearCalls();
    EXPECT_EQ(saver.Ends([&] { saver.platform.Key(65); }), 0);
    const std::string w = std::to_string(saver.platform.LastWindow());
    // The screen saver flag is cleared only after the session is closed, and the window goes last.
    // Start-up left the cursor count at -1, so the first ShowCursor(true) already brings it to 0,
    // where the cursor is visible. The repeated Stop and ShowCursor belong to the expected
    // sequence.
    const std::vector<std::string> expected = {
        "ShowCursor(true)", "CloseSession()",   "SetScreenSaverRunning(false)", "Stop()",
        "Stop()",           "ShowCursor(true)", "UnloadForm(" + w + ")"};
    EXPECT_EQ(saver.platform.calls, expected);
    EXPECT_GE(saver.platform.cursorCount, 0);
    EXPECT_FALSE(saver.platform.screenSaverRunning);
}

// The end travels as the handler's result, not as an exception through the
// loop: each input that ends the saver says so with status 0, after the
// close-down, and the loop then delivers nothing more.
TEST(CloseDown, EndsThroughTheHandlersResult) {
    // The handlers are called on the form itself, because the platform's input functions would not
    // hand back the EventResult. MouseSen is 1 below, so the first move is also the last.
    const std::pair<const char*, std::function<EventResult(Form1&)>> ends[] = {
        {"a key", [](Form1& f) { return f.KeyDown(65, 0); }},
        {"a button", [](Form1& f) { return f.MouseButton(); }},
        {"the last move", [](Form1& f) { return f.MouseMoved(); }},
    };
    for (const auto& [name, input] : ends) {
        Saver saver({{"MouseSen", "1"}});
        saver.Start();
        // Starting from "go on" makes the checks below fail if the handler throws and never
        // assigns a result.
        EventResult result = kGoOn;
        EXPECT_NO_THROW(result = input(saver.form())) << name;
        EXPECT_TRUE(result.endProgram) << name;
        EXPECT_EQ(result.status, 0) << name;
        EXPECT_FALSE(saver.platform.screenSaverRunning) << name;
    }
    Saver saver;
    saver.Start();
    EXPECT_EQ(saver.Ends([&] { saver.platform.Key(65); }), 0);
    saver.platform.ClearCalls();
    // Ends compares the number of endings before and after the action, so -1 here means that no
    // second ending happened. The empty call list shows that neither the inputs nor the timers of
    // those 5 s reached the saver.
    EXPECT_EQ(saver.Ends([&] {
        saver.platform.Key(81);
        saver.platform.MouseClick();
        saver.platform.Advance(5000);
    }),
              -1);
    EXPECT_TRUE(saver.platform.calls.empty());
    EXPECT_EQ(saver.form().KeyDown(81, 0).endProgram, false);  // Q goes on
}

TEST(LostFocus, ShowsTheCursor) {
    Saver saver;
    saver.Start();
    saver.platform.FocusLost();
    // Start-up hid the cursor once, to a count of -1, and a single show brings it to 0.
    EXPECT_EQ(saver.platform.cursorCount, 0);
}

// ---- display check ------------------------------------------------------------

std::string MessageA(int n) {
    // The one number fills both places in the text, the stated depth and the depth in use.
    const std::string s = std::to_string(n);
    return "The screensaver stated you were using " + s +
           "-bit color\r\n\r\nHowever when it attempted to activate, "
           "you do not seem to be using " +
           s +
           "-bit color\r\n\r\nWe have added a button SET COLOR HERE on the "
           "WATER tab in the screensavers control box\r\nPlease go to that now and change your color setting";
}

TEST(DisplayCheck, TheDesktopsDepthDecidesTheSession) {
    const std::string messageB =
        MessageA(16) +
        "\r\n\r\nThis screensaver was designed to run at higher color than 16-bit.  We strongly "
        "suggest using your highest color setting";
    const std::string messageC =
        "Your color setting is neither 16-bit, 24-bit or 32-bit which is required\r\n\r\nWe STRONGLY suggest "
        "using the highest available color setting\r\nThis screensaver will not run unless you do use a higher "
        "setting\r\nPlease look in our help file or website if you do not know how to change this setting\r\n\r\n"
        "We have added a button SET COLOR HERE on the WATER tab in the screensavers control box";
    struct Case {
        const char* name;
        std::int32_t depth;
        int width, height;
        std::vector<DisplayMode> modes;
        int selected;
        std::int32_t bits;
        std::string refusal;
    };
    // A mode is selected only if width, height and depth all match the desktop, and the last match
    // wins: in the first row entries 1 and 3 both fit and 3 is taken. The session's depth follows
    // the selection. Without one, or with a depth other than 16, 24 or 32, it falls back to 24 and
    // a refusal shows the third message. That is why a 32-bit desktop of 1366 x 768 with no such
    // mode asks for 24.
    const Case cases[] = {
        {"32 bits with refresh rates",
         32,
         1024,
         768,
         {{16, 1024, 768}, {32, 1024, 768}, {32, 800, 600}, {32, 1024, 768}},
         3,
         32,
         MessageA(32)},
        {"24 bits", 24, 1280, 1024, {{24, 1280, 1024}, {32, 1280, 1024}}, 0, 24, MessageA(24)},
        {"16 bits", 16, 800, 600, {{16, 800, 600}, {32, 800, 600}}, 0, 16, messageB},
        {"256 colours", 8, 640, 480, {{8, 640, 480}}, 0, 24, messageC},
        {"15 bits", 15, 640, 480, {{15, 640, 480}}, 0, 24, messageC},
        {"no matching mode", 32, 1366, 768, {{32, 1024, 768}}, -1, 24, messageC},
        {"no modes", 32, 1024, 768, {}, -1, 24, messageC},
    };
    for (const auto& c : cases) {
        for (bool opens : {true, false}) {
            Saver saver;
            saver.platform.bitsPerPixel = c.depth;
            saver.platform.modes = c.modes;
            // The screen is measured in units of 15 to a pixel, so 1024 pixels are given as 15360.
            saver.platform.screen = ScreenMetrics{c.width * 15.0, c.height * 15.0, 15, 15};
            saver.platform.sessionOpens = opens;
            const int status = saver.Start();
            EXPECT_EQ(saver.form().List1.selected, c.selected) << c.name;
            EXPECT_EQ(saver.form().List1.items.size(), c.modes.size()) << c.name;
            // The session is asked for once, at 1024 x 768 whatever the desktop's size; only the
            // depth varies.
            EXPECT_EQ(saver.platform.CallsStartingWith("OpenSession"),
                      std::vector<std::string>{"OpenSession(1024, 768, " + std::to_string(c.bits) + ", \"\")"})
                << c.name;
            if (opens) {
                EXPECT_EQ(status, -1) << c.name;
                EXPECT_TRUE(saver.platform.messageBoxes.empty()) << c.name;
                EXPECT_EQ(saver.platform.CallsStartingWith("CreateSprite()").size(), 11u) << c.name;
            } else {
                // A refused session must end start-up, but the exact status is left open here. One
                // message box is shown, and no sprite is created or window placed after it.
                EXPECT_NE(status, -1) << c.name;
                ASSERT_EQ(saver.platform.messageBoxes.size(), 1u) << c.name;
                EXPECT_EQ(saver.platform.messageBoxes[0].text, c.refusal) << c.name;
                EXPECT_EQ(saver.platform.messageBoxes[0].title, "Error opening Direct Draw!");
                EXPECT_EQ(saver.platform.messageBoxes[0].flags, msgbox::kOk | msgbox::kIconCritical);
                EXPECT_TRUE(saver.platform.CallsStartingWith("CreateSprite()").empty()) << c.name;
                EXPECT_TRUE(saver.platform.CallsStartingWith("SetWindowPos").empty()) << c.name;
                EXPECT_EQ(saver.platform.cursorCount, 0) << c.name;  // unload showed it again
            }
        }
    }
}

TEST(DisplayCheck, ListsEveryModeAndGrowsByEight) {
    struct Case {
        int modes;
        std::size_t records;
    };
    // The records grow in steps of eight and keep one beyond the last full step: 8 modes fit in 9
    // records, the ninth mode raises them to 17, which still holds 16, and the 17th raises them to
    // 25.
    for (const Case c : {Case{8, 9}, Case{9, 17}, Case{16, 17}, Case{17, 25}, Case{40, 41}}) {
        Saver saver;
        saver.platform.modes.clear();
        for (int i = 0; i < c.modes; ++i) saver.platform.modes.push_back({32, 640 + i, 480});
        // Only the last entry matches the desktop, as the others are at most 640 + 39 = 679 wide.
        // Selecting it proves that the search reached the end of the list, past each growth of the
        // records.
        saver.platform.modes.back() = {32, 1024, 768};
        saver.Start();
        EXPECT_EQ(saver.form().DisplayModes.size(), c.records) << c.modes;
        ASSERT_EQ(saver.form().List1.items.size(), static_cast<std::size_t>(c.modes));
        EXPECT_EQ(saver.form().List1.items.front(), c.modes == 1 ? "1024x768x32" : "640x480x32");
        EXPECT_EQ(saver.form().List1.SelectedText(), "1024x768x32");
        EXPECT_EQ(saver.form().DisplayModes[static_cast<std::size_t>(c.modes - 1)].pelsWidth, 1024);
    }
}

}  // namespace
}  // namespace gw::test

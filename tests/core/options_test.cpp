// The command-line options: the table that reads them, and what start-up
// does with them.
#include <gtest/gtest.h>

#include <algorithm>

#include "startup/options.h"
#include "tests/core/fixture.h"

namespace gw::test {
namespace {

// Each row is compared on every field of the result, not only on the one its option sets. A field
// that a row leaves out must keep its default, so the rows also prove that an option changes
// nothing else.
TEST(ParseOptions, ReadsEveryKindOfOptionWithOneOrTwoDashes) {
    struct Case {
        std::vector<std::string> arguments;
        std::map<std::string, std::string> overrides;
        std::vector<std::string> rest;
        HackWindow hack = HackWindow::NoHack;
        unsigned long windowId = 0;
        std::int16_t messageSize = 0;
        bool help = false, version = false;
    };
    // The overrides carry the store's own key names and text values, so one option may set two
    // keys: a message also turns ShowMsg on. Only the first equals sign splits name from value,
    // which is why "-message=a=b" gives "a=b". Numbers are stored in plain form, "+0" as "0", and
    // a window id may be hexadecimal: 0x2a is 2 * 16 + 10 = 42. What is not a dash option, such as
    // "/p" and its window, goes to rest in its order.
    const Case cases[] = {
        {{"--no-sound"}, {{"Sound", "0"}}, {}},
        {{"-no-sound", "-sound"}, {{"Sound", "1"}}, {}},  // the last one counts
        {{"--message", "Boo hoo"}, {{"Message", "Boo hoo"}, {"ShowMsg", "1"}}, {}},
        {{"-message=a=b"}, {{"Message", "a=b"}, {"ShowMsg", "1"}}, {}},
        {{"--message", ""}, {{"Message", ""}, {"ShowMsg", "1"}}, {}},
        {{"--no-message"}, {{"ShowMsg", "0"}}, {}},
        {{"--no-calendar", "--no-title", "--no-skeleton1", "--skeleton2", "--no-skeleton3"},
         {{"Calendar", "0"}, {"ShowText", "0"}, {"ShowSkel1", "0"}, {"ShowSkel2", "1"}, {"ShowSkel3", "0"}},
         {}},
        {{"--no-dancing-witch", "--no-flying-witch", "--no-ghost", "--no-scarecrow"},
         {{"ShowWitchDance", "0"}, {"ShowWitchFly", "0"}, {"ShowGhost1", "0"}, {"ShowCrow", "0"}},
         {}},
        {{"--mouse-sensitivity", "3"}, {{"MouseSen", "3"}}, {}},
        {{"-mouse-sensitivity=+0"}, {{"MouseSen", "0"}}, {}},
        {{"--message-size", "60"}, {}, {}, HackWindow::NoHack, 0, 60},
        {{"--no-skeleton2", "/p", "1234"}, {{"ShowSkel2", "0"}}, {"/p", "1234"}},
        {{"-root", "-no-sound"}, {{"Sound", "0"}}, {}, HackWindow::Root},
        {{"--window-id", "0x2a"}, {}, {}, HackWindow::WindowId, 42},
        {{"-window-id=1234"}, {}, {}, HackWindow::WindowId, 1234},
        {{"-window"}, {}, {}, HackWindow::Window},
        {{"--help"}, {}, {}, HackWindow::NoHack, 0, 0, true},
        {{"-version"}, {}, {}, HackWindow::NoHack, 0, 0, false, true},
    };
    for (const auto& c : cases) {
        // The first argument labels the row in a failure message. The check for an empty list is
        // needed because front() on an empty vector is undefined.
        const std::string shown = c.arguments.empty() ? "" : c.arguments.front();
        const CommandOptions o = ParseOptions(c.arguments);
        EXPECT_EQ(o.error, "") << shown;
        EXPECT_EQ(o.overrides, c.overrides) << shown;
        EXPECT_EQ(o.rest, c.rest) << shown;
        EXPECT_EQ(o.hackWindow, c.hack) << shown;
        EXPECT_EQ(o.windowId, c.windowId) << shown;
        EXPECT_EQ(o.messageSize, c.messageSize) << shown;
        EXPECT_EQ(o.help, c.help) << shown;
        EXPECT_EQ(o.version, c.version) << shown;
    }
}

// xscreensaver's settings save a long --message wrapped inside its quotes:
// a newline followed by tabs. A line break with the blanks around it is one
// space; blanks elsewhere stay as they are.
TEST(ParseOptions, ALineBreakInTheMessageWithItsBlanksIsOneSpace) {
    // A whole run of breaks and blanks collapses together: in "a\n\n  \nb" three line breaks and
    // two blanks become one space. Nothing is trimmed at the ends, so "line\n" keeps a trailing
    // space. The last row has no line break, and its double blank and tab must survive.
    const std::pair<const char*, const char*> cases[] = {
        {"Boo from\n\t\t\t\teco", "Boo from eco"},
        {"Boo from \n\t eco", "Boo from eco"},
        {"a\r\nb", "a b"},
        {"a\n\n  \nb", "a b"},
        {"line\n", "line "},
        {"\n\tstart", " start"},
        {"two  blanks\tand a tab", "two  blanks\tand a tab"},
    };
    for (const auto& [given, shown] : cases) {
        // The value can arrive as the next argument or behind the equals sign, and both ways must
        // clean it alike.
        EXPECT_EQ(ParseOptions({"--message", given}).overrides["Message"], shown) << given;
        EXPECT_EQ(ParseOptions({std::string("--message=") + given}).overrides["Message"], shown) << given;
    }
}

TEST(ParseOptions, NamesTheArgumentThatIsWrong) {
    struct Case {
        std::vector<std::string> arguments;
        const char* error;
    };
    // The texts are compared whole, so a change of wording in the parser must be made here too. A
    // correct option before the wrong one does not hide it: "--no-sound -s" names "-s". The "no-"
    // prefix is refused where there is nothing to switch off. Values just outside a range are
    // refused, not clamped, as 7 is for a minimum of 8. An argument after an option that needs a
    // value is read as that value even when it starts with a dash, as "-5" is.
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--no-sound", "-s"}, "unknown option '-s'"},
        {{"--no-root"}, "unknown option '--no-root'"},
        {{"--no-no-message"}, "unknown option '--no-no-message'"},
        {{"--message"}, "option '--message' needs a value (TEXT)"},
        {{"--sound=1"}, "option '--sound' takes no value"},
        {{"--mouse-sensitivity", "abc"},
         "option '--mouse-sensitivity' takes a whole number from 0 to 32767, not 'abc'"},
        {{"--mouse-sensitivity=40000"},
         "option '--mouse-sensitivity' takes a whole number from 0 to 32767, not '40000'"},
        {{"--mouse-sensitivity=1.5"}, "option '--mouse-sensitivity' takes a whole number from 0 to 32767, not '1.5'"},
        {{"--message-size", "7"}, "option '--message-size' takes a whole number from 8 to 200, not '7'"},
        {{"--window-id", "abc"}, "option '--window-id' takes an X11 window id, not 'abc'"},
        {{"--window-id", "-5"}, "option '--window-id' takes an X11 window id, not '-5'"},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseOptions(c.arguments).error, c.error) << c.arguments.front();
}

TEST(Usage, ListsEveryOption) {
    // Only the presence of each spelling is checked, so the order and layout of the help text may
    // change freely.
    const std::string usage = Usage();
    for (const char* name : {"--message=TEXT",
                             "--no-message",
                             "--message-size=POINTS",
                             "--[no-]title",
                             "--[no-]calendar",
                             "--[no-]skeleton1",
                             "--[no-]skeleton3",
                             "--[no-]dancing-witch",
                             "--[no-]scarecrow",
                             "--[no-]ghost",
                             "--[no-]flying-witch",
                             "--[no-]sound",
                             "--mouse-sensitivity=MOVES",
                             "--root",
                             "--window-id=ID",
                             "--window",
                             "--help",
                             "--version",
                             "/s",
                             "/p WINDOW",
                             "/c",
                             "/a"}) {
        EXPECT_NE(usage.find(name), std::string::npos) << name;
    }
}

// An option stands in for the stored value for one run; the store stays
// as it was.
TEST(StartUp, OptionsChangeTheRecordForThisRunOnly) {
    Saver saver({}, "--no-sound -no-calendar --message Boo --mouse-sensitivity 3 --message-size 60 /s");
    // The copy is taken before the start, so a start-up that wrote an override back to the store
    // would show as a difference.
    const auto before = saver.platform.store;
    saver.Start();
    const SettingsRecord& r = saver.form().Settings;
    EXPECT_EQ(r.Sound, 0);
    EXPECT_EQ(r.Calendar, 0);
    EXPECT_EQ(r.Message, "Boo");
    EXPECT_EQ(r.ShowMsg, 1);
    EXPECT_EQ(r.MouseSen, 3);
    EXPECT_EQ(r.ShowText, 1);  // not given: as stored
    EXPECT_FALSE(saver.platform.TimerEnabled(saver.form().TimerMidi));  // as with Sound 0 in the store
    EXPECT_EQ(saver.platform.store, before);
    // Equal contents are not enough, because writing a value that is already there leaves the
    // store the same. The fixture made the first-run values on another platform, so a write listed
    // here would come from this start.
    EXPECT_TRUE(saver.platform.storeWrites.empty());
    // Dropping the calls made during start-up leaves only those of the next 20 ms to search.
    saver.platform.ClearCalls();
    saver.Run(20);
    const auto& calls = saver.platform.calls;
    const auto text = std::find(calls.begin(), calls.end(), "DrawText(\"Boo\", 5, 725, 65535)");
    ASSERT_NE(text, calls.end());
    // Searches backwards from the text to the nearest SetFont before it, which is the font in
    // force when the message is drawn. Other texts may set fonts of their own, so the first
    // SetFont in the list would not do. The 60 is the size given on the command line.
    EXPECT_EQ(*std::find_if(std::make_reverse_iterator(text), calls.rend(),
                            [](const std::string& s) { return s.rfind("SetFont", 0) == 0; }),
              "SetFont(\"Arial\", 60, 30, false, false, false)");
}

TEST(StartUp, SoundOnTheCommandLineOutweighsSoundOffInTheStore) {
    // The reverse of the test above: the store says silent and the option says sound, so an option
    // must be able to switch on as well as off.
    Saver saver({{"Sound", "0"}}, "--sound");
    saver.Start();
    EXPECT_EQ(saver.form().Settings.Sound, 1);
    EXPECT_TRUE(saver.platform.TimerEnabled(saver.form().TimerMidi));
}

// What runs, and the exit status, for help, a wrong option, a hack window
// and a display that cannot be reached; and for what the display is asked.
TEST(StartUp, EndsAtOnceForHelpAWrongOptionOrNoDisplay) {
    struct Case {
        const char* command;
        const char* displayProblem;
        int status;
        const char* asksDisplay;  // the call that looked at the display; empty: none
        bool runs;                // whether a mode started
    };
    // Help and version are answered before the display is looked at, so they end with 0 even when
    // it cannot be reached. A wrong option ends with 1, also without asking. An empty command line
    // and "--root" ask as the saver does, while "/p" and "/c" ask as preview and dialog. The
    // unknown mode "/x" ends with 0 and never asks, although the display has a problem.
    const Case cases[] = {
        {"--help", "(DISPLAY is not set)", 0, "", false},
        {"-version /s", "", 0, "", false},
        {"--bogus /s", "", 1, "", false},
        {"/s", "(DISPLAY is not set)", 1, "DisplayProblem(\"saver\")", false},
        {"", ":9", 1, "DisplayProblem(\"saver\")", false},
        {"--root", ":9 (SDL fell back to its offscreen video driver)", 1, "DisplayProblem(\"saver\")", false},
        {"/p 1234", ":9", 1, "DisplayProblem(\"preview\")", false},
        {"/c", ":9", 1, "DisplayProblem(\"dialog\")", false},
        {"/x", ":9", 0, "", false},
        {"--root", "", -1, "DisplayProblem(\"saver\")", true},
        {"--window", "", -1, "DisplayProblem(\"saver\")", true},
        {"--no-sound /p 1234", "", -1, "DisplayProblem(\"preview\")", true},
    };
    for (const auto& c : cases) {
        Saver saver({}, c.command);
        saver.platform.displayProblem = c.displayProblem;
        saver.platform.previousInstance = true;  // a hack is never held back by it
        int status = -1;
        try {
            saver.module.StartUp();
            // An end may come as a ProgramExit or as the value Main returns, and both land in
            // status. Main is called only for rows in which no mode may start; in the others
            // status stays at -1 after StartUp alone.
            if (!c.runs) status = saver.module.Main();
        } catch (const ProgramExit& exit) {
            status = exit.status;
        }
        EXPECT_EQ(status, c.status) << c.command;
        const std::vector<std::string> asked = saver.platform.CallsStartingWith("DisplayProblem");
        EXPECT_EQ(asked.empty() ? std::string() : asked.front(), c.asksDisplay) << c.command;
        // A loaded form is the sign that a mode started.
        EXPECT_EQ(!saver.platform.CallsStartingWith("LoadForm").empty(), c.runs) << c.command;
        if (!c.runs) {
            // A run that ends at once must do so before it asks for another instance; otherwise
            // the instance set above could be what ended it.
            EXPECT_TRUE(saver.platform.CallsStartingWith("PreviousInstance").empty()) << c.command;
        }
    }
}

}  // namespace
}  // namespace gw::test

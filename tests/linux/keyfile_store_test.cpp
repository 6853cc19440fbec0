/*
 * Checks a settings store kept in a text file, by giving it a temporary configuration home and
 * comparing what it returns with what was set or with raw text put in the file. Store objects
 * share nothing but that file, so a second one shows what really reached the disk. Some tests fork
 * a child that writes at the same time or is killed in the middle of a write. Such a child must
 * end by _exit or a signal: returning into the test would run the parent's clean-up and remove the
 * folder under it.
 */
#include "platform/linux/keyfile_store.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "tests/files.h"
#include "tests/temp_folder.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

// A literal's bytes, NULs included.
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
    // N counts the literal's closing NUL, which is left off; one inside stays, so "nul\0inside"
    // gives ten bytes.
    return std::string(literal, N - 1);
}

class KeyFileStoreTest : public ::testing::Test {
protected:
    // The folder is the application name that the tests pass to Get and Set; the two must agree.
    std::string File() const { return home_ + "/Spookreel/settings.ini"; }
    void Write(const std::string& text) {
        // The folder has to be made here, as the file is written before a store has had a chance
        // to create it.
        fs::create_directories(home_ + "/Spookreel");
        std::ofstream(File(), std::ios::binary) << text;
    }

    TempFolder folder_{"gw-store"};
    // Members are initialised in the order they are declared, so folder_ must stay above home_.
    const std::string home_ = folder_.path().string();
};

TEST_F(KeyFileStoreTest, EveryTextRoundTripsByteForByteThroughRewrites) {
    const std::string texts[] = {
        "",
        " leading",
        "trailing  ",
        "  both  ",
        "a=b",
        "#not a comment",
        ";semi",
        "\"quoted\"",
        "back\\slash\\",
        "two\nlines",
        "cr\r\nlf",
        "tab\there",
        "\tleading tab",
        "Grüße, 👻",
        "[Settings]",
        "\\n literally",
        "\\x41 literally",
        "\\s",
        "\\",
        "C:\\Users\\x",
        "\fform feed",
        "\vvertical tab",
        "\f",
        "\v",
        " \t\f\v\r\n mixed",
        "trailing\f\v",
        "ends in cr\r",
        "ends in crs\r\r\r",
        "\r",
        "\r\n\r",
        "\n",
        "controls \x01\x1b\x7f",
        "bad utf-8 \xff\xfe\xc3\x28",
        Bytes("nul\0inside"),
        std::string(5000, 'x'),
    };
    KeyFileStore store(home_);
    int i = 0;
    // Keys are numbered by position, so the reading loop must go through the texts in the same
    // order.
    for (const auto& text : texts) store.Set("Spookreel", "Settings", "Key" + std::to_string(i++), text);
    // Every write rewrites the whole file: the values must survive being read and written again.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(store.Set("Spookreel", "Settings", "Other", std::to_string(round)));
        // A new store reads back from the file, so a value remembered by the writing store cannot
        // hide a loss.
        KeyFileStore reader(home_);
        i = 0;
        for (const auto& text : texts) {
            // The key's number is advanced here, which is why the message uses i - 1.
            EXPECT_EQ(reader.Get("Spookreel", "Settings", "Key" + std::to_string(i++), "default"), text)
                << "round " << round << ", value " << i - 1;
        }
    }
    EXPECT_EQ(store.Get("Spookreel", "Settings", "Missing", "default"), "default");
    EXPECT_EQ(store.Get("Other", "Settings", "Key0", "none"), "none");
}

TEST_F(KeyFileStoreTest, FilesWrittenBeforeStayReadable) {
    struct Case {
        const char* line;
        std::string expected;
    };
    // In the file a backslash and s stand for a blank, so "\s\s two" reads as three blanks and
    // "two". One carriage return at the end of a line belongs to the line end: of three, two stay
    // in the value.
    const Case cases[] = {
        {"Message=Happy Halloween", "Happy Halloween"},
        {"Message=\\sleading", " leading"},
        {"Message=\\s\\s two", "   two"},
        {"Message=a\\nb\\rc\\td", "a\nb\rc\td"},
        {"Message=back\\\\slash", "back\\slash"},
        {"Message=trailing  ", "trailing  "},
        {"Message=", ""},
        // Hand-written: a backslash that starts no escape stays as it is.
        {"Message=C:\\Users\\me", "C:\\Users\\me"},
        {"Message=ends in \\", "ends in \\"},
        // A CRLF file: the line ends go, carriage returns inside the value stay.
        {"Message=crlf\r", "crlf"},
        {"Message=crs\r\r\r", "crs\r\r"},
    };
    for (const auto& c : cases) {
        Write(std::string("[Settings]\n") + c.line + "\n");
        KeyFileStore store(home_);
        // Checked before and after the rewrites, because reading and writing must agree: a value
        // written back with the wrong escapes would change on the next read.
        EXPECT_EQ(store.Get("Spookreel", "Settings", "Message", "default"), c.expected) << c.line;
        // The value survives the rewrites of the file.
        for (int round = 0; round < 3; ++round) store.Set("Spookreel", "Settings", "Other", std::to_string(round));
        EXPECT_EQ(store.Get("Spookreel", "Settings", "Message", "default"), c.expected) << c.line << ", rewritten";
    }
}

TEST_F(KeyFileStoreTest, OneLinePerKeyInOneGroup) {
    KeyFileStore store(home_);
    store.Set("Spookreel", "Settings", "MouseSen", "10");
    store.Set("Spookreel", "Settings", "Message", "Happy Halloween");
    store.Set("Spookreel", "Settings", "MouseSen", "12");
    // A key set again keeps its place: MouseSen stays on the first line with 12 and gets no second
    // line.
    EXPECT_EQ(ReadText(File()), "[Settings]\nMouseSen=12\nMessage=Happy Halloween\n");
}

TEST_F(KeyFileStoreTest, ADamagedFileIsReadAsFarAsItCanBe) {
    struct Case {
        const char* name;
        std::string text;
        const char* key;
        const char* expected;
    };
    // A repair puts U+FFFD, the bytes EF BF BD, in place of each bad byte and keeps the good ones:
    // in C3 28 the first is replaced and the 28 stays as "(". Damage in one line must not cost the
    // keys in the others.
    const Case cases[] = {
        {"binary garbage around a good line", Bytes("\x01\x02\xff\xfe\n[Settings]\nMouseSen=7\n\x00\x01zz"), "MouseSen",
         "7"},
        {"a 10 MB line", "[Settings]\n" + std::string(10 * 1024 * 1024, 'q') + "\nMouseSen=8\n", "MouseSen", "8"},
        {"no group", "MouseSen=9\n", "MouseSen", "default"},
        {"duplicate keys: the last wins", "[Settings]\nMouseSen=1\nMouseSen=2\n", "MouseSen", "2"},
        {"invalid UTF-8 in another line", "[Settings]\nMessage=\xc3\x28\nMouseSen=3\n", "MouseSen", "3"},
        {"invalid UTF-8 in the key's own line: repaired", "[Settings]\nMessage=Boo \xc3\x28!\xff\n", "Message",
         "Boo \xef\xbf\xbd(!\xef\xbf\xbd"},
        {"a NUL in the key's own line: repaired", Bytes("[Settings]\nMessage=a\0b\n"), "Message",
         "a\xef\xbf\xbd"
         "b"},
        {"a broken group header", "[Settings\nMouseSen=4\n[Settings]\nShowMsg=1\n", "ShowMsg", "1"},
        {"empty file", "", "MouseSen", "default"},
        {"crlf line ends", "[Settings]\r\nMouseSen=5\r\n", "MouseSen", "5"},
    };
    for (const auto& c : cases) {
        Write(c.text);
        KeyFileStore store(home_);
        EXPECT_EQ(store.Get("Spookreel", "Settings", c.key, "default"), c.expected) << c.name;
    }
}

TEST_F(KeyFileStoreTest, AFileThatCouldNotBeReadIsKeptBeforeItIsRewritten) {
    const std::string damaged = Bytes("[Settings]\nMouseSen=7\n\x01garbage\xff\n");
    Write(damaged);
    KeyFileStore store(home_);
    // One ordinary Set has to do both: save the old bytes beside the file, then rewrite what could
    // be read. The copy is compared byte for byte, and MouseSen must survive in the new file.
    ASSERT_TRUE(store.Set("Spookreel", "Settings", "ShowMsg", "1"));
    EXPECT_EQ(ReadText(File() + ".damaged"), damaged);
    EXPECT_EQ(store.Get("Spookreel", "Settings", "MouseSen", ""), "7");
    EXPECT_EQ(store.Get("Spookreel", "Settings", "ShowMsg", ""), "1");
}

TEST_F(KeyFileStoreTest, AReaderNeverSeesAHalfWrittenFile) {
    KeyFileStore store(home_);
    // The first value is complete before the child starts, so even the earliest read has something
    // whole to find.
    store.Set("Spookreel", "Settings", "Message", std::string(100000, 'a'));
    const pid_t child = fork();
    if (child == 0) {
        KeyFileStore writer(home_);
        for (int i = 0; i < 200; ++i) {
            // Each value is one letter repeated, so a mix of two writes shows as two letters and a
            // cut one as a wrong length.
            writer.Set("Spookreel", "Settings", "Message", std::string(100000, i % 2 ? 'b' : 'a'));
        }
        // Leaves without running destructors; otherwise the child would remove the parent's
        // temporary folder.
        _exit(0);
    }
    int torn = 0;
    for (int i = 0; i < 400; ++i) {
        const std::string value = store.Get("Spookreel", "Settings", "Message", "");
        // The length is tested first, so value[0] is not reached for an empty string.
        if (value.size() != 100000 || value.find_first_not_of(value[0]) != std::string::npos) ++torn;
    }
    int status = 0;
    // The child must be gone before the fixture removes the folder it writes in.
    waitpid(child, &status, 0);
    EXPECT_EQ(torn, 0);
}

// The names in a folder, sorted.
std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so names are sorted before lists are compared.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(KeyFileStoreTest, TheNextWriteRemovesWhatAKilledWriteLeftAndNothingElse) {
    KeyFileStore store(home_);
    ASSERT_TRUE(store.Set("Spookreel", "Settings", "Message", "first"));
    const fs::path folder = home_ + "/Spookreel";
    // Files of the user's that look a little like ours.
    const std::vector<std::string> keep = {"notes.txt",           "other.ini.AbC123", "settings.ini",
                                           "settings.ini.backup", "settings.ini.bak", "settings.ini.damaged"};
    for (const auto& name : keep) {
        // settings.ini belongs to the store and is in the list only because it is expected in the
        // folder.
        if (name != "settings.ini") std::ofstream(folder / name) << "the user's";
    }
    fs::create_directory(folder / "settings.ini.folder");
    std::vector<std::string> expected = keep;
    expected.push_back("settings.ini.folder");
    std::sort(expected.begin(), expected.end());

    // Writers killed at random moments until one has left a file behind;
    // the moments reach later as attempts fail, for a machine so busy (or
    // a build so slow) that a writer has not begun within 20 ms.
    std::mt19937 random(7);
    std::size_t leftovers = 0;
    // Stops at the first leftover and gives up after 400 attempts.
    for (int attempt = 0; attempt < 400 && leftovers == 0; ++attempt) {
        const pid_t child = fork();
        if (child == 0) {
            KeyFileStore writer(home_);
            // The loop has no end of its own; only the kill below stops the child. Long values
            // stretch each write, so a random moment is more likely to fall inside one.
            for (int i = 0;; ++i) {
                writer.Set("Spookreel", "Settings", "Message", std::string(200000, static_cast<char>('a' + i % 26)));
            }
        }
        // The first attempt waits 0.5 to 20 ms, and the upper end grows by 0.5 ms each time:
        // attempt 10 may wait 25 ms.
        usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(500, 20000 + attempt * 500)(random)));
        kill(child, SIGKILL);
        // Waiting for the killed child comes before counting, so that the folder no longer
        // changes.
        waitpid(child, nullptr, 0);
        // Seven names are expected, six in keep and the folder; anything beyond them was left by
        // the killed writer.
        leftovers = NamesIn(folder).size() - expected.size();
    }
    // Without a leftover the checks below would pass and prove nothing.
    ASSERT_GT(leftovers, 0u) << "no killed write left a file behind";

    ASSERT_TRUE(store.Set("Spookreel", "Settings", "Message", "after"));
    // An exact comparison, so both a leftover that stays and a user's file that goes will fail.
    EXPECT_EQ(NamesIn(folder), expected);
    for (const auto& name : keep) {
        if (name != "settings.ini") {
            // The names alone would not show a file that was emptied or overwritten.
            EXPECT_EQ(ReadText(folder / name), "the user's") << name;
        }
    }
    EXPECT_EQ(store.Get("Spookreel", "Settings", "Message", ""), "after");
}

TEST_F(KeyFileStoreTest, WritersAtTheSameTimeLoseNoKey) {
    // A Set rewrites the whole file. If two processes read it, each added a key and both wrote,
    // the later write would drop the other's key; different names for child and parent make such a
    // loss visible.
    const pid_t child = fork();
    if (child == 0) {
        KeyFileStore writer(home_);
        for (int i = 0; i < 100; ++i) writer.Set("Spookreel", "Settings", "Child" + std::to_string(i), "c");
        _exit(0);
    }
    KeyFileStore store(home_);
    for (int i = 0; i < 100; ++i) store.Set("Spookreel", "Settings", "Parent" + std::to_string(i), "p");
    // The child's last keys may still be on their way, so the count starts after it has ended.
    waitpid(child, nullptr, 0);
    int missing = 0;
    for (int i = 0; i < 100; ++i) {
        // Each comparison adds 0 or 1, so 200 would mean that no key was kept.
        missing += store.Get("Spookreel", "Settings", "Child" + std::to_string(i), "") != "c";
        missing += store.Get("Spookreel", "Settings", "Parent" + std::to_string(i), "") != "p";
    }
    EXPECT_EQ(missing, 0);
}

TEST_F(KeyFileStoreTest, ALinkedFileIsWrittenThroughTheLink) {
    struct Case {
        const char* name;
        // A relative target is resolved from the folder that holds the link, so "../dotfiles"
        // starts in Spookreel. A leading "@" stands for the temporary root, which is not known
        // when the table is written.
        std::vector<std::pair<std::string, std::string>> links;
        std::string target;
    };
    // Links as (link, where it points), made in this order; paths below the config home.
    const Case cases[] = {
        {"relative link", {{"Spookreel/settings.ini", "../dotfiles/gw.ini"}}, "dotfiles/gw.ini"},
        {"absolute link", {{"Spookreel/settings.ini", "@/dotfiles/gw.ini"}}, "dotfiles/gw.ini"},
        {"a chain of links",
         {{"dotfiles/middle.ini", "gw.ini"}, {"Spookreel/settings.ini", "../dotfiles/middle.ini"}},
         "dotfiles/gw.ini"},
        {"a link to a file not yet made", {{"Spookreel/settings.ini", "../dotfiles/new.ini"}}, "dotfiles/new.ini"},
    };
    for (const auto& c : cases) {
        // Each case has its own home, since the links of one would be in the way of the next.
        TempFolder home{"gw-store-link"};
        const fs::path root = home.path();
        fs::create_directories(root / "Spookreel");
        fs::create_directories(root / "dotfiles");
        std::ofstream(root / "dotfiles/gw.ini") << "[Settings]\nMouseSen=7\n";
        for (const auto& [link, to] : c.links) {
            // For "@/dotfiles/gw.ini" the "@" is cut off and the root put before
            // "/dotfiles/gw.ini".
            fs::create_symlink(to[0] == '@' ? root.string() + to.substr(1) : to, root / link);
        }
        KeyFileStore store(root.string());
        ASSERT_TRUE(store.Set("Spookreel", "Settings", "ShowMsg", "1")) << c.name;
        // Renaming a new file over the link would replace the link itself and leave the user's
        // real file at its old content.
        EXPECT_TRUE(fs::is_symlink(root / "Spookreel/settings.ini")) << c.name;
        // Read by its real path, not through the link, to show where the text went.
        const std::string written = ReadText(root / c.target);
        EXPECT_NE(written.find("ShowMsg=1\n"), std::string::npos) << c.name << ": " << written;
        EXPECT_EQ(store.Get("Spookreel", "Settings", "ShowMsg", ""), "1") << c.name;
        // Nothing but the link may remain here, so a temporary file left beside it fails the case.
        EXPECT_EQ(NamesIn(root / "Spookreel"), std::vector<std::string>{"settings.ini"}) << c.name;
    }
}

}  // namespace
}  // namespace gw

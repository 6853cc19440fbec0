/*
 * Runs KeyFileStore against real files in a temporary config home and checks both what it reads
 * back and what it leaves on disk. Most tests put a file in place by hand or through Set, make a
 * store on that home, then read the value back through Get, often with a second store so that
 * nothing remembered by the first can hide a bad file. Child processes made with fork stand in for
 * other programs that write the file at the same moment or are killed halfway. The last test
 * builds file systems and nodes that refuse a write, and runs each call under a time limit because
 * opening some of them could block for good.
 */
#include "platform/linux/keyfile_store.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>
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
    // The array's length is used, not the first NUL, as a plain conversion would: "nul\0inside" is
    // an array of 11 and gives 10 bytes, where a conversion from a pointer would stop after "nul".
    return std::string(literal, N - 1);
}

// Gives each test an empty config home of its own, removed with the fixture.
class KeyFileStoreTest : public ::testing::Test {
protected:
    // The one file the tests look at: the first argument of Get and Set names the folder, the
    // second the group inside the file.
    std::string File() const { return home_ + "/Spookreel/settings.ini"; }
    // Replaces the whole file without going through the store. The folder is made first, since an
    // ofstream does not create it.
    void Write(const std::string& text) {
        fs::create_directories(home_ + "/Spookreel");
        std::ofstream(File(), std::ios::binary) << text;
    }

    TempFolder folder_{"gw-store"};
    // Taken from folder_, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    const std::string home_ = folder_.path().string();
};

// The texts hold what a line-based format could lose or misread: blanks at either end, line
// breaks, comment and group signs, text that already looks like an escape, control characters,
// broken UTF-8 and a NUL.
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
    // The key's number is the text's place in the array, Key0 for the empty text, and the reading
    // loop below counts the same way from 0 again.
    int i = 0;
    for (const auto& text : texts) store.Set("Spookreel", "Settings", "Key" + std::to_string(i++), text);
    // Every write rewrites the whole file: the values must survive being read and written again.
    for (int round = 0; round < 3; ++round) {
        // A changed value under another key forces a rewrite that has to carry the texts along
        // untouched.
        ASSERT_TRUE(store.Set("Spookreel", "Settings", "Other", std::to_string(round)));
        // A new store has nothing in memory, so what it returns can only come from the file.
        KeyFileStore reader(home_);
        i = 0;
        for (const auto& text : texts) {
            EXPECT_EQ(reader.Get("Spookreel", "Settings", "Key" + std::to_string(i++), "default"), text)
                << "round " << round << ", value " << i - 1;
        }
    }
    // The empty text above must come back as empty, while a key that was never written gives the
    // caller's default: the two are told apart.
    EXPECT_EQ(store.Get("Spookreel", "Settings", "Missing", "default"), "default");
    EXPECT_EQ(store.Get("Other", "Settings", "Key0", "none"), "none");
}

// Pins the escapes a stored value may hold. In "\s\s two" each \s stands for one space and the
// plain space follows, so the value begins with three.
TEST_F(KeyFileStoreTest, FilesWrittenBeforeStayReadable) {
    struct Case {
        const char* line;
        std::string expected;
    };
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
        // The newline added here completes the CRLF cases: "crs\r\r\r" becomes three carriage
        // returns and a newline, of which one return belongs to the line end and two to the value.
        Write(std::string("[Settings]\n") + c.line + "\n");
        KeyFileStore store(home_);
        EXPECT_EQ(store.Get("Spookreel", "Settings", "Message", "default"), c.expected) << c.line;
        // The value survives the rewrites of the file.
        for (int round = 0; round < 3; ++round) store.Set("Spookreel", "Settings", "Other", std::to_string(round));
        // The rewrites may change how the line is spelled, but not the value it reads as.
        EXPECT_EQ(store.Get("Spookreel", "Settings", "Message", "default"), c.expected) << c.line << ", rewritten";
    }
}

TEST_F(KeyFileStoreTest, OneLinePerKeyInOneGroup) {
    KeyFileStore store(home_);
    store.Set("Spookreel", "Settings", "MouseSen", "10");
    store.Set("Spookreel", "Settings", "Message", "Happy Halloween");
    // Setting a key again must change its line in place: MouseSen stays first with 12 and no
    // second line is added.
    store.Set("Spookreel", "Settings", "MouseSen", "12");
    EXPECT_EQ(ReadText(File()), "[Settings]\nMouseSen=12\nMessage=Happy Halloween\n");
}

TEST_F(KeyFileStoreTest, ADamagedFileIsReadAsFarAsItCanBe) {
    struct Case {
        const char* name;
        std::string text;
        const char* key;
        const char* expected;
    };
    // In the repaired values only the bad byte is replaced: \xc3 begins a two-byte character, but
    // \x28 is a plain "(", so \xc3 becomes U+FFFD (\xef\xbf\xbd) and the "(" stays. The expected
    // text for the NUL case is split before "b" because the hex escape would otherwise take the b
    // as one more digit.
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

// A hand-edited line that names a key or a group the key-file format does
// not allow hides nothing else in the file, and is kept: in the file when it
// is a key of another language, else in the copy of what could not be read.
TEST_F(KeyFileStoreTest, AnOddKeyOrGroupNameHidesNothingAndIsKept) {
    const char* const lines[] = {
        "Message[fr]=Joyeux Halloween",
        "Message[de_DE@euro]=Frohes Halloween",
        "odd]key=1",
        "odd[key=1",
        "odd[a]b=1",
        "[Other\x01group]",
    };
    for (const char* line : lines) {
        // The odd line comes last, after two good keys, so a reader that gives up on the whole
        // file would lose both of them.
        const std::string text = std::string("[Settings]\nMouseSen=7\nShowMsg=0\n") + line + "\n";
        Write(text);
        // Write replaces only the settings file, so a copy left by the line before is removed
        // here; one found below was then made in this pass.
        fs::remove(File() + ".damaged");
        KeyFileStore store(home_);
        EXPECT_EQ(store.Get("Spookreel", "Settings", "MouseSen", "default"), "7") << line;
        // The first rewrite is the moment at which an unreadable line could be lost for good.
        ASSERT_TRUE(store.Set("Spookreel", "Settings", "Sound", "1")) << line;
        KeyFileStore reader(home_);
        EXPECT_EQ(reader.Get("Spookreel", "Settings", "MouseSen", "default"), "7") << line;
        EXPECT_EQ(reader.Get("Spookreel", "Settings", "ShowMsg", "default"), "0") << line;
        EXPECT_EQ(reader.Get("Spookreel", "Settings", "Sound", "default"), "1") << line;
        // With a newline on both sides only the whole line matches, not a longer line that happens
        // to contain it.
        const bool inFile = ReadText(File()).find(std::string("\n") + line + "\n") != std::string::npos;
        // The copy counts only if it equals the earlier file byte for byte, good lines included.
        const bool keptApart = fs::exists(File() + ".damaged") && ReadText(File() + ".damaged") == text;
        EXPECT_TRUE(inFile || keptApart) << line << " in:\n" << ReadText(File());
    }
}

TEST_F(KeyFileStoreTest, AFileThatCouldNotBeReadIsKeptBeforeItIsRewritten) {
    const std::string damaged = Bytes("[Settings]\nMouseSen=7\n\x01garbage\xff\n");
    Write(damaged);
    KeyFileStore store(home_);
    ASSERT_TRUE(store.Set("Spookreel", "Settings", "ShowMsg", "1"));
    // The copy holds the bytes as they were before the write, without ShowMsg and with the garbage
    // unrepaired.
    EXPECT_EQ(ReadText(File() + ".damaged"), damaged);
    EXPECT_EQ(store.Get("Spookreel", "Settings", "MouseSen", ""), "7");
    EXPECT_EQ(store.Get("Spookreel", "Settings", "ShowMsg", ""), "1");
}

TEST_F(KeyFileStoreTest, AReaderNeverSeesAHalfWrittenFile) {
    KeyFileStore store(home_);
    // A full value is there before the fork, so from its first read on the parent has no reason to
    // see a missing file or the default.
    store.Set("Spookreel", "Settings", "Message", std::string(100000, 'a'));
    const pid_t child = fork();
    if (child == 0) {
        KeyFileStore writer(home_);
        for (int i = 0; i < 200; ++i) {
            // Each value is one letter repeated, a or b by turns, so a mixture of two writes shows
            // in the text itself.
            writer.Set("Spookreel", "Settings", "Message", std::string(100000, i % 2 ? 'b' : 'a'));
        }
        // Leaves at once: returning would run the rest of the test and the fixture's clean-up in
        // the child as well, and remove the folder under the parent.
        _exit(0);
    }
    int torn = 0;
    for (int i = 0; i < 400; ++i) {
        const std::string value = store.Get("Spookreel", "Settings", "Message", "");
        // A value is whole when it has the full length and just one letter. The length is compared
        // first, so value[0] is not read from an empty string.
        if (value.size() != 100000 || value.find_first_not_of(value[0]) != std::string::npos) ++torn;
    }
    int status = 0;
    // The writer must be gone before the fixture removes the folder.
    waitpid(child, &status, 0);
    EXPECT_EQ(torn, 0);
}

// The names in a folder, sorted.
std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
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
        if (name != "settings.ini") std::ofstream(folder / name) << "the user's";
    }
    // A folder whose name starts like the settings file must survive too.
    fs::create_directory(folder / "settings.ini.folder");
    std::vector<std::string> expected = keep;
    expected.push_back("settings.ini.folder");
    // NamesIn returns sorted names, and the vectors are compared element by element.
    std::sort(expected.begin(), expected.end());

    // Writers killed at random moments until one has left a file behind;
    // the moments reach later as attempts fail, for a machine so busy (or
    // a build so slow) that a writer has not begun within 20 ms.
    std::mt19937 random(7);
    std::size_t leftovers = 0;
    for (int attempt = 0; attempt < 400 && leftovers == 0; ++attempt) {
        const pid_t child = fork();
        if (child == 0) {
            KeyFileStore writer(home_);
            // Has no end of its own: the child writes until it is killed, so the kill is likely to
            // fall within a write.
            for (int i = 0;; ++i) {
                writer.Set("Spookreel", "Settings", "Message", std::string(200000, static_cast<char>('a' + i % 26)));
            }
        }
        // The upper bound grows by 0.5 ms an attempt, from 20 ms at the first to 219.5 ms at the
        // last.
        usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(500, 20000 + attempt * 500)(random)));
        // SIGKILL cannot be caught, so the writer gets no chance to tidy up after itself.
        kill(child, SIGKILL);
        // Only after this is the child surely gone and the folder still, so that the count below
        // holds.
        waitpid(child, nullptr, 0);
        // Seven names are expected, so eight found means one leftover. The difference is unsigned,
        // and relies on none of the seven having vanished.
        leftovers = NamesIn(folder).size() - expected.size();
    }
    ASSERT_GT(leftovers, 0u) << "no killed write left a file behind";

    // A single ordinary write has to clear the leftovers; the comparison after it also proves that
    // it took nothing else.
    ASSERT_TRUE(store.Set("Spookreel", "Settings", "Message", "after"));
    EXPECT_EQ(NamesIn(folder), expected);
    for (const auto& name : keep) {
        if (name != "settings.ini") {
            EXPECT_EQ(ReadText(folder / name), "the user's") << name;
        }
    }
    EXPECT_EQ(store.Get("Spookreel", "Settings", "Message", ""), "after");
}

// Each write rewrites the whole file, so a writer that put back an older state would drop a key
// the other had just added. Both processes add 100 keys of their own, and all 200 must be there at
// the end.
TEST_F(KeyFileStoreTest, WritersAtTheSameTimeLoseNoKey) {
    const pid_t child = fork();
    if (child == 0) {
        KeyFileStore writer(home_);
        for (int i = 0; i < 100; ++i) writer.Set("Spookreel", "Settings", "Child" + std::to_string(i), "c");
        _exit(0);
    }
    KeyFileStore store(home_);
    for (int i = 0; i < 100; ++i) store.Set("Spookreel", "Settings", "Parent" + std::to_string(i), "p");
    // The child's last writes must be in the file before the keys are counted.
    waitpid(child, nullptr, 0);
    int missing = 0;
    for (int i = 0; i < 100; ++i) {
        // The comparison adds 1 for each key that is absent or has a wrong value.
        missing += store.Get("Spookreel", "Settings", "Child" + std::to_string(i), "") != "c";
        missing += store.Get("Spookreel", "Settings", "Parent" + std::to_string(i), "") != "p";
    }
    EXPECT_EQ(missing, 0);
}

TEST_F(KeyFileStoreTest, ALinkedFileIsWrittenThroughTheLink) {
    struct Case {
        const char* name;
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
        // Every case gets its own home, so links and targets of one do not reach the next.
        TempFolder home{"gw-store-link"};
        const fs::path root = home.path();
        fs::create_directories(root / "Spookreel");
        fs::create_directories(root / "dotfiles");
        std::ofstream(root / "dotfiles/gw.ini") << "[Settings]\nMouseSen=7\n";
        for (const auto& [link, to] : c.links) {
            // A leading @ stands for the home's path, known only at run time: "@/dotfiles/gw.ini"
            // becomes the root followed by "/dotfiles/gw.ini". Other targets are stored as
            // written, and the system resolves them from the link's own folder.
            fs::create_symlink(to[0] == '@' ? root.string() + to.substr(1) : to, root / link);
        }
        KeyFileStore store(root.string());
        ASSERT_TRUE(store.Set("Spookreel", "Settings", "ShowMsg", "1")) << c.name;
        // Renaming a new file onto the link's path would replace the link with a plain file and
        // cut the user's dotfiles off.
        EXPECT_TRUE(fs::is_symlink(root / "Spookreel/settings.ini")) << c.name;
        const std::string written = ReadText(root / c.target);
        EXPECT_NE(written.find("ShowMsg=1\n"), std::string::npos) << c.name << ": " << written;
        EXPECT_EQ(store.Get("Spookreel", "Settings", "ShowMsg", ""), "1") << c.name;
        // No temporary file may stay beside the link either.
        EXPECT_EQ(NamesIn(root / "Spookreel"), std::vector<std::string>{"settings.ini"}) << c.name;
    }
}

// A value the file holds already writes no new file (the dialog writes
// every value back as it opens); a file changed by anyone else is read anew.
TEST_F(KeyFileStoreTest, AWriteOfTheSameValueLeavesTheFileAndChangesAreReadAgain) {
    KeyFileStore store(home_);
    ASSERT_TRUE(store.Set("Spookreel", "Settings", "Message", "same"));
    struct stat before {};
    ASSERT_EQ(stat(File().c_str(), &before), 0);
    ASSERT_TRUE(store.Set("Spookreel", "Settings", "Message", "same"));
    struct stat after {};
    ASSERT_EQ(stat(File().c_str(), &after), 0);
    // A file replaced by a new one would have another inode, and one written in place another
    // modification time.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    const struct {
        const char* text;
        const char* expected;
    } edits[] = {
        {"[Settings]\nMessage=by hand\n", "by hand"},  // a new file in its place
        {"[Settings]\nMessage=longer by hand\n", "longer by hand"},
        {"", "default"},
    };
    for (const auto& edit : edits) {
        {
            // The inner block closes the stream, so the text is fully written before the rename
            // puts the file in place.
            std::ofstream out(File() + ".new", std::ios::binary);
            out << edit.text;
        }
        fs::rename(File() + ".new", File());
        // The same store is asked throughout, so it has to notice each change; the empty file must
        // give the default, not the value read before.
        EXPECT_EQ(store.Get("Spookreel", "Settings", "Message", "default"), edit.expected) << edit.text;
    }
    // Edited in place, the same file.
    std::ofstream(File(), std::ios::binary | std::ios::app) << "[Settings]\nMessage=appended\n";
    // An append keeps the inode, so a store that watched only for a replaced file would still
    // answer from the empty one.
    EXPECT_EQ(store.Get("Spookreel", "Settings", "Message", "default"), "appended");
}

// Runs `call` on a thread of its own and waits up to ten seconds for it;
// false when it still runs (it blocks: the thread is left to the process's
// end).
bool EndsInTime(const std::function<void()>& call) {
    // Shared with the thread, because the promise must outlive this function when the call is
    // still blocked.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ended = done->get_future();
    std::thread([call, done] {
        call();
        done->set_value();
    }).detach();
    // The future comes from a promise, not from std::async, so its destructor does not wait for
    // the thread and the time limit holds.
    return ended.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
}

// A file system of its own at `folder` (a tmpfs of the given options), for
// as long as it lives; mounted() is false where this cannot be done (not
// root, or no such right in a container).
class Mount {
public:
    Mount(const fs::path& folder, const std::string& options) : folder_(folder) {
        fs::create_directories(folder);
        mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~Mount() {
        // Detaches the mount even if something still uses it, so the temporary folder can be
        // removed afterwards.
        if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    // Makes it read-only from now on.
    bool MakeReadOnly() {
        // A remount changes only the flags of what is mounted already, so it needs neither source
        // nor type; files put there before stay readable.
        return mounted_ && mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    fs::path folder_;
    bool mounted_ = false;
};

// A write the file system or the node at the file's place refuses says why
// in one line, writes nothing and keeps what was there; a read never waits
// on a node that is not a file, and gives the default.
TEST_F(KeyFileStoreTest, AWriteThatCannotBeMadeSaysWhyAndKeepsWhatWasThere) {
    struct Case {
        const char* name;
        // Makes the case below the config home; false: it cannot be made here.
        std::function<bool(const fs::path& root, std::vector<std::unique_ptr<Mount>>& mounts)> make;
        std::string value;
        std::string reason;  // in the problem
        bool readsDefault;   // a value kept before is not readable either
    };
    const std::string before = "[Settings]\nMessage=kept\n";
    auto writeBefore = [&](const fs::path& file) { std::ofstream(file, std::ios::binary) << before; };
    // 204800 bytes, more than three times the 64 KiB of the small file system below, so the write
    // must run out of space.
    const std::string big(200 * 1024, 'x');
    const Case cases[] = {
        {"a full disk",
         [&](const fs::path& root, auto& mounts) {
             mounts.push_back(std::make_unique<Mount>(root / "Spookreel", "size=64k,mode=0700"));
             writeBefore(root / "Spookreel/settings.ini");
             // Without the mount the file would lie on the ordinary disk, where the big value
             // fits, so the case is skipped.
             return mounts.back()->mounted();
         },
         big, "No space left on device", false},
        {"a read-only folder",
         [&](const fs::path& root, auto& mounts) {
             fs::create_directories(root / "Spookreel");
             writeBefore(root / "Spookreel/settings.ini");
             if (geteuid() != 0) {
                 // Without the write right no new file can be made in the folder, while the one in
                 // it can still be read.
                 fs::permissions(root / "Spookreel", fs::perms::owner_read | fs::perms::owner_exec);
                 return true;
             }
             // Root writes into any folder: a read-only file system stands in.
             mounts.push_back(std::make_unique<Mount>(root / "Spookreel", "size=64k"));
             // The mount hides the file written above, so it is written again inside, before the
             // file system turns read-only.
             writeBefore(root / "Spookreel/settings.ini");
             return mounts.back()->MakeReadOnly();
         },
         "new", geteuid() != 0 ? "Permission denied" : "Read-only file system", false},
        {"settings.ini a folder",
         [](const fs::path& root, auto&) { return fs::create_directories(root / "Spookreel/settings.ini"); }, "new",
         "is not a file", true},
        {"a link loop",
         [](const fs::path& root, auto&) {
             fs::create_directories(root / "Spookreel");
             fs::create_symlink("loop.ini", root / "Spookreel/settings.ini");
             // The two links point at each other, so following them never reaches a file.
             fs::create_symlink("settings.ini", root / "Spookreel/loop.ini");
             return true;
         },
         "new", "Too many levels of symbolic links", true},
        {"settings.ini a FIFO",
         [](const fs::path& root, auto&) {
             fs::create_directories(root / "Spookreel");
             // Opening a FIFO for reading normally waits for a writer, and none ever comes here.
             return mkfifo((root / "Spookreel/settings.ini").c_str(), 0600) == 0;
         },
         "new", "is not a file", true},
        {"a link to a FIFO",
         [](const fs::path& root, auto&) {
             fs::create_directories(root / "Spookreel");
             fs::create_symlink("../pipe", root / "Spookreel/settings.ini");
             return mkfifo((root / "pipe").c_str(), 0600) == 0;
         },
         "new", "which is not a file", true},
        {"a link to a folder",
         [](const fs::path& root, auto&) {
             fs::create_directories(root / "Spookreel");
             fs::create_directories(root / "elsewhere");
             fs::create_symlink("../elsewhere", root / "Spookreel/settings.ini");
             return true;
         },
         "new", "which is not a file", true},
        {"a link to a device (a null device's node of our own)",
         [](const fs::path& root, auto&) {
             fs::create_directories(root / "Spookreel");
             fs::create_symlink("../null", root / "Spookreel/settings.ini");
             // Making a device node needs a privilege; where it is refused, the case is skipped.
             return mknod((root / "null").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
         },
         "new", "which is not a file", true},
        {"a link to a socket",
         [](const fs::path& root, auto&) {
             fs::create_directories(root / "Spookreel");
             fs::create_symlink("../socket", root / "Spookreel/settings.ini");
             const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             const std::string where = (root / "socket").string();
             // A socket's path has a small fixed room. A path that just fills it is turned down
             // too, so the zeroed address keeps a NUL at its end.
             if (where.size() >= sizeof address.sun_path) return false;
             std::copy(where.begin(), where.end(), address.sun_path);
             const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
             // The socket's node stays in the folder after its descriptor is closed.
             close(fd);
             return bound;
         },
         "new", "which is not a file", true},
    };
    for (const auto& c : cases) {
        TempFolder home{"gw-store-refused"};
        const fs::path root = home.path();
        // Declared after home, so the mounts are undone before the temporary folder under them is
        // removed.
        std::vector<std::unique_ptr<Mount>> mounts;
        if (!c.make(root, mounts)) {
            std::printf("skipped case \"%s\": it cannot be made here\n", c.name);
            continue;
        }
        // What stands at the file's place, and where a link ends.
        auto kinds = [&] {
            std::string out;
            for (const auto& entry : fs::recursive_directory_iterator(root, fs::directory_options::none)) {
                // symlink_status looks at the link itself, so a link replaced by a file shows as a
                // change of kind, and a leftover temporary file as one more entry.
                out += entry.path().lexically_relative(root).string() + ":" +
                       std::to_string(static_cast<int>(entry.symlink_status().type())) + " ";
            }
            return out;
        };
        const std::string kindsBefore = kinds();
        KeyFileStore store(root.string());
        // Neither "default" nor "kept", so a read that never assigned its result cannot pass for a
        // good one.
        std::string read = "unread";
        ASSERT_TRUE(EndsInTime([&] { read = store.Get("Spookreel", "Settings", "Message", "default"); }))
            << c.name << ": the read waits";
        EXPECT_EQ(read, c.readsDefault ? "default" : "kept") << c.name;
        StoreWrite written;
        ASSERT_TRUE(EndsInTime([&] { written = store.Set("Spookreel", "Settings", "Message", c.value); }))
            << c.name << ": the write waits";
        EXPECT_FALSE(written) << c.name;
        // The problem text must hold the system's reason or the store's own wording; the rest of
        // it is free.
        EXPECT_NE(written.problem.find(c.reason), std::string::npos) << c.name << ": " << written.problem;
        EXPECT_EQ(written.problem.find('\n'), std::string::npos) << c.name;
        EXPECT_EQ(kinds(), kindsBefore) << c.name;
        if (!c.readsDefault) {
            EXPECT_EQ(ReadText(root / "Spookreel/settings.ini"), before) << c.name;
            EXPECT_EQ(store.Get("Spookreel", "Settings", "Message", "default"), "kept") << c.name;
        }
        std::error_code ignored;
        // Gives the owner back the rights the read-only case took, else an ordinary user could not
        // empty the folder. On the read-only file system this fails, which does not matter, as the
        // mount goes away.
        fs::permissions(root / "Spookreel", fs::perms::owner_all, fs::perm_options::add, ignored);
    }
}

}  // namespace
}  // namespace gw

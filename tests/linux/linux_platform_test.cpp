/*
 * Exercises the Linux platform layer from path lookup, locale texts and the command line to the
 * locks by which running instances find each other. The tests steer it through process-wide
 * environment variables and temporary folders, then compare what LinuxPlatform and its helper
 * functions return. Several LinuxPlatform objects in one process stand for several program
 * instances, so the blocks that end their lifetimes decide when a lock or the music role becomes
 * free. Variables must be set before the code that reads them runs and put back afterwards, or
 * later tests would inherit them.
 */
#include "platform/linux/linux_platform.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "platform/linux/display_name.h"
#include "platform/linux/runtime_folder.h"
#include "tests/temp_folder.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

TEST(ResolvePath, MapsDriveCOntoItsFolderIgnoringLetterCaseWhereNeeded) {
    TempFolder drive{"gw-linux"};
    fs::create_directories(drive.path().string() + "/Corvantis/Gravewaltz");
    std::ofstream(drive.path().string() + "/Corvantis/Gravewaltz/bg.bmp") << "x";
    // Stored in capitals so that the request for Calendar.bmp below has no exact match and can
    // only be found by a search that ignores case.
    std::ofstream(drive.path().string() + "/Corvantis/Gravewaltz/CALENDAR.BMP") << "x";
    setenv("GRAVEWALTZ_DRIVE_C", drive.path().string().c_str(), 1);
    // A string literal cannot initialise a char*, so the program name lives in a writable array;
    // the null pointer ends argv as it does for main.
    static char name[] = "gravewaltz";
    static char* argv[] = {name, nullptr};
    LinuxPlatform platform(1, argv);
    struct Case {
        const char* path;
        std::string expected;
    };
    // A name found only in another case comes back as spelled on disk, folders included, while a
    // missing file keeps the spelling asked for. The path with two ".." after one folder climbs
    // above the drive's root and gives an empty string; a path without a drive letter passes
    // through unchanged.
    const Case cases[] = {
        {"C:\\Corvantis\\Gravewaltz\\bg.bmp", drive.path().string() + "/Corvantis/Gravewaltz/bg.bmp"},
        {"c:\\corvantis\\gravewaltz\\Calendar.bmp", drive.path().string() + "/Corvantis/Gravewaltz/CALENDAR.BMP"},
        {"C:\\Corvantis\\Gravewaltz\\missing.bmp", drive.path().string() + "/Corvantis/Gravewaltz/missing.bmp"},
        {"C:/Corvantis/Gravewaltz/bg.bmp", drive.path().string() + "/Corvantis/Gravewaltz/bg.bmp"},
        {"C:\\Corvantis\\..\\..\\etc\\passwd", ""},
        {"relative/file.bmp", "relative/file.bmp"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform.ResolvePath(c.path), c.expected) << c.path;
    unsetenv("GRAVEWALTZ_DRIVE_C");
}

// The calendar's names and the time reach the scene as UTF-8 whatever the
// character set of the user's locale: the same text as in the locale's
// UTF-8 form. The locales are made for the test (localedef, with the
// locales package's sources); a case that cannot be made is skipped.
TEST(CalendarText, IsUtf8InALocaleOfAnotherCharacterSet) {
    TempFolder locales{"gw-locales"};
    struct Case {
        const char* source;
        const char* charset;
    };
    const Case cases[] = {{"es_ES", "ISO-8859-1"}, {"ja_JP", "EUC-JP"}};
    auto make = [&](const std::string& source, const std::string& charset) {
        // The output is named source.charset, for example es_ES.ISO-8859-1, because that same name
        // is later put in LC_ALL and looked up under LOCPATH.
        const std::string command = "localedef -i " + source + " -f " + charset + " " +
                                    (locales.path() / (source + "." + charset)).string() + " >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    };
    static char name[] = "gravewaltz";
    static char* argv[] = {name, nullptr};
    const char* oldLocPath = std::getenv("LOCPATH");
    // Copied before setenv below, which may invalidate the pointer getenv returned. A value that
    // was set but empty counts as unset when it is put back.
    const std::string keptLocPath = oldLocPath ? oldLocPath : "";
    setenv("LOCPATH", locales.path().c_str(), 1);
    int ran = 0;
    for (const Case& c : cases) {
        if (!make(c.source, c.charset) || !make(c.source, "UTF-8")) continue;
        // LC_ALL has to be set before the platform is built: the test itself calls setlocale only
        // to query, so the locale is taken up by the platform.
        auto texts = [&](const std::string& locale) {
            setenv("LC_ALL", locale.c_str(), 1);
            LinuxPlatform platform(1, argv);
            return std::vector<std::string>{platform.FormatDate("dddd"), platform.FormatDate("mmm"),
                                            platform.FormatTime()};
        };
        const std::vector<std::string> utf8 = texts(std::string(c.source) + ".UTF-8");
        // Must come after the UTF-8 texts, since the query on the next line reports the locale
        // that was taken up last.
        const std::vector<std::string> other = texts(std::string(c.source) + "." + c.charset);
        // With a null argument setlocale only reports the current locale. If the wanted one was
        // not taken up, equal texts would prove nothing, so the case is not counted.
        if (std::string(std::setlocale(LC_TIME, nullptr)) != std::string(c.source) + "." + c.charset) continue;
        ++ran;
        EXPECT_EQ(other, utf8) << c.source << "." << c.charset;
        // Checked apart from the comparison, which two equally wrong texts would pass. In
        // ISO-8859-1 the "é" of "miércoles" is the single byte 0xE9, which before an "r" is not
        // valid UTF-8.
        for (const std::string& text : other) {
            EXPECT_TRUE(g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) << text;
        }
    }
    unsetenv("LC_ALL");
    if (keptLocPath.empty()) unsetenv("LOCPATH");
    else setenv("LOCPATH", keptLocPath.c_str(), 1);
    // The locale belongs to the whole process; "C" is the one a program starts with.
    std::setlocale(LC_ALL, "C");
    if (ran == 0) GTEST_SKIP() << "no locale could be made here (localedef and the locales package)";
}

TEST(PreviousInstance, TheLockIsHeldWhileAnInstanceRuns) {
    TempFolder runtime{"gw-linux"};
    // A folder of the test's own keeps an instance running in the user's session from being taken
    // for the previous one.
    setenv("XDG_RUNTIME_DIR", runtime.path().string().c_str(), 1);
    static char name[] = "gravewaltz";
    static char* argv[] = {name, nullptr};
    {
        LinuxPlatform first(1, argv);
        EXPECT_FALSE(first.PreviousInstance());
        // Both objects live in one process, so the lock has to conflict between objects; a POSIX
        // fcntl record lock alone belongs to the process and would not.
        LinuxPlatform second(1, argv);
        EXPECT_TRUE(second.PreviousInstance());
    }
    LinuxPlatform later(1, argv);  // the first one has ended
    EXPECT_FALSE(later.PreviousInstance());
    unsetenv("XDG_RUNTIME_DIR");
}

// Sets the environment variables of a case and puts them back at the end.
class ScopedEnv {
public:
    // An empty value unsets the variable. Only the pointers to the names are kept, so the names
    // must outlive the object, as literals do.
    ScopedEnv(std::initializer_list<std::pair<const char*, std::string>> values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name);
            saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            if (value.empty()) unsetenv(name);
            else setenv(name, value.c_str(), 1);
        }
    }
    // Nested objects are destroyed in reverse order, so an inner scope gives back the outer
    // scope's value before the outer one restores the original.
    ~ScopedEnv() {
        for (const auto& [name, value] : saved_) {
            if (value) setenv(name, value->c_str(), 1);
            else unsetenv(name);
        }
    }

private:
    // No value means the variable was not set, which differs from set to an empty string.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// The locks lie in a folder that only the user can write into; never in
// one that another account could have made or opened to others.
TEST(RuntimeFolder, IsAFolderOnlyTheUserCanWriteInto) {
    TempFolder base{"gw-linux"};
    const std::string b = base.path().string();
    struct Case {
        const char* name;
        std::string runtime;  // XDG_RUNTIME_DIR; empty: unset
        fs::perms runtimeMode;
        std::string expected;
    };
    // The mode is given to the run folder in each case, even where the variable names something
    // else. So the link is refused although its target is private, and 0755 passes because others
    // may read but not write.
    const Case cases[] = {
        {"its own runtime folder", b + "/run", fs::perms::owner_all, b + "/run"},
        {"a runtime folder others may read", b + "/run", fs::perms(0755), b + "/run"},
        {"a runtime folder others may write into", b + "/run", fs::perms(0777), b + "/home/.cache/gravewaltz"},
        {"a runtime folder that is a link", b + "/link", fs::perms::owner_all, b + "/home/.cache/gravewaltz"},
        {"a relative runtime folder", "run", fs::perms::owner_all, b + "/home/.cache/gravewaltz"},
        {"no runtime folder", "", fs::perms::owner_all, b + "/home/.cache/gravewaltz"},
    };
    for (const auto& c : cases) {
        // Removing the home folder each turn makes RuntimeFolder create the fallback anew, so the
        // mode checked below is the one it was created with.
        fs::remove_all(b + "/home");
        fs::create_directories(b + "/home");
        fs::create_directories(b + "/run");
        // The run folder survives from turn to turn, so its mode is set each time; otherwise the
        // 0777 of one case would reach the next.
        fs::permissions(b + "/run", c.runtimeMode);
        if (!fs::exists(b + "/link")) fs::create_directory_symlink(b + "/run", b + "/link");
        // With XDG_CACHE_HOME unset the fallback follows from HOME, giving home/.cache/gravewaltz.
        ScopedEnv env{{"XDG_RUNTIME_DIR", c.runtime}, {"XDG_CACHE_HOME", ""}, {"HOME", b + "/home"}};
        EXPECT_EQ(RuntimeFolder(), c.expected) << c.name;
        if (c.expected.find("/home/") != std::string::npos) {
            // The mask keeps the set-id and sticky bits too, so the mode must be exactly 0700.
            EXPECT_EQ(fs::status(c.expected).permissions() & fs::perms::all, fs::perms::owner_all) << c.name;
        }
    }
}

TEST(RuntimeFolder, ALockThatIsALinkIsNotOpened) {
    TempFolder runtime{"gw-linux"};
    // The folder itself has to be acceptable, so that the refusal below can only come from the
    // link.
    fs::permissions(runtime.path(), fs::perms::owner_all);
    const std::string elsewhere = runtime.path().string() + "/elsewhere";
    std::ofstream(elsewhere) << "keep";
    fs::create_symlink(elsewhere, runtime.path() / "gravewaltz.lock");
    ScopedEnv env{{"XDG_RUNTIME_DIR", runtime.path().string()}};
    EXPECT_EQ(OpenRuntimeFile("gravewaltz.lock"), -1);
    // An ordinary name in the same folder opens, which shows that the link and not the folder was
    // refused.
    const int fd = OpenRuntimeFile("other.lock");
    EXPECT_GE(fd, 0);
    if (fd >= 0) close(fd);
    // The target still holds its text, so the refused open neither emptied nor overwrote it.
    std::ifstream in(elsewhere);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "keep");
}

// One player per display: the second instance waits; when the first ends it
// takes the role and the position the first one left.
TEST(MusicRole, PassesToTheNextInstanceWithThePosition) {
    TempFolder runtime{"gw-linux"};
    fs::permissions(runtime.path(), fs::perms::owner_all);
    ScopedEnv env{{"XDG_RUNTIME_DIR", runtime.path().string()}, {"DISPLAY", ":77.0"}};
    static char name[] = "gravewaltz";
    static char* argv[] = {name, nullptr};
    // Built outside the block so that it outlives the first instance and can take over from it.
    LinuxPlatform second(1, argv);
    std::int16_t position = 0;
    {
        LinuxPlatform first(1, argv);
        EXPECT_TRUE(first.TakeMusicRole(position));
        EXPECT_EQ(position, 0);
        first.RecordMusicPosition(3);
        ScopedEnv otherScreen{{"DISPLAY", ":77.1"}};  // another screen of the same display
        EXPECT_FALSE(second.TakeMusicRole(position));
        // The holder may ask again and keeps the role.
        EXPECT_TRUE(first.TakeMusicRole(position));
    }
    // This instance already asked in vain while the first one played, so the recorded 3 is handed
    // over. In AFreshStartBeginsThePlaylistAfresh the later instance never waited and gets 0.
    EXPECT_TRUE(second.TakeMusicRole(position));
    EXPECT_EQ(position, 3);
    ScopedEnv otherDisplay{{"DISPLAY", ":78"}};
    LinuxPlatform elsewhere(1, argv);
    EXPECT_TRUE(elsewhere.TakeMusicRole(position));
}

// A display goes by what it is: local or a host's, and its number; the
// screen and the way it is written do not count.
TEST(DisplayIdentity, NamesADisplayByWhatItIs) {
    // The last colon parts host from number, the number loses leading zeros and the host becomes
    // lower case. Names that do not parse keep their text, with colons, slashes and brackets
    // turned into underscores: "[::1]" gives "___1_" and ":6.a/b" gives "_6.a_b".
    const std::pair<const char*, const char*> cases[] = {
        {":6", "local-6"},
        {"unix:6", "local-6"},
        {":6.0", "local-6"},
        {":6.1", "local-6"},
        {"unix:6.1", "local-6"},
        {"unix/:6", "local-6"},
        {":06", "local-6"},
        {":0", "local-0"},
        {"host:6", "host-host-6"},
        {"Host:6.2", "host-host-6"},
        {"tcp/host:6", "host-host-6"},
        {"host.example.org:6", "host-host.example.org-6"},
        {"localhost:10", "host-localhost-10"},  // a TCP display, as ssh forwards: not the local :10
        {"host:7", "host-host-7"},
        {"[::1]:6", "host-___1_-6"},
        {"", ""},
        {"weird", "weird"},
        {":x", "_x"},
        {":6.a/b", "_6.a_b"},
    };
    for (const auto& [display, identity] : cases) EXPECT_EQ(DisplayIdentity(display), identity) << display;
}

// With no X display named, the Wayland display names the session; an X
// display, XWayland's too, goes first.
TEST(DisplayIdentity, NamesAWaylandDisplayWhenNoXDisplayIsNamed) {
    struct Case {
        const char* display;
        const char* wayland;
        const char* identity;
    };
    // Of a socket path only the last part counts, and with neither variable named the result falls
    // back to wayland-0.
    const Case cases[] = {
        {nullptr, "wayland-1", "wayland-wayland-1"},
        {"", "wayland-1", "wayland-wayland-1"},
        {nullptr, "/run/user/1000/wayland-1", "wayland-wayland-1"},
        {nullptr, nullptr, "wayland-wayland-0"},
        {nullptr, "odd name", "wayland-odd_name"},
        {":0", "wayland-1", "local-0"},
    };
    for (const Case& c : cases) {
        // Unset variables are passed as empty strings, so the function sees no difference between
        // the two.
        EXPECT_EQ(SessionDisplayIdentity({c.display ? c.display : "", c.wayland ? c.wayland : ""}), c.identity)
            << (c.display ? c.display : "(unset)") << " " << (c.wayland ? c.wayland : "(unset)");
    }
}

// Two instances on one display named two ways share one player; another
// host's display of the same number has a player of its own.
TEST(MusicRole, OneDisplayNamedTwoWaysHasOnePlayer) {
    TempFolder runtime{"gw-linux"};
    fs::permissions(runtime.path(), fs::perms::owner_all);
    ScopedEnv env{{"XDG_RUNTIME_DIR", runtime.path().string()}, {"DISPLAY", ":77"}};
    static char name[] = "gravewaltz";
    static char* argv[] = {name, nullptr};
    std::int16_t position = 0;
    LinuxPlatform first(1, argv);
    // An ASSERT, because the refusals below mean something only while this instance holds the role
    // to the end of the test.
    ASSERT_TRUE(first.TakeMusicRole(position));
    for (const char* other : {"unix:77", ":77.1", "unix:77.0"}) {
        ScopedEnv named{{"DISPLAY", other}};
        LinuxPlatform second(1, argv);
        EXPECT_FALSE(second.TakeMusicRole(position)) << other;
    }
    // The identities differ, host-otherhost-77 against local-77, so the role is free although the
    // first instance still plays.
    ScopedEnv remote{{"DISPLAY", "otherhost:77"}};
    LinuxPlatform elsewhere(1, argv);
    EXPECT_TRUE(elsewhere.TakeMusicRole(position));
}

TEST(MusicRole, AFreshStartBeginsThePlaylistAfresh) {
    TempFolder runtime{"gw-linux"};
    fs::permissions(runtime.path(), fs::perms::owner_all);
    ScopedEnv env{{"XDG_RUNTIME_DIR", runtime.path().string()}, {"DISPLAY", ":77.0"}};
    static char name[] = "gravewaltz";
    static char* argv[] = {name, nullptr};
    {
        LinuxPlatform earlier(1, argv);
        std::int16_t position = 0;
        ASSERT_TRUE(earlier.TakeMusicRole(position));
        earlier.RecordMusicPosition(4);
    }
    // The position an earlier run left in the lock file is no hand-over:
    // nobody played while this instance waited.
    LinuxPlatform later(1, argv);
    // Starts at 0, so the check below fails only if the 4 left by the earlier run is handed out.
    std::int16_t position = 0;
    EXPECT_TRUE(later.TakeMusicRole(position));
    EXPECT_EQ(position, 0);
}

TEST(CommandLine, JoinsTheArgumentsWithBlanks) {
    static char a0[] = "gravewaltz", a1[] = "/p", a2[] = "1234";
    static char* argv[] = {a0, a1, a2, nullptr};
    // The count of 3 includes the program name, which the joined text leaves out.
    LinuxPlatform platform(3, argv);
    EXPECT_EQ(platform.CommandLine(), "/p 1234");
}

}  // namespace
}  // namespace gw

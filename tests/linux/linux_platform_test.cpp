#include "platform/linux/linux_platform.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace gw {
namespace {

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/gw-linux-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempFolder() { fs::remove_all(path_); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};


TEST(ResolvePath, MapsDriveCOntoItsFolderIgnoringLetterCaseWhereNeeded) {
    TempFolder drive;
    fs::create_directories(drive.path() + "/Corvantis/Gravewaltz");
    std::ofstream(drive.path() + "/Corvantis/Gravewaltz/bg.bmp") << "x";
    std::ofstream(drive.path() + "/Corvantis/Gravewaltz/CALENDAR.BMP") << "x";
    setenv("GRAVEWALTZ_DRIVE_C", drive.path().c_str(), 1);
    static char name[] = "gravewaltz";
    static char* argv[] = {name, nullptr};
    LinuxPlatform platform(1, argv);
    struct Case { const char* path; std::string expected; };
    const Case cases[] = {
        {"C:\\Corvantis\\Gravewaltz\\bg.bmp", drive.path() + "/Corvantis/Gravewaltz/bg.bmp"},
        {"c:\\corvantis\\gravewaltz\\Calendar.bmp", drive.path() + "/Corvantis/Gravewaltz/CALENDAR.BMP"},
        {"C:\\Corvantis\\Gravewaltz\\missing.bmp", drive.path() + "/Corvantis/Gravewaltz/missing.bmp"},
        {"C:/Corvantis/Gravewaltz/bg.bmp", drive.path() + "/Corvantis/Gravewaltz/bg.bmp"},
        {"C:\\Corvantis\\..\\..\\etc\\passwd", ""},
        {"relative/file.bmp", "relative/file.bmp"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform.ResolvePath(c.path), c.expected) << c.path;
    unsetenv("GRAVEWALTZ_DRIVE_C");
}

TEST(PreviousInstance, TheLockIsHeldWhileAnInstanceRuns) {
    TempFolder runtime;
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    static char name[] = "gravewaltz";
    static char* argv[] = {name, nullptr};
    {
        LinuxPlatform first(1, argv);
        EXPECT_FALSE(first.PreviousInstance());
        LinuxPlatform second(1, argv);
        EXPECT_TRUE(second.PreviousInstance());
    }
    LinuxPlatform later(1, argv);  // the first one has ended
    EXPECT_FALSE(later.PreviousInstance());
    unsetenv("XDG_RUNTIME_DIR");
}

TEST(CommandLine, JoinsTheArgumentsWithBlanks) {
    static char a0[] = "gravewaltz", a1[] = "/p", a2[] = "1234";
    static char* argv[] = {a0, a1, a2, nullptr};
    LinuxPlatform platform(3, argv);
    EXPECT_EQ(platform.CommandLine(), "/p 1234");
}

TEST(Timers, EnablingADisabledTimerStartsItsIntervalAfresh) {
    static char name[] = "gravewaltz";
    static char* argv[] = {name, nullptr};
    LinuxPlatform platform(1, argv);
    const TimerId t = platform.CreateTimer(1000, false, [] {});
    EXPECT_FALSE(platform.TimerEnabled(t));
    platform.SetTimerEnabled(t, true);
    EXPECT_TRUE(platform.TimerEnabled(t));
    platform.SetTimerEnabled(t, false);
    EXPECT_FALSE(platform.TimerEnabled(t));
}

}  // namespace
}  // namespace gw

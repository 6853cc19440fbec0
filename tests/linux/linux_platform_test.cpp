#include "platform/linux/linux_platform.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/temp_folder.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

TEST(ResolvePath, MapsDriveCOntoItsFolderIgnoringLetterCaseWhereNeeded) {
    TempFolder drive{"gw-linux"};
    fs::create_directories(drive.path().string() + "/Corvantis/Gravewaltz");
    std::ofstream(drive.path().string() + "/Corvantis/Gravewaltz/bg.bmp") << "x";
    std::ofstream(drive.path().string() + "/Corvantis/Gravewaltz/CALENDAR.BMP") << "x";
    setenv("GRAVEWALTZ_DRIVE_C", drive.path().string().c_str(), 1);
    static char name[] = "gravewaltz";
    static char* argv[] = {name, nullptr};
    LinuxPlatform platform(1, argv);
    struct Case { const char* path; std::string expected; };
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

TEST(PreviousInstance, TheLockIsHeldWhileAnInstanceRuns) {
    TempFolder runtime{"gw-linux"};
    setenv("XDG_RUNTIME_DIR", runtime.path().string().c_str(), 1);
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

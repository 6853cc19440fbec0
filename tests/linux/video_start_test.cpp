// Starting the saver's video on an X server of the test's own
// (tools/with-display.sh) where no session bus is known: no bus is started
// for the display (libdbus would run dbus-launch, which owns a selection on
// the display for as long as its bus lives), and the environment the saver
// was given stays as it was. Skipped without an X display.
#include <gtest/gtest.h>
// After the test framework: X11's headers define None.
#include <X11/Xlib.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/linux/linux_platform.h"
#include "tests/temp_folder.h"

namespace gw {
namespace {

// The selection by which dbus-launch finds the bus it started for a display.
std::string AutolaunchSelection() {
    std::string machine;
    for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream in(file);
        if (in >> machine) break;
    }
    const passwd* user = getpwuid(getuid());
    if (machine.empty() || user == nullptr) return "";
    return std::string("_DBUS_SESSION_BUS_SELECTION_") + user->pw_name + "_" + machine;
}

TEST(VideoStart, StartsNoSessionBusAndLeavesTheEnvironmentAsItWas) {
    const char* display = std::getenv("DISPLAY");
    Display* x = display != nullptr ? XOpenDisplay(nullptr) : nullptr;
    if (x == nullptr) GTEST_SKIP() << "no X display";
    const std::string selection = AutolaunchSelection();
    if (selection.empty()) {
        XCloseDisplay(x);
        GTEST_SKIP() << "no machine id";
    }
    const Atom atom = XInternAtom(x, selection.c_str(), False);
    ASSERT_EQ(XGetSelectionOwner(x, atom), static_cast<Window>(None)) << "a bus runs for this display already";

    TempFolder runtime{"gw-video"};  // holds no bus
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("XCOMPOSEFILE", "/the/user/s/own", 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    {
        char name[] = "gravewaltz";
        char mode[] = "/s";
        char* argv[] = {name, mode, nullptr};
        LinuxPlatform platform(2, argv);
        EXPECT_EQ(platform.DisplayProblem(DisplayUse::Saver), "");
        EXPECT_STREQ(std::getenv("XCOMPOSEFILE"), "/the/user/s/own");
    }
    EXPECT_EQ(XGetSelectionOwner(x, atom), static_cast<Window>(None)) << "a session bus was started for the display";
    XCloseDisplay(x);
}

}  // namespace
}  // namespace gw

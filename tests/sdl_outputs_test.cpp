// The saver's window laid over the display by SdlOutputs, on an X server of
// the test's own (tools/with-display.sh): with no window manager the window
// placed by hand is the full screen, and it is shown as a plain window (SDL
// would wait 100 ms for an answer to a full-screen request there each time
// the window is shown); a window manager is asked for full screen.
// Skipped without an X display.
#include <gtest/gtest.h>
// After the test framework: X11's headers define None.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>

#include "platform/linux/sdl_outputs.h"

namespace gw {
namespace {

class SdlOutputsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "x11", 1);
        if (std::getenv("DISPLAY") == nullptr || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            GTEST_SKIP() << "no X display";
        }
        // As the saver makes its window (linux_windows.cpp).
        window_ = SDL_CreateWindow("outputs test", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                                   SDL_WINDOW_HIDDEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(window_, &info));
        display_ = info.info.x11.display;
        xWindow_ = info.info.x11.window;
        ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds_), 0);
    }
    void TearDown() override {
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        if (display_ != nullptr) {
            XDeleteProperty(display_, DefaultRootWindow(display_),
                            XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False));
            XSync(display_, False);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool AskedForFullScreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

    SDL_Window* window_ = nullptr;
    Display* display_ = nullptr;
    Window xWindow_ = 0;
    SDL_Rect bounds_{};
};

TEST_F(SdlOutputsTest, WithoutAWindowManagerTheWindowPlacedOverTheDisplayIsShownPlain) {
    const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", True);
    if (check != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data);
        if (data != nullptr) XFree(data);
        if (count > 0) GTEST_SKIP() << "a window manager runs on this display";
    }
    SdlOutputs outputs(window_);
    outputs.Cover();
    SDL_ShowWindow(window_);
    EXPECT_FALSE(AskedForFullScreen());

    XWindowAttributes attributes{};
    ASSERT_NE(XGetWindowAttributes(display_, xWindow_, &attributes), 0);
    Window child = 0;
    int x = -1, y = -1;
    XTranslateCoordinates(display_, xWindow_, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    EXPECT_EQ(attributes.map_state, IsViewable);
    EXPECT_EQ(x, bounds_.x);
    EXPECT_EQ(y, bounds_.y);
    EXPECT_EQ(attributes.width, bounds_.w);
    EXPECT_EQ(attributes.height, bounds_.h);
}

TEST_F(SdlOutputsTest, AWindowManagerIsAskedForFullScreen) {
    // A window manager names its check window on the root.
    const Window checkWindow = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    XChangeProperty(display_, DefaultRootWindow(display_), XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False),
                    XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&checkWindow), 1);
    XSync(display_, False);
    SdlOutputs outputs(window_);
    outputs.Cover();
    EXPECT_TRUE(AskedForFullScreen());
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    EXPECT_EQ(w, bounds_.w);
    EXPECT_EQ(h, bounds_.h);
    XDestroyWindow(display_, checkWindow);
}

}  // namespace
}  // namespace gw

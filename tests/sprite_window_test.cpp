// The sprite surface drawing into a real SDL window. SDL's offscreen video
// driver gives windows with a framebuffer and no display, so this runs on a
// headless machine too; it is skipped where SDL has no such driver.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "components/composing_surface.h"
#include "platform/linux/sdl_renderer.h"

namespace gw {
namespace {

class WindowSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no offscreen video: " << SDL_GetError();
        window_ = SDL_CreateWindow("surface test", 0, 0, 640, 480, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        surface_.reset();
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void Open(PresentMode mode) {
        auto renderer = std::make_unique<SdlRenderer>(window_, mode);
        sdl_ = renderer.get();
        surface_ = std::make_unique<ComposingSurface>(std::move(renderer), nullptr, nullptr);
        ASSERT_TRUE(surface_->OpenSession(1024, 768, 24, ""));
    }

    // The colour of a pixel of the window, red + 256 * green + 65536 * blue.
    std::int32_t WindowPixel(int x, int y) {
        SDL_Surface* s = SDL_GetWindowSurface(window_);
        if (s == nullptr || x >= s->w || y >= s->h) return -1;
        const Uint32 p = reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch)[x];
        Uint8 r = 0, g = 0, b = 0;
        SDL_GetRGB(p, s->format, &r, &g, &b);
        return r | (g << 8) | (b << 16);
    }

    SDL_Window* window_ = nullptr;
    SdlRenderer* sdl_ = nullptr;
    std::unique_ptr<ComposingSurface> surface_;
};

TEST_F(WindowSurfaceTest, SessionCoversTheDisplayAndShowsEveryFrame) {
    Open(PresentMode::Surface);
    SDL_Rect display{};
    SDL_GetDisplayBounds(0, &display);
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    EXPECT_EQ(w, display.w);
    EXPECT_EQ(h, display.h);

    surface_->ClearScreen(0x0000FF);  // red
    surface_->Flip();
    EXPECT_EQ(WindowPixel(10, 10), 0x0000FF);
    EXPECT_EQ(WindowPixel(1000, 700), 0x0000FF);

    surface_->ClearScreen(0xFF0000);  // blue
    surface_->SetFont("Arial", 40, 30, false, false, false);
    surface_->DrawText("Boo", 100, 100, 0x00FFFF);
    surface_->Flip();
    EXPECT_EQ(WindowPixel(10, 10), 0xFF0000);
    // The window shows exactly what was composed.
    for (int y = 90; y < 160; y += 3) {
        for (int x = 90; x < 200; x += 3) ASSERT_EQ(WindowPixel(x, y), sdl_->ReadPixel(x, y)) << x << "," << y;
    }
}

TEST_F(WindowSurfaceTest, ExposedWindowIsShownWholeAgain) {
    Open(PresentMode::Surface);
    surface_->ClearScreen(0x00FF00);
    surface_->Flip();
    // Something else scribbles over the window; an expose event follows.
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    SDL_FillRect(s, nullptr, 0);
    SDL_Event expose{};
    expose.type = SDL_WINDOWEVENT;
    expose.window.event = SDL_WINDOWEVENT_EXPOSED;
    expose.window.windowID = SDL_GetWindowID(window_);
    SDL_PushEvent(&expose);
    SDL_PumpEvents();
    surface_->ClearScreen(0x00FF00);
    surface_->Flip();  // nothing changed in the frame, yet the window is drawn again, whole
    EXPECT_EQ(surface_->LastPresented(), (std::vector<Box>{Box{0, 0, 1024, 768}}));
    EXPECT_EQ(WindowPixel(500, 400), 0x00FF00);
}

TEST_F(WindowSurfaceTest, SoftwareRendererOpensAndPresents) {
    Open(PresentMode::Software);
    for (int i = 0; i < 3; ++i) {
        surface_->ClearScreen(i * 40);
        surface_->Flip();
    }
    surface_->CloseSession();
    EXPECT_EQ(sdl_->BackBuffer(), nullptr);
}

// Two windows of other sizes, as over two monitors: each frame, composed
// once, shows in both, letterboxed to each, the changed parts included.
TEST_F(WindowSurfaceTest, EveryWindowShowsTheFrameLetterboxedToItsSize) {
    SDL_Window* wide = SDL_CreateWindow("wide", 0, 0, 1600, 900, SDL_WINDOW_HIDDEN);
    SDL_Window* tall = SDL_CreateWindow("tall", 0, 0, 600, 1000, SDL_WINDOW_HIDDEN);
    ASSERT_NE(wide, nullptr);
    ASSERT_NE(tall, nullptr);
    {
        auto renderer = std::make_unique<SdlRenderer>(std::vector<SDL_Window*>{wide, tall}, PresentMode::Surface);
        ComposingSurface surface(std::move(renderer), nullptr, nullptr);
        ASSERT_TRUE(surface.OpenSession(1024, 768, 32, ""));
        const auto pixel = [](SDL_Window* window, int x, int y) {
            SDL_Surface* s = SDL_GetWindowSurface(window);
            const Uint32 p = reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(s->pixels) +
                                                             y * s->pitch)[x];
            Uint8 r = 0, g = 0, b = 0;
            SDL_GetRGB(p, s->format, &r, &g, &b);
            return r | (g << 8) | (b << 16);
        };
        surface.ClearScreen(0x0000FF);
        surface.Flip();
        // 1600 x 900: the frame is 1200 x 900 with bars of 200 at the sides;
        // 600 x 1000: it is 600 x 450 with bars of 275 above and below.
        EXPECT_EQ(pixel(wide, 100, 450), 0);
        EXPECT_EQ(pixel(wide, 800, 450), 0x0000FF);
        EXPECT_EQ(pixel(wide, 1500, 450), 0);
        EXPECT_EQ(pixel(tall, 300, 100), 0);
        EXPECT_EQ(pixel(tall, 300, 500), 0x0000FF);
        EXPECT_EQ(pixel(tall, 300, 900), 0);
        // A later frame, presented as the parts that changed, reaches both.
        surface.ClearScreen(0x00FF00);
        surface.Flip();
        ASSERT_FALSE(surface.LastPresented().empty());
        EXPECT_EQ(pixel(wide, 800, 450), 0x00FF00);
        EXPECT_EQ(pixel(tall, 300, 500), 0x00FF00);
        EXPECT_EQ(pixel(wide, 100, 450), 0);
        EXPECT_EQ(pixel(tall, 300, 900), 0);
    }
    SDL_DestroyWindow(wide);
    SDL_DestroyWindow(tall);
}

TEST_F(WindowSurfaceTest, NoWindowNoSession) {
    surface_ = std::make_unique<ComposingSurface>(std::make_unique<SdlRenderer>(nullptr, PresentMode::Surface), nullptr,
                                                  nullptr);
    EXPECT_FALSE(surface_->OpenSession(1024, 768, 24, ""));
}

}  // namespace
}  // namespace gw

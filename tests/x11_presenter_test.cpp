// Frames shown through the X server's shared memory: what the window shows,
// read back from the server, is exactly the composed frame, letterboxed by
// the scaler's map where the window has another size (the server scales
// those), with black bars, after a whole frame and after changed parts.
// Needs an X display (tools/with-display.sh); skipped without one.
#include <gtest/gtest.h>
// After the test framework: X11's headers define None.
#include <SDL.h>
#include <SDL_syswm.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "components/composing_surface.h"
#include "platform/linux/letterbox_scaler.h"
#include "platform/linux/sdl_convert.h"
#include "platform/linux/sdl_presenter.h"
#include "platform/linux/sdl_renderer.h"
#include "platform/linux/x11_presenter.h"

namespace gw {
namespace {

struct WindowCase {
    int w, h, bitsPerPixel;
    friend void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.w << "x" << c.h << "x" << c.bitsPerPixel; }
};

class X11PresenterTest : public ::testing::TestWithParam<WindowCase> {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "x11", 1);
        if (std::getenv("DISPLAY") == nullptr || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            GTEST_SKIP() << "no X display";
        }
        const WindowCase& c = GetParam();
        window_ = SDL_CreateWindow("x11 presenter test", 0, 0, c.w, c.h, SDL_WINDOW_BORDERLESS);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(window_, &info));
        xWindow_ = static_cast<std::uint32_t>(info.info.x11.window);
        sdlDisplay_ = info.info.x11.display;
        reader_ = xcb_connect(nullptr, nullptr);  // $DISPLAY, as SDL
        ASSERT_EQ(xcb_connection_has_error(reader_), 0);
    }
    void TearDown() override {
        surface_.reset();
        if (reader_ != nullptr) xcb_disconnect(reader_);
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // The window's pixels as the server has them.
    std::vector<std::uint32_t> WindowPixels(int w, int h) {
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            reader_,
            xcb_get_image(reader_, XCB_IMAGE_FORMAT_Z_PIXMAP, xWindow_, 0, 0, static_cast<std::uint16_t>(w),
                          static_cast<std::uint16_t>(h), ~0u),
            nullptr);
        std::vector<std::uint32_t> out;
        if (reply == nullptr) return out;
        const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply));
        out.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        std::free(reply);
        for (std::uint32_t& p : out) p &= 0xFFFFFFu;
        return out;
    }

    // What the window must show: the back buffer scaled by the scaler's
    // map, black around it.
    std::vector<std::uint32_t> Expected(SDL_Surface* back, int w, int h) {
        SDL_Surface* source = SDL_ConvertSurfaceFormat(back, SDL_PIXELFORMAT_RGB888, 0);
        SDL_Surface* window = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
        SDL_FillRect(window, nullptr, 0);
        LetterboxScaler scaler;
        scaler.Resize(w, h, back->w, back->h);
        scaler.Copy(source, window, Box{0, 0, back->w, back->h});
        std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        for (int y = 0; y < h; ++y) {
            std::memcpy(out.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w),
                        static_cast<const std::uint8_t*>(window->pixels) + y * window->pitch,
                        static_cast<std::size_t>(w) * 4);
        }
        for (std::uint32_t& p : out) p &= 0xFFFFFFu;
        SDL_FreeSurface(window);
        SDL_FreeSurface(source);
        return out;
    }

    // A 1024 x 768 session of surface_ over the X server's shared memory in
    // the window; its renderer, or null when it cannot open.
    SdlRenderer* OpenSurface(int bitsPerPixel) {
        std::string why;
        if (MakeX11Presenter(window_, 1024, 768, why) == nullptr) {
            ADD_FAILURE() << why;
            return nullptr;
        }
        auto renderer = std::make_unique<SdlRenderer>(std::vector<SDL_Window*>{window_}, PresentMode::Surface);
        SdlRenderer* sdl = renderer.get();
        surface_ = std::make_unique<ComposingSurface>(std::move(renderer), nullptr, nullptr);
        return surface_->OpenSession(1024, 768, bitsPerPixel, "") ? sdl : nullptr;
    }

    SDL_Window* window_ = nullptr;
    std::uint32_t xWindow_ = 0;
    Display* sdlDisplay_ = nullptr;  // SDL's own connection
    xcb_connection_t* reader_ = nullptr;
    std::unique_ptr<ComposingSurface> surface_;
};

// Counts the pixels that differ and reports the first.
::testing::AssertionResult SamePixels(const std::vector<std::uint32_t>& got, const std::vector<std::uint32_t>& want,
                                      int w) {
    if (got.size() != want.size()) return ::testing::AssertionFailure() << "read " << got.size() << " pixels";
    std::size_t wrong = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i] != want[i] && wrong++ == 0) first = i;
    }
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels differ, the first at " << first % w << "," << first / w
                                         << ": " << std::hex << got[first] << " for " << want[first];
}

TEST_P(X11PresenterTest, WindowShowsTheFrameExactly) {
    const WindowCase& c = GetParam();
    SdlRenderer* sdl = OpenSurface(c.bitsPerPixel);
    ASSERT_NE(sdl, nullptr);

    // Coloured bands over the whole frame, then a frame where only two
    // parts change: a band of text and a box.
    const auto frame = [&](std::int32_t shift) {
        surface_->ClearScreen(0x204060);
        surface_->SetFont("", 60, 700, false, false, false);
        for (int row = 0; row < 12; ++row) {
            surface_->DrawText("Gravewaltz 0123456789", 7 + (row == 3 ? shift : 0), row * 64,
                               static_cast<std::int32_t>(0x10305u * static_cast<std::uint32_t>(row + 1)) & 0xFFFFFF);
        }
        surface_->Flip();
    };
    frame(0);
    frame(0);  // the same frame: shows nothing, once the server has read the first
    SDL_Surface* back = sdl->BackBuffer();
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(SamePixels(WindowPixels(c.w, c.h), Expected(back, c.w, c.h), c.w));

    frame(13);
    ASSERT_FALSE(surface_->LastPresented().empty());
    EXPECT_LT(surface_->LastPresented().front().Area(), 1024 * 768 / 4);
    frame(13);
    EXPECT_TRUE(SamePixels(WindowPixels(c.w, c.h), Expected(back, c.w, c.h), c.w));
}

// What another window uncovers is shown again by the next frame, also when
// nothing in the scene changed, and nothing more: a part of the window
// drawn over by someone else and not uncovered keeps what was drawn.
TEST_P(X11PresenterTest, AnUncoveredPartIsShownAgainAndOnlyIt) {
    const WindowCase& c = GetParam();
    SdlRenderer* sdl = OpenSurface(c.bitsPerPixel);
    ASSERT_NE(sdl, nullptr);
    const auto frame = [&] {
        surface_->ClearScreen(0x204060);
        surface_->SetFont("", 60, 700, false, false, false);
        for (int row = 0; row < 12; ++row) surface_->DrawText("Gravewaltz 0123456789", 7, row * 64, 0xE0C020);
        surface_->Flip();
    };
    // The window's own events from its making (shown, exposed) first.
    std::free(xcb_get_input_focus_reply(reader_, xcb_get_input_focus(reader_), nullptr));
    XSync(sdlDisplay_, False);
    SDL_PumpEvents();
    frame();
    frame();
    SDL_Surface* back = sdl->BackBuffer();
    ASSERT_NE(back, nullptr);
    const std::vector<std::uint32_t> shown = Expected(back, c.w, c.h);
    ASSERT_TRUE(SamePixels(WindowPixels(c.w, c.h), shown, c.w));

    // Two parts drawn over by another client; the server reports the first
    // as exposed, as when a window that lay there goes.
    const std::uint32_t red = 0xFF0000;
    const xcb_gcontext_t gc = xcb_generate_id(reader_);
    xcb_create_gc(reader_, gc, xWindow_, XCB_GC_FOREGROUND, &red);
    // Both lie inside the picture (an exposure that reaches into the bars
    // shows the window whole).
    const auto cx = static_cast<std::int16_t>(c.w / 2);
    const auto cy = static_cast<std::int16_t>(c.h / 2);
    const xcb_rectangle_t uncovered{static_cast<std::int16_t>(cx - 120), static_cast<std::int16_t>(cy - 90), 120, 90};
    const xcb_rectangle_t kept{static_cast<std::int16_t>(cx + 40), static_cast<std::int16_t>(cy + 30), 50, 40};
    const xcb_rectangle_t both[] = {uncovered, kept};
    xcb_poly_fill_rectangle(reader_, xWindow_, gc, 2, both);
    xcb_expose_event_t expose{};
    expose.response_type = XCB_EXPOSE;
    expose.window = xWindow_;
    expose.x = uncovered.x;
    expose.y = uncovered.y;
    expose.width = uncovered.width;
    expose.height = uncovered.height;
    xcb_send_event(reader_, 0, xWindow_, XCB_EVENT_MASK_EXPOSURE, reinterpret_cast<const char*>(&expose));
    xcb_free_gc(reader_, gc);
    // After a round trip the server has drawn and sent everything; one on
    // SDL's own connection too, since the server may write the event there
    // only after this connection's reply.
    std::free(xcb_get_input_focus_reply(reader_, xcb_get_input_focus(reader_), nullptr));
    XSync(sdlDisplay_, False);
    SDL_PumpEvents();
    frame();  // the same frame: only the uncovered part is shown
    // The presenter sends on a connection of its own, and the renderer waits
    // for the server to have shown a frame only as the next one begins: that
    // one changes nothing, so what the window holds is that of the frame above.
    frame();

    const std::vector<std::uint32_t> now = WindowPixels(c.w, c.h);
    ASSERT_EQ(now.size(), shown.size());
    std::size_t wrongUncovered = 0;
    std::size_t redKept = 0;
    for (int y = 0; y < c.h; ++y) {
        for (int x = 0; x < c.w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(c.w) + x;
            const bool inUncovered = x >= uncovered.x && x < uncovered.x + uncovered.width && y >= uncovered.y &&
                                     y < uncovered.y + uncovered.height;
            const bool inKept = x >= kept.x && x < kept.x + kept.width && y >= kept.y && y < kept.y + kept.height;
            if (inUncovered && now[i] != shown[i]) ++wrongUncovered;
            if (inKept && now[i] == red) ++redKept;
        }
    }
    EXPECT_EQ(wrongUncovered, 0u);
    EXPECT_EQ(redKept, std::size_t{kept.width} * kept.height);
}

TEST_P(X11PresenterTest, ChangedPartsApartLeaveThePixelsBetweenThemAsShown) {
    const WindowCase& c = GetParam();
    // The saver's buffer, and a small one that each window shows over four
    // times its area (where the presenter sends only the changed runs).
    for (const auto& [w, h] : {std::pair{1024, 768}, std::pair{256, 192}}) {
        SCOPED_TRACE(testing::Message() << "buffer " << w << "x" << h);
        std::string why;
        std::unique_ptr<SdlPresenter> presenter = MakeX11Presenter(window_, w, h, why);
        ASSERT_NE(presenter, nullptr) << why;
        SDL_Surface* image = presenter->DirectTarget(w, h, SDL_PIXELFORMAT_RGB888);
        ASSERT_NE(image, nullptr);
        const auto fill = [&](const SDL_Rect& r, std::uint32_t colour) { SDL_FillRect(image, &r, colour); };
        fill(SDL_Rect{0, 0, w, h}, 0x336699);
        fill(SDL_Rect{w / 10, h / 8, w / 3, h / 4}, 0x884422);
        presenter->Present(image, {}, true);
        // As the renderer asks before each frame: the server has read the image.
        ASSERT_EQ(presenter->DirectTarget(w, h, SDL_PIXELFORMAT_RGB888), image);
        SDL_Surface* shown = SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_RGB888, 0);
        ASSERT_NE(shown, nullptr);

        // Three parts far apart change, one of them only in a few pixels;
        // the image changes between them too, where nothing is presented.
        const std::vector<Box> parts{Box{8, 8, 40, 30}, Box{w - 60, 20, 50, 60}, Box{w / 2, h - 70, 30, 60}};
        fill(SDL_Rect{0, 0, w, h}, 0x11EE22);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const Box& part = parts[i];
            SDL_Rect r = ToSdlRect(part);
            if (i != 1) {
                fill(r, 0xEE2211);
            } else {
                SDL_BlitSurface(shown, &r, image, &r);
            }
            fill(SDL_Rect{part.x + 1, part.y + 2, 3, 4}, 0x2211EE);
            fill(SDL_Rect{part.x + part.w - 2, part.y + part.h - 1, 2, 1}, 0x2211EE);
            SDL_BlitSurface(image, &r, shown, &r);
        }
        presenter->Present(image, parts, false);
        ASSERT_EQ(presenter->DirectTarget(w, h, SDL_PIXELFORMAT_RGB888), image);
        EXPECT_TRUE(SamePixels(WindowPixels(c.w, c.h), Expected(shown, c.w, c.h), c.w));

        // The same parts again, unchanged: the window keeps its pixels.
        presenter->Present(image, parts, false);
        ASSERT_EQ(presenter->DirectTarget(w, h, SDL_PIXELFORMAT_RGB888), image);
        EXPECT_TRUE(SamePixels(WindowPixels(c.w, c.h), Expected(shown, c.w, c.h), c.w));
        SDL_FreeSurface(shown);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, X11PresenterTest,
                         ::testing::Values(WindowCase{1024, 768, 24}, WindowCase{1000, 700, 32},
                                           WindowCase{640, 400, 24}, WindowCase{512, 384, 24},
                                           WindowCase{600, 700, 16}));

}  // namespace
}  // namespace gw

// Scaling the back buffer into a window of another size: where the picture
// is written, the black bars, and that copying only the changed parts gives
// the very pixels a full copy gives.
#include "platform/linux/letterbox_scaler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

namespace gw {
namespace {

// Drives a LetterboxScaler between SDL surfaces held in memory, so no real window is needed. A
// 1024 x 768 buffer is painted and copied whole into a window-sized surface, then four boxes of it
// are repainted and copied one by one into that same surface. A second surface gets a single full
// copy of the final buffer, and the two must hold the same pixels. Each case also gives the
// rectangle the first copy must report.
struct PlaceCase {
    int windowW, windowH;
    SDL_Rect place;
    friend void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.windowW << "x" << c.windowH; }
};

SDL_Surface* Make(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    SDL_FillRect(s, nullptr, 0);
    return s;
}

// A pixel's value depends on its x, its y and the seed, so one copied from the wrong place or left
// stale shows up in the comparison. Nothing is clipped: r must lie inside s.
void Paint(SDL_Surface* s, const SDL_Rect& r, std::uint32_t seed) {
    for (int y = r.y; y < r.y + r.h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = r.x; x < r.x + r.w; ++x) {
            row[x] = (static_cast<std::uint32_t>(x) * 2654435761u ^ static_cast<std::uint32_t>(y) * 40503u ^ seed) &
                     0xFFFFFFu;
        }
    }
}

// Compares w * 4 bytes of a row and leaves out the padding up to the pitch. Both surfaces must be
// 32-bit and of one size.
bool SamePixels(const SDL_Surface* a, const SDL_Surface* b) {
    for (int y = 0; y < a->h; ++y) {
        if (std::memcmp(static_cast<const std::uint8_t*>(a->pixels) + y * a->pitch,
                        static_cast<const std::uint8_t*>(b->pixels) + y * b->pitch,
                        static_cast<std::size_t>(a->w) * 4) != 0) {
            return false;
        }
    }
    return true;
}

class LetterboxCopy : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(LetterboxCopy, PartsGiveTheSamePixelsAsAFullCopy) {
    const PlaceCase& c = GetParam();
    SDL_Surface* buffer = Make(1024, 768);
    SDL_Surface* window = Make(c.windowW, c.windowH);
    SDL_Surface* expected = Make(c.windowW, c.windowH);
    LetterboxScaler scaler;
    scaler.Resize(c.windowW, c.windowH, 1024, 768);
    const Box whole{0, 0, 1024, 768};

    Paint(buffer, SDL_Rect{0, 0, 1024, 768}, 1);
    const SDL_Rect written = scaler.Copy(buffer, window, whole);
    EXPECT_EQ(written.x, c.place.x);
    EXPECT_EQ(written.y, c.place.y);
    EXPECT_EQ(written.w, c.place.w);
    EXPECT_EQ(written.h, c.place.h);

    // Parts of odd sizes and places change, then only they are copied.
    const std::vector<Box> parts = {{0, 0, 1, 1}, {475, 299, 101, 81}, {1000, 700, 24, 68}, {3, 500, 333, 7}};
    // The seeds 100 to 103 all differ from the first one, 1, so every pixel of a repainted box
    // changes.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const Box& p = parts[i];
        Paint(buffer, SDL_Rect{p.x, p.y, p.w, p.h}, static_cast<std::uint32_t>(100 + i));
        scaler.Copy(buffer, window, p);
    }
    scaler.Copy(buffer, expected, whole);
    EXPECT_TRUE(SamePixels(window, expected));

    // The bars stay black.
    const auto pixel = [window](int x, int y) {
        return reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(window->pixels) +
                                                      y * window->pitch)[x];
    };
    if (c.place.x > 0) {
        EXPECT_EQ(pixel(c.place.x - 1, c.windowH / 2), 0u);
        EXPECT_EQ(pixel(c.place.x + c.place.w, c.windowH / 2), 0u);
    }
    if (c.place.y > 0) {
        EXPECT_EQ(pixel(c.windowW / 2, c.place.y - 1), 0u);
        EXPECT_EQ(pixel(c.windowW / 2, c.place.y + c.place.h), 0u);
    }
    SDL_FreeSurface(expected);
    SDL_FreeSurface(window);
    SDL_FreeSurface(buffer);
}

// The smaller ratio sets the scale: for 1280 x 720, 720 / 768 gives 1024 * 0.9375 = 960 columns,
// and the 320 left over make 160 a side. For 333 x 250 the width decides: 768 * 333 / 1024 =
// 249.75, cut to 249 rows.
INSTANTIATE_TEST_SUITE_P(Windows, LetterboxCopy,
                         ::testing::Values(PlaceCase{1024, 768, {0, 0, 1024, 768}},
                                           PlaceCase{1280, 720, {160, 0, 960, 720}},
                                           PlaceCase{1920, 1200, {160, 0, 1600, 1200}},
                                           PlaceCase{640, 1000, {0, 260, 640, 480}},
                                           PlaceCase{333, 250, {0, 0, 333, 249}}));

}  // namespace
}  // namespace gw

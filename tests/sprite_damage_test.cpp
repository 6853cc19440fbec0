// The damage-tracked SDL compositing against composing every frame whole:
// over a run of frames where sprites move, step, scale, come and go and
// texts change, the frame kept up to date part by part must equal, pixel
// for pixel, the frame composed from scratch; so must the real scene, drawn
// by the saver window from the picture pack, over the witch's whole flight.
// And a scaled picture must land exactly where SDL's own stretch puts its
// pixels.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/headless_surface.h"
#include "platform/linux/sdl_renderer.h"
#include "startup/module1.h"
#include "tests/temp_folder.h"
#include "tools/scene_render/headless_platform.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

// A picture with a key-coloured border and an irregular figure in it (rows
// of different lengths and holes), as a 24-bit BMP file.
std::string WriteFigure(const fs::path& dir, const std::string& name, int w, int h, int seed) {
    SDL_Surface* pic = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_BGR24);
    SDL_FillRect(pic, nullptr, SDL_MapRGB(pic->format, 255, 0, 255));
    for (int y = 2; y < h - 2; ++y) {
        const int left = 2 + (y * 7 + seed) % (w / 3);
        const int right = w - 2 - (y * 5 + seed * 3) % (w / 3);
        for (int x = left; x < right; ++x) {
            if ((x + y + seed) % 11 == 0) continue;  // holes
            SDL_Rect px{x, y, 1, 1};
            SDL_FillRect(pic, &px,
                         SDL_MapRGB(pic->format, static_cast<Uint8>(x * 13 + seed), static_cast<Uint8>(y * 7),
                                    static_cast<Uint8>(x * y + seed * 31)));
        }
    }
    const fs::path file = dir / (name + ".bmp");
    SDL_SaveBMP(pic, file.string().c_str());
    SDL_FreeSurface(pic);
    return file.string();
}

class DamageAgainstWholeFrames : public ::testing::TestWithParam<int> {
protected:
    TempFolder folder_{"gw_damage"};
    const fs::path& dir_ = folder_.path();
};

SDL_Surface* BackBufferOf(HeadlessSurface& surface) {
    return dynamic_cast<SdlRenderer&>(surface.GetRenderer()).BackBuffer();
}

// The row of the two back buffers where they first differ; -1 when equal.
int FirstDifferingRow(SDL_Surface* a, SDL_Surface* b) {
    const std::size_t rowBytes = static_cast<std::size_t>(a->w) * a->format->BytesPerPixel;
    for (int y = 0; y < a->h; ++y) {
        const auto* rowA = static_cast<const std::uint8_t*>(a->pixels) + static_cast<std::ptrdiff_t>(y) * a->pitch;
        const auto* rowB = static_cast<const std::uint8_t*>(b->pixels) + static_cast<std::ptrdiff_t>(y) * b->pitch;
        if (std::memcmp(rowA, rowB, rowBytes) != 0) return y;
    }
    return -1;
}

TEST_P(DamageAgainstWholeFrames, EveryFrameEqualsTheFrameComposedWhole) {
    constexpr int kW = 320;
    constexpr int kH = 240;
    std::uint32_t now = 0;
    auto tracked = CreateHeadlessSurface(nullptr, [&now] { return now; });
    auto whole = CreateHeadlessSurface(nullptr, [&now] { return now; });
    ASSERT_TRUE(tracked->OpenSession(kW, kH, GetParam(), ""));
    ASSERT_TRUE(whole->OpenSession(kW, kH, GetParam(), ""));

    // The same sprites on both: a backdrop, a title that scales, a flyer
    // that crosses the edge, two dancers that step, two bouncers.
    struct Shape {
        int w, h, x, y, frames;
    };
    const std::vector<Shape> shapes = {{kW, kH, 0, 0, 1},    {90, 40, 200, 0, 1},   {70, 45, 300, 120, 2},
                                       {40, 80, 20, 150, 3}, {50, 90, 120, 140, 3}, {40, 35, 150, 60, 2},
                                       {40, 35, 10, 60, 2}};
    std::vector<SpriteId> sprites;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const Shape& s = shapes[i];
        SpriteId a = tracked->CreateSprite();
        SpriteId b = whole->CreateSprite();
        ASSERT_EQ(a, b);
        for (int f = 1; f <= s.frames; ++f) {
            const std::string file = WriteFigure(dir_, "s" + std::to_string(i) + "-" + std::to_string(f), s.w, s.h,
                                                 static_cast<int>(i * 5 + f));
            const std::int32_t transparency = i == 0 ? kOpaque : kTransparentKey;
            tracked->LoadSpriteFrame(a, FrameNumber{f}, file, transparency);
            whole->LoadSpriteFrame(b, FrameNumber{f}, file, transparency);
        }
        for (HeadlessSurface* surface : {tracked.get(), whole.get()}) {
            surface->SetSpriteX(a, s.x);
            surface->SetSpriteY(a, s.y);
        }
        sprites.push_back(a);
    }

    int dx[2] = {1, -1};
    int dy[2] = {1, 1};
    std::int32_t scale = 200;
    for (int frame = 0; frame < 120; ++frame) {
        now += 16;
        for (HeadlessSurface* surface : {tracked.get(), whole.get()}) {
            HeadlessSurface& s = *surface;
            // Motion, the same on both surfaces.
            s.MoveSpriteX(sprites[2], -3);
            if (s.GetSpriteX(sprites[2]) < -80) s.SetSpriteX(sprites[2], kW + 5);
            for (int g = 0; g < 2; ++g) {
                const SpriteId ghost = sprites[static_cast<std::size_t>(5 + g)];
                s.MoveSpriteX(ghost, dx[g]);
                s.MoveSpriteY(ghost, dy[g]);
            }
            if (frame % 4 == 0) {
                for (std::size_t d : {3u, 4u, 2u}) s.NextFrame(sprites[d]);
            }
            s.SetSpriteScale(sprites[1], scale);

            s.ClearScreen(0);
            s.DrawSprite(sprites[0]);
            s.SetFont("Arial", 14, 30, false, false, false);
            s.DrawText("12:00:" + std::to_string(10 + frame / 30), 4, 4, 0x0000FF);
            // The title shows only in some frames.
            if (frame % 25 < 20) s.DrawSprite(sprites[1]);
            for (std::size_t i = 2; i < sprites.size(); ++i) s.DrawSprite(sprites[i]);
            if (surface == whole.get()) s.InvalidateAll();
            s.Flip();
        }
        for (int g = 0; g < 2; ++g) {
            const std::int32_t x = tracked->GetSpriteX(sprites[static_cast<std::size_t>(5 + g)]);
            const std::int32_t y = tracked->GetSpriteY(sprites[static_cast<std::size_t>(5 + g)]);
            if (x > kW - 30 || x < -10) dx[g] = -dx[g];
            if (y > kH - 20 || y < -10) dy[g] = -dy[g];
        }
        scale = scale >= 311 ? 119 : scale + 7;

        SDL_Surface* a = BackBufferOf(*tracked);
        SDL_Surface* b = BackBufferOf(*whole);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(FirstDifferingRow(a, b), -1) << "frame " << frame;
    }
}

// The saver itself on the virtual clock, with every element and the message
// on: the witch crosses the whole sky and comes back, the ghosts reach the
// edges of their box, the title grows and shrinks, the clock ticks.
TEST_P(DamageAgainstWholeFrames, TheRealSceneEqualsTheSceneComposedWhole) {
    struct Saver {
        explicit Saver(std::int32_t bits) : platform(GW_DRIVE_C) {
            platform.commandLine = "/s";
            platform.bitsPerPixel = bits;
            platform.modes = {{static_cast<std::int16_t>(bits), 1024, 768}};
            // Settings as a later run finds them: every switch (and so the
            // message) at its default of 1.
            platform.store["SetReg"] = "2";
            platform.store["Message"] = "Happy Halloween from the graveyard";
            module.StartUp();
        }
        HeadlessPlatform platform;
        Module1 module{platform};
    };
    Saver tracked(GetParam());
    Saver whole(GetParam());
    ASSERT_NE(tracked.platform.headless, nullptr);
    ASSERT_NE(whole.platform.headless, nullptr);
    ASSERT_TRUE(tracked.platform.headless->SessionOpen());
    // 24 seconds of frames, one 16 ms frame at a time.
    constexpr int kFrames = 1500;
    for (int frame = 0; frame < kFrames; ++frame) {
        whole.platform.headless->InvalidateAll();
        whole.platform.Advance(whole.platform.framePeriodMs);
        tracked.platform.Advance(tracked.platform.framePeriodMs);
        ASSERT_EQ(FirstDifferingRow(BackBufferOf(*tracked.platform.headless), BackBufferOf(*whole.platform.headless)),
                  -1)
            << "frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, DamageAgainstWholeFrames, ::testing::Values(32, 24, 16));

class ScaledAgainstSdlStretch : public DamageAgainstWholeFrames {};

TEST_P(ScaledAgainstSdlStretch, ScaledPictureHasSdlsPixels) {
    const std::string file = WriteFigure(dir_, "title", 61, 27, 3);
    SDL_Surface* decoded = SDL_LoadBMP(file.c_str());
    ASSERT_NE(decoded, nullptr);
    auto surface = CreateHeadlessSurface(nullptr, nullptr);
    ASSERT_TRUE(surface->OpenSession(400, 200, GetParam(), ""));
    SDL_Surface* back = BackBufferOf(*surface);
    SDL_Surface* plain = SDL_ConvertSurfaceFormat(decoded, back->format->format, 0);
    ASSERT_NE(plain, nullptr);
    const Uint32 key = *static_cast<const Uint32*>(plain->pixels) &
                       (back->format->BytesPerPixel == 4 ? 0xFFFFFFFFu : 0xFFFFu);
    const SpriteId sprite = surface->CreateSprite();
    surface->LoadSpriteFrame(sprite, FrameNumber{1}, file, kTransparentKey);
    surface->SetSpriteX(sprite, 7);
    surface->SetSpriteY(sprite, 5);
    for (std::int32_t scale : {119, 146, 200, 255, 256, 257, 311, 512, 77}) {
        surface->SetSpriteScale(sprite, scale);
        surface->ClearScreen(0x00FF00);
        surface->DrawSprite(sprite);
        surface->Flip();
        const int w = ScaledSide(plain->w, scale);
        const int h = ScaledSide(plain->h, scale);
        SDL_Surface* want = SDL_CreateRGBSurfaceWithFormat(0, w, h, plain->format->BitsPerPixel, plain->format->format);
        ASSERT_NE(want, nullptr);
        ASSERT_EQ(SDL_BlitScaled(plain, nullptr, want, nullptr), 0) << SDL_GetError();
        const Uint32 green = SDL_MapRGB(back->format, 0, 255, 0);
        const int bytes = back->format->BytesPerPixel;
        int drawn = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                Uint32 expected = 0;
                Uint32 got = 0;
                std::memcpy(&expected, static_cast<const std::uint8_t*>(want->pixels) + y * want->pitch + x * bytes,
                            bytes);
                std::memcpy(&got,
                            static_cast<const std::uint8_t*>(back->pixels) + (y + 5) * back->pitch + (x + 7) * bytes,
                            bytes);
                if (expected == key) {
                    ASSERT_EQ(got, green) << "scale " << scale << " at " << x << "," << y;
                } else {
                    ASSERT_EQ(got, expected) << "scale " << scale << " at " << x << "," << y;
                    ++drawn;
                }
            }
        }
        EXPECT_GT(drawn, 0);
        SDL_FreeSurface(want);
    }
    SDL_FreeSurface(plain);
    SDL_FreeSurface(decoded);
}

INSTANTIATE_TEST_SUITE_P(Depths, ScaledAgainstSdlStretch, ::testing::Values(32, 16));

}  // namespace
}  // namespace gw

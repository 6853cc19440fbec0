// Frame costs of the sprite surface with the headless SDL renderer.
//
//  - Floor: a frame that only clears the 1024 x 768 buffer and presents it.
//  - FullFrame: the scene's whole load (11 sprites of the scene's sizes,
//    5 texts) composed and presented from scratch every frame.
//  - SteadyScene: the scene as it runs at 60 frames a second, where the
//    title, the witch and the ghosts move and the dancers step every 70 ms;
//    only the damaged parts are recomposed.
//  - StillScene: the same frame again and again (nothing to recompose).
//  - Outputs: the steady scene presented in one window of 1920 x 1080 and
//    in that one and a second of 1280 x 1024, as on two monitors (SDL's
//    offscreen video driver gives windows in memory): the frame is composed
//    once, so the second monitor costs its presentation alone.
//
// The pictures are made here: each is a key-coloured box with a filled
// figure, written as a 24-bit BMP like the scene's own.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "components/composing_surface.h"
#include "components/sprite_surface.h"
#include "platform/linux/headless_surface.h"
#include "platform/linux/sdl_renderer.h"
#include "tests/temp_folder.h"

namespace {

namespace fs = std::filesystem;

struct SpriteShape {
    const char* name;
    int w, h, x, y, frames;
    std::int32_t transparency;
};

// The scene's sprites with their sizes and places, in drawing order.
const SpriteShape kShapes[] = {
    {"bg", 1024, 768, 0, 0, 1, gw::kOpaque},
    {"calendar", 120, 110, 5, 5, 1, gw::kTransparentKey},
    {"title", 288, 124, 670, 0, 1, gw::kTransparentKey},
    {"witchfly", 300, 180, 900, 475, 8, gw::kTransparentKey},
    {"skel1", 170, 300, 50, 450, 34, gw::kTransparentKey},
    {"skel2", 170, 300, 450, 450, 28, gw::kTransparentKey},
    {"skel3", 170, 300, 850, 450, 8, gw::kTransparentKey},
    {"witchdance", 300, 360, 700, 400, 30, gw::kTransparentKey},
    {"crow", 210, 450, 250, 315, 28, gw::kTransparentKey},
    {"ghost1", 160, 140, 475, 300, 28, gw::kTransparentKey},
    {"ghost2", 160, 140, 50, 275, 8, gw::kTransparentKey},
};

std::string WritePicture(const fs::path& dir, const SpriteShape& s, int frame) {
    SDL_Surface* pic = SDL_CreateRGBSurfaceWithFormat(0, s.w, s.h, 24, SDL_PIXELFORMAT_BGR24);
    SDL_FillRect(pic, nullptr, SDL_MapRGB(pic->format, 255, 0, 255));
    // A figure that changes a little from frame to frame.
    for (int band = 0; band < 8; ++band) {
        SDL_Rect r{s.w / 8 + (band * 7 + frame * 3) % (s.w / 4), band * s.h / 8, s.w / 2, s.h / 9};
        SDL_FillRect(pic, &r, SDL_MapRGB(pic->format, static_cast<Uint8>(40 * band), 200, static_cast<Uint8>(frame * 9)));
    }
    const fs::path file = dir / (std::string(s.name) + "-" + std::to_string(frame) + ".bmp");
    SDL_SaveBMP(pic, file.string().c_str());
    SDL_FreeSurface(pic);
    return file.string();
}

class Scene {
public:
    // Headless, or shown in each of `windows`.
    explicit Scene(int depth, const std::vector<SDL_Window*>& windows = {}) {
        if (windows.empty()) {
            surface_ = gw::CreateHeadlessSurface(nullptr, [this] { return now_; });
        } else {
            surface_ = std::make_unique<gw::ComposingSurface>(
                std::make_unique<gw::SdlRenderer>(windows, gw::PresentMode::Surface),
                [](const std::string& path) { return path; }, [this] { return now_; });
        }
        ok_ = surface_->OpenSession(1024, 768, depth, "");
        for (const SpriteShape& shape : kShapes) {
            const std::int32_t s = surface_->CreateSprite();
            for (int f = 1; f <= shape.frames; ++f) {
                // Frames past the fourth reuse the first four files, as the
                // ping-pong order reuses pictures.
                surface_->LoadSpriteFrame(s, f, WritePicture(dir_, shape, (f - 1) % 4), shape.transparency);
            }
            surface_->SetSpriteX(s, shape.x);
            surface_->SetSpriteY(s, shape.y);
            if (shape.frames > 1) {
                surface_->SetAnimation(s, 1);
                surface_->SetFrameDelay(s, 70);
            }
            sprites_.push_back(s);
        }
    }
    ~Scene() { surface_.reset(); }

    bool ok() const { return ok_; }
    gw::ComposingSurface& surface() { return *surface_; }

    // One frame as the saver composes it; `moving` advances the clock by a
    // 60 Hz frame and lets everything move.
    void Frame(bool moving) {
        gw::ComposingSurface& s = *surface_;
        if (moving) {
            // At 60 frames a second the witch takes about two steps a frame
            // and the ghosts and the title about one.
            now_ += 16;
            s.MoveSpriteX(sprites_[3], -2);
            if (s.GetSpriteX(sprites_[3]) < -400) s.SetSpriteX(sprites_[3], 1025);
            for (std::size_t g = 0; g < 2; ++g) {
                const std::int32_t ghost = sprites_[9 + g];
                const std::int32_t x = s.GetSpriteX(ghost);
                const std::int32_t y = s.GetSpriteY(ghost);
                if (x > 860) dirX_[g] = -1;
                if (x < 0) dirX_[g] = 1;
                if (y > 625) dirY_[g] = 1;
                if (y < 0) dirY_[g] = -1;
                s.MoveSpriteX(ghost, dirX_[g]);
                s.MoveSpriteY(ghost, dirY_[g]);
            }
            scale_ = scale_ >= 311 ? 119 : scale_ + 1;
        }
        s.ClearScreen(0);
        s.DrawSprite(sprites_[0]);
        s.SetFont("Arial", 38, 30, false, false, false);
        s.DrawText("Happy Halloween from the graveyard!", 5, 725, 0x00FFFF);
        s.DrawSprite(sprites_[1]);
        s.SetFont("Arial", 46, 30, false, false, false);
        s.DrawText("31", 14, 36, 0x0000FF);
        s.SetFont("Arial", 12, 30, false, false, false);
        s.DrawText("Friday", 10, 30, 0x0000FF);
        s.SetFont("Arial", 14, 30, false, false, false);
        s.DrawText(moving ? Clock() : "23:59:59", 9, 18, 0xFF0000);
        s.SetFont("Arial", 16, 30, false, false, false);
        s.DrawText("Oct", 27, 6, 0x0000FF);
        s.DrawSprite(sprites_[2]);
        s.SetSpriteScale(sprites_[2], scale_);
        for (std::size_t i = 3; i < sprites_.size(); ++i) {
            if (s.FrameDelayElapsed(sprites_[i])) s.NextFrame(sprites_[i]);
            s.DrawSprite(sprites_[i]);
        }
        s.Flip();
    }

private:
    std::string Clock() const {
        const std::uint32_t seconds = now_ / 1000;
        return "23:" + std::to_string(10 + seconds / 60 % 50) + ":" + std::to_string(10 + seconds % 50);
    }

    gw::TempFolder folder_{"gw_frame_bench"};
    const fs::path& dir_ = folder_.path();
    std::uint32_t now_ = 0;
    std::int32_t scale_ = 146;
    std::int32_t dirX_[2] = {1, 1};
    std::int32_t dirY_[2] = {1, 1};
    std::unique_ptr<gw::ComposingSurface> surface_;
    std::vector<std::int32_t> sprites_;
    bool ok_ = false;
};

void BM_Floor(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    if (!scene.ok()) return state.SkipWithError("no session");
    for (auto _ : state) {
        scene.surface().InvalidateAll();
        scene.surface().ClearScreen(0);
        scene.surface().Flip();
    }
}

void BM_FullFrame(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    if (!scene.ok()) return state.SkipWithError("no session");
    for (auto _ : state) {
        scene.surface().InvalidateAll();
        scene.Frame(false);
    }
}

void BM_SteadyScene(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    if (!scene.ok()) return state.SkipWithError("no session");
    std::int64_t pixels = 0;
    for (auto _ : state) {
        scene.Frame(true);
        for (const gw::Box& b : scene.surface().LastPresented()) pixels += b.Area();
    }
    state.counters["px_per_frame"] =
        benchmark::Counter(static_cast<double>(pixels) / static_cast<double>(state.iterations()));
}

void BM_StillScene(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    if (!scene.ok()) return state.SkipWithError("no session");
    for (auto _ : state) scene.Frame(false);
}

// Windows in memory of the sizes of two monitors.
class Outputs {
public:
    Outputs() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ok_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (!ok_) return;
        windows_.push_back(SDL_CreateWindow("first", 0, 0, 1920, 1080, SDL_WINDOW_HIDDEN));
        windows_.push_back(SDL_CreateWindow("second", 1920, 0, 1280, 1024, SDL_WINDOW_HIDDEN));
        for (SDL_Window* w : windows_) ok_ = ok_ && w != nullptr;
    }
    ~Outputs() {
        for (SDL_Window* w : windows_) {
            if (w != nullptr) SDL_DestroyWindow(w);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool ok() const { return ok_; }
    std::vector<SDL_Window*> First(std::size_t n) const { return {windows_.begin(), windows_.begin() + static_cast<std::ptrdiff_t>(n)}; }

private:
    std::vector<SDL_Window*> windows_;
    bool ok_ = false;
};

// Arg: the number of monitors the steady scene is shown on.
void BM_Outputs(benchmark::State& state) {
    Outputs outputs;
    if (!outputs.ok()) return state.SkipWithError("no offscreen video");
    Scene scene(32, outputs.First(static_cast<std::size_t>(state.range(0))));
    if (!scene.ok()) return state.SkipWithError("no session");
    for (auto _ : state) scene.Frame(true);
}

BENCHMARK(BM_Floor)->Arg(32)->Arg(24)->Arg(16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullFrame)->Arg(32)->Arg(24)->Arg(16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SteadyScene)->Arg(32)->Arg(24)->Arg(16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StillScene)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Outputs)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

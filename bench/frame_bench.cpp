// Frame costs of the sprite surface with the headless SDL renderer.
//
//  - Floor: a frame that only clears the 1024 x 768 buffer and presents it.
//  - FullFrame: the scene's whole load (11 sprites of the scene's sizes,
//    5 texts) composed and presented from scratch every frame.
//  - SteadyScene: the scene as it runs at 60 frames a second, where the
//    title, the witch and the ghosts move and the dancers step every 70 ms;
//    only the damaged parts are recomposed.
//  - StillScene: the same frame again and again (nothing to recompose).
//  - WindowScene: the steady scene in a real window (under a display), for
//    each way of presenting: the X server's shared memory (the default),
//    SDL's window surface, SDL's software renderer and its accelerated
//    renderer (Mesa's software OpenGL under Xvfb).
//  - RealScene: the saver window itself drawing the picture pack on the
//    virtual clock, 60 frames a second; counts the pixels presented and the
//    pixels that really changed per frame. Paced, a frame comes every 16 ms
//    of real time as in the running saver, so the caches have gone cold
//    (on a busy machine all the more).
//  - RowCopies: no scene, only memcpy of the rows of 15 parts of 320 x 16
//    pixels (about the real scene's damage a frame) between two 1024 x 768
//    buffers, at once and after a pause of 2 or 16 ms: the floor of what
//    any compositor that touches that many pixels pays on this machine
//    once its memory has gone cold.
//  - ServerScaling: the same parts shown in a 3840 x 2160 window, as
//    the X server scales them there (pixman's nearest-pixel composite,
//    with the transform the X presenter sets), as the letterbox scaler
//    does it in this process (each buffer row once, its repeats copied),
//    and as a plain memcpy of the same window pixels; at once and after
//    16 ms. The last is the floor of any way of writing that many pixels.
//  - Outputs: the steady scene presented in one window of 1920 x 1080 and
//    in that one and a second of 1280 x 1024, as on two monitors (SDL's
//    offscreen video driver gives windows in memory): the frame is composed
//    once, so the second monitor costs its presentation alone.
//
// The pictures are made here: each is a key-coloured box with a filled
// figure, written as a 24-bit BMP like the scene's own.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "components/composing_surface.h"
#include "components/sprite_surface.h"
#include "platform/linux/headless_surface.h"
#include "platform/linux/letterbox_scaler.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/sdl_renderer.h"
#include "startup/module1.h"
#include "tests/temp_folder.h"
#include "tools/scene_render/headless_platform.h"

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
        SDL_FillRect(pic, &r,
                     SDL_MapRGB(pic->format, static_cast<Uint8>(40 * band), 200, static_cast<Uint8>(frame * 9)));
    }
    const fs::path file = dir / (std::string(s.name) + "-" + std::to_string(frame) + ".bmp");
    SDL_SaveBMP(pic, file.string().c_str());
    SDL_FreeSurface(pic);
    return file.string();
}

class Scene {
public:
    explicit Scene(int depth) : Scene(gw::CreateHeadlessSurface(nullptr, [this] { return now_; }), depth) {}
    // Shown in each of `windows` (the windows of several monitors).
    Scene(int depth, const std::vector<SDL_Window*>& windows)
        : Scene(std::make_unique<gw::ComposingSurface>(
                    std::make_unique<gw::SdlRenderer>(windows, gw::PresentMode::Surface),
                    [](const std::string& path) { return path; }, [this] { return now_; }),
                depth) {}
    // On a surface of the caller's (a window's, on the real clock).
    Scene(std::unique_ptr<gw::ComposingSurface> surface, int depth) : surface_(std::move(surface)) {
        ok_ = surface_->OpenSession(1024, 768, depth, "");
        for (const SpriteShape& shape : kShapes) {
            const gw::SpriteId s = surface_->CreateSprite();
            for (int f = 1; f <= shape.frames; ++f) {
                // Frames past the fourth reuse the first four files, as the
                // ping-pong order reuses pictures.
                surface_->LoadSpriteFrame(s, gw::FrameNumber{f}, WritePicture(dir_, shape, (f - 1) % 4),
                                          shape.transparency);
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
                const gw::SpriteId ghost = sprites_[9 + g];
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
    std::vector<gw::SpriteId> sprites_;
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
    state.counters["px_per_frame"] = benchmark::Counter(static_cast<double>(pixels) /
                                                        static_cast<double>(state.iterations()));
}

void BM_StillScene(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    if (!scene.ok()) return state.SkipWithError("no session");
    for (auto _ : state) scene.Frame(false);
}

// The steady scene presented into a real saver window (a display is
// needed: tools/with-display.sh), by each way of presenting that
// GRAVEWALTZ_RENDERER chooses: 0 surface, 1 software, 2 accelerated,
// 3 sdl-surface.
void BM_WindowScene(benchmark::State& state) {
    const char* const modes[] = {"surface", "software", "accelerated", "sdl-surface"};
    const char* mode = modes[state.range(0)];
    state.SetLabel(mode);
    ::setenv("GRAVEWALTZ_RENDERER", mode, 1);
    char program[] = "frame_bench";
    char saver[] = "/s";
    char* argv[] = {program, saver, nullptr};
    gw::LinuxPlatform platform(2, argv);
    gw::WindowEvents events;
    const gw::WindowHandle window = platform.LoadForm(gw::FormKind::Saver, &events);
    if (window == 0 || platform.SdlWindowOf(window) == nullptr) {
        ::unsetenv("GRAVEWALTZ_RENDERER");
        return state.SkipWithError("no display");
    }
    std::unique_ptr<gw::SpriteSurface> made = platform.CreateSpriteSurface(window);
    auto* composing = dynamic_cast<gw::ComposingSurface*>(made.get());
    if (composing == nullptr) return state.SkipWithError("not a composing surface");
    made.release();
    {
        Scene scene(std::unique_ptr<gw::ComposingSurface>(composing), 32);
        if (!scene.ok()) {
            ::unsetenv("GRAVEWALTZ_RENDERER");
            return state.SkipWithError("no session");
        }
        for (auto _ : state) scene.Frame(true);
    }
    platform.UnloadForm(window);
    ::unsetenv("GRAVEWALTZ_RENDERER");
}

// Pixels of `now` that differ from `before` (same size and format).
std::int64_t ChangedPixels(const SDL_Surface* before, const SDL_Surface* now) {
    std::int64_t changed = 0;
    const int bytes = now->format->BytesPerPixel;
    for (int y = 0; y < now->h; ++y) {
        const auto* a = static_cast<const std::uint8_t*>(before->pixels) +
                        static_cast<std::ptrdiff_t>(y) * before->pitch;
        const auto* b = static_cast<const std::uint8_t*>(now->pixels) + static_cast<std::ptrdiff_t>(y) * now->pitch;
        if (std::memcmp(a, b, static_cast<std::size_t>(now->w * bytes)) == 0) continue;
        for (int x = 0; x < now->w; ++x)
            changed += std::memcmp(a + x * bytes, b + x * bytes, static_cast<std::size_t>(bytes)) != 0;
    }
    return changed;
}

void BM_RealScene(benchmark::State& state) {
    gw::HeadlessPlatform platform(GW_DRIVE_C);
    platform.commandLine = "/s";
    platform.bitsPerPixel = static_cast<std::int32_t>(state.range(0));
    platform.modes = {{static_cast<std::int16_t>(state.range(0)), 1024, 768}};
    platform.store["SetReg"] = "2";
    platform.store["Message"] = "Happy Halloween";
    gw::Module1 module(platform);
    module.StartUp();
    if (platform.headless == nullptr || !platform.headless->SessionOpen()) return state.SkipWithError("no session");
    const bool paced = state.range(2) != 0;
    platform.Advance(1000);  // past the first frames
    SDL_Surface* back = dynamic_cast<gw::SdlRenderer&>(platform.headless->GetRenderer()).BackBuffer();
    SDL_Surface* before = SDL_ConvertSurface(back, back->format, 0);
    std::int64_t presented = 0;
    std::int64_t changed = 0;
    std::int64_t frames = 0;
    const bool count = state.range(1) != 0;
    for (auto _ : state) {
        if (paced) std::this_thread::sleep_for(std::chrono::milliseconds(16));
        const auto start = std::chrono::steady_clock::now();
        platform.Advance(platform.framePeriodMs);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!count) continue;
        for (const gw::Box& b : platform.headless->LastPresented()) presented += b.Area();
        changed += ChangedPixels(before, back);
        SDL_BlitSurface(back, nullptr, before, nullptr);
        ++frames;
    }
    SDL_FreeSurface(before);
    if (frames > 0) {
        state.counters["presented_px"] = static_cast<double>(presented) / static_cast<double>(frames);
        state.counters["changed_px"] = static_cast<double>(changed) / static_cast<double>(frames);
    }
}

// Runs of differing pixels, row by row, in the part `b` of two frames (32
// bits a pixel), runs closer than `gap` joined: adds their pixels and count.
constexpr int kBufferWidthMax = 1 << 16;
constexpr int kJoinedGaps[] = {1, 4, 16, 64, kBufferWidthMax};
void DifferingRuns(const SDL_Surface* before, const SDL_Surface* now, const gw::Box& b, int gap, std::int64_t& pixels,
                   std::int64_t& count) {
    for (int y = b.y; y < b.Bottom(); ++y) {
        const auto* was = static_cast<const std::uint32_t*>(before->pixels) + y * before->pitch / 4;
        const auto* is = static_cast<const std::uint32_t*>(now->pixels) + y * now->pitch / 4;
        int start = -1;
        int end = -1;
        for (int x = b.x; x < b.Right(); ++x) {
            if (was[x] == is[x]) continue;
            if (start >= 0 && x - end < gap) {
                end = x + 1;
                continue;
            }
            if (start >= 0) pixels += end - start, ++count;
            start = x;
            end = x + 1;
        }
        if (start >= 0) pixels += end - start, ++count;
    }
}

// The real scene's damage element by element: with every element on (0),
// or with the background and one element alone (1 to 10: message, calendar,
// title, flying witch, the five dancers, the ghosts), the pixels presented
// and the pixels that really changed per frame, the parts presented, and
// what the differing pixels of those parts would take as runs of each row
// (runsN: runs closer than N pixels joined; rowspan: one run a row a part).
void BM_SceneElements(benchmark::State& state) {
    static const char* const kSwitches[] = {"ShowMsg",   "Calendar",  "ShowText",       "ShowWitchFly", "ShowSkel1",
                                            "ShowSkel2", "ShowSkel3", "ShowWitchDance", "ShowCrow",     "ShowGhost1"};
    const auto alone = static_cast<std::size_t>(state.range(0));
    gw::HeadlessPlatform platform(GW_DRIVE_C);
    platform.commandLine = "/s";
    platform.bitsPerPixel = 32;
    platform.modes = {{32, 1024, 768}};
    platform.store["SetReg"] = "2";
    platform.store["Message"] = "Happy Halloween";
    for (std::size_t i = 0; i < std::size(kSwitches); ++i) {
        platform.store[kSwitches[i]] = alone == 0 || alone == i + 1 ? "1" : "0";
    }
    state.SetLabel(alone == 0 ? "all" : kSwitches[alone - 1]);
    gw::Module1 module(platform);
    module.StartUp();
    if (platform.headless == nullptr || !platform.headless->SessionOpen()) return state.SkipWithError("no session");
    platform.Advance(1000);
    SDL_Surface* back = dynamic_cast<gw::SdlRenderer&>(platform.headless->GetRenderer()).BackBuffer();
    SDL_Surface* before = SDL_ConvertSurface(back, back->format, 0);
    std::int64_t presented = 0;
    std::int64_t changed = 0;
    std::int64_t parts = 0;
    std::int64_t frames = 0;
    std::int64_t framesPresenting = 0;
    std::int64_t runPixels[std::size(kJoinedGaps)] = {};
    std::int64_t runs[std::size(kJoinedGaps)] = {};
    for (auto _ : state) {
        platform.Advance(platform.framePeriodMs);
        const std::vector<gw::Box>& last = platform.headless->LastPresented();
        for (const gw::Box& b : last) presented += b.Area();
        parts += static_cast<std::int64_t>(last.size());
        framesPresenting += last.empty() ? 0 : 1;
        changed += ChangedPixels(before, back);
        for (std::size_t g = 0; g < std::size(kJoinedGaps); ++g) {
            for (const gw::Box& b : last) DifferingRuns(before, back, b, kJoinedGaps[g], runPixels[g], runs[g]);
        }
        SDL_BlitSurface(back, nullptr, before, nullptr);
        ++frames;
    }
    SDL_FreeSurface(before);
    if (frames > 0) {
        const auto f = static_cast<double>(frames);
        for (std::size_t g = 0; g < std::size(kJoinedGaps); ++g) {
            const std::string name = kJoinedGaps[g] >= kBufferWidthMax ? "rowspan"
                                                                       : "runs" + std::to_string(kJoinedGaps[g]);
            state.counters[name + "_px"] = static_cast<double>(runPixels[g]) / f;
            state.counters[name] = static_cast<double>(runs[g]) / f;
        }
        state.counters["presented_px"] = static_cast<double>(presented) / f;
        state.counters["changed_px"] = static_cast<double>(changed) / f;
        state.counters["parts"] = static_cast<double>(parts) / f;
        state.counters["presenting"] = static_cast<double>(framesPresenting) / f;
    }
}

// About the real scene's damage a frame, in a 1024 x 768 buffer: kDamageParts
// parts of 320 x 16 pixels spread over the buffer.
constexpr int kBufferW = 1024;
constexpr int kBufferH = 768;
constexpr int kDamageParts = 15;
gw::Box DamagePart(int part) { return gw::Box{part * 97 % 700, part * 211 % 700, 320, 16}; }

// Arg: the pause before each frame's copies, in milliseconds (a busy wait
// when negative, so that the core never sleeps).
void BM_RowCopies(benchmark::State& state) {
    constexpr int kW = kBufferW;
    constexpr int kH = kBufferH;
    std::vector<std::uint32_t> from(static_cast<std::size_t>(kW) * kH, 0x123456u);
    std::vector<std::uint32_t> to(static_cast<std::size_t>(kW) * kH, 0u);
    const auto pause = std::chrono::milliseconds(std::abs(state.range(0)));
    const bool busy = state.range(0) < 0;
    for (auto _ : state) {
        if (busy) {
            const auto until = std::chrono::steady_clock::now() + pause;
            while (std::chrono::steady_clock::now() < until) {
            }
        } else if (pause.count() > 0) {
            std::this_thread::sleep_for(pause);
        }
        const auto start = std::chrono::steady_clock::now();
        std::int64_t copied = 0;
        for (int part = 0; part < kDamageParts; ++part) {
            const gw::Box box = DamagePart(part);
            for (int row = box.y; row < box.Bottom(); ++row) {
                const std::size_t at = static_cast<std::size_t>(row) * kW + static_cast<std::size_t>(box.x);
                std::memcpy(to.data() + at, from.data() + at, static_cast<std::size_t>(box.w) * sizeof(std::uint32_t));
            }
            copied += box.Area();
        }
        benchmark::DoNotOptimize(to.data());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.counters["px"] = static_cast<double>(copied);
    }
}

// Args: how (0 the X server's composite, 1 the letterbox scaler, 2 memcpy
// of the window rows) and the pause before each frame, in milliseconds.
void BM_ServerScaling(benchmark::State& state) {
    constexpr int kW = kBufferW;
    constexpr int kH = kBufferH;
    constexpr int kWindowW = 3840;
    constexpr int kWindowH = 2160;
    SDL_Surface* buffer = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Surface* window = SDL_CreateRGBSurfaceWithFormat(0, kWindowW, kWindowH, 32, SDL_PIXELFORMAT_RGB888);
    if (buffer == nullptr || window == nullptr) {
        SDL_FreeSurface(window);
        SDL_FreeSurface(buffer);
        return state.SkipWithError("no surfaces");
    }
    SDL_FillRect(buffer, nullptr, 0x123456u);
    SDL_FillRect(window, nullptr, 0u);
    gw::LetterboxScaler scaler;
    const SDL_Rect place = scaler.Resize(kWindowW, kWindowH, kW, kH);
    pixman_image_t* from = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH,
                                                    static_cast<std::uint32_t*>(buffer->pixels), buffer->pitch);
    pixman_image_t* to = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWindowW, kWindowH,
                                                  static_cast<std::uint32_t*>(window->pixels), window->pitch);
    // The presenter's transform: the scaler's steps, one 65536th on.
    pixman_transform_t transform;
    pixman_transform_init_identity(&transform);
    transform.matrix[0][0] = static_cast<pixman_fixed_t>(scaler.StepX());
    transform.matrix[0][2] = 1;
    transform.matrix[1][1] = static_cast<pixman_fixed_t>(scaler.StepY());
    transform.matrix[1][2] = 1;
    pixman_image_set_transform(from, &transform);
    pixman_image_set_filter(from, PIXMAN_FILTER_NEAREST, nullptr, 0);
    const int how = static_cast<int>(state.range(0));
    const auto pause = std::chrono::milliseconds(state.range(1));
    std::int64_t shown = 0;
    for (auto _ : state) {
        if (pause.count() > 0) std::this_thread::sleep_for(pause);
        const auto start = std::chrono::steady_clock::now();
        shown = 0;
        for (int part = 0; part < kDamageParts; ++part) {
            const gw::Box box = DamagePart(part);
            const SDL_Rect r = scaler.WindowRect(box);
            shown += static_cast<std::int64_t>(r.w) * r.h;
            if (how == 0) {
                pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, r.x - place.x, r.y - place.y, 0, 0, r.x, r.y,
                                         r.w, r.h);
            } else if (how == 1) {
                scaler.Copy(buffer, window, box);
            } else {
                for (int y = r.y; y < r.y + r.h; ++y) {
                    auto* row = static_cast<std::uint8_t*>(window->pixels) +
                                static_cast<std::ptrdiff_t>(y) * window->pitch;
                    std::memcpy(row + r.x * 4,
                                static_cast<const std::uint8_t*>(buffer->pixels) +
                                    static_cast<std::ptrdiff_t>(y % kH) * buffer->pitch,
                                static_cast<std::size_t>(r.w) * 4);
                }
            }
        }
        benchmark::DoNotOptimize(window->pixels);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["window_px"] = static_cast<double>(shown);
    pixman_image_unref(from);
    pixman_image_unref(to);
    SDL_FreeSurface(window);
    SDL_FreeSurface(buffer);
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
    std::vector<SDL_Window*> First(std::size_t n) const {
        return {windows_.begin(), windows_.begin() + static_cast<std::ptrdiff_t>(n)};
    }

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
BENCHMARK(BM_WindowScene)->ArgName("renderer")->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);
// Arguments: depth, count the pixels (not timed), paced.
BENCHMARK(BM_RealScene)
    ->ArgNames({"bits", "count", "paced"})
    ->Args({32, 0, 0})
    ->Args({16, 0, 0})
    ->Args({32, 0, 1})
    ->Args({32, 1, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneElements)->ArgName("alone")->DenseRange(0, 10)->Iterations(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Outputs)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RowCopies)
    ->ArgName("pause_ms")
    ->Arg(0)
    ->Arg(2)
    ->Arg(16)
    ->Arg(-16)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ServerScaling)
    ->ArgNames({"how", "pause_ms"})
    ->ArgsProduct({{0, 1, 2}, {0, 16}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

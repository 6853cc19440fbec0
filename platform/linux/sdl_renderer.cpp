#include "platform/linux/sdl_renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "components/bmp_header.h"
#include "components/composing_surface.h"
#include "components/sprite_surface.h"
#include "platform/linux/letterbox_scaler.h"
#include "platform/linux/sdl_outputs.h"

namespace gw {

namespace {

constexpr long kMaxPictureFile = 256L * 1024 * 1024;

SDL_Color ToSdlColour(std::uint32_t colour) {
    return SDL_Color{static_cast<Uint8>(colour & 0xFF), static_cast<Uint8>((colour >> 8) & 0xFF),
                     static_cast<Uint8>((colour >> 16) & 0xFF), 255};
}

SDL_Rect ToSdlRect(const Box& b) { return SDL_Rect{b.x, b.y, b.w, b.h}; }

// The colour of one pixel of any surface, as red + 256 * green + 65536 * blue.
std::int32_t PixelColour(SDL_Surface* surface, int x, int y) {
    SDL_Surface* one = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    if (one == nullptr) return -1;
    SDL_Rect from{x, y, 1, 1};
    // Copy the pixel as it is, whatever key or blending the surface carries.
    Uint32 key = 0;
    const bool keyed = SDL_GetColorKey(surface, &key) == 0;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_GetSurfaceBlendMode(surface, &blend);
    if (keyed) SDL_SetColorKey(surface, SDL_FALSE, 0);
    SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(surface, &from, one, nullptr);
    if (keyed) SDL_SetColorKey(surface, SDL_TRUE, key);
    SDL_SetSurfaceBlendMode(surface, blend);
    const Uint32 argb = *static_cast<const Uint32*>(one->pixels);
    SDL_FreeSurface(one);
    const Uint32 r = (argb >> 16) & 0xFF;
    const Uint32 g = (argb >> 8) & 0xFF;
    const Uint32 b = argb & 0xFF;
    return static_cast<std::int32_t>(r | (g << 8) | (b << 16));
}

int SdlEventWatch(void* userdata, SDL_Event* event) {
    auto* renderer = static_cast<SdlRenderer*>(userdata);
    if (event->type == SDL_DISPLAYEVENT) {
        renderer->DisplaysChanged();
    } else if (event->type == SDL_WINDOWEVENT && renderer->Shows(event->window.windowID)) {
        switch (event->window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
            renderer->WindowChanged();
            break;
        default:
            break;
        }
    } else if (event->type == SDL_RENDER_TARGETS_RESET || event->type == SDL_RENDER_DEVICE_RESET) {
        renderer->WindowChanged();
    }
    return 0;
}

// The nearest-pixel map of one side of a picture stretched from `from`
// pixels to `to`, the very map SDL's stretch uses (16.16 fixed point,
// sampling at pixel centres), so a scaled draw gives what SDL_BlitScaled
// gives.
class StretchAxis {
public:
    StretchAxis(std::int64_t from, std::int64_t to)
        : to_(to), step_(to > 0 ? static_cast<std::uint64_t>((from << 16) / to) : 0) {}
    // The picture pixel under drawn pixel i (0 <= i < to).
    std::int64_t Source(std::int64_t i) const {
        return static_cast<std::int64_t>((step_ / 2 + static_cast<std::uint64_t>(i) * step_) >> 16);
    }
    // The first drawn pixel whose picture pixel is s or beyond (to when none).
    std::int64_t First(std::int64_t s) const {
        if (s <= 0) return 0;
        if (step_ == 0) return to_;
        const std::uint64_t target = static_cast<std::uint64_t>(s) << 16;
        const std::uint64_t half = step_ / 2;
        if (target <= half) return 0;
        const std::uint64_t i = (target - half + step_ - 1) / step_;
        return std::min<std::int64_t>(static_cast<std::int64_t>(std::min<std::uint64_t>(i, static_cast<std::uint64_t>(to_))), to_);
    }
    std::uint64_t Step() const { return step_; }

private:
    std::int64_t to_;
    std::uint64_t step_;
};

}  // namespace

PresentMode PresentModeFromEnvironment() {
    const char* value = std::getenv("GRAVEWALTZ_RENDERER");
    if (value == nullptr || *value == '\0') return PresentMode::Surface;
    const std::string name = value;
    if (name == "surface") return PresentMode::Surface;
    if (name == "accelerated") return PresentMode::Accelerated;
    if (name == "software") return PresentMode::Software;
    static bool reported = false;
    if (!reported) {
        reported = true;
        std::fprintf(stderr,
                     "gravewaltz: GRAVEWALTZ_RENDERER=%s is not one of surface, accelerated, "
                     "software; using surface\n",
                     value);
    }
    return PresentMode::Surface;
}

// ---- pictures, fonts, texts -------------------------------------------------

struct SdlRenderer::Picture {
    // Only the painted pixels are kept, in the back buffer's format: the
    // runs of each row one after the other. Row y's runs are runs[rowStart[y]
    // .. rowStart[y + 1]), each the columns [first, second); offsets[i] is
    // where run i's pixels start in `pixels`, counted in pixels.
    std::int32_t w = 0;
    std::int32_t h = 0;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint32_t> rowStart;
    std::vector<std::pair<std::int32_t, std::int32_t>> runs;
    std::vector<std::uint32_t> offsets;
    Box painted;  // the box of all runs

    // Finds the runs of a decoded surface (every pixel, or, with a key,
    // every pixel whose colour differs from the key's) and keeps their pixels.
    template <typename Pixel>
    void Take(const SDL_Surface* surface, bool keyed, Uint32 key, Uint32 colourBits) {
        w = surface->w;
        h = surface->h;
        rowStart.assign(1, 0);
        runs.clear();
        offsets.clear();
        std::int64_t left = w, right = 0, top = h, bottom = 0;
        std::size_t count = 0;
        const auto rowOf = [surface](int y) {
            return reinterpret_cast<const Pixel*>(static_cast<const std::uint8_t*>(surface->pixels) +
                                                  static_cast<std::ptrdiff_t>(y) * surface->pitch);
        };
        for (int y = 0; y < h; ++y) {
            const Pixel* row = rowOf(y);
            int x = 0;
            while (x < w) {
                if (keyed) {
                    while (x < w && (row[x] & colourBits) == key) ++x;
                }
                const int first = x;
                if (keyed) {
                    while (x < w && (row[x] & colourBits) != key) ++x;
                } else {
                    x = w;
                }
                if (x > first) {
                    runs.emplace_back(first, x);
                    offsets.push_back(static_cast<std::uint32_t>(count));
                    count += static_cast<std::size_t>(x - first);
                    left = std::min<std::int64_t>(left, first);
                    right = std::max<std::int64_t>(right, x);
                    top = std::min<std::int64_t>(top, y);
                    bottom = y + 1;
                }
            }
            rowStart.push_back(static_cast<std::uint32_t>(runs.size()));
        }
        pixels.resize(count * sizeof(Pixel));
        auto* out = reinterpret_cast<Pixel*>(pixels.data());
        for (int y = 0; y < h; ++y) {
            const Pixel* row = rowOf(y);
            for (std::uint32_t r = rowStart[static_cast<std::size_t>(y)]; r < rowStart[static_cast<std::size_t>(y) + 1]; ++r) {
                std::memcpy(out + offsets[r], row + runs[r].first,
                            static_cast<std::size_t>(runs[r].second - runs[r].first) * sizeof(Pixel));
            }
        }
        runs.shrink_to_fit();
        offsets.shrink_to_fit();
        painted = right > left ? Box{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                                     static_cast<std::int32_t>(right - left), static_cast<std::int32_t>(bottom - top)}
                               : Box{};
    }

    // Draws the columns [x0, x1) of target row ty of the picture drawn at
    // x, y stretched to dw x dh (x0, x1 inside the target, ty inside the
    // drawn rows).
    template <typename Pixel>
    void DrawRow(SDL_Surface* target, std::int64_t x, std::int64_t y, std::int64_t dw, std::int64_t dh,
                 std::int64_t ty, std::int64_t x0, std::int64_t x1) const {
        const bool oneToOne = dw == w && dh == h;
        const std::int64_t sy = oneToOne ? ty - y : StretchAxis(h, dh).Source(ty - y);
        const StretchAxis across(w, dw);
        auto* dst = reinterpret_cast<Pixel*>(static_cast<std::uint8_t*>(target->pixels) +
                                             static_cast<std::ptrdiff_t>(ty) * target->pitch);
        const auto* src = reinterpret_cast<const Pixel*>(pixels.data());
        for (std::uint32_t r = rowStart[static_cast<std::size_t>(sy)]; r < rowStart[static_cast<std::size_t>(sy) + 1]; ++r) {
            const auto [first, last] = runs[r];
            const std::int64_t begin = std::max<std::int64_t>(x0, x + (oneToOne ? first : across.First(first)));
            const std::int64_t end = std::min<std::int64_t>(x1, x + (oneToOne ? last : across.First(last)));
            if (end <= begin) continue;
            const Pixel* run = src + offsets[r] - first;  // run[s]: picture column s
            if (oneToOne) {
                std::memcpy(dst + begin, run + (begin - x), static_cast<std::size_t>(end - begin) * sizeof(Pixel));
            } else {
                std::uint64_t at = across.Step() / 2 + static_cast<std::uint64_t>(begin - x) * across.Step();
                for (std::int64_t tx = begin; tx < end; ++tx, at += across.Step()) dst[tx] = run[at >> 16];
            }
        }
    }

    // Draws the picture at x, y stretched to dw x dh, only inside `inside`.
    template <typename Pixel>
    void Draw(SDL_Surface* target, std::int64_t x, std::int64_t y, std::int64_t dw, std::int64_t dh,
              const Box& inside) const {
        const Box visible = Intersect(
            Box{static_cast<std::int32_t>(std::clamp<std::int64_t>(x, INT32_MIN, INT32_MAX)),
                static_cast<std::int32_t>(std::clamp<std::int64_t>(y, INT32_MIN, INT32_MAX)),
                static_cast<std::int32_t>(std::min<std::int64_t>(dw, INT32_MAX)),
                static_cast<std::int32_t>(std::min<std::int64_t>(dh, INT32_MAX))},
            inside);
        for (std::int64_t ty = visible.y; ty < visible.Bottom(); ++ty) {
            DrawRow<Pixel>(target, x, y, dw, dh, ty, visible.x, visible.Right());
        }
    }
};

struct SdlRenderer::Font {
    FontSpec wanted;
    TTF_Font* font = nullptr;
    ~Font() {
        if (font != nullptr) TTF_CloseFont(font);
    }
};

struct SdlRenderer::TextImage {
    SDL_Surface* surface = nullptr;
    std::uint64_t lastUsed = 0;
};

// ---- presenters ----------------------------------------------------------------

class SdlRenderer::Presenter {
public:
    virtual ~Presenter() = default;
    // Shows the parts of the back buffer; `full` when the whole window must
    // be drawn again (first frame, new size, exposed).
    virtual void Present(SDL_Surface* back, const std::vector<Box>& parts, bool full) = 0;
    // The surface that shows itself, when frames can be composed straight
    // into it instead of into `own` (same size and format); null otherwise.
    virtual SDL_Surface* DirectTarget(int /*w*/, int /*h*/, Uint32 /*format*/) { return nullptr; }
};

// Scales the changed parts into SDL's window surface by a nearest-pixel map
// of the whole buffer, so that a part drawn alone gives exactly the pixels a
// full present would.
class SdlRenderer::SurfacePresenter : public Presenter {
public:
    explicit SurfacePresenter(SDL_Window* window) : window_(window) {}
    ~SurfacePresenter() override {
        if (staging_ != nullptr) SDL_FreeSurface(staging_);
    }

    // The window surface is SDL's image of the window (shared memory with
    // the X server): a back buffer of the window's size and format is best
    // composed right into it, so a present copies nothing on our side.
    SDL_Surface* DirectTarget(int w, int h, Uint32 format) override {
        SDL_Surface* target = SDL_GetWindowSurface(window_);
        if (target == nullptr || target->w != w || target->h != h || target->format->format != format ||
            SDL_MUSTLOCK(target)) {
            return nullptr;
        }
        return target;
    }

    void Present(SDL_Surface* back, const std::vector<Box>& parts, bool full) override {
        SDL_Surface* target = SDL_GetWindowSurface(window_);
        if (target != nullptr && target == back) {
            // Composed in place: only tell SDL which parts to show.
            std::vector<SDL_Rect> rects;
            if (full) {
                rects.push_back(SDL_Rect{0, 0, back->w, back->h});
            } else {
                for (const Box& part : parts) rects.push_back(ToSdlRect(part));
            }
            if (!rects.empty()) SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
            lastTarget_ = nullptr;  // a later copying present starts whole
            return;
        }
        if (target == nullptr) {
            if (!reported_) {
                reported_ = true;
                std::fprintf(stderr, "gravewaltz: no window surface: %s\n", SDL_GetError());
            }
            return;
        }
        if (target->w != targetW_ || target->h != targetH_ || target != lastTarget_) {
            full = true;
            targetW_ = target->w;
            targetH_ = target->h;
            lastTarget_ = target;
            scaler_.Resize(target->w, target->h, back->w, back->h);
        }
        const SDL_Rect& place = scaler_.Place();
        std::vector<Box> todo = parts;
        if (full) {
            SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
            todo.assign(1, Box{0, 0, back->w, back->h});
        }
        if (todo.empty() || place.w <= 0 || place.h <= 0) return;

        std::vector<SDL_Rect> updated;
        if (place.w == back->w && place.h == back->h) {
            const bool same = back->format->format == target->format->format && !SDL_MUSTLOCK(target);
            for (const Box& part : todo) {
                SDL_Rect from = ToSdlRect(part);
                SDL_Rect to{part.x + place.x, part.y + place.y, part.w, part.h};
                if (same) {
                    // The same pixels: a plain copy of each row.
                    const int bytes = back->format->BytesPerPixel;
                    for (int row = 0; row < part.h; ++row) {
                        std::memcpy(static_cast<std::uint8_t*>(target->pixels) +
                                        static_cast<std::ptrdiff_t>(to.y + row) * target->pitch + to.x * bytes,
                                    static_cast<const std::uint8_t*>(back->pixels) +
                                        static_cast<std::ptrdiff_t>(part.y + row) * back->pitch + part.x * bytes,
                                    static_cast<std::size_t>(part.w) * static_cast<std::size_t>(bytes));
                    }
                } else {
                    SDL_BlitSurface(back, &from, target, &to);
                }
                updated.push_back(SDL_Rect{part.x + place.x, part.y + place.y, part.w, part.h});
            }
        } else {
            // Bring the parts into the window's format first, then stretch.
            SDL_Surface* source = back;
            if (back->format->format != target->format->format || target->format->BytesPerPixel != 4) {
                if (staging_ == nullptr || staging_->format->format != target->format->format ||
                    staging_->w != back->w || staging_->h != back->h) {
                    if (staging_ != nullptr) SDL_FreeSurface(staging_);
                    staging_ = SDL_CreateRGBSurfaceWithFormat(0, back->w, back->h, 32,
                                                              target->format->format);
                    if (staging_ == nullptr) return;
                    todo.assign(1, Box{0, 0, back->w, back->h});
                }
                for (const Box& part : todo) {
                    SDL_Rect from = ToSdlRect(part);
                    SDL_Rect to = from;
                    SDL_BlitSurface(back, &from, staging_, &to);
                }
                source = staging_;
            }
            if (source->format->BytesPerPixel != 4) {
                // Unusual window format: let SDL stretch the whole frame.
                SDL_Rect to = place;
                SDL_BlitScaled(source, nullptr, target, &to);
                updated.push_back(place);
            } else {
                for (const Box& part : todo) updated.push_back(scaler_.Copy(source, target, part));
            }
        }
        // A whole present shows the bars too: what the window showed before
        // (or the screen under a window just made) is not known to be black.
        if (full) updated.assign(1, SDL_Rect{0, 0, target->w, target->h});
        SDL_UpdateWindowSurfaceRects(window_, updated.data(), static_cast<int>(updated.size()));
    }

private:
    SDL_Window* window_;
    SDL_Surface* staging_ = nullptr;
    SDL_Surface* lastTarget_ = nullptr;
    int targetW_ = -1;
    int targetH_ = -1;
    LetterboxScaler scaler_;
    bool reported_ = false;
};

// Uploads the changed parts into a streaming texture and lets an
// SDL_Renderer draw it, letterboxed, over the whole window.
class SdlRenderer::TexturePresenter : public Presenter {
public:
    static std::unique_ptr<TexturePresenter> Create(SDL_Window* window, bool accelerated, int w, int h,
                                                    std::string& error) {
        const Uint32 flags = accelerated ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE;
        SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags);
        if (renderer == nullptr) {
            error = SDL_GetError();
            return nullptr;
        }
        SDL_RenderSetLogicalSize(renderer, w, h);
        SDL_Texture* texture =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (texture == nullptr) {
            error = SDL_GetError();
            SDL_DestroyRenderer(renderer);
            return nullptr;
        }
        return std::unique_ptr<TexturePresenter>(new TexturePresenter(renderer, texture));
    }

    ~TexturePresenter() override {
        if (staging_ != nullptr) SDL_FreeSurface(staging_);
        SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
    }

    void Present(SDL_Surface* back, const std::vector<Box>& parts, bool full) override {
        std::vector<Box> todo = parts;
        if (full) todo.assign(1, Box{0, 0, back->w, back->h});
        if (todo.empty()) return;
        SDL_Surface* source = back;
        if (back->format->format != SDL_PIXELFORMAT_RGB888) {
            if (staging_ == nullptr || staging_->w != back->w || staging_->h != back->h) {
                if (staging_ != nullptr) SDL_FreeSurface(staging_);
                staging_ = SDL_CreateRGBSurfaceWithFormat(0, back->w, back->h, 32, SDL_PIXELFORMAT_RGB888);
                if (staging_ == nullptr) return;
            }
            for (const Box& part : todo) {
                SDL_Rect from = ToSdlRect(part);
                SDL_Rect to = from;
                SDL_BlitSurface(back, &from, staging_, &to);
            }
            source = staging_;
        }
        for (const Box& part : todo) {
            const SDL_Rect rect = ToSdlRect(part);
            const auto* pixels = static_cast<const std::uint8_t*>(source->pixels) +
                                 static_cast<std::ptrdiff_t>(part.y) * source->pitch + part.x * 4;
            SDL_UpdateTexture(texture_, &rect, pixels, source->pitch);
        }
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

private:
    TexturePresenter(SDL_Renderer* renderer, SDL_Texture* texture)
        : renderer_(renderer), texture_(texture) {}

    SDL_Renderer* renderer_;
    SDL_Texture* texture_;
    SDL_Surface* staging_ = nullptr;
};

// ---- the renderer -----------------------------------------------------------------

SdlRenderer::SdlRenderer(Platform& platform, SdlSaverWindow window, PresentMode mode)
    : platform_(&platform), saver_(std::move(window)), mode_(mode) {
    ttfReady_ = TTF_Init() == 0;
}

SdlRenderer::SdlRenderer(SDL_Window* window, PresentMode mode) : ownWindow_(window), mode_(mode) {
    ttfReady_ = TTF_Init() == 0;
}

SdlRenderer::SdlRenderer(const std::vector<SDL_Window*>& windows, PresentMode mode)
    : ownWindow_(windows.empty() ? nullptr : windows.front()), mode_(mode), windowsAsTheyAre_(true) {
    if (windows.size() > 1) callerOutputs_.assign(windows.begin() + 1, windows.end());
    ttfReady_ = TTF_Init() == 0;
}

SdlRenderer::SdlRenderer() { ttfReady_ = TTF_Init() == 0; }

SdlRenderer::~SdlRenderer() {
    Close();
    if (ttfReady_) TTF_Quit();
}

bool SdlRenderer::Open(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel) {
    Close();
    Uint32 format = 0;
    switch (bitsPerPixel) {
    case 15: format = SDL_PIXELFORMAT_RGB555; break;
    case 16: format = SDL_PIXELFORMAT_RGB565; break;
    // 24 and 32 bits a pixel both keep 8 bits of each colour, four bytes a
    // pixel (SDL's RGB888): the same colours as three bytes, with aligned,
    // faster blits and no conversion on the way to a 32-bit window.
    case 24:
    case 32: format = SDL_PIXELFORMAT_RGB888; break;
    default: return false;
    }
    SDL_Window* window = nullptr;
    if (mode_ != PresentMode::Headless) {
        window = platform_ != nullptr ? saver_.sdl : ownWindow_;
        if (window == nullptr) return false;
    }
    width_ = width;
    height_ = height;
    format_ = format;
    fullPresentDue_ = true;
    // Frames are composed straight into a window surface that fits; the
    // first frame makes a back buffer of our own only should it not.
    if (mode_ != PresentMode::Surface) {
        own_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, SDL_BITSPERPIXEL(format), format);
        back_ = own_;
        if (back_ == nullptr) {
            std::fprintf(stderr, "gravewaltz: cannot make a %dx%d back buffer: %s\n", width, height,
                         SDL_GetError());
            Close();
            return false;
        }
        SDL_FillRect(back_, nullptr, SDL_MapRGB(back_->format, 0, 0, 0));
    }
    if (window == nullptr) return true;

    if (mode_ != PresentMode::Accelerated) {
        // Left to itself SDL backs the window surface of an X11 window with
        // an OpenGL texture, which without a GPU means Mesa's software
        // rasteriser and its threads; the plain X11 framebuffer (shared
        // memory images) is far cheaper. SDL_FRAMEBUFFER_ACCELERATION in
        // the environment still wins over this.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    std::string error;
    presenter_ = MakePresenter(window, error);
    if (presenter_ == nullptr) {
        std::fprintf(stderr, "gravewaltz: cannot create a renderer for the window: %s\n", error.c_str());
        Close();
        return false;
    }
    // A window of its own (not one the saver draws into for someone else,
    // nor the windowed mode) covers the displays, one window on each.
    const bool fullScreen = !windowsAsTheyAre_ && (platform_ == nullptr || saver_.fullScreen);
    outputs_ = std::make_unique<SdlOutputs>(window, callerOutputs_);
    if (fullScreen) outputs_->Cover();
    if (!MakeOutputPresenters()) return false;
    if (platform_ != nullptr && saver_.setOutputs) saver_.setOutputs(outputs_.get());
    if (mode_ == PresentMode::Surface && SDL_GetWindowSurface(window) == nullptr) {
        std::fprintf(stderr, "gravewaltz: cannot draw into the window: %s\n", SDL_GetError());
        Close();
        return false;
    }
    windowId_ = SDL_GetWindowID(window);
    SDL_AddEventWatch(SdlEventWatch, this);
    watching_ = true;
    if (platform_ != nullptr) platform_->StartFrames(saver_.handle);
    return true;
}

void SdlRenderer::Close() {
    const bool wasOpen = width_ > 0;
    if (watching_) {
        SDL_DelEventWatch(SdlEventWatch, this);
        watching_ = false;
    }
    if (wasOpen && presenter_ != nullptr && platform_ != nullptr) platform_->StopFrames(saver_.handle);
    if (platform_ != nullptr && outputs_ != nullptr && saver_.setOutputs) saver_.setOutputs(nullptr);
    outputPresenters_.clear();
    presenter_.reset();
    outputs_.reset();
    ReleaseAll();
    if (own_ != nullptr) {
        SDL_FreeSurface(own_);
        own_ = nullptr;
    }
    back_ = nullptr;
    directPixels_ = nullptr;
    width_ = 0;
    height_ = 0;
    format_ = 0;
}

std::unique_ptr<SdlRenderer::Presenter> SdlRenderer::MakePresenter(SDL_Window* window, std::string& error) {
    if (mode_ == PresentMode::Surface) return std::make_unique<SurfacePresenter>(window);
    return TexturePresenter::Create(window, mode_ == PresentMode::Accelerated, own_->w, own_->h, error);
}

bool SdlRenderer::MakeOutputPresenters() {
    outputPresenters_.clear();
    const std::vector<SDL_Window*>& windows = outputs_->Windows();
    for (std::size_t i = 1; i < windows.size(); ++i) {
        std::string error;
        std::unique_ptr<Presenter> presenter = MakePresenter(windows[i], error);
        if (presenter == nullptr) {
            std::fprintf(stderr, "gravewaltz: cannot draw on another display: %s\n", error.c_str());
            Close();
            return false;
        }
        outputPresenters_.push_back(std::move(presenter));
    }
    fullPresentDue_ = true;
    return true;
}

bool SdlRenderer::Shows(std::uint32_t windowId) const {
    return outputs_ != nullptr ? outputs_->Shows(windowId) : windowId == windowId_;
}

void SdlRenderer::DisplaysChanged() {
    if (outputs_ != nullptr && !windowsAsTheyAre_ && (platform_ == nullptr || saver_.fullScreen)) {
        outputs_->DisplaysChanged();
    }
}

bool SdlRenderer::BeginFrame() {
    if (presenter_ == nullptr || width_ <= 0) return true;
    if (outputs_ != nullptr) outputs_->Watch();
    if (outputs_ != nullptr && outputs_->EndDue() && !endAsked_) {
        // The saver ends as when its window is closed.
        endAsked_ = true;
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    if (outputs_ != nullptr && outputs_->CoverDue()) {
        // The displays changed: the windows cover them anew, each with a
        // presenter of its own, and everything is shown whole.
        outputPresenters_.clear();
        outputs_->Cover();
        if (!MakeOutputPresenters()) return false;
        targetStale_ = true;
    }
    SDL_Surface* direct = presenter_->DirectTarget(width_, height_, format_);
    if (direct == nullptr && own_ == nullptr) {
        own_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, SDL_BITSPERPIXEL(format_), format_);
        if (own_ == nullptr) {
            std::fprintf(stderr, "gravewaltz: cannot make a %dx%d back buffer: %s\n", width_, height_,
                         SDL_GetError());
        }
    }
    SDL_Surface* wanted = direct != nullptr ? direct : own_;
    const bool kept = wanted == back_ && (direct == nullptr || direct->pixels == directPixels_) && !targetStale_;
    targetStale_ = false;
    if (kept) return true;
    // A new place to compose into holds nothing of the last frame.
    if (back_ != nullptr && back_ != wanted) SDL_SetClipRect(back_, nullptr);
    back_ = wanted;
    // While frames are composed straight into the window's surface a back
    // buffer of our own would only take memory; one is made again should the
    // surface stop fitting.
    if (direct != nullptr && own_ != nullptr) {
        SDL_FreeSurface(own_);
        own_ = nullptr;
    }
    directPixels_ = direct != nullptr ? direct->pixels : nullptr;
    fullPresentDue_ = true;
    return false;
}

void SdlRenderer::ReleaseAll() {
    for (auto& [key, image] : texts_) SDL_FreeSurface(image.surface);
    texts_.clear();
    pictures_.clear();
    picturePixels_ = 0;
    fonts_.clear();
}

SdlRenderer::Picture* SdlRenderer::FindPicture(PictureId picture) {
    if (picture < 1 || static_cast<std::size_t>(picture) > pictures_.size()) return nullptr;
    return pictures_[static_cast<std::size_t>(picture) - 1].get();
}

PictureId SdlRenderer::LoadPicture(const std::string& path, bool colourKey, std::string& error) {
    // A folder (or a pipe) of the picture's name is no picture; a pipe would
    // never give its end.
    std::error_code kind;
    if (std::filesystem::exists(path, kind) && !std::filesystem::is_regular_file(path, kind)) {
        error = "is not a file";
        return kNoPicture;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot open " + path;
        return kNoPicture;
    }
    // The headers are checked before the decoder reads the file, which it
    // then reads straight from the same open file.
    std::vector<std::uint8_t> head(kBmpHeaderBytes);
    head.resize(std::fread(head.data(), 1, head.size(), file));
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    if (length < 0 || length > kMaxPictureFile || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        error = length > kMaxPictureFile ? "file too large" : "cannot read " + path;
        return kNoPicture;
    }
    error = CheckBmpHeader(head, static_cast<std::uint64_t>(length), kMaxPackPixels - picturePixels_);
    if (!error.empty()) {
        std::fclose(file);
        return kNoPicture;
    }
    SDL_RWops* rw = SDL_RWFromFP(file, SDL_TRUE);
    if (rw == nullptr) std::fclose(file);
    SDL_Surface* decoded = rw == nullptr ? nullptr : SDL_LoadBMP_RW(rw, 1);
    if (decoded == nullptr) {
        error = std::string("cannot be decoded: ") + SDL_GetError();
        return kNoPicture;
    }
    SDL_Surface* surface =
        SDL_ConvertSurfaceFormat(decoded, format_ != 0 ? format_ : static_cast<Uint32>(SDL_PIXELFORMAT_RGB888), 0);
    if (surface == nullptr) {
        error = std::string("cannot be converted: ") + SDL_GetError();
        SDL_FreeSurface(decoded);
        return kNoPicture;
    }
    auto picture = std::make_unique<Picture>();
    const SDL_PixelFormat& f = *surface->format;
    const Uint32 colourBits = f.Rmask | f.Gmask | f.Bmask;
    Uint32 key = 0;
    if (colourKey) {
        const std::int32_t corner = PixelColour(decoded, 0, 0);
        const SDL_Color c = ToSdlColour(static_cast<std::uint32_t>(std::max(corner, 0)));
        key = SDL_MapRGB(surface->format, c.r, c.g, c.b) & colourBits;
    }
    SDL_FreeSurface(decoded);
    if (f.BytesPerPixel == 4) {
        picture->Take<std::uint32_t>(surface, colourKey, key, colourBits);
    } else if (f.BytesPerPixel == 2) {
        picture->Take<std::uint16_t>(surface, colourKey, key, colourBits);
    } else {
        error = "has a pixel format the back buffer does not use";
        SDL_FreeSurface(surface);
        return kNoPicture;
    }
    picturePixels_ += std::int64_t{surface->w} * surface->h;
    SDL_FreeSurface(surface);
    pictures_.push_back(std::move(picture));
    error.clear();
    return static_cast<PictureId>(pictures_.size());
}

PictureSize SdlRenderer::SizeOf(PictureId picture) {
    const Picture* p = FindPicture(picture);
    if (p == nullptr) return {};
    return PictureSize{p->w, p->h};
}

void SdlRenderer::SetClip(const Box& clip) {
    if (back_ == nullptr) return;
    const SDL_Rect rect = ToSdlRect(clip);
    SDL_SetClipRect(back_, &rect);
}

void SdlRenderer::FillRect(const Box& box, std::uint32_t colour) {
    if (back_ == nullptr) return;
    const SDL_Color c = ToSdlColour(colour);
    const Box inside = Intersect(box, Box{0, 0, back_->w, back_->h});
    if (inside.Empty()) return;
    const SDL_Rect rect = ToSdlRect(inside);
    SDL_FillRect(back_, &rect, SDL_MapRGB(back_->format, c.r, c.g, c.b));
}

Box SdlRenderer::PaintedBox(PictureId picture, std::int32_t scale) {
    const Picture* p = FindPicture(picture);
    if (p == nullptr || p->painted.Empty()) return {};
    if (scale == kScaleUnit) return p->painted;
    const StretchAxis across(p->w, ScaledSide(p->w, scale));
    const StretchAxis down(p->h, ScaledSide(p->h, scale));
    const std::int64_t left = across.First(p->painted.x);
    const std::int64_t top = down.First(p->painted.y);
    return Box{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
               static_cast<std::int32_t>(across.First(p->painted.Right()) - left),
               static_cast<std::int32_t>(down.First(p->painted.Bottom()) - top)};
}

bool SdlRenderer::PaintedRows(PictureId picture, std::int32_t scale,
                              std::vector<std::pair<std::int32_t, std::int32_t>>& rows) {
    const Picture* p = FindPicture(picture);
    if (p == nullptr) return false;
    const std::int32_t w = ScaledSide(p->w, scale);
    const std::int32_t h = ScaledSide(p->h, scale);
    // Beyond any screen's height a box is as good.
    constexpr std::int32_t kMaxRows = 16384;
    if (w <= 0 || h <= 0 || h > kMaxRows) return false;
    const StretchAxis across(p->w, w);
    const StretchAxis down(p->h, h);
    const bool oneToOne = scale == kScaleUnit;
    rows.resize(static_cast<std::size_t>(h));
    for (std::int32_t y = 0; y < h; ++y) {
        const auto sy = static_cast<std::size_t>(oneToOne ? y : down.Source(y));
        const std::uint32_t begin = p->rowStart[sy];
        const std::uint32_t end = p->rowStart[sy + 1];
        if (begin == end) {
            rows[static_cast<std::size_t>(y)] = {0, 0};
            continue;
        }
        const std::int32_t first = p->runs[begin].first;
        const std::int32_t last = p->runs[end - 1].second;
        rows[static_cast<std::size_t>(y)] =
            oneToOne ? std::make_pair(first, last)
                     : std::make_pair(static_cast<std::int32_t>(across.First(first)), static_cast<std::int32_t>(across.First(last)));
    }
    return true;
}

void SdlRenderer::DrawPicture(PictureId picture, std::int32_t x, std::int32_t y, std::int32_t scale) {
    const Picture* p = FindPicture(picture);
    if (back_ == nullptr || p == nullptr) return;
    const std::int32_t w = ScaledSide(p->w, scale);
    const std::int32_t h = ScaledSide(p->h, scale);
    if (w <= 0 || h <= 0) return;
    const Box inside = Intersect(Box{back_->clip_rect.x, back_->clip_rect.y, back_->clip_rect.w, back_->clip_rect.h},
                                 Box{0, 0, back_->w, back_->h});
    if (back_->format->BytesPerPixel == 4) {
        p->Draw<std::uint32_t>(back_, x, y, w, h, inside);
    } else {
        p->Draw<std::uint16_t>(back_, x, y, w, h, inside);
    }
}

std::string SdlRenderer::FontFile(const std::string& face) {
    auto it = fontFiles_.find(face);
    if (it != fontFiles_.end()) return it->second;
    std::string file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(face.c_str()));
    if (pattern != nullptr) {
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        if (match != nullptr) {
            FcChar8* name = nullptr;
            if (FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch && name != nullptr) {
                file = reinterpret_cast<const char*>(name);
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    fontFiles_[face] = file;
    return file;
}

FontId SdlRenderer::SelectFont(const FontSpec& wanted) {
    for (std::size_t i = 0; i < fonts_.size(); ++i) {
        if (fonts_[i]->wanted == wanted) return fonts_[i]->font != nullptr ? static_cast<FontId>(i + 1) : kNoFont;
    }
    auto font = std::make_unique<Font>();
    font->wanted = wanted;
    if (ttfReady_) {
        const std::string file = FontFile(wanted.face.empty() ? std::string("sans-serif") : wanted.face);
        // At SDL_ttf's 72 dots an inch a point is a pixel: the size is the
        // em height, which is the character height.
        if (!file.empty()) font->font = TTF_OpenFont(file.c_str(), wanted.pixelHeight);
        if (font->font != nullptr) {
            int style = TTF_STYLE_NORMAL;
            if (wanted.bold) style |= TTF_STYLE_BOLD;
            if (wanted.italic) style |= TTF_STYLE_ITALIC;
            if (wanted.underline) style |= TTF_STYLE_UNDERLINE;
            if (wanted.strikeout) style |= TTF_STYLE_STRIKETHROUGH;
            TTF_SetFontStyle(font->font, style);
        }
    }
    if (font->font == nullptr && !fontMissingReported_) {
        fontMissingReported_ = true;
        std::fprintf(stderr, "gravewaltz: no font for \"%s\" at %d pixels; texts are not drawn\n",
                     wanted.face.c_str(), wanted.pixelHeight);
    }
    const bool usable = font->font != nullptr;
    fonts_.push_back(std::move(font));
    return usable ? static_cast<FontId>(fonts_.size()) : kNoFont;
}

std::string SdlRenderer::Visible(TTF_Font* font, std::string_view text) const {
    // Beyond twice the buffer's width nothing of a text can be seen from any
    // position that shows its start; cut there, keeping one more character
    // for the one cut in half.
    const int limit = back_ != nullptr ? back_->w * 2 : 4096;
    std::string all(text);
    int extent = 0;
    int count = 0;
    if (TTF_MeasureUTF8(font, all.c_str(), limit, &extent, &count) != 0) return all;
    std::size_t at = 0;
    int seen = 0;
    while (at < all.size() && seen <= count) {
        const auto lead = static_cast<unsigned char>(all[at]);
        at += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        ++seen;
    }
    if (at < all.size()) all.resize(at);
    return all;
}

PictureSize SdlRenderer::MeasureText(FontId font, std::string_view text) {
    if (font < 1 || static_cast<std::size_t>(font) > fonts_.size()) return {};
    TTF_Font* f = fonts_[static_cast<std::size_t>(font) - 1]->font;
    if (f == nullptr || text.empty()) return {};
    const std::string visible = Visible(f, text);
    int w = 0;
    int h = 0;
    if (TTF_SizeUTF8(f, visible.c_str(), &w, &h) != 0) return {};
    return PictureSize{w, h};
}

SDL_Surface* SdlRenderer::TextSurface(FontId font, std::string_view text, std::uint32_t colour) {
    if (font < 1 || static_cast<std::size_t>(font) > fonts_.size()) return nullptr;
    TTF_Font* f = fonts_[static_cast<std::size_t>(font) - 1]->font;
    if (f == nullptr || text.empty()) return nullptr;
    auto key = std::make_tuple(font, std::string(text), colour);
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        const std::string visible = Visible(f, text);
        SDL_Surface* image = TTF_RenderUTF8_Blended(f, visible.c_str(), ToSdlColour(colour));
        if (image == nullptr) return nullptr;
        SDL_SetSurfaceBlendMode(image, SDL_BLENDMODE_BLEND);
        // Beyond a few dozen texts the one drawn longest ago (an old clock
        // reading) is let go. A text that stays, such as the message, is
        // kept however long no part of it needs drawing again.
        constexpr std::size_t kMaxTexts = 32;
        if (texts_.size() >= kMaxTexts) {
            auto oldest = std::min_element(texts_.begin(), texts_.end(), [](const auto& a, const auto& b) {
                return a.second.lastUsed < b.second.lastUsed;
            });
            SDL_FreeSurface(oldest->second.surface);
            texts_.erase(oldest);
        }
        it = texts_.emplace(std::move(key), TextImage{image, 0}).first;
    }
    it->second.lastUsed = ++textUses_;
    return it->second.surface;
}

void SdlRenderer::DrawText(FontId font, std::string_view text, std::int32_t x, std::int32_t y,
                           std::uint32_t colour) {
    if (back_ == nullptr) return;
    SDL_Surface* image = TextSurface(font, text, colour);
    if (image == nullptr) return;
    SDL_Rect to{x, y, 0, 0};
    SDL_BlitSurface(image, nullptr, back_, &to);
}

void SdlRenderer::Present(const std::vector<Box>& parts) {
    if (back_ == nullptr || presenter_ == nullptr) return;
    const bool full = fullPresentDue_;
    fullPresentDue_ = false;
    // Composed once, shown on every display.
    presenter_->Present(back_, parts, full);
    for (const auto& presenter : outputPresenters_) presenter->Present(back_, parts, full);
}

std::int32_t SdlRenderer::ReadPixel(std::int32_t x, std::int32_t y) const {
    if (back_ == nullptr || x < 0 || y < 0 || x >= back_->w || y >= back_->h) return -1;
    return PixelColour(back_, x, y);
}

// ---- the factory of the Linux back end ---------------------------------------------

std::unique_ptr<SpriteSurface> CreateSdlSpriteSurface(Platform& platform, SdlSaverWindow window,
                                                      std::function<std::string(const std::string&)> resolve) {
    auto renderer = std::make_unique<SdlRenderer>(platform, std::move(window), PresentModeFromEnvironment());
    return std::make_unique<ComposingSurface>(std::move(renderer), std::move(resolve),
                                              [&platform] { return platform.GetTickCount(); });
}

}  // namespace gw

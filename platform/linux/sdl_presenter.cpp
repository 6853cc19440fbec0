#include "platform/linux/sdl_presenter.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/linux/letterbox_scaler.h"
#include "platform/linux/sdl_convert.h"

namespace gw {

namespace {

// Scales the changed parts into SDL's window surface by a nearest-pixel map
// of the whole buffer, so that a part drawn alone gives exactly the pixels a
// full present would.
class SurfacePresenter : public SdlPresenter {
public:
    // The window is borrowed; the staging surface is the one SDL object this class frees. The
    // window surface belongs to SDL.
    explicit SurfacePresenter(SDL_Window* window) : window_(window) {}
    ~SurfacePresenter() override {
        if (staging_ != nullptr) SDL_FreeSurface(staging_);
    }

    // The window surface is SDL's image of the window (shared memory with
    // the X server): a back buffer of the window's size and format is best
    // composed right into it, so a present copies nothing on our side.
    SDL_Surface* DirectTarget(int w, int h, Uint32 format) override {
        // Fetched anew on each call, because SDL replaces the surface when the window is resized
        // and an old pointer would dangle.
        SDL_Surface* target = SDL_GetWindowSurface(window_);
        if (target == nullptr || target->w != w || target->h != h || target->format->format != format ||
            SDL_MUSTLOCK(target)) {
            return nullptr;
        }
        return target;
    }

    bool UsesWindowSurface() const override { return true; }

    bool BufferPart(const SDL_Rect& window, int w, int h, Box& part) const override {
        if (inPlace_) {
            // Composed in the window's own surface: its pixels are the buffer's.
            part = Intersect(Box{window.x, window.y, window.w, window.h}, Box{0, 0, w, h});
            return part == Box{window.x, window.y, window.w, window.h};
        }
        if (lastTarget_ == nullptr) return false;
        bool whole = false;
        part = scaler_.BufferPart(window, whole);
        return whole;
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
            inPlace_ = true;
            return;
        }
        inPlace_ = false;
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
                    staging_ = SDL_CreateRGBSurfaceWithFormat(0, back->w, back->h, 32, target->format->format);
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
    bool inPlace_ = false;  // the last present showed frames composed in the window surface
    // No real surface has a width of -1, so the first copying present is a full one.
    int targetW_ = -1;
    int targetH_ = -1;
    LetterboxScaler scaler_;
    bool reported_ = false;
};

// Uploads the changed parts into a streaming texture and lets an
// SDL_Renderer draw it, letterboxed, over the whole window.
class TexturePresenter : public SdlPresenter {
public:
    // Makes the renderer and texture before the object, so a presenter always has both; on failure
    // nothing is left allocated.
    static std::unique_ptr<TexturePresenter> Create(SDL_Window* window, bool accelerated, int w, int h,
                                                    std::string& error) {
        const Uint32 flags = accelerated ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE;
        SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags);
        if (renderer == nullptr) {
            error = SDL_GetError();
            return nullptr;
        }
        // SDL then scales and centres the drawing itself: 640x480 in a 1920x1080 window becomes
        // 1440x1080 with bars of 240 at each side.
        SDL_RenderSetLogicalSize(renderer, w, h);
        SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (texture == nullptr) {
            // Read before the renderer is destroyed, as a later SDL call may replace the message.
            error = SDL_GetError();
            SDL_DestroyRenderer(renderer);
            return nullptr;
        }
        return std::unique_ptr<TexturePresenter>(new TexturePresenter(renderer, texture));
    }

    ~TexturePresenter() override {
        if (staging_ != nullptr) SDL_FreeSurface(staging_);
        // The texture goes first: destroying the renderer frees its textures too, and the pointer
        // would then be invalid.
        SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
    }

    void Present(SDL_Surface* back, const std::vector<Box>& parts, bool full) override {
        std::vector<Box> todo = parts;
        if (full) todo.assign(1, Box{0, 0, back->w, back->h});
        if (todo.empty()) return;
        SDL_Surface* source = back;
        if (back->format->format != SDL_PIXELFORMAT_RGB888) {
            // Unlike in the surface presenter, a new staging surface needs no whole conversion:
            // only the converted parts are uploaded from it, and the texture keeps the rest.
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
            // Address of the part's first pixel, at four bytes each: for a part at 10,20 and a
            // pitch of 2560 that is 20 * 2560 + 40 = 51240 bytes in.
            const auto* pixels = static_cast<const std::uint8_t*>(source->pixels) +
                                 static_cast<std::ptrdiff_t>(part.y) * source->pitch + part.x * 4;
            SDL_UpdateTexture(texture_, &rect, pixels, source->pitch);
        }
        // What the renderer holds after a present is undefined, so even a small change clears and
        // redraws everything from the texture.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

private:
    // Takes ownership of both; private, so that Create is the way in.
    TexturePresenter(SDL_Renderer* renderer, SDL_Texture* texture) : renderer_(renderer), texture_(texture) {}

    SDL_Renderer* renderer_;
    SDL_Texture* texture_;
    SDL_Surface* staging_ = nullptr;
};

}  // namespace

// Cannot report a failure: the window surface is first asked for when a frame is composed or
// presented.
std::unique_ptr<SdlPresenter> MakeSurfacePresenter(SDL_Window* window) {
    return std::make_unique<SurfacePresenter>(window);
}

std::unique_ptr<SdlPresenter> MakeTexturePresenter(SDL_Window* window, bool accelerated, int w, int h,
                                                   std::string& error) {
    return TexturePresenter::Create(window, accelerated, w, h, error);
}

}  // namespace gw

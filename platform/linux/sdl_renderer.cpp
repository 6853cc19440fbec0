#include "platform/linux/sdl_renderer.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>

#include "components/bmp_header.h"
#include "components/composing_surface.h"
#include "components/sprite_surface.h"
#include "platform/linux/picture_drawing.h"
#include "platform/linux/sdl_convert.h"
#include "platform/linux/sdl_outputs.h"
#include "platform/linux/sdl_picture.h"
#include "platform/linux/sdl_presenter.h"
#include "platform/linux/wayland_presenter.h"
#include "platform/linux/x11_presenter.h"

namespace gw {

namespace {

// The X11 id of an SDL window; 0 when it is none.
unsigned long X11IdOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return static_cast<unsigned long>(info.info.x11.window);
}

int SdlEventWatch(void* userdata, SDL_Event* event) {
    auto* renderer = static_cast<SdlRenderer*>(userdata);
    if (event->type == SDL_DISPLAYEVENT) {
        renderer->DisplaysChanged();
    } else if (event->type == SDL_SYSWMEVENT && event->syswm.msg != nullptr &&
               event->syswm.msg->subsystem == SDL_SYSWM_X11 && event->syswm.msg->msg.x11.event.type == Expose) {
        const XExposeEvent& e = event->syswm.msg->msg.x11.event.xexpose;
        renderer->Exposed(e.window, SDL_Rect{e.x, e.y, e.width, e.height});
    } else if (event->type == SDL_WINDOWEVENT && renderer->Shows(event->window.windowID)) {
        switch (event->window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
            // After the X11 exposure it stands for, already taken care of.
            if (!renderer->TakeExposure()) renderer->WindowChanged();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED: renderer->WindowChanged(); break;
        default: break;
        }
    } else if (event->type == SDL_RENDER_TARGETS_RESET || event->type == SDL_RENDER_DEVICE_RESET) {
        renderer->WindowChanged();
    }
    return 0;
}

}  // namespace

PresentMode PresentModeFromEnvironment() {
    const char* value = std::getenv("GRAVEWALTZ_RENDERER");
    if (value == nullptr || *value == '\0') return PresentMode::Surface;
    const std::string name = value;
    if (name == "surface") return PresentMode::Surface;
    if (name == "sdl-surface") return PresentMode::SdlSurface;
    if (name == "accelerated") return PresentMode::Accelerated;
    if (name == "software") return PresentMode::Software;
    static bool reported = false;
    if (!reported) {
        reported = true;
        std::fprintf(stderr,
                     "gravewaltz: GRAVEWALTZ_RENDERER=%s is not one of surface, sdl-surface, "
                     "accelerated, software; using surface\n",
                     value);
    }
    return PresentMode::Surface;
}

// ---- fonts -----------------------------------------------------------------------

struct SdlRenderer::Font {
    FontRequest wanted;
    TTF_Font* font = nullptr;
    ~Font() {
        if (font != nullptr) TTF_CloseFont(font);
    }
};

// ---- the renderer -----------------------------------------------------------------

SdlRenderer::SdlRenderer(SdlSaverWindow window, PresentMode mode)
    : saverWindow_(true), saver_(std::move(window)), mode_(mode) {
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
        window = saverWindow_ ? saver_.sdl : ownWindow_;
        if (window == nullptr) return false;
    }
    width_ = width;
    height_ = height;
    format_ = format;
    fullPresentDue_ = true;
    // Frames are composed straight into a window surface that fits; the
    // first frame makes a back buffer of our own only should it not.
    if (mode_ != PresentMode::Surface && mode_ != PresentMode::SdlSurface) {
        own_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, SDL_BITSPERPIXEL(format), format);
        back_ = own_;
        if (back_ == nullptr) {
            std::fprintf(stderr, "gravewaltz: cannot make a %dx%d back buffer: %s\n", width, height, SDL_GetError());
            Close();
            return false;
        }
        SDL_FillRect(back_, nullptr, SDL_MapRGB(back_->format, 0, 0, 0));
    }
    if (window == nullptr) return true;

    const char* driver = SDL_GetCurrentVideoDriver();
    if (mode_ != PresentMode::Accelerated && (driver == nullptr || std::strcmp(driver, "wayland") != 0)) {
        // Left to itself SDL backs the window surface of an X11 window with
        // an OpenGL texture, which without a GPU means Mesa's software
        // rasteriser and its threads; the plain X11 framebuffer (shared
        // memory images) is far cheaper. SDL_FRAMEBUFFER_ACCELERATION in
        // the environment still wins over this. On Wayland SDL has no
        // framebuffer but the texture; every other driver (X11, and the
        // offscreen one of the tests) keeps to its plain framebuffer.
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
    const bool fullScreen = !windowsAsTheyAre_ && (!saverWindow_ || saver_.fullScreen);
    outputs_ = std::make_unique<SdlOutputs>(window, callerOutputs_);
    if (fullScreen) outputs_->Cover();
    if (!MakeOutputPresenters()) return false;
    if (saverWindow_ && saver_.setOutputs) saver_.setOutputs(outputs_.get());
    if (presenter_->UsesWindowSurface() && SDL_GetWindowSurface(window) == nullptr) {
        std::fprintf(stderr, "gravewaltz: cannot draw into the window: %s\n", SDL_GetError());
        Close();
        return false;
    }
    windowId_ = SDL_GetWindowID(window);
    // On X11 each exposure comes with its rectangle: only that part is
    // shown again.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    SDL_AddEventWatch(SdlEventWatch, this);
    watching_ = true;
    return true;
}

void SdlRenderer::Close() {
    if (watching_) {
        SDL_DelEventWatch(SdlEventWatch, this);
        watching_ = false;
    }
    if (saverWindow_ && outputs_ != nullptr && saver_.setOutputs) saver_.setOutputs(nullptr);
    outputPresenters_.clear();
    presenter_.reset();
    outputs_.reset();
    xIds_.clear();
    exposed_.clear();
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

std::unique_ptr<SdlPresenter> SdlRenderer::MakePresenter(SDL_Window* window, std::string& error) {
    if (mode_ == PresentMode::Surface) {
        // The X server's shared memory, else on Wayland the compositor's;
        // where neither can be had (a remote display, another video driver),
        // SDL's surface does the same more slowly.
        std::string why;
        if (std::unique_ptr<SdlPresenter> x11 = MakeX11Presenter(window, width_, height_, why)) return x11;
        if (format_ == SDL_PIXELFORMAT_RGB888) {
            if (std::unique_ptr<SdlPresenter> wayland = MakeWaylandPresenter(window, why)) return wayland;
        }
        return MakeSurfacePresenter(window);
    }
    if (mode_ == PresentMode::SdlSurface) return MakeSurfacePresenter(window);
    return MakeTexturePresenter(window, mode_ == PresentMode::Accelerated, own_->w, own_->h, error);
}

bool SdlRenderer::MakeOutputPresenters() {
    outputPresenters_.clear();
    const std::vector<SDL_Window*>& windows = outputs_->Windows();
    for (std::size_t i = 1; i < windows.size(); ++i) {
        std::string error;
        std::unique_ptr<SdlPresenter> presenter = MakePresenter(windows[i], error);
        if (presenter == nullptr) {
            std::fprintf(stderr, "gravewaltz: cannot draw on another display: %s\n", error.c_str());
            Close();
            return false;
        }
        outputPresenters_.push_back(std::move(presenter));
    }
    xIds_.clear();
    for (SDL_Window* shown : windows) xIds_.push_back(X11IdOf(shown));
    exposed_.clear();
    fullPresentDue_ = true;
    return true;
}

bool SdlRenderer::Shows(std::uint32_t windowId) const {
    return outputs_ != nullptr ? outputs_->Shows(windowId) : windowId == windowId_;
}

void SdlRenderer::DisplaysChanged() {
    if (outputs_ != nullptr && !windowsAsTheyAre_ && (!saverWindow_ || saver_.fullScreen)) {
        outputs_->DisplaysChanged();
    }
}

bool SdlRenderer::BeginFrame() {
    if (presenter_ == nullptr || width_ <= 0) return true;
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
            std::fprintf(stderr, "gravewaltz: cannot make a %dx%d back buffer: %s\n", width_, height_, SDL_GetError());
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
    texts_.Clear();
    pictures_.clear();
    picturePixels_ = 0;
    fonts_.clear();
}

SdlPicture* SdlRenderer::FindPicture(PictureId picture) {
    if (picture < 1 || static_cast<std::size_t>(picture) > pictures_.size()) return nullptr;
    SdlPicture* p = pictures_[static_cast<std::size_t>(picture) - 1].get();
    ReadPixels(*p);  // a picture is read when it is first needed
    return p;
}

PictureId SdlRenderer::LoadPicture(const std::string& path, bool colourKey, std::string& error) {
    std::unique_ptr<SdlPicture> picture = LoadSdlPicture(path, colourKey, format_, kMaxPackPixels - picturePixels_,
                                                         error);
    if (picture == nullptr) return kNoPicture;
    picturePixels_ += std::int64_t{picture->w} * picture->h;
    pictures_.push_back(std::move(picture));
    return static_cast<PictureId>(pictures_.size());
}

PictureSize SdlRenderer::SizeOf(PictureId picture) {
    const SdlPicture* p = FindPicture(picture);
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
    const SdlPicture* p = FindPicture(picture);
    return p != nullptr ? PaintedBoxOf(*p, scale) : Box{};
}

bool SdlRenderer::PaintedRows(PictureId picture, std::int32_t scale,
                              std::vector<std::pair<std::int32_t, std::int32_t>>& rows) {
    const SdlPicture* p = FindPicture(picture);
    return p != nullptr && PaintedRowsOf(*p, scale, rows);
}

namespace {

// The differing pixels of four strips of the same size, as spans of rows
// from `at`: a pixel differs where the first two differ or the last two do.
template <typename Pixel>
void DifferingSpans(SDL_Surface* const (&strips)[4], std::int32_t rows, std::int32_t atX, std::int32_t atY,
                    std::vector<RowSpan>& spans) {
    const std::int32_t w = strips[0]->w;
    for (std::int32_t r = 0; r < rows; ++r) {
        const Pixel* row[4];
        for (int k = 0; k < 4; ++k) {
            row[k] = reinterpret_cast<const Pixel*>(static_cast<const std::uint8_t*>(strips[k]->pixels) +
                                                    static_cast<std::ptrdiff_t>(r) * strips[k]->pitch);
        }
        std::int32_t x = 0;
        while (x < w) {
            while (x < w && row[0][x] == row[1][x] && row[2][x] == row[3][x]) ++x;
            if (x == w) break;
            const std::int32_t first = x;
            while (x < w && (row[0][x] != row[1][x] || row[2][x] != row[3][x])) ++x;
            spans.push_back(RowSpan{atY + r, atX + first, atX + x});
        }
    }
}

}  // namespace

bool SdlRenderer::DrawDifference(PictureId before, std::int32_t beforeScale, PictureId after, std::int32_t afterScale,
                                 std::int32_t dx, std::int32_t dy, std::vector<RowSpan>& spans) {
    spans.clear();
    const SdlPicture* from = FindPicture(before);
    const SdlPicture* to = FindPicture(after);
    if (from == nullptr || to == nullptr || format_ == 0) return false;
    const Box was = PaintedBoxOf(*from, beforeScale);
    Box is = PaintedBoxOf(*to, afterScale);
    const std::int64_t isX = std::int64_t{is.x} + dx;
    const std::int64_t isY = std::int64_t{is.y} + dy;
    if (isX != static_cast<std::int32_t>(isX) || isY != static_cast<std::int32_t>(isY)) return false;
    is.x = static_cast<std::int32_t>(isX);
    is.y = static_cast<std::int32_t>(isY);
    const Box all = Union(was, is);
    if (all.Empty()) return true;
    // Far apart, the two draws differ wherever either paints: their shapes
    // say as much.
    constexpr std::int64_t kFar = std::int64_t{1} << 28;
    const auto near = [kFar](std::int64_t v) { return v > -kFar && v < kFar; };
    // A draw larger than a screen is not worth the time either.
    constexpr std::int64_t kMaxPixels = std::int64_t{1} << 21;
    if (all.Area() > 2 * (was.Area() + is.Area()) || all.Area() > kMaxPixels || !near(all.x) || !near(all.y) ||
        !near(all.Right()) || !near(all.Bottom()) || !near(std::int64_t{dx} - all.x) ||
        !near(std::int64_t{dy} - all.y)) {
        return false;
    }
    // Each draw goes onto two clears of different colours, strip by strip:
    // a pixel is the same in both draws where both clears show it alike
    // (both see-through, or both painted the same colour). The strips are
    // small and let go at once.
    constexpr std::int64_t kStripPixels = 4096;
    const auto stripRows = static_cast<std::int32_t>(std::clamp<std::int64_t>(kStripPixels / all.w, 1, all.h));
    SDL_Surface* strips[4] = {};
    bool made = true;
    for (SDL_Surface*& strip : strips) {
        strip = SDL_CreateRGBSurfaceWithFormat(0, all.w, stripRows, SDL_BITSPERPIXEL(format_), format_);
        made = made && strip != nullptr;
    }
    if (made) {
        const Uint32 clears[4] = {SDL_MapRGB(strips[0]->format, 0, 0, 0), SDL_MapRGB(strips[0]->format, 0, 0, 0),
                                  SDL_MapRGB(strips[0]->format, 255, 255, 255),
                                  SDL_MapRGB(strips[0]->format, 255, 255, 255)};
        for (std::int64_t top = all.y; top < all.Bottom(); top += stripRows) {
            const auto rows = static_cast<std::int32_t>(std::min<std::int64_t>(stripRows, all.Bottom() - top));
            const auto y = static_cast<std::int32_t>(top);
            for (int k = 0; k < 4; ++k) {
                SDL_FillRect(strips[k], nullptr, clears[k]);
                if (k % 2 == 0) DrawSdlPicture(*from, strips[k], -all.x, -y, beforeScale);
                else DrawSdlPicture(*to, strips[k], dx - all.x, dy - y, afterScale);
            }
            if (SDL_BYTESPERPIXEL(format_) == 4) DifferingSpans<std::uint32_t>(strips, rows, all.x, y, spans);
            else DifferingSpans<std::uint16_t>(strips, rows, all.x, y, spans);
        }
    }
    for (SDL_Surface* strip : strips) SDL_FreeSurface(strip);
    if (!made) spans.clear();
    return made;
}

void SdlRenderer::DrawPicture(PictureId picture, std::int32_t x, std::int32_t y, std::int32_t scale) {
    const SdlPicture* p = FindPicture(picture);
    if (back_ == nullptr || p == nullptr) return;
    DrawSdlPicture(*p, back_, x, y, scale);
}

FontId SdlRenderer::SelectFont(const FontRequest& wanted) {
    for (std::size_t i = 0; i < fonts_.size(); ++i) {
        if (fonts_[i]->wanted == wanted) return fonts_[i]->font != nullptr ? static_cast<FontId>(i + 1) : kNoFont;
    }
    auto font = std::make_unique<Font>();
    font->wanted = wanted;
    if (ttfReady_) {
        const std::string file = fontFiles_.FileFor(wanted.face.empty() ? std::string("sans-serif") : wanted.face);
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
        std::fprintf(stderr, "gravewaltz: no font for \"%s\" at %d pixels; texts are not drawn\n", wanted.face.c_str(),
                     wanted.pixelHeight);
    }
    const bool usable = font->font != nullptr;
    fonts_.push_back(std::move(font));
    return usable ? static_cast<FontId>(fonts_.size()) : kNoFont;
}

int SdlRenderer::VisibleWidth() const {
    // Beyond twice the buffer's width nothing of a text can be seen from any
    // position that shows its start; cut there, keeping one more character
    // for the one cut in half.
    return back_ != nullptr ? back_->w * 2 : 4096;
}

PictureSize SdlRenderer::MeasureText(FontId font, std::string_view text) {
    if (font < 1 || static_cast<std::size_t>(font) > fonts_.size()) return {};
    TTF_Font* f = fonts_[static_cast<std::size_t>(font) - 1]->font;
    if (f == nullptr || text.empty()) return {};
    const std::string visible = VisibleText(f, text, VisibleWidth());
    int w = 0;
    int h = 0;
    if (TTF_SizeUTF8(f, visible.c_str(), &w, &h) != 0) return {};
    return PictureSize{w, h};
}

SDL_Surface* SdlRenderer::TextSurface(FontId font, std::string_view text, std::uint32_t colour) {
    if (font < 1 || static_cast<std::size_t>(font) > fonts_.size()) return nullptr;
    TTF_Font* f = fonts_[static_cast<std::size_t>(font) - 1]->font;
    if (f == nullptr || text.empty()) return nullptr;
    return texts_.Image(font, f, text, colour, VisibleWidth());
}

void SdlRenderer::DrawText(FontId font, std::string_view text, std::int32_t x, std::int32_t y, std::uint32_t colour) {
    if (back_ == nullptr) return;
    SDL_Surface* image = TextSurface(font, text, colour);
    if (image == nullptr) return;
    SDL_Rect to{x, y, 0, 0};
    SDL_BlitSurface(image, nullptr, back_, &to);
}

void SdlRenderer::Exposed(unsigned long xWindow, const SDL_Rect& rect) {
    if (xWindow == 0) return;
    for (std::size_t i = 0; i < xIds_.size(); ++i) {
        if (xIds_[i] != xWindow) continue;
        if (exposed_.size() < xIds_.size()) exposed_.resize(xIds_.size());
        exposed_[i].push_back(rect);
        exposureTaken_ = true;
        return;
    }
}

bool SdlRenderer::TakeExposure() {
    const bool taken = exposureTaken_;
    exposureTaken_ = false;
    return taken;
}

void SdlRenderer::Present(const std::vector<Box>& parts) {
    if (back_ == nullptr || presenter_ == nullptr) return;
    const bool full = fullPresentDue_;
    fullPresentDue_ = false;
    // Composed once, shown on every display, each with the parts of it
    // that were uncovered since the last frame.
    const auto present = [&](SdlPresenter& presenter, std::size_t index) {
        if (index >= exposed_.size() || exposed_[index].empty()) {
            presenter.Present(back_, parts, full);
            return;
        }
        std::vector<Box> shown = parts;
        bool whole = full;
        for (const SDL_Rect& rect : exposed_[index]) {
            Box part;
            if (!presenter.BufferPart(rect, back_->w, back_->h, part)) whole = true;
            if (!part.Empty()) shown.push_back(part);
        }
        exposed_[index].clear();
        presenter.Present(back_, shown, whole);
    };
    present(*presenter_, 0);
    for (std::size_t i = 0; i < outputPresenters_.size(); ++i) present(*outputPresenters_[i], i + 1);
}

std::int32_t SdlRenderer::ReadPixel(std::int32_t x, std::int32_t y) const {
    if (back_ == nullptr || x < 0 || y < 0 || x >= back_->w || y >= back_->h) return -1;
    return PixelColour(back_, x, y);
}

// ---- the factory of the Linux back end ---------------------------------------------

std::unique_ptr<SpriteSurface> CreateSdlSpriteSurface(SdlSaverWindow window,
                                                      std::function<std::string(const std::string&)> resolve,
                                                      std::function<std::uint32_t()> ticks,
                                                      std::unique_ptr<FramePacer> pacer) {
    auto renderer = std::make_unique<SdlRenderer>(std::move(window), PresentModeFromEnvironment());
    return std::make_unique<ComposingSurface>(std::move(renderer), std::move(resolve), std::move(ticks),
                                              std::move(pacer));
}

}  // namespace gw

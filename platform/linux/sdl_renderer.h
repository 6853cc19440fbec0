// The SDL drawing back end of the sprite surface.
//
// Everything is composed in software into a back buffer, an SDL_Surface of
// the session's depth (16, 24 or 32 bits per pixel). Pictures are BMP files
// decoded by SDL; of each only its painted pixels are kept, row by row in
// runs, in the back buffer's format; texts are rendered by
// SDL_ttf with the face that fontconfig picks for the name asked for.
//
// How the back buffer reaches the screen is the present mode:
//  - Surface: SDL's window surface; only the changed parts are scaled into
//    it and updated. No OpenGL, so no software GL threads under Xvfb.
//  - Accelerated / Software: an SDL_Renderer with a streaming texture; the
//    changed parts are uploaded and the whole texture is drawn.
//  - Headless: no window at all; the back buffer is the result (tests,
//    benchmarks, screenshots, the preview picture).
// The environment variable GRAVEWALTZ_RENDERER (surface, accelerated or
// software) chooses among the window modes; surface is the default.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "components/renderer.h"
#include "contract/platform.h"
#include "platform/linux/font_lookup.h"
#include "platform/linux/sdl_saver_window.h"
#include "platform/linux/text_cache.h"

struct SDL_Rect;
struct SDL_Surface;
struct SDL_Window;
struct _TTF_Font;

namespace gw {

class SdlOutputs;
class SdlPresenter;
struct SdlPicture;

// How frames reach a window. Surface: through the X server's shared memory
// on a connection of our own where the window is an X11 window that allows
// it, else SDL's window surface; SdlSurface: SDL's window surface always;
// Accelerated and Software: SDL's renderers.
enum class PresentMode { Headless, Surface, SdlSurface, Accelerated, Software };

// The window mode named by GRAVEWALTZ_RENDERER; Surface when it is unset or
// names nothing known (an unknown name is reported once on stderr).
PresentMode PresentModeFromEnvironment();

class SdlRenderer : public Renderer {
public:
    // A renderer that draws into the saver window `window`.
    SdlRenderer(SdlSaverWindow window, PresentMode mode);
    // A renderer that draws into an SDL window of the caller's (tests).
    SdlRenderer(SDL_Window* window, PresentMode mode);
    // A renderer that shows each frame in every one of the caller's windows,
    // letterboxed to each window's size as it is (tests, benchmarks).
    SdlRenderer(const std::vector<SDL_Window*>& windows, PresentMode mode);
    // A renderer without any window.
    SdlRenderer();
    ~SdlRenderer() override;

    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    bool Open(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel) override;
    void Close() override;
    PictureId LoadPicture(const std::string& path, bool colourKey, std::string& error) override;
    PictureSize SizeOf(PictureId picture) override;
    Box PaintedBox(PictureId picture, std::int32_t scale) override;
    bool PaintedRows(PictureId picture, std::int32_t scale,
                     std::vector<std::pair<std::int32_t, std::int32_t>>& rows) override;
    bool DrawDifference(PictureId before, std::int32_t beforeScale, PictureId after, std::int32_t afterScale,
                        std::int32_t dx, std::int32_t dy, std::vector<RowSpan>& spans) override;
    void SetClip(const Box& clip) override;
    void FillRect(const Box& box, std::uint32_t colour) override;
    void DrawPicture(PictureId picture, std::int32_t x, std::int32_t y, std::int32_t scale) override;
    FontId SelectFont(const FontRequest& wanted) override;
    PictureSize MeasureText(FontId font, std::string_view text) override;
    void DrawText(FontId font, std::string_view text, std::int32_t x, std::int32_t y, std::uint32_t colour) override;
    bool BeginFrame() override;
    void Present(const std::vector<Box>& parts) override;

    // The back buffer (null while closed). Between frames it holds the frame
    // last presented.
    SDL_Surface* BackBuffer() const { return back_; }
    // The colour (red + 256 * green + 65536 * blue) of a pixel of the back
    // buffer; -1 outside it or while closed.
    std::int32_t ReadPixel(std::int32_t x, std::int32_t y) const;

    // Called from SDL's event watch: the window was shown, exposed or
    // resized. Its image may be new or may have been drawn over, so the
    // next frame is composed and presented whole. (The message loop reads
    // the same event and brings a still scene's resting frames back to
    // their rate, so that the window is whole at once.)
    void WindowChanged() {
        fullPresentDue_ = true;
        targetStale_ = true;
    }
    // Called from SDL's event watch: a rectangle of the X11 window
    // `xWindow`, if it is one the frames are shown in, lost what it showed;
    // the next frame, which the loop brings at its rate, shows that part
    // again.
    void Exposed(unsigned long xWindow, const SDL_Rect& rect);
    // Whether an exposure came since the last call (SDL's own exposure
    // event follows each of X11's).
    bool TakeExposure();
    // Whether the window is one of those the frames are shown in.
    bool Shows(std::uint32_t windowId) const;
    // A display came or went: the windows cover the displays anew before
    // the next frame.
    void DisplaysChanged();

private:
    struct Font;

    SdlPicture* FindPicture(PictureId picture);
    // How wide a text is drawn at most, and its rendered image.
    int VisibleWidth() const;
    SDL_Surface* TextSurface(FontId font, std::string_view text, std::uint32_t colour);
    void ReleaseAll();
    // A presenter for one window of the present mode; null (and why in
    // `error`) when the window cannot have one.
    std::unique_ptr<SdlPresenter> MakePresenter(SDL_Window* window, std::string& error);
    // One presenter for each window beyond the first.
    bool MakeOutputPresenters();

    bool saverWindow_ = false;  // draws into saver_, the back end's window
    SdlSaverWindow saver_;
    SDL_Window* ownWindow_ = nullptr;
    PresentMode mode_ = PresentMode::Headless;
    std::uint32_t windowId_ = 0;
    bool watching_ = false;
    bool fullPresentDue_ = true;
    bool ttfReady_ = false;

    SDL_Surface* own_ = nullptr;   // the back buffer of our own, while frames are composed into it
    std::int32_t width_ = 0;       // of the back buffer, 0 while closed
    std::int32_t height_ = 0;
    std::uint32_t format_ = 0;     // SDL's pixel format of the back buffer, 0 while closed
    SDL_Surface* back_ = nullptr;  // where frames are composed: own_, or the window surface itself
    void* directPixels_ = nullptr;
    bool targetStale_ = false;
    std::unique_ptr<SdlPresenter> presenter_;
    // The windows the frames are shown in (the first is the one presenter_
    // draws into) and the presenters of the others.
    std::unique_ptr<SdlOutputs> outputs_;
    std::vector<SDL_Window*> callerOutputs_;
    bool windowsAsTheyAre_ = false;  // the caller's windows are not made to cover the displays
    std::vector<std::unique_ptr<SdlPresenter>> outputPresenters_;
    // The X11 id of each window (0: not an X11 window), and the rectangles
    // of each uncovered since the last present.
    std::vector<unsigned long> xIds_;
    std::vector<std::vector<SDL_Rect>> exposed_;
    bool exposureTaken_ = false;
    std::vector<std::unique_ptr<SdlPicture>> pictures_;
    std::int64_t picturePixels_ = 0;  // of all pictures_ together
    std::vector<std::unique_ptr<Font>> fonts_;
    FontLookup fontFiles_;
    TextCache texts_;
    bool fontMissingReported_ = false;
};

}  // namespace gw

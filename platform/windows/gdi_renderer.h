// The GDI drawing back end of the sprite surface.
//
// The back buffer is a DIB section of the session's depth (16, 24 or 32 bits
// per pixel); no session opens on a palette display. Pictures are BMP files,
// stored bottom row first or top row first, whose DIB the system decodes
// (SetDIBits); each is converted once into the back
// buffer's pixel format, so that drawing it is a plain copy of pixels, with
// the colour of its top-left pixel left out where it is colour-keyed and
// with nearest-neighbour scaling where it is drawn larger or smaller. Texts
// are drawn by GDI in the face asked for, at the pixel height asked for.
//
// Present stretches the changed parts of the back buffer over each window
// that shows the saver (one for each monitor), keeping the frame's aspect
// with black bars beside or above it in each.
// Without a window (window 0) nothing is shown; the back buffer is the
// result (tests).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "components/renderer.h"
#include "contract/platform.h"
#include "platform/windows/win32.h"

namespace gw {

// What the Windows back end hands the GDI renderer of a saver window when it
// makes it. The renderer asks for its frames through the platform contract.
struct GdiSaverWindow {
    WindowHandle handle = 0;  // the saver window
    // The windows that show the frames: the saver window and, while it
    // covers the desktop, one more for each monitor beyond the first.
    std::function<std::vector<HWND>()> outputs;
    // Sets who repaints these windows when the system asks for it (null:
    // black). The painter is given the window painted.
    std::function<void(std::function<void(HWND, HDC)>)> setPainter;
};

class GdiRenderer : public Renderer {
public:
    // A renderer that shows its frames in the saver window `window`.
    explicit GdiRenderer(GdiSaverWindow window);
    // A renderer without any window.
    GdiRenderer();
    ~GdiRenderer() override;

    GdiRenderer(const GdiRenderer&) = delete;
    GdiRenderer& operator=(const GdiRenderer&) = delete;

    bool Open(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel) override;
    void Close() override;
    PictureId LoadPicture(const std::string& path, bool colourKey, std::string& error) override;
    PictureSize SizeOf(PictureId picture) override;
    void SetClip(const Box& clip) override;
    void FillRect(const Box& box, std::uint32_t colour) override;
    Box PaintedBox(PictureId picture, std::int32_t scale) override;
    bool PaintedRows(PictureId picture, std::int32_t scale,
                     std::vector<std::pair<std::int32_t, std::int32_t>>& rows) override;
    void DrawPicture(PictureId picture, std::int32_t x, std::int32_t y, std::int32_t scale) override;
    FontId SelectFont(const FontRequest& wanted) override;
    PictureSize MeasureText(FontId font, std::string_view text) override;
    void DrawText(FontId font, std::string_view text, std::int32_t x, std::int32_t y, std::uint32_t colour) override;
    void Present(const std::vector<Box>& parts) override;

    // The colour (red + 256 * green + 65536 * blue) of a back-buffer pixel as
    // the session's depth keeps it; -1 outside the buffer or while closed.
    std::int32_t ReadPixel(std::int32_t x, std::int32_t y);
    // Repaints one of the windows that show the frame, whole, from the back
    // buffer (after an exposure).
    void PaintWindow(HWND hwnd, HDC dc);
    // Where the frame lands inside a client area of the given size.
    static RECT FrameRect(int clientWidth, int clientHeight, int frameWidth, int frameHeight);

private:
    struct Picture {
        std::int32_t w = 0;
        std::int32_t h = 0;
        std::vector<std::uint8_t> pixels;  // rows of w * bytes, top row first
        bool keyed = false;
        std::uint32_t key = 0;  // the raw value of the top-left pixel
        // Of each row, the columns [first, second) from its first to its
        // last painted pixel (first >= second: none), and the box of them all.
        std::vector<std::pair<std::int32_t, std::int32_t>> rows;
        Box painted;
    };

    std::uint32_t Raw(std::uint32_t colour) const;
    std::uint32_t PixelAt(const std::uint8_t* p) const;
    void Put(std::uint8_t* p, std::uint32_t raw) const;
    std::uint8_t* Row(std::int32_t y) const;
    const Picture* Find(PictureId picture) const;
    void Flush();
    void ReleaseAll();

    GdiSaverWindow saver_;
    WindowHandle window_ = 0;

    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int32_t bits_ = 0;
    std::int32_t bytes_ = 0;
    std::int32_t stride_ = 0;
    HDC dc_ = nullptr;
    HBITMAP dib_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
    std::uint8_t* bitsPtr_ = nullptr;
    Box clip_;
    bool gdiPending_ = false;
    bool fullPresentDue_ = true;
    // The windows last presented on, with the client size each had then: a
    // window new to the list, or of another size, is painted whole.
    struct Output {
        HWND hwnd = nullptr;
        RECT client{};
    };
    std::vector<Output> outputs_;
    std::vector<std::size_t> columns_;

    std::vector<std::unique_ptr<Picture>> pictures_;
    std::int64_t picturePixels_ = 0;  // of all pictures_ together
    std::vector<HFONT> fonts_;
    std::vector<FontRequest> fontRequests_;  // what each of fonts_ was made for
};

}  // namespace gw

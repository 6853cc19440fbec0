/*
 * Composes a frame in memory and shows it on the saver's windows. The frame is a DIB section that
 * two kinds of drawing share: fills and pictures write its bytes directly, while text goes through
 * GDI on the memory device context, so Flush has to run between the two. Open starts a session,
 * and a non-null dc_ marks it as open; pictures, fonts and their ids last until ReleaseAll.
 * LoadPicture converts a BMP once to the session's depth and notes where each row is painted, so
 * that DrawPicture can skip key-coloured margins. Present copies the changed parts, or the whole
 * frame with its bars, to each window, and PaintWindow also serves as the window's painter.
 */
#include "platform/windows/gdi_renderer.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "components/bmp_header.h"
#include "components/monitor_layout.h"
#include "components/whole_file.h"
#include "platform/windows/win_text.h"

namespace gw {

namespace {

// A DIB section of the given depth, top row first.
HBITMAP CreateTopDownDib(HDC dc, std::int32_t width, std::int32_t height, std::int32_t bits, void** pixels) {
    // BITMAPINFO itself has room for a single colour entry, so the three masks that BI_BITFIELDS
    // reads after the header get their own space here.
    struct {
        BITMAPINFOHEADER header;
        DWORD masks[3];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    // The negative height puts the top row first in memory, which is what Row and the copying in
    // LoadPicture count on.
    info.header.biHeight = -height;
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(bits);
    info.header.biCompression = BI_RGB;
    if (bits == 16) {
        // 5-6-5, the layout of 16-bit desktops.
        info.header.biCompression = BI_BITFIELDS;
        // Raw, PixelAt and ReadPixel assume these same masks; under BI_RGB, 16-bit pixels would be
        // 5-5-5 instead.
        info.masks[0] = 0xF800;
        info.masks[1] = 0x07E0;
        info.masks[2] = 0x001F;
    }
    return CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, pixels, nullptr, 0);
}

// Bytes from one row to the next, rounded up to a multiple of four as DIBs require: 5 pixels at 24
// bits need 15 bytes and get (120 + 31) / 32 * 4 = 16.
std::int32_t StrideOf(std::int32_t width, std::int32_t bits) { return ((width * bits + 31) / 32) * 4; }

// Reads four bytes, lowest first, without checking the length; the caller must have made sure that
// at + 3 lies inside the vector.
std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16) |
           (std::uint32_t{b[at + 3]} << 24);
}

// The DIB header of a BMP file whose headers passed CheckBmpHeader, copied
// into `info` with room for the largest colour table or set of masks GDI
// reads after it (zeros where the file ends first), where its pixels start
// and the picture's size. A run-length picture's claimed data size is cut
// to what the file holds, so that no decoder reads past it. False when the
// header or the pixels lie past the end of the file (or the size is one no
// picture may have).
bool TakeDibInfo(const std::vector<std::uint8_t>& file, std::vector<std::uint8_t>& info, std::size_t& dataOffset,
                 std::int32_t& w, std::int32_t& h) {
    constexpr std::size_t kFileHeader = 14;
    // The smallest header, BITMAPCOREHEADER, takes 12 bytes. The 26 bytes asked for here also
    // cover both Le32 reads below, at 10 and 14, and keep the subtraction in the next check from
    // wrapping.
    if (file.size() < kFileHeader + 12) return false;
    const std::size_t infoSize = Le32(file, 14);
    dataOffset = Le32(file, 10);
    if (infoSize > file.size() - kFileHeader || dataOffset >= file.size()) return false;
    info.assign(infoSize + 3 * sizeof(DWORD) + 256 * sizeof(RGBQUAD), 0);
    // The copy takes whatever follows the header, up to the room reserved. For a 40-byte header
    // that is 40 + 12 + 1024 = 1076 bytes, which may include pixel bytes when the file's own table
    // is shorter.
    const std::size_t copied = std::min(info.size(), file.size() - kFileHeader);
    std::memcpy(info.data(), file.data() + kFileHeader, copied);
    if (infoSize == sizeof(BITMAPCOREHEADER)) {
        BITMAPCOREHEADER core{};
        std::memcpy(&core, info.data(), sizeof core);
        w = core.bcWidth;
        // The old header stores its height in an unsigned 16-bit field; the cast reads it as
        // signed, like the height of the newer header.
        h = static_cast<std::int16_t>(core.bcHeight);
    } else {
        BITMAPINFOHEADER header{};
        std::memcpy(&header, info.data(), sizeof header);
        w = header.biWidth;
        h = header.biHeight;
        if (header.biCompression == BI_RLE8 || header.biCompression == BI_RLE4) {
            // At least 1, since dataOffset was checked to lie before the end. In a file of 1000
            // bytes with pixels from 118 on, 882 are held, and a claim of 5000 is cut to 882.
            const auto held = static_cast<DWORD>(file.size() - dataOffset);
            if (header.biSizeImage == 0 || header.biSizeImage > held) header.biSizeImage = held;
            std::memcpy(info.data(), &header, sizeof header);
        }
    }
    // Only the returned height loses its sign. The header in `info` keeps it, and SetDIBits still
    // learns from it which row comes first.
    if (h < 0) h = -h;
    return PictureSizeFits(w, h);
}

std::string LastErrorText() { return SystemMessage(GetLastError()); }

}  // namespace

// window_ is read from saver_, because the parameter has been moved from by then. Members are
// initialised in the order of their declaration, so saver_ has to be declared before window_.
GdiRenderer::GdiRenderer(GdiSaverWindow window) : saver_(std::move(window)), window_(saver_.handle) {}

GdiRenderer::GdiRenderer() = default;

// Close rather than ReleaseAll, because the painter set by Open holds `this` and has to be taken
// away too.
GdiRenderer::~GdiRenderer() { Close(); }

// Right and bottom are exclusive, as in any RECT. PaintWindow and Present both place the frame
// through this method, so a partial update lands exactly on the last full painting.
RECT GdiRenderer::FrameRect(int cw, int ch, int fw, int fh) {
    const Box frame = Letterbox(cw, ch, fw, fh);
    return RECT{frame.x, frame.y, frame.x + frame.w, frame.y + frame.h};
}

// A former session ends first, so a failed Open leaves no session open rather than the previous
// one.
bool GdiRenderer::Open(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel) {
    Close();
    if (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) return false;
    if (width <= 0 || height <= 0) return false;
    HDC screen = GetDC(nullptr);
    if (!screen) return false;
    // A palette display (256 colours or fewer) cannot show the scene's
    // colours: no session opens there, whatever depth is asked for.
    const bool palette = (GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) != 0 ||
                         GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES) <= 8;
    // A palette display leaves dc_ null, so that the screen's context is released on the one path
    // before the shared failure check.
    dc_ = palette ? nullptr : CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    if (!dc_) return false;
    void* pixels = nullptr;
    dib_ = CreateTopDownDib(dc_, width, height, bitsPerPixel, &pixels);
    if (!dib_ || !pixels) {
        ReleaseAll();
        return false;
    }
    // The bitmap that was selected before is kept, since the DIB has to be selected out again
    // before it can be deleted.
    oldBitmap_ = SelectObject(dc_, dib_);
    bitsPtr_ = static_cast<std::uint8_t*>(pixels);
    width_ = width;
    height_ = height;
    bits_ = bitsPerPixel;
    bytes_ = bitsPerPixel / 8;
    stride_ = StrideOf(width, bitsPerPixel);
    clip_ = Box{0, 0, width, height};
    // Text then leaves the picture behind its letters standing, and DrawText's x and y mean the
    // top left corner of the text.
    SetBkMode(dc_, TRANSPARENT);
    SetTextAlign(dc_, TA_TOP | TA_LEFT | TA_NOUPDATECP);
    // Zero bytes are black at all three depths, so the frame starts black; the size includes the
    // padding at the row ends.
    std::memset(bitsPtr_, 0, static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height));
    // Nothing of this session is on a window yet, so the first Present has to paint them whole,
    // bars included.
    fullPresentDue_ = true;
    outputs_.clear();
    // The painter lets the window repaint itself between two calls of Present. Without a window
    // none is set and Present does nothing, while drawing and ReadPixel still work on the frame in
    // memory.
    if (window_) saver_.setPainter([this](HWND hwnd, HDC dc) { PaintWindow(hwnd, dc); });
    return true;
}

void GdiRenderer::Close() {
    // Noted before ReleaseAll, which sets dc_ to null.
    const bool wasOpen = dc_ != nullptr;
    ReleaseAll();
    if (wasOpen && window_) saver_.setPainter(nullptr);
}

// Works from any stage of Open, as each handle is tested first. The order matters: GDI does not
// delete a font or bitmap that is still selected into a context, so both are replaced before
// DeleteObject, and the context goes last.
void GdiRenderer::ReleaseAll() {
    if (dc_) {
        SelectClipRgn(dc_, nullptr);
        SelectObject(dc_, GetStockObject(SYSTEM_FONT));
        if (oldBitmap_) SelectObject(dc_, oldBitmap_);
    }
    for (HFONT font : fonts_) DeleteObject(font);
    fonts_.clear();
    fontRequests_.clear();
    if (dib_) DeleteObject(dib_);
    if (dc_) DeleteDC(dc_);
    dib_ = nullptr;
    dc_ = nullptr;
    oldBitmap_ = nullptr;
    bitsPtr_ = nullptr;
    // Ids start at 1 again in the next session, so a picture or font id must not be kept beyond
    // the session that gave it.
    pictures_.clear();
    picturePixels_ = 0;
    width_ = height_ = bits_ = bytes_ = stride_ = 0;
    gdiPending_ = false;
}

// GDI may hold drawing calls back in a batch. Before the frame's bytes are read or written
// directly, pending text has to arrive, or it would land on top of later drawing or be missing
// from what is read. The flag spares the call when no text was drawn since the last flush.
void GdiRenderer::Flush() {
    if (gdiPending_) {
        GdiFlush();
        gdiPending_ = false;
    }
}

// Turns a colour with red in its lowest byte into the value of a frame pixel, which has blue
// lowest. Pure red, 0x0000FF, becomes 0xF800 at 16 bits and 0xFF0000 at 24 and 32.
std::uint32_t GdiRenderer::Raw(std::uint32_t colour) const {
    const std::uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    if (bits_ == 16) return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    return (r << 16) | (g << 8) | b;
}

std::uint32_t GdiRenderer::PixelAt(const std::uint8_t* p) const {
    if (bytes_ == 2) return static_cast<std::uint32_t>(p[0] | (p[1] << 8));
    return static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));  // the fourth byte is unused
}

// Writes the lowest byte first, the order in which PixelAt reads it back.
void GdiRenderer::Put(std::uint8_t* p, std::uint32_t raw) const {
    p[0] = static_cast<std::uint8_t>(raw);
    p[1] = static_cast<std::uint8_t>(raw >> 8);
    if (bytes_ >= 3) p[2] = static_cast<std::uint8_t>(raw >> 16);
    if (bytes_ == 4) p[3] = 0;
}

// Does not check y; callers clip to the frame first. The product is taken in ptrdiff_t so that a
// large frame's offset does not overflow 32 bits.
std::uint8_t* GdiRenderer::Row(std::int32_t y) const { return bitsPtr_ + static_cast<std::ptrdiff_t>(y) * stride_; }

// Checks the headers, lets GDI convert the pixels, then keeps them in tightly packed rows with
// their painted spans. The picture list and the pixel count change only at the very end, so a
// failed load leaves the session as it was, with the reason in `error`; after a successful one
// `error` is empty.
PictureId GdiRenderer::LoadPicture(const std::string& path, bool colourKey, std::string& error) {
    if (!dc_) {
        error = "no session is open";
        return kNoPicture;
    }
    const std::wstring wide = Widen(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        error = "no such file";
        return kNoPicture;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        error = "is not a file";
        return kNoPicture;
    }
    // What the headers claim is checked before the file is read whole.
    std::error_code sizeError;
    const std::uintmax_t size = std::filesystem::file_size(std::filesystem::path(wide), sizeError);
    {
        std::ifstream in(std::filesystem::path(wide), std::ios::binary);
        std::vector<std::uint8_t> head(kBmpHeaderBytes);
        in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
        // A file shorter than the buffer fails the read, but gcount tells how much arrived. The
        // buffer is cut to that, so CheckBmpHeader never takes the zero filling for file content;
        // a file that did not open gives an empty one.
        head.resize(in ? head.size() : static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
        if (sizeError) {
            error = "cannot be read";
            return kNoPicture;
        }
        // The pictures of a session share one budget of pixels; this one may claim only what those
        // loaded before have left.
        error = CheckBmpHeader(head, size, kMaxPackPixels - picturePixels_);
        if (!error.empty()) return kNoPicture;
    }
    // GDI converts the file's own DIB, rows stored bottom row first or top
    // row first, straight into the session's pixel format (LoadImage draws
    // the latter black under Wine).
    std::vector<std::uint8_t> file;
    const FileRead read = ReadWholeFile(std::filesystem::path(wide), file, kMaxPictureFileBytes);
    // The headers were checked against `size`, so a file whose length changed in the meantime is
    // refused.
    if (!read || file.size() != size) {
        error = read ? "cannot be read" : read.Reason();
        return kNoPicture;
    }
    std::vector<std::uint8_t> info;
    std::size_t dataOffset = 0;
    std::int32_t w = 0;
    std::int32_t h = 0;
    if (!TakeDibInfo(file, info, dataOffset, w, h)) {
        error = "is truncated";
        return kNoPicture;
    }
    void* pixels = nullptr;
    HBITMAP converted = CreateTopDownDib(dc_, w, h, bits_, &pixels);
    if (!converted || !pixels) {
        if (converted) DeleteObject(converted);
        error = "the picture cannot be converted to the session's depth";
        return kNoPicture;
    }
    if (SetDIBits(dc_, converted, 0, static_cast<UINT>(h), file.data() + dataOffset,
                  reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS) == 0) {
        // The error text is built before DeleteObject, which could change the last error.
        error = "not a readable BMP file (" + LastErrorText() + ")";
        DeleteObject(converted);
        return kNoPicture;
    }
    // Called directly, because gdiPending_ tells only of text on the frame and Flush might do
    // nothing here. The converted pixels are read through their pointer next.
    GdiFlush();
    auto picture = std::make_unique<Picture>();
    picture->w = w;
    picture->h = h;
    const std::int32_t stride = StrideOf(w, bits_);
    // Stored rows drop the padding: at 24 bits, a picture 5 pixels wide has a stride of 16 bytes
    // in the DIB but 15 here.
    const auto rowBytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(bytes_);
    picture->pixels.resize(rowBytes * static_cast<std::size_t>(h));
    for (std::int32_t y = 0; y < h; ++y) {
        std::memcpy(picture->pixels.data() + static_cast<std::size_t>(y) * rowBytes,
                    static_cast<std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y) * stride, rowBytes);
    }
    picture->keyed = colourKey;
    // The key is the top left pixel, taken after the conversion. At 16 bits, colours that fall
    // together in 5-6-5 therefore count as the key alike.
    picture->key = PixelAt(picture->pixels.data());
    // Where each row is painted, found once.
    picture->rows.assign(static_cast<std::size_t>(h), {0, 0});
    // These start inside out, so a picture made only of the key colour ends with top not below
    // bottom and its painted box is left unset.
    std::int32_t top = h, bottom = 0, left = w, right = 0;
    for (std::int32_t y = 0; y < h; ++y) {
        const std::uint8_t* row = picture->pixels.data() + static_cast<std::size_t>(y) * rowBytes;
        std::int32_t first = 0;
        std::int32_t last = w;
        // Trims the key colour from both ends of the row; the span runs from first up to, but not
        // including, last. With K for the key, K K A K B K gives 2 and 5. The K between A and B
        // stays inside and is left out later by CopyPixels.
        if (colourKey) {
            while (first < w && PixelAt(row + static_cast<std::size_t>(first) * bytes_) == picture->key) ++first;
            while (last > first && PixelAt(row + static_cast<std::size_t>(last - 1) * bytes_) == picture->key) --last;
        }
        if (first >= last) continue;
        picture->rows[static_cast<std::size_t>(y)] = {first, last};
        top = std::min(top, y);
        bottom = y + 1;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (top < bottom) picture->painted = Box{left, top, right - left, bottom - top};
    DeleteObject(converted);
    picturePixels_ += std::int64_t{w} * h;
    pictures_.push_back(std::move(picture));
    // Ids are the position plus one; Find takes the one off again.
    return static_cast<PictureId>(pictures_.size());
}

PictureSize GdiRenderer::SizeOf(PictureId picture) {
    const Picture* p = Find(picture);
    return p != nullptr ? PictureSize{p->w, p->h} : PictureSize{};
}

// The clip is kept twice: clip_ bounds the direct writes, and the region bounds the text that GDI
// draws. Both have to change together.
void GdiRenderer::SetClip(const Box& clip) {
    if (!dc_) return;
    clip_ = Intersect(clip, Box{0, 0, width_, height_});
    HRGN region = CreateRectRgn(clip_.x, clip_.y, clip_.x + std::max(clip_.w, 0), clip_.y + std::max(clip_.h, 0));
    // The context takes a copy of the region, so it can be deleted right away. An empty box gives
    // an empty region, which lets no text through.
    SelectClipRgn(dc_, region);
    DeleteObject(region);
}

void GdiRenderer::FillRect(const Box& box, std::uint32_t colour) {
    if (!dc_) return;
    const Box area = Intersect(box, clip_);
    if (area.Empty()) return;
    Flush();
    const std::uint32_t raw = Raw(colour);
    for (std::int32_t y = area.y; y < area.y + area.h; ++y) {
        std::uint8_t* p = Row(y) + static_cast<std::ptrdiff_t>(area.x) * bytes_;
        for (std::int32_t x = 0; x < area.w; ++x, p += bytes_) Put(p, raw);
    }
}

// The pointer stays valid while further pictures are loaded, since the list holds each one by
// unique_ptr; ReleaseAll ends it.
const GdiRenderer::Picture* GdiRenderer::Find(PictureId picture) const {
    if (picture <= 0 || static_cast<std::size_t>(picture) > pictures_.size()) return nullptr;
    return pictures_[static_cast<std::size_t>(picture) - 1].get();
}

namespace {

// Drawn `to` pixels wide, drawn pixel i shows picture pixel i * from / to;
// this is the first drawn pixel that shows picture pixel s or one beyond.
std::int32_t FirstDrawn(std::int64_t s, std::int32_t from, std::int32_t to) {
    // For s inside the picture this is s * to / from rounded up. From 4 to 8 pixels, s = 1 gives
    // (8 + 3) / 4 = 2, as drawn pixels 0 and 1 both show picture pixel 0. An exclusive end equal
    // to `from` maps to `to`, so spans stay half-open.
    if (s <= 0) return 0;
    if (s >= from) return to;
    return static_cast<std::int32_t>((s * to + from - 1) / from);
}

// Copies `count` pixels of N bytes, each from srcRow + columns[i], leaving
// out those of the key colour when `keyed` (the key is the pixel's first
// three bytes, or two at 16 bits).
template <int N>
void CopyPixels(std::uint8_t* out, const std::uint8_t* srcRow, const std::size_t* columns, std::int32_t count,
                bool keyed, std::uint32_t key) {
    // The mask drops the unused fourth byte at 32 bits, so that the comparison matches a key made
    // by PixelAt.
    constexpr std::uint32_t kKeyBits = N == 2 ? 0xFFFFu : 0xFFFFFFu;
    for (std::int32_t i = 0; i < count; ++i, out += N) {
        const std::uint8_t* in = srcRow + columns[i];
        if (keyed) {
            std::uint32_t value = 0;
            std::memcpy(&value, in, N);
            if ((value & kKeyBits) == key) continue;
        }
        std::memcpy(out, in, N);
    }
}

}  // namespace

// The box is relative to the picture's own top left corner. It uses the same rounding as
// DrawPicture, so it encloses what is drawn; when shrinking, a narrow painted area can fall
// between the drawn pixels and leave it empty.
Box GdiRenderer::PaintedBox(PictureId picture, std::int32_t scale) {
    const Picture* p = Find(picture);
    if (p == nullptr || p->painted.Empty()) return {};
    const std::int32_t dw = ScaledSide(p->w, scale);
    const std::int32_t dh = ScaledSide(p->h, scale);
    if (dw <= 0 || dh <= 0) return {};
    const std::int32_t left = FirstDrawn(p->painted.x, p->w, dw);
    const std::int32_t top = FirstDrawn(p->painted.y, p->h, dh);
    return Box{left, top, FirstDrawn(p->painted.Right(), p->w, dw) - left,
               FirstDrawn(p->painted.Bottom(), p->h, dh) - top};
}

bool GdiRenderer::PaintedRows(PictureId picture, std::int32_t scale,
                              std::vector<std::pair<std::int32_t, std::int32_t>>& rows) {
    const Picture* p = Find(picture);
    if (p == nullptr) return false;
    const std::int32_t dw = ScaledSide(p->w, scale);
    const std::int32_t dh = ScaledSide(p->h, scale);
    // `rows` is untouched whenever the answer is false; the limit keeps a huge scale from asking
    // for a huge table.
    if (dw <= 0 || dh <= 0 || dh > kMaxPaintedRows) return false;
    rows.resize(static_cast<std::size_t>(dh));
    for (std::int32_t ty = 0; ty < dh; ++ty) {
        // The same row choice as in DrawPicture: 4 rows drawn as 8 show picture row 5 * 4 / 8 = 2
        // at drawn row 5.
        const auto [first, last] = p->rows[static_cast<std::size_t>(std::int64_t{ty} * p->h / dh)];
        rows[static_cast<std::size_t>(ty)] = first >= last ? std::make_pair(0, 0)
                                                           : std::make_pair(FirstDrawn(first, p->w, dw),
                                                                            FirstDrawn(last, p->w, dw));
    }
    return true;
}

void GdiRenderer::DrawPicture(PictureId picture, std::int32_t x, std::int32_t y, std::int32_t scale) {
    const Picture* found = Find(picture);
    if (!dc_ || found == nullptr) return;
    const Picture& p = *found;
    const std::int32_t dw = ScaledSide(p.w, scale);
    const std::int32_t dh = ScaledSide(p.h, scale);
    // Everything below works inside this area, which lies within the frame, so the direct writes
    // need no further bounds checks.
    const Box area = Intersect(Box{x, y, dw, dh}, clip_);
    if (area.Empty()) return;
    Flush();
    const std::size_t pictureStride = static_cast<std::size_t>(p.w) * static_cast<std::size_t>(bytes_);
    const auto bytes = static_cast<std::size_t>(bytes_);
    // Nearest neighbour: the source column of each target column, once.
    columns_.resize(static_cast<std::size_t>(area.w));
    for (std::int32_t i = 0; i < area.w; ++i) {
        // Counted from the picture's own left edge, so clipping does not shift the sampling. A
        // picture 4 wide, drawn 8 wide at x = -2 and clipped at 0, starts with source column (0 +
        // 0 + 2) * 4 / 8 = 1.
        const std::int64_t sx = (static_cast<std::int64_t>(area.x) + i - x) * p.w / dw;
        columns_[static_cast<std::size_t>(i)] = static_cast<std::size_t>(sx) * bytes;
    }
    for (std::int32_t ty = area.y; ty < area.y + area.h; ++ty) {
        const auto sy = static_cast<std::size_t>((static_cast<std::int64_t>(ty) - y) * p.h / dh);
        const std::uint8_t* srcRow = p.pixels.data() + sy * pictureStride;
        // Only the row's painted columns, inside the area.
        const auto [first, last] = p.rows[sy];
        if (first >= last) continue;
        // Widened to 64 bits, because x plus a scaled offset may pass the 32-bit range before it
        // is cut to the area.
        const std::int64_t from = std::max<std::int64_t>(area.x, std::int64_t{x} + FirstDrawn(first, p.w, dw));
        const std::int64_t to = std::min<std::int64_t>(area.Right(), std::int64_t{x} + FirstDrawn(last, p.w, dw));
        if (from >= to) continue;
        // columns_ begins at area.x, so a row whose painted span starts later has to enter it that
        // much further in.
        const auto skip = static_cast<std::size_t>(from - area.x);
        const auto count = static_cast<std::int32_t>(to - from);
        std::uint8_t* out = Row(ty) + static_cast<std::ptrdiff_t>(from) * bytes_;
        // At the original width the source columns lie side by side, so one copy does the whole
        // span. A scaled height does not matter here, as sy has already chosen the row.
        if (!p.keyed && dw == p.w) {
            std::memcpy(out, srcRow + columns_[skip], static_cast<std::size_t>(count) * bytes);
            continue;
        }
        const std::size_t* columns = columns_.data() + skip;
        switch (bytes_) {
        case 2: CopyPixels<2>(out, srcRow, columns, count, p.keyed, p.key); break;
        case 3: CopyPixels<3>(out, srcRow, columns, count, p.keyed, p.key); break;
        default: CopyPixels<4>(out, srcRow, columns, count, p.keyed, p.key); break;
        }
    }
}

// Each distinct request makes one font, kept until ReleaseAll. fonts_ and fontRequests_ grow in
// step, and an id is the position in both plus one.
FontId GdiRenderer::SelectFont(const FontRequest& wanted) {
    if (!dc_) return kNoFont;
    for (std::size_t i = 0; i < fontRequests_.size(); ++i) {
        if (fontRequests_[i] == wanted) return static_cast<FontId>(i + 1);
    }
    // A negative height asks for the character height, without the leading.
    const std::wstring face = Widen(wanted.face).substr(0, LF_FACESIZE - 1);
    // A height of 0 would make GDI choose its default size, hence at least 1.
    HFONT font = CreateFontW(-std::max(wanted.pixelHeight, 1), 0, 0, 0, wanted.bold ? FW_BOLD : FW_NORMAL,
                             wanted.italic, wanted.underline, wanted.strikeout, DEFAULT_CHARSET, OUT_TT_PRECIS,
                             CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, face.c_str());
    if (!font) return kNoFont;
    fonts_.push_back(font);
    fontRequests_.push_back(wanted);
    return static_cast<FontId>(fonts_.size());
}

// Leaves the font selected in the context; that does no harm to drawing, since DrawText selects
// its own each time.
PictureSize GdiRenderer::MeasureText(FontId font, std::string_view text) {
    if (!dc_ || font <= 0 || static_cast<std::size_t>(font) > fonts_.size()) return {};
    const std::wstring wide = Widen(text);
    if (wide.empty()) return {};
    SelectObject(dc_, fonts_[static_cast<std::size_t>(font) - 1]);
    SIZE size{};
    GetTextExtentPoint32W(dc_, wide.c_str(), static_cast<int>(wide.size()), &size);
    // Italic letters lean past their advance: leave room for the overhang.
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc_, &metrics);
    // An italic font 30 high gets 10 extra pixels of width.
    const LONG extra = metrics.tmItalic ? metrics.tmHeight / 3 : metrics.tmOverhang;
    return PictureSize{static_cast<std::int32_t>(size.cx + extra), static_cast<std::int32_t>(size.cy)};
}

void GdiRenderer::DrawText(FontId font, std::string_view text, std::int32_t x, std::int32_t y, std::uint32_t colour) {
    if (!dc_ || font <= 0 || static_cast<std::size_t>(font) > fonts_.size() || clip_.Empty()) return;
    const std::wstring wide = Widen(text);
    if (wide.empty()) return;
    SelectObject(dc_, fonts_[static_cast<std::size_t>(font) - 1]);
    // The top byte of a COLORREF can turn the value into a palette reference, so it is cleared.
    SetTextColor(dc_, static_cast<COLORREF>(colour & 0xFFFFFF));
    TextOutW(dc_, x, y, wide.c_str(), static_cast<int>(wide.size()));
    // Tells the next direct access to the frame to flush first.
    gdiPending_ = true;
}

// Paints a whole window, bars and frame, for Present and for the painter. The painter may be
// called right after DrawText, hence the flush here too.
void GdiRenderer::PaintWindow(HWND hwnd, HDC dc) {
    if (!dc_ || !window_) return;
    Flush();
    RECT client{};
    ::GetClientRect(hwnd, &client);
    const RECT frame = FrameRect(client.right, client.bottom, width_, height_);
    // The bars around the frame.
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    // With a frame from 240 to 1680 across the full height of a 1920 by 1080 window, the side bars
    // cover 0 to 240 and 1680 to 1920; the top and bottom ones are empty and skipped.
    const RECT bars[4] = {{0, 0, client.right, frame.top},
                          {0, frame.bottom, client.right, client.bottom},
                          {0, frame.top, frame.left, frame.bottom},
                          {frame.right, frame.top, client.right, frame.bottom}};
    for (const RECT& bar : bars) {
        if (bar.right > bar.left && bar.bottom > bar.top) ::FillRect(dc, &bar, black);
    }
    const int fw = frame.right - frame.left, fh = frame.bottom - frame.top;
    if (fw == width_ && fh == height_) {
        BitBlt(dc, frame.left, frame.top, fw, fh, dc_, 0, 0, SRCCOPY);
    } else {
        SetStretchBltMode(dc, HALFTONE);
        // GDI asks for the brush origin to be set again after choosing HALFTONE, or its pattern
        // may be misaligned.
        SetBrushOrgEx(dc, 0, 0, nullptr);
        StretchBlt(dc, frame.left, frame.top, fw, fh, dc_, 0, 0, width_, height_, SRCCOPY);
    }
}

void GdiRenderer::Present(const std::vector<Box>& parts) {
    if (!dc_ || !window_) return;
    Flush();
    // The frame is composed once and shown on every window of the saver.
    const std::vector<HWND> windows = saver_.outputs();
    std::vector<Output> shown;
    shown.reserve(windows.size());
    for (HWND hwnd : windows) {
        RECT client{};
        ::GetClientRect(hwnd, &client);
        const auto before = std::find_if(outputs_.begin(), outputs_.end(),
                                         [hwnd](const Output& o) { return o.hwnd == hwnd; });
        // A window is painted whole when a full painting is due, when it was not there last time,
        // or when its client area changed size, as the bars and the scale then differ.
        const bool whole = fullPresentDue_ || before == outputs_.end() || before->client.right != client.right ||
                           before->client.bottom != client.bottom;
        // Noted even when there is nothing to draw, so that an unchanged window is not taken for a
        // new one next time.
        shown.push_back(Output{hwnd, client});
        if (!whole && parts.empty()) continue;
        HDC dc = GetDC(hwnd);
        if (!dc) continue;
        if (whole) {
            PaintWindow(hwnd, dc);
            ReleaseDC(hwnd, dc);
            continue;
        }
        const RECT r = FrameRect(client.right, client.bottom, width_, height_);
        const Box frame{r.left, r.top, r.right - r.left, r.bottom - r.top};
        const bool unscaled = frame.w == width_ && frame.h == height_;
        if (!unscaled) {
            SetStretchBltMode(dc, HALFTONE);
            SetBrushOrgEx(dc, 0, 0, nullptr);
        }
        for (const Box& wanted : parts) {
            const Box part = Intersect(wanted, Box{0, 0, width_, height_});
            const Box to = ScalePart(part, frame, width_, height_);
            if (to.Empty()) continue;
            if (unscaled) {
                BitBlt(dc, to.x, to.y, to.w, to.h, dc_, part.x, part.y, SRCCOPY);
            } else {
                StretchBlt(dc, to.x, to.y, to.w, to.h, dc_, part.x, part.y, part.w, part.h, SRCCOPY);
            }
        }
        ReleaseDC(hwnd, dc);
    }
    outputs_ = std::move(shown);
    fullPresentDue_ = false;
}

// Gives the colour with red in the lowest byte, as FillRect takes it. The top byte stays zero, so
// -1 can only mean a point outside the frame or no session.
std::int32_t GdiRenderer::ReadPixel(std::int32_t x, std::int32_t y) {
    if (!dc_ || x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
    Flush();
    const std::uint32_t raw = PixelAt(Row(y) + static_cast<std::ptrdiff_t>(x) * bytes_);
    std::uint32_t r, g, b;
    if (bits_ == 16) {
        r = (raw >> 11) & 0x1F, g = (raw >> 5) & 0x3F, b = raw & 0x1F;
        // Repeats the high bits in the low ones so that full intensity comes back as 255.
        // Precision lost at 16 bits stays lost: red 200 is stored as 25 and read as 200 | 6 = 206.
        r = (r << 3) | (r >> 2), g = (g << 2) | (g >> 4), b = (b << 3) | (b >> 2);
    } else {
        r = (raw >> 16) & 0xFF, g = (raw >> 8) & 0xFF, b = raw & 0xFF;
    }
    return static_cast<std::int32_t>(r | (g << 8) | (b << 16));
}

}  // namespace gw

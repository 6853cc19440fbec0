// What the composing sprite surface needs of a drawing back end: a back
// buffer to compose into, pictures, fonts, and a way to show parts of the
// back buffer. The back buffer keeps what was composed into it between
// frames; the composer redraws only the parts that change and then presents
// exactly those parts.
//
// All coordinates are pixels of the back buffer, X to the right and Y
// downward. Colours are red + 256 * green + 65536 * blue.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "components/damage.h"
#include "components/font_request.h"
#include "components/geometry.h"
#include "components/sprite_book.h"

namespace gw {

// The tallest drawn picture whose painted rows are worth telling.
inline constexpr std::int32_t kMaxPaintedRows = 16384;

class Renderer {
public:
    virtual ~Renderer() = default;

    // Opens the back buffer (and whatever shows it). False when it cannot.
    virtual bool Open(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel) = 0;
    // Releases the back buffer, every picture and every font.
    virtual void Close() = 0;

    // Loads a picture file (a path of this machine). colourKey: the colour of
    // the top-left pixel is see-through; otherwise the picture is opaque.
    // Gives kNoPicture and a one-line reason in `error` when it cannot.
    virtual PictureId LoadPicture(const std::string& path, bool colourKey, std::string& error) = 0;
    virtual PictureSize SizeOf(PictureId picture) = 0;
    // The part of the picture drawn at 0, 0 with `scale` that the draw can
    // change: every pixel outside it is see-through. A back end that does
    // not look at its pictures' pixels gives the whole scaled picture.
    virtual Box PaintedBox(PictureId picture, std::int32_t scale) {
        const PictureSize size = SizeOf(picture);
        return Box{0, 0, ScaledSide(size.w, scale), ScaledSide(size.h, scale)};
    }

    // Limits the drawing calls below to a part of the back buffer.
    virtual void SetClip(const Box& clip) = 0;
    virtual void FillRect(const Box& box, std::uint32_t colour) = 0;
    // Draws the picture with its top-left corner at x, y; `scale` in units
    // of kScaleUnit, about the top-left corner.
    virtual void DrawPicture(PictureId picture, std::int32_t x, std::int32_t y, std::int32_t scale) = 0;

    // The same request gives the same id; kNoFont when no font can be had.
    virtual FontId SelectFont(const FontRequest& wanted) = 0;
    // The box the text covers when drawn at 0, 0 (already clean UTF-8).
    virtual PictureSize MeasureText(FontId font, std::string_view text) = 0;
    virtual void DrawText(FontId font, std::string_view text, std::int32_t x, std::int32_t y, std::uint32_t colour) = 0;

    // For each row of the picture drawn at 0, 0 with `scale`, the columns
    // [first, second) from its first to its last painted pixel (first >=
    // second: none in that row). False when the back end cannot tell, or
    // when the drawn picture is taller than kMaxPaintedRows (any screen is
    // shorter, and its box is as good); the painted box then stands for
    // every row.
    virtual bool PaintedRows(PictureId /*picture*/, std::int32_t /*scale*/,
                             std::vector<std::pair<std::int32_t, std::int32_t>>& /*rows*/) {
        return false;
    }

    // Where a picture drawn in place of another, at the same place of a
    // frame's list of draws, can change the back buffer: the pixels where
    // one of the two paints and the other does not, or both paint and their
    // colours differ (pictures have no partial transparency, so nothing
    // else differs, whatever lies under them). `before` is drawn at 0, 0
    // with `beforeScale`, `after` at dx, dy with `afterScale`; `spans` gets
    // the differing pixels in those coordinates, row by row from the top
    // and each row from the left, without overlaps. False when the back end
    // cannot tell, or the two draws lie too far apart for it to be worth
    // telling: each draw's own shape then stands.
    virtual bool DrawDifference(PictureId /*before*/, std::int32_t /*beforeScale*/, PictureId /*after*/,
                                std::int32_t /*afterScale*/, std::int32_t /*dx*/, std::int32_t /*dy*/,
                                std::vector<RowSpan>& /*spans*/) {
        return false;
    }

    // What recomposing and presenting one more box costs beyond its pixels,
    // in pixels of the back buffer: damaged boxes are joined where that
    // costs less. The same for the renderer's whole life.
    virtual std::int64_t BoxCost() const { return kDamageBoxCost; }

    // Called before a frame is composed. False when the back buffer lost
    // what was composed into it (it was made anew, say for a new window
    // size): the whole frame is then composed and presented again.
    virtual bool BeginFrame() { return true; }

    // Shows these parts of the back buffer (an empty list shows nothing).
    virtual void Present(const std::vector<Box>& parts) = 0;
};

}  // namespace gw

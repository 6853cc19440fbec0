// Rectangles and sizes in pixels of the back buffer, X to the right and Y
// downward.
#pragma once

#include <cstdint>

namespace gw {

// A rectangle given by its top-left corner and its size; empty when either
// side is 0 or less.
struct Box {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t w = 0;
    std::int32_t h = 0;

    bool Empty() const { return w <= 0 || h <= 0; }
    std::int64_t Right() const { return std::int64_t{x} + w; }
    std::int64_t Bottom() const { return std::int64_t{y} + h; }
    std::int64_t Area() const { return Empty() ? 0 : std::int64_t{w} * h; }
    bool Intersects(const Box& o) const {
        return !Empty() && !o.Empty() && x < o.Right() && o.x < Right() && y < o.Bottom() && o.y < Bottom();
    }
    friend bool operator==(const Box&, const Box&) = default;
};

// The part of a that lies inside b (empty when they do not meet).
Box Intersect(const Box& a, const Box& b);
// The smallest box holding both (an empty box adds nothing).
Box Union(const Box& a, const Box& b);

// Where a frame of inner size lands in an area of outer size: as large as
// fits with the frame's own aspect, centred (bars on two sides). Empty when
// either size is.
Box Letterbox(std::int32_t outerW, std::int32_t outerH, std::int32_t innerW, std::int32_t innerH);

// The scaled size of a picture side: side * scale / kScaleUnit, never
// negative, clamped to the 32-bit range.
std::int32_t ScaledSide(std::int32_t side, std::int32_t scale);

struct PictureSize {
    std::int32_t w = 0;
    std::int32_t h = 0;
};

}  // namespace gw

/*
 * Works out where rectangles meet, join and fit, and how long a scaled side is. Edges and products
 * are taken in 64 bits and narrowed to 32 only in the result, because x + w or side * scale can
 * pass the 32-bit range. The functions share no state, and sizes of 0 or less count as empty.
 */
#include "components/geometry.h"

#include <algorithm>
#include <limits>

#include "components/sprite_surface.h"

namespace gw {

Box Intersect(const Box& a, const Box& b) {
    if (a.Empty() || b.Empty()) return {};
    const std::int64_t left = std::max<std::int64_t>(a.x, b.x);
    const std::int64_t top = std::max<std::int64_t>(a.y, b.y);
    const std::int64_t right = std::min(a.Right(), b.Right());
    const std::int64_t bottom = std::min(a.Bottom(), b.Bottom());
    if (right <= left || bottom <= top) return {};
    // Narrowing loses nothing here: both edges lie within a, so the width cannot exceed a.w.
    return Box{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::int32_t>(right - left),
               static_cast<std::int32_t>(bottom - top)};
}

Box Union(const Box& a, const Box& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    const std::int64_t left = std::min<std::int64_t>(a.x, b.x);
    const std::int64_t top = std::min<std::int64_t>(a.y, b.y);
    const std::int64_t right = std::max(a.Right(), b.Right());
    const std::int64_t bottom = std::max(a.Bottom(), b.Bottom());
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    // Two boxes far apart can span more than 32 bits hold; the side is then clamped instead of
    // wrapping to a negative one.
    return Box{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
               static_cast<std::int32_t>(std::min(right - left, kMax)),
               static_cast<std::int32_t>(std::min(bottom - top, kMax))};
}

Box Letterbox(std::int32_t outerW, std::int32_t outerH, std::int32_t innerW, std::int32_t innerH) {
    if (outerW <= 0 || outerH <= 0 || innerW <= 0 || innerH <= 0) return Box{};
    const std::int64_t byWidth = std::int64_t{outerW} * innerH;
    const std::int64_t byHeight = std::int64_t{outerH} * innerW;
    std::int32_t w = outerW;
    std::int32_t h = outerH;
    // Compares the aspects by cross products. For 640 x 480 in 1920 x 1080: 921600 > 691200, so w
    // = 691200 / 480 = 1440 and the box is 240, 0, 1440, 1080.
    if (byWidth > byHeight) {
        w = static_cast<std::int32_t>(byHeight / innerH);  // bars left and right
    } else {
        h = static_cast<std::int32_t>(byWidth / innerW);  // bars above and below
    }
    return Box{(outerW - w) / 2, (outerH - h) / 2, w, h};
}

std::int32_t ScaledSide(std::int32_t side, std::int32_t scale) {
    if (side <= 0 || scale <= 0) return 0;
    const std::int64_t scaled = std::int64_t{side} * scale / kScaleUnit;
    return static_cast<std::int32_t>(std::min<std::int64_t>(scaled, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace gw

// The damage of a frame: the boxes of the back buffer that differ from the
// frame before, joined into a few boxes to recompose and present.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "components/geometry.h"

namespace gw {

// Joins damaged boxes into a few boxes inside `screen`. Two boxes become one
// when their joint box is no larger than their two areas together plus
// `boxCost` (the fixed cost of a box, in pixels; kDamageBoxCost where the
// window shows the buffer at about its size); past kMaxDamageBoxes the pairs
// that waste least are joined. Every pixel of the input stays covered.
inline constexpr std::int64_t kDamageBoxCost = 512;
inline constexpr std::size_t kMaxDamageBoxes = 48;
// The height of the bands in which a picture's damage follows its shape.
inline constexpr std::int32_t kDamageBand = 16;
std::vector<Box> MergeDamage(std::vector<Box> boxes, const Box& screen, std::int64_t boxCost = kDamageBoxCost);

// The pixels [first, last) of row y.
struct RowSpan {
    std::int32_t y = 0;
    std::int32_t first = 0;
    std::int32_t last = 0;
    friend bool operator==(const RowSpan&, const RowSpan&) = default;
};

// Boxes that cover the spans (ordered by row): in bands of kDamageBand rows
// from row 0, each band's columns that hold a span in any of its rows, gaps
// joined where a box costs more (`boxCost`), and then joined as MergeDamage
// joins them.
std::vector<Box> SpanDamage(const std::vector<RowSpan>& spans, std::int64_t boxCost);

}  // namespace gw

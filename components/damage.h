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
// kDamageBoxCost (the fixed cost of a box, in pixels); past kMaxDamageBoxes
// the pairs that waste least are joined. Every pixel of the input stays
// covered.
inline constexpr std::int64_t kDamageBoxCost = 512;
inline constexpr std::size_t kMaxDamageBoxes = 48;
// The height of the bands in which a picture's damage follows its shape.
inline constexpr std::int32_t kDamageBand = 16;
std::vector<Box> MergeDamage(std::vector<Box> boxes, const Box& screen);

}  // namespace gw

#include "components/damage.h"

#include <limits>

namespace gw {

std::vector<Box> MergeDamage(std::vector<Box> boxes, const Box& screen) {
    std::vector<Box> merged;
    merged.reserve(boxes.size());
    for (const Box& b : boxes) {
        const Box clipped = Intersect(b, screen);
        if (!clipped.Empty()) merged.push_back(clipped);
    }
    // What a box costs to recompose and present is about its area plus a
    // fixed amount for the box itself. Two boxes become one when their
    // joint box costs no more than the two apart (whose overlap is drawn
    // twice); a screen-wide strip over two far-apart sprites never pays.
    const auto waste = [](const Box& a, const Box& b) {
        return Union(a, b).Area() - a.Area() - b.Area() - kDamageBoxCost;
    };
    bool changed = true;
    while (changed) {
        changed = false;
        for (std::size_t i = 0; i < merged.size(); ++i) {
            for (std::size_t j = i + 1; j < merged.size(); ++j) {
                if (waste(merged[i], merged[j]) <= 0) {
                    merged[i] = Union(merged[i], merged[j]);
                    merged.erase(merged.begin() + static_cast<std::ptrdiff_t>(j));
                    changed = true;
                    j = i;  // go through the rest again with the grown box
                }
            }
        }
    }
    // Past a few dozen boxes their fixed costs add up: join the pair that
    // wastes least until few enough remain.
    while (merged.size() > kMaxDamageBoxes) {
        std::size_t bestI = 0;
        std::size_t bestJ = 1;
        std::int64_t best = std::numeric_limits<std::int64_t>::max();
        for (std::size_t i = 0; i < merged.size(); ++i) {
            for (std::size_t j = i + 1; j < merged.size(); ++j) {
                const std::int64_t w = waste(merged[i], merged[j]);
                if (w < best) best = w, bestI = i, bestJ = j;
            }
        }
        merged[bestI] = Union(merged[bestI], merged[bestJ]);
        merged.erase(merged.begin() + static_cast<std::ptrdiff_t>(bestJ));
    }
    return merged;
}

}  // namespace gw

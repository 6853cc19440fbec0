#include "components/damage.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace gw {

namespace {

// What joining two boxes wastes: the pixels of their joint box beyond their
// own, less the cost of the box saved.
std::int64_t Waste(const Box& a, const Box& b, std::int64_t boxCost) {
    const std::int64_t left = std::min<std::int64_t>(a.x, b.x);
    const std::int64_t top = std::min<std::int64_t>(a.y, b.y);
    const std::int64_t right = std::max(a.Right(), b.Right());
    const std::int64_t bottom = std::max(a.Bottom(), b.Bottom());
    return (right - left) * (bottom - top) - a.Area() - b.Area() - boxCost;
}

}  // namespace

std::vector<Box> MergeDamage(std::vector<Box> boxes, const Box& screen, std::int64_t boxCost) {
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
    bool changed = true;
    while (changed) {
        changed = false;
        for (std::size_t i = 0; i < merged.size(); ++i) {
            for (std::size_t j = i + 1; j < merged.size(); ++j) {
                if (Waste(merged[i], merged[j], boxCost) <= 0) {
                    merged[i] = Union(merged[i], merged[j]);
                    merged.erase(merged.begin() + static_cast<std::ptrdiff_t>(j));
                    changed = true;
                    j = i;  // go through the rest again with the grown box
                }
            }
        }
    }
    if (merged.size() <= kMaxDamageBoxes) return merged;
    // Past a few dozen boxes their fixed costs add up: join the pair that
    // wastes least (the first such pair in the list's order) until few
    // enough remain. Each box keeps its best partner among the boxes after
    // it, so that a join looks again only at what it changed.
    const std::size_t n = merged.size();
    std::vector<bool> alive(n, true);
    std::vector<std::size_t> partner(n, n);
    std::vector<std::int64_t> best(n, std::numeric_limits<std::int64_t>::max());
    const auto look = [&](std::size_t i) {
        partner[i] = n;
        best[i] = std::numeric_limits<std::int64_t>::max();
        for (std::size_t j = i + 1; j < n; ++j) {
            if (!alive[j]) continue;
            const std::int64_t w = Waste(merged[i], merged[j], boxCost);
            if (w < best[i]) best[i] = w, partner[i] = j;
        }
    };
    for (std::size_t i = 0; i < n; ++i) look(i);
    for (std::size_t left = n; left > kMaxDamageBoxes; --left) {
        std::size_t a = n;
        for (std::size_t i = 0; i < n; ++i) {
            if (alive[i] && partner[i] < n && (a == n || best[i] < best[a])) a = i;
        }
        const std::size_t b = partner[a];
        merged[a] = Union(merged[a], merged[b]);
        alive[b] = false;
        look(a);
        for (std::size_t k = 0; k < b; ++k) {
            if (!alive[k] || k == a) continue;
            if (partner[k] == a || partner[k] == b) {
                look(k);
            } else if (k < a) {
                const std::int64_t w = Waste(merged[k], merged[a], boxCost);
                if (w < best[k] || (w == best[k] && a < partner[k])) best[k] = w, partner[k] = a;
            }
        }
    }
    std::vector<Box> kept;
    kept.reserve(kMaxDamageBoxes);
    for (std::size_t i = 0; i < n; ++i) {
        if (alive[i]) kept.push_back(merged[i]);
    }
    return kept;
}

std::vector<Box> SpanDamage(const std::vector<RowSpan>& spans, std::int64_t boxCost) {
    std::vector<Box> boxes;
    Box all;
    std::vector<std::uint8_t> covered;  // of the band's columns from `left`
    const auto band = [](std::int32_t y) {
        const std::int64_t row = y;
        return row >= 0 ? row / kDamageBand : -((kDamageBand - 1 - row) / kDamageBand);
    };
    for (std::size_t at = 0; at < spans.size();) {
        // The spans of one band: the rows and the columns they hold.
        const std::int64_t of = band(spans[at].y);
        const std::size_t start = at;
        std::int64_t top = std::numeric_limits<std::int64_t>::max();
        std::int64_t bottom = std::numeric_limits<std::int64_t>::min();
        std::int64_t left = std::numeric_limits<std::int64_t>::max();
        std::int64_t right = std::numeric_limits<std::int64_t>::min();
        for (; at < spans.size() && band(spans[at].y) == of; ++at) {
            const RowSpan& s = spans[at];
            if (s.first >= s.last) continue;
            top = std::min<std::int64_t>(top, s.y);
            bottom = std::max<std::int64_t>(bottom, s.y);
            left = std::min<std::int64_t>(left, s.first);
            right = std::max<std::int64_t>(right, s.last);
        }
        if (left >= right) continue;
        covered.assign(static_cast<std::size_t>(right - left), 0);
        for (std::size_t k = start; k < at; ++k) {
            const RowSpan& s = spans[k];
            if (s.first >= s.last) continue;
            std::fill(covered.begin() + (s.first - left), covered.begin() + (s.last - left), std::uint8_t{1});
        }
        // A gap is bridged where its pixels cost less than one more box.
        const std::int64_t rows = bottom - top + 1;
        const auto close = [&](std::int64_t from, std::int64_t to) {
            const Box b{static_cast<std::int32_t>(left + from), static_cast<std::int32_t>(top),
                        static_cast<std::int32_t>(to - from), static_cast<std::int32_t>(rows)};
            boxes.push_back(b);
            all = Union(all, b);
        };
        const auto width = static_cast<std::int64_t>(covered.size());
        std::int64_t from = 0;  // the open box's columns, from its first
        std::int64_t to = 0;
        for (std::int64_t x = 0; x < width;) {
            if (covered[static_cast<std::size_t>(x)] == 0) {
                ++x;
                continue;
            }
            std::int64_t end = x;
            while (end < width && covered[static_cast<std::size_t>(end)] != 0) ++end;
            if (to > from && (x - to) * rows > boxCost) {
                close(from, to);
                from = x;
            } else if (to <= from) {
                from = x;
            }
            to = end;
            x = end;
        }
        close(from, to);
    }
    return MergeDamage(std::move(boxes), all, boxCost);
}

}  // namespace gw

/*
 * Chooses which monitors get an output window and maps parts of the frame into such a window.
 * PlaceOutputs filters and orders the monitors, drops the covered ones and letterboxes the frame
 * into each window that is left; the frame box it stores has the form ScalePart takes. Neither
 * function keeps state, so a changed set of monitors needs a new call.
 */
#include "components/monitor_layout.h"

#include <algorithm>

namespace gw {

namespace {

bool Inside(const Box& inner, const Box& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.Right() <= outer.Right() &&
           inner.Bottom() <= outer.Bottom();
}

}  // namespace

std::vector<OutputPlace> PlaceOutputs(std::vector<Monitor> monitors, std::int32_t frameW, std::int32_t frameH) {
    monitors.erase(std::remove_if(monitors.begin(), monitors.end(), [](const Monitor& m) { return m.bounds.Empty(); }),
                   monitors.end());
    if (monitors.empty()) return {};
    auto primary = std::find_if(monitors.begin(), monitors.end(), [](const Monitor& m) { return m.primary; });
    if (primary == monitors.end()) primary = monitors.begin();
    // The primary goes to the front before the sort, which starts at the second entry and so
    // leaves it there.
    std::iter_swap(monitors.begin(), primary);
    std::stable_sort(monitors.begin() + 1, monitors.end(), [](const Monitor& a, const Monitor& b) {
        return a.bounds.x != b.bounds.x ? a.bounds.x < b.bounds.x : a.bounds.y < b.bounds.y;
    });

    std::vector<OutputPlace> outputs;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const Box& bounds = monitors[i].bounds;
        // Covered by another monitor: by a larger one, or, between equal
        // ones, by the one listed first (so the primary keeps its own).
        bool covered = false;
        for (std::size_t j = 0; j < monitors.size() && !covered; ++j) {
            if (j == i || !Inside(bounds, monitors[j].bounds)) continue;
            // Equal boxes lie inside each other, so without the index test both would be dropped;
            // j < i keeps just the first.
            covered = bounds != monitors[j].bounds || j < i;
        }
        if (covered) continue;
        outputs.push_back(OutputPlace{bounds, Letterbox(bounds.w, bounds.h, frameW, frameH)});
    }
    return outputs;
}

Box ScalePart(const Box& part, const Box& frame, std::int32_t frameW, std::int32_t frameH) {
    if (part.Empty() || frame.Empty() || frameW <= 0 || frameH <= 0) return {};
    const Box inside = Intersect(part, Box{0, 0, frameW, frameH});
    if (inside.Empty()) return {};
    const auto map = [](std::int64_t v, std::int32_t size, std::int32_t scaled) { return v * scaled / size; };
    // An edge shared by two parts gets the same value from both: with 640 columns shown in 1000,
    // edge 333 maps to 333 * 1000 / 640 = 520.
    const std::int64_t left = frame.x + map(inside.x, frameW, frame.w);
    const std::int64_t top = frame.y + map(inside.y, frameH, frame.h);
    const std::int64_t right = frame.x + map(inside.Right(), frameW, frame.w);
    const std::int64_t bottom = frame.y + map(inside.Bottom(), frameH, frame.h);
    // A thin part can round to nothing in a shrunken frame: with 640 columns shown in 320, edges 2
    // and 3 both map to 1.
    if (right <= left || bottom <= top) return {};
    return Box{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::int32_t>(right - left),
               static_cast<std::int32_t>(bottom - top)};
}

}  // namespace gw

// The outputs of a desktop with several monitors: one window per monitor,
// primary first, with the frame letterboxed to each monitor's own size, and
// parts of the frame mapped onto an output without gaps or overlaps.
#include "components/monitor_layout.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace gw {

void PrintTo(const OutputPlace& o, std::ostream* os) {
    *os << "window " << o.window.x << "," << o.window.y << " " << o.window.w << "x" << o.window.h << " frame "
        << o.frame.x << "," << o.frame.y << " " << o.frame.w << "x" << o.frame.h;
}

namespace {

struct LayoutCase {
    std::string name;
    std::vector<Monitor> monitors;
    std::vector<OutputPlace> outputs;
};

class MonitorLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(MonitorLayout, CoversEveryMonitorWithTheFrameLetterboxed) {
    const LayoutCase& c = GetParam();
    EXPECT_EQ(PlaceOutputs(c.monitors, 1024, 768), c.outputs);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, MonitorLayout,
    ::testing::Values(
        LayoutCase{"one_wide_monitor", {{{0, 0, 1920, 1080}, true}}, {{{0, 0, 1920, 1080}, {240, 0, 1440, 1080}}}},
        LayoutCase{"three_side_by_side",
                   {{{0, 0, 1280, 1024}, true}, {{1280, 0, 1920, 1080}, false}, {{3200, 0, 1024, 768}, false}},
                   {{{0, 0, 1280, 1024}, {0, 32, 1280, 960}},
                    {{1280, 0, 1920, 1080}, {240, 0, 1440, 1080}},
                    {{3200, 0, 1024, 768}, {0, 0, 1024, 768}}}},
        // Monitors left of and above the primary have negative coordinates;
        // the primary comes first wherever the system lists it.
        LayoutCase{"left_and_above_the_primary",
                   {{{0, -1024, 1280, 1024}, false}, {{-1920, 0, 1920, 1080}, false}, {{0, 0, 2560, 1440}, true}},
                   {{{0, 0, 2560, 1440}, {320, 0, 1920, 1440}},
                    {{-1920, 0, 1920, 1080}, {240, 0, 1440, 1080}},
                    {{0, -1024, 1280, 1024}, {0, 32, 1280, 960}}}},
        LayoutCase{"portrait_beside_landscape",
                   {{{0, 0, 1920, 1080}, true}, {{-1080, -400, 1080, 1920}, false}},
                   {{{0, 0, 1920, 1080}, {240, 0, 1440, 1080}}, {{-1080, -400, 1080, 1920}, {0, 555, 1080, 810}}}},
        // A mirrored monitor, or a clone at a smaller mode, shares the output
        // of the monitor it lies in; the primary keeps its own.
        LayoutCase{"mirrored_and_cloned",
                   {{{0, 0, 1920, 1080}, false}, {{0, 0, 1920, 1080}, true}, {{0, 0, 1024, 768}, false}},
                   {{{0, 0, 1920, 1080}, {240, 0, 1440, 1080}}}},
        LayoutCase{"no_primary_named_and_an_empty_monitor",
                   {{{1024, 0, 1024, 768}, false}, {{0, 0, 0, 768}, false}, {{0, 0, 1024, 768}, false}},
                   {{{1024, 0, 1024, 768}, {0, 0, 1024, 768}}, {{0, 0, 1024, 768}, {0, 0, 1024, 768}}}},
        LayoutCase{"no_monitor", {}, {}}),
    [](const ::testing::TestParamInfo<LayoutCase>& param) { return param.param.name; });

TEST(ScalePart, PartsOfTheFrameTileTheOutputsFrameExactly) {
    for (const Box frame : {Box{240, 0, 1440, 1080}, Box{0, 32, 1280, 960}, Box{0, 555, 1080, 810}}) {
        // A grid of uneven parts that together make the 1024 x 768 frame.
        const std::vector<std::int32_t> xs{0, 1, 333, 334, 700, 1023, 1024};
        const std::vector<std::int32_t> ys{0, 17, 400, 401, 767, 768};
        std::int64_t area = 0;
        for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
            for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
                const Box part{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
                const Box got = ScalePart(part, frame, 1024, 768);
                area += got.Area();
                // Neighbours meet: the right and bottom edges are where the next
                // part begins.
                const Box right = ScalePart(Box{xs[i + 1], ys[j], 1, 1}, frame, 1024, 768);
                if (xs[i + 1] < 1024) {
                    EXPECT_EQ(got.Right(), right.x);
                }
                if (xs[i] == 0) {
                    EXPECT_EQ(got.x, frame.x);
                }
                if (xs[i + 1] == 1024) {
                    EXPECT_EQ(got.Right(), frame.Right());
                }
                if (ys[j + 1] == 768) {
                    EXPECT_EQ(got.Bottom(), frame.Bottom());
                }
            }
        }
        EXPECT_EQ(area, frame.Area());
    }
}

TEST(ScalePart, AnUnscaledFrameIsShiftedOnlyAndOutsideGivesNothing) {
    EXPECT_EQ(ScalePart(Box{10, 20, 30, 40}, Box{448, 156, 1024, 768}, 1024, 768), (Box{458, 176, 30, 40}));
    EXPECT_EQ(ScalePart(Box{1000, 700, 100, 100}, Box{0, 0, 1024, 768}, 1024, 768), (Box{1000, 700, 24, 68}));
    EXPECT_TRUE(ScalePart(Box{1024, 0, 10, 10}, Box{0, 0, 1024, 768}, 1024, 768).Empty());
    EXPECT_TRUE(ScalePart(Box{0, 0, 10, 10}, Box{}, 1024, 768).Empty());
}

}  // namespace
}  // namespace gw

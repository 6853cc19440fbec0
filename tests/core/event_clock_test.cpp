/*
 * Runs EventClock on a time that the tests set by hand, so deliveries can be checked to the
 * millisecond without waiting. Scripts in a table make timers and frames through Loop, move its
 * time on, and leave a log whose order and times are compared with the expected one. Time moves
 * either from one due event to the next or in one late jump followed by a single pass. The tests
 * at the end ask the clock itself for its next due time and the result of a pass.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "contract/event_clock.h"

namespace gw {
namespace {

constexpr std::uint64_t kMs = 1000;

// A loop on the clock with a hand-set time: `log` gets "name@ms" for every
// tick and frame, in the order they ran.
struct Loop {
    std::uint64_t nowUs = 0;
    // The callback holds `this`, so a Loop must stay where it was built: a copy's clock would
    // still read the first one's time.
    EventClock clock{[this] { return nowUs; }};
    std::vector<std::string> log;

    std::function<void()> Note(const std::string& name) {
        return [this, name] { log.push_back(name + "@" + std::to_string(nowUs / kMs)); };
    }
    TimerId Timer(const std::string& name, std::uint32_t intervalMs, bool enabled = true) {
        return clock.CreateTimer(intervalMs, enabled, Note(name));
    }
    // `firstMs` is a point on the clock, not a delay from now, so a script running at 10 adds its
    // own 10.
    void Frames(std::uint64_t periodMs, std::uint64_t firstMs) {
        clock.StartFrames(periodMs * kMs, firstMs * kMs, Note("F"));
    }
    // Waits for whatever falls due, as a loop without input does.
    void RunUntil(std::uint64_t endMs) {
        clock.RunUntil(endMs * kMs, [this](std::uint64_t us) { nowUs = us; });
    }
    // One pass of a loop that woke late, at `ms`.
    void PassAt(std::uint64_t ms) {
        nowUs = ms * kMs;
        clock.RunDue();
    }
};

struct Case {
    const char* name;
    std::function<void(Loop&)> script;
    std::vector<std::string> log;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class EventClockCase : public ::testing::TestWithParam<Case> {};

TEST_P(EventClockCase, DeliversInTimeOrder) {
    Loop loop;
    GetParam().script(loop);
    EXPECT_EQ(loop.log, GetParam().log);
}

const Case kCases[] = {
    {"timers of different intervals tick side by side; at the same time in the order of creation",
     [](Loop& l) {
         // B is made first so that the tie at 1500 (3 x 500 and 5 x 300) shows the order of
         // creation, not that of names or intervals.
         l.Timer("B", 500);
         l.Timer("A", 300);
         l.RunUntil(1500);
     },
     {"A@300", "B@500", "A@600", "A@900", "B@1000", "A@1200", "B@1500", "A@1500"}},
    {"a disabled timer never ticks",
     [](Loop& l) {
         l.Timer("A", 100, false);
         l.RunUntil(1000);
     },
     {}},
    {"enabling a disabled timer starts its interval afresh",
     [](Loop& l) {
         const TimerId a = l.Timer("A", 1000, false);
         l.RunUntil(250);
         l.clock.SetTimerEnabled(a, true);
         l.RunUntil(2500);
     },
     {"A@1250", "A@2250"}},
    {"enabling an enabled timer keeps its cadence",
     [](Loop& l) {
         const TimerId a = l.Timer("A", 1000);
         l.RunUntil(500);
         l.clock.SetTimerEnabled(a, true);
         l.RunUntil(2000);
     },
     {"A@1000", "A@2000"}},
    {"disabling and enabling again restarts the interval",
     [](Loop& l) {
         const TimerId a = l.Timer("A", 1000);
         l.RunUntil(700);
         l.clock.SetTimerEnabled(a, false);
         l.clock.SetTimerEnabled(a, true);
         l.RunUntil(2000);
     },
     {"A@1700"}},
    {"frames start at their first due time and follow their period",
     [](Loop& l) {
         l.Frames(16, 16);
         l.RunUntil(64);
         l.clock.StopFrames();
         l.RunUntil(200);
     },
     {"F@16", "F@32", "F@48", "F@64"}},
    {"ticks due at the same millisecond as a frame come before it",
     [](Loop& l) {
         // The frames start before the timers are made, so the order at 48 and 96 comes from ticks
         // going before frames, not from age.
         l.Frames(16, 16);
         l.Timer("T", 48);
         l.Timer("U", 96);
         l.RunUntil(96);
     },
     {"F@16", "F@32", "T@48", "F@48", "F@64", "F@80", "T@96", "U@96", "F@96"}},
    {"a tick that disables a timer due at the same time stops it",
     [](Loop& l) {
         // Captured by reference because the id exists only after A is made. A runs first at 1000,
         // and B, due at the same time, must be found disabled before its turn.
         TimerId b = 0;
         l.clock.CreateTimer(1000, true, [&l, &b] {
             l.log.push_back("A@" + std::to_string(l.nowUs / kMs));
             l.clock.SetTimerEnabled(b, false);
         });
         b = l.Timer("B", 1000);
         l.RunUntil(3000);
     },
     {"A@1000", "A@2000", "A@3000"}},
    {"a tick that creates a timer and stops the frames",
     [](Loop& l) {
         l.Frames(10, 10);
         l.clock.CreateTimer(25, true, [&l] {
             l.log.push_back("A@" + std::to_string(l.nowUs / kMs));
             l.clock.StopFrames();
             l.Timer("C", 10);
         });
         l.RunUntil(40);
     },
     {"F@10", "F@20", "A@25", "C@35"}},
    {"a frame that starts the frames anew with another period",
     [](Loop& l) {
         l.clock.StartFrames(10 * kMs, 10 * kMs, [&l] {
             l.log.push_back("F@" + std::to_string(l.nowUs / kMs));
             // Replaces the callback that is running: the frame due at 20 gives way to one at 10 +
             // 30 = 40.
             l.Frames(30, l.nowUs / kMs + 30);
         });
         l.RunUntil(100);
     },
     {"F@10", "F@40", "F@70", "F@100"}},
    {"a tick that disables its own timer",
     [](Loop& l) {
         TimerId a = 0;
         a = l.clock.CreateTimer(100, true, [&l, &a] {
             l.log.push_back("A@" + std::to_string(l.nowUs / kMs));
             l.clock.SetTimerEnabled(a, false);
         });
         l.RunUntil(1000);
     },
     {"A@100"}},
    {"a late loop runs every timer and the frame once per pass; a late tick is not made up for",
     [](Loop& l) {
         l.Timer("A", 1000);
         l.Timer("B", 300);
         // Both are overdue, B since 300 and A since 1000, so B goes first. Their next ticks are
         // past too and come 1 ms after the pass, at 3501, where the tie goes to A as the older
         // timer; from there the intervals count on, to 3801 and 4501.
         l.PassAt(3500);
         l.RunUntil(4600);
     },
     {"B@3500", "A@3500", "A@3501", "B@3501", "B@3801", "B@4101", "B@4401", "A@4501"}},
    {"a frame less than a period late keeps the cadence, one further behind does not",
     [](Loop& l) {
         l.Frames(16, 16);
         l.PassAt(40);  // 24 ms late: the next, due at 32, follows at once
         l.PassAt(40);
         l.PassAt(40);  // 48 is not due yet
         l.PassAt(100);  // 52 ms late: the next comes a period from now
         l.RunUntil(116);
     },
     {"F@40", "F@40", "F@100", "F@116"}},
    {"still frames rest a tenth of a second apart after eight in a row; a change brings the rate back at once",
     [](Loop& l) {
         // Every frame reports itself still, but the one at 344 ms.
         l.clock.StartFrames(16 * kMs, 16 * kMs, [&l] {
             l.log.push_back("F@" + std::to_string(l.nowUs / kMs));
             // True reports a change. The eighth still frame is at 128; the one at 144 keeps the
             // rate, and from there the gap is 100 ms: 244, 344. The change at 344 starts the
             // count again: 360 to 472 are eight still frames, 488 keeps the rate, and 588 follows
             // a rest.
             l.clock.FrameShown(l.nowUs == 344 * kMs);
         });
         l.RunUntil(600);
     },
     {"F@16",  "F@32",  "F@48",  "F@64",  "F@80",  "F@96",  "F@112", "F@128", "F@144", "F@244", "F@344",
      "F@360", "F@376", "F@392", "F@408", "F@424", "F@440", "F@456", "F@472", "F@488", "F@588"}},
    {"frames started again run at their rate, however still they were",
     [](Loop& l) {
         l.clock.StartFrames(16 * kMs, 16 * kMs, [&l] {
             l.log.push_back("F@" + std::to_string(l.nowUs / kMs));
             l.clock.FrameShown(false);
         });
         l.RunUntil(300);
         l.log.clear();
         // By 300 the frames are resting, with the next due at 344. Starting anew must also forget
         // the rest, or the gaps after 316 would stay at 100 ms.
         l.Frames(16, 316);
         l.RunUntil(370);
     },
     {"F@316", "F@332", "F@348", "F@364"}},
    {"the clock runs on past 2^32 milliseconds",
     [](Loop& l) {
         l.nowUs = (std::uint64_t{1} << 32) * kMs - 100 * kMs;
         l.Timer("A", 300);
         l.RunUntil((std::uint64_t{1} << 32) + 500);
         for (auto& entry : l.log)
             entry = "A+" + std::to_string(std::stoull(entry.substr(2)) - (std::uint64_t{1} << 32));
     },
     {"A+200", "A+500"}},
};

// Test names may hold only letters, digits and underscores, so the index replaces the sentence;
// inserting a case renames those after it.
INSTANTIATE_TEST_SUITE_P(Clock, EventClockCase, ::testing::ValuesIn(kCases),
                         [](const auto& c) { return "Case" + std::to_string(c.index); });

TEST(EventClock, NextDueIsTheEarliestEnabledTickOrFrame) {
    Loop loop;
    EXPECT_FALSE(loop.clock.NextDueUs());
    const TimerId a = loop.Timer("A", 1200);
    loop.Timer("B", 1000, false);
    EXPECT_EQ(loop.clock.NextDueUs(), 1200 * kMs);
    loop.Frames(16, 16);
    EXPECT_EQ(loop.clock.NextDueUs(), 16 * kMs);
    loop.clock.StopFrames();
    loop.clock.SetTimerEnabled(a, false);
    EXPECT_FALSE(loop.clock.NextDueUs());
    EXPECT_FALSE(loop.clock.TimerEnabled(a));
    EXPECT_FALSE(loop.clock.TimerEnabled(99));
    loop.clock.SetTimerEnabled(99, true);  // unknown: ignored
    EXPECT_FALSE(loop.clock.RunDue());
}

TEST(EventClock, CountsAsDueFromTheEarlyAllowance) {
    std::uint64_t nowUs = 0;
    EventClock clock([&nowUs] { return nowUs; }, 500);
    int ticks = 0;
    clock.CreateTimer(10, true, [&ticks] { ++ticks; });
    EXPECT_EQ(clock.NextDueUs(), 9500u);
    nowUs = 9499;
    EXPECT_FALSE(clock.RunDue());
    nowUs = 9500;
    EXPECT_TRUE(clock.RunDue());
    EXPECT_EQ(ticks, 1);
    // Counted from the due time of 10000, not from the early run at 9500, so the allowance does
    // not add up: 20000 - 500.
    EXPECT_EQ(clock.NextDueUs(), 19500u);
}

TEST(EventClock, TicksOncePerPassWhenTheAllowanceReachesTheNextTick) {
    std::uint64_t nowUs = 0;
    // The allowance is longer than the interval, so after a tick the next one already counts as
    // due; a pass that looped until nothing was due would not end.
    EventClock clock([&nowUs] { return nowUs; }, 5 * kMs);
    int ticks = 0;
    clock.CreateTimer(1, true, [&ticks] { ++ticks; });
    nowUs = 10 * kMs;
    EXPECT_TRUE(clock.RunDue());
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(clock.RunDue());
    EXPECT_EQ(ticks, 2);
}

}  // namespace
}  // namespace gw

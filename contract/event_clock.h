// The event clock of a message loop: the timers of the saver window and the
// frame source, each with the time at which it next falls due, and the rule
// by which they fall due. Every back end's loop runs the same clock; only the
// time it reads differs (a monotonic clock of the system, or the test back
// end's virtual clock), and how it waits for input in between.
//
// Times are microseconds of that clock. Nothing here waits or reads the
// system's time itself.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "contract/platform.h"

namespace gw {

class EventClock {
public:
    // `nowUs` reads the loop's clock. A tick or a frame counts as due from
    // `earlyUs` before its time, for loops that wait in whole milliseconds
    // and would otherwise wake just short of it.
    explicit EventClock(std::function<std::uint64_t()> nowUs, std::uint64_t earlyUs = 0);

    // ---- timers ---------------------------------------------------------------
    // A timer whose first tick falls due one interval from now. Enabling a
    // disabled timer starts its interval afresh; enabling an enabled one, or
    // disabling a disabled one, changes nothing. An unknown id is ignored.
    TimerId CreateTimer(std::uint32_t intervalMs, bool enabled, std::function<void()> onTick);
    void SetTimerEnabled(TimerId timer, bool enabled);
    bool TimerEnabled(TimerId timer) const;

    // ---- frames ---------------------------------------------------------------
    // From `firstDueUs` on, onFrame falls due every `periodUs`. Starting again
    // replaces the period, the first due time and the handler.
    void StartFrames(std::uint64_t periodUs, std::uint64_t firstDueUs, std::function<void()> onFrame);
    void StopFrames();
    bool FramesActive() const { return frames_.active; }
    // What the frame just run showed: `changed` when it drew or moved
    // anything. After kStillFramesBeforeRest still frames in a row the
    // frames rest, kRestPeriodUs apart (when that is longer than their
    // period), until a frame changes something again; the frame after that
    // one comes a period on.
    void FrameShown(bool changed);
    static constexpr int kStillFramesBeforeRest = 8;
    static constexpr std::uint64_t kRestPeriodUs = 100000;

    // ---- the loop ---------------------------------------------------------------
    // The earliest time from which a tick or a frame counts as due; none
    // while no timer is enabled and no frames run.
    std::optional<std::uint64_t> NextDueUs() const;
    // Runs what has fallen due, one handler at a time in the order of the
    // due times: at the same time ticks come before the frame, and ticks of
    // several timers in the order the timers were created. Each timer ticks
    // and the frame runs at most once per call, so the loop gets back to its
    // input between two calls however late it is. A late tick is not made
    // up for: the next one comes an interval after this one, and never
    // sooner than a millisecond from now. A late frame keeps the cadence
    // when it is less than a period behind; further behind, the next frame
    // comes a period from now. A handler may create, enable and disable
    // timers and start or stop the frames; what it disables does not run
    // in this call. Returns whether a handler ran.
    bool RunDue();
    // The loop of a back end that has no input to wait for and sets its
    // clock itself (a virtual clock): runs whatever falls due up to `endUs`,
    // `setNowUs` moving the clock to each due time in turn, and at last to
    // endUs.
    void RunUntil(std::uint64_t endUs, const std::function<void(std::uint64_t)>& setNowUs);

private:
    struct Timer {
        std::uint64_t intervalUs = 0;
        bool enabled = false;
        std::uint64_t dueUs = 0;
        std::uint64_t pass = 0;  // the last call of RunDue in which it ticked
        std::function<void()> onTick;
    };
    struct Frames {
        bool active = false;
        std::uint64_t periodUs = 0;
        std::uint64_t dueUs = 0;
        std::uint64_t pass = 0;
        int still = 0;  // still frames in a row
        bool resting = false;
        std::function<void()> onFrame;
    };

    std::function<std::uint64_t()> nowUs_;
    std::uint64_t earlyUs_;
    std::map<TimerId, Timer> timers_;
    Frames frames_;
    std::uint64_t pass_ = 0;
};

}  // namespace gw

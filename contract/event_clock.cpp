/*
 * Keeps the due times of the timers and of one frame source, and runs their handlers from RunDue.
 * A loop learns from NextDueUs when to call RunDue, which looks for the earliest due entry again
 * after every handler, so that what a handler changes counts at once. FrameShown decides whether
 * later frames come at their normal or their resting period.
 */
#include "contract/event_clock.h"

#include <algorithm>
#include <utility>

namespace gw {

namespace {
constexpr std::uint64_t kUsPerMs = 1000;
}

EventClock::EventClock(std::function<std::uint64_t()> nowUs, std::uint64_t earlyUs)
    : nowUs_(std::move(nowUs)), earlyUs_(earlyUs) {}

TimerId EventClock::CreateTimer(std::uint32_t intervalMs, bool enabled, std::function<void()> onTick) {
    // Timers are never erased, so the size plus one is always an unused id; the first is 1.
    const auto id = static_cast<TimerId>(timers_.size() + 1);
    const std::uint64_t interval = std::uint64_t{intervalMs} * kUsPerMs;
    timers_[id] = Timer{interval, enabled, nowUs_() + interval, 0, std::move(onTick)};
    return id;
}

void EventClock::SetTimerEnabled(TimerId timer, bool enabled) {
    auto it = timers_.find(timer);
    if (it == timers_.end()) return;
    if (enabled && !it->second.enabled) it->second.dueUs = nowUs_() + it->second.intervalUs;
    it->second.enabled = enabled;
}

bool EventClock::TimerEnabled(TimerId timer) const {
    auto it = timers_.find(timer);
    return it != timers_.end() && it->second.enabled;
}

void EventClock::StartFrames(std::uint64_t periodUs, std::uint64_t firstDueUs, std::function<void()> onFrame) {
    frames_.active = true;
    frames_.periodUs = periodUs;
    frames_.dueUs = firstDueUs;
    frames_.still = 0;
    frames_.resting = false;
    frames_.onFrame = std::move(onFrame);
}

void EventClock::FrameShown(bool changed) {
    if (!frames_.active) return;
    if (!changed) {
        if (frames_.still < kStillFramesBeforeRest) ++frames_.still;
        if (frames_.still == kStillFramesBeforeRest) frames_.resting = true;
        return;
    }
    frames_.still = 0;
    if (frames_.resting) {
        frames_.resting = false;
        // Cuts the long rest short: with a period of 16000, a change at 500000 pulls a frame due
        // at 600000 forward to 516000.
        frames_.dueUs = std::min(frames_.dueUs, nowUs_() + frames_.periodUs);
    }
}

void EventClock::StopFrames() { frames_.active = false; }

std::optional<std::uint64_t> EventClock::NextDueUs() const {
    std::optional<std::uint64_t> due;
    for (const auto& [id, t] : timers_) {
        if (t.enabled && (!due || t.dueUs < *due)) due = t.dueUs;
    }
    if (frames_.active && (!due || frames_.dueUs < *due)) due = frames_.dueUs;
    // Capped at the due time itself, so a time below earlyUs_ gives 0 instead of wrapping.
    if (due) *due -= std::min(*due, earlyUs_);
    return due;
}

bool EventClock::RunDue() {
    const std::uint64_t pass = ++pass_;
    bool ran = false;
    for (;;) {
        const std::uint64_t now = nowUs_();
        const std::uint64_t limit = now + earlyUs_;
        // The earliest tick due that has not run in this pass (the first
        // created on a tie), else the frame if it is as early or earlier.
        Timer* timer = nullptr;
        for (auto& [id, t] : timers_) {
            if (t.enabled && t.pass != pass && t.dueUs <= limit && (!timer || t.dueUs < timer->dueUs)) timer = &t;
        }
        const bool frame = frames_.active && frames_.pass != pass && frames_.dueUs <= limit &&
                           (!timer || frames_.dueUs < timer->dueUs);
        if (frame) {
            frames_.pass = pass;
            const std::uint64_t period = frames_.resting ? std::max(frames_.periodUs, kRestPeriodUs) : frames_.periodUs;
            frames_.dueUs += period;
            // With a period of 16000 and a frame due at 100000, running at 110000 leaves the next
            // at 116000, on the cadence. Running at 150000 finds 132000 already past and sets
            // 166000.
            if (frames_.dueUs + period < now) frames_.dueUs = now + period;
            // A copy: the handler may start the frames anew and so replace it.
            const std::function<void()> onFrame = frames_.onFrame;
            ran = true;
            if (onFrame) onFrame();
        } else if (timer) {
            timer->pass = pass;
            // Counted from the old due time, not from now: an interval of 1000000 due at 5000000
            // but run at 5300000 is next due at 6000000. Run at 7500000, it is next due at
            // 7501000.
            timer->dueUs = std::max(timer->dueUs + timer->intervalUs, now + kUsPerMs);
            ran = true;
            // A std::map leaves its elements in place on insertion, so the handler may create
            // timers while it runs.
            if (timer->onTick) timer->onTick();
        } else {
            return ran;
        }
    }
}

void EventClock::RunUntil(std::uint64_t endUs, const std::function<void(std::uint64_t)>& setNowUs) {
    for (auto due = NextDueUs(); due && *due <= endUs; due = NextDueUs()) {
        setNowUs(*due);
        RunDue();
    }
    setNowUs(endUs);
}

}  // namespace gw

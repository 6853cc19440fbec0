// Frame pacing of one window, as its back end hands it to the window's
// sprite surface. The surface is the one that paces: it starts the frames
// when its session opens, stops them when the session closes, and tells of
// every frame it showed; the back end's message loop then raises FrameDue
// on the window's events once per frame period.
#pragma once

#include <functional>
#include <utility>

namespace gw {

class FramePacer {
public:
    virtual ~FramePacer() = default;
    // From now until StopFrames (or until the window is unloaded) the loop
    // raises FrameDue once per frame period, the display's refresh where the
    // back end knows it (60 a second where not); the first falls due within
    // one period. Frames run for one window at a time: starting them for
    // another window moves them there.
    virtual void StartFrames() = 0;
    virtual void StopFrames() = 0;
    // What the frame just raised showed: `changed` when it drew or moved
    // anything. While frames keep changing nothing a back end may let them
    // rest, up to a tenth of a second apart, so that a still scene costs
    // next to nothing; the first frame that changes something brings back
    // their rate. Default: frames keep their rate.
    virtual void FrameShown(bool changed) { (void)changed; }
};

// A pacer made of a back end's own calls for one window; without `shown`
// frames keep their rate.
class FramePacerOfCalls final : public FramePacer {
public:
    FramePacerOfCalls(std::function<void()> start, std::function<void()> stop,
                      std::function<void(bool)> shown = nullptr)
        : start_(std::move(start)), stop_(std::move(stop)), shown_(std::move(shown)) {}
    void StartFrames() override { start_(); }
    void StopFrames() override { stop_(); }
    void FrameShown(bool changed) override {
        if (shown_) shown_(changed);
    }

private:
    std::function<void()> start_;
    std::function<void()> stop_;
    std::function<void(bool)> shown_;
};

}  // namespace gw

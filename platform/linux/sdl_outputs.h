// The SDL windows that show the full-screen saver: its own window over the
// primary display and one window of ours over each other display, so that
// every monitor shows the frame, letterboxed to its own size. The frame is
// composed once; the renderer presents it in each of these windows.
//
// The windows follow the displays: when one comes or goes (or changes its
// mode), Cover lays them out anew, making or closing windows as needed. On
// X11 the monitors are also watched through RandR on a connection of our
// own, since SDL hears of a display that comes but not always of one that
// goes or changes its mode: a change that SDL's displays do not catch up
// with soon is one the windows cannot follow, and the saver then ends
// (as when its window is closed) rather than show the frame in the wrong
// places.
#pragma once

#include <SDL.h>

#include "components/geometry.h"

struct _XDisplay;

#include <cstdint>
#include <vector>

namespace gw {

class SdlOutputs {
public:
    // `main` is the saver's own window, `others` more windows of the
    // caller's that show the frame as they are; both stay the caller's.
    explicit SdlOutputs(SDL_Window* main, const std::vector<SDL_Window*>& others = {});
    ~SdlOutputs();
    SdlOutputs(const SdlOutputs&) = delete;
    SdlOutputs& operator=(const SdlOutputs&) = delete;

    // Lays the windows over the displays SDL knows now. The saver's own
    // window covers the primary display even when SDL names none.
    void Cover();
    // A display came, went or changed: Cover is due before the next frame.
    void DisplaysChanged() { coverDue_ = true; }
    bool CoverDue() const { return coverDue_; }
    // Looks for a change of the monitors (every few frames is enough).
    void Watch();
    // The monitors changed in a way the windows cannot follow.
    bool EndDue() const { return endDue_; }

    // The saver's window first, then one for each other display.
    const std::vector<SDL_Window*>& Windows() const { return windows_; }
    bool Shows(std::uint32_t windowId) const;

    // The other windows follow the saver's own: shown with it (on top of
    // everything when it is), hidden or put aside with it.
    void Show(bool topmost);
    void Hide();
    void Minimize();

private:
    std::vector<Box> SdlDisplays() const;
    std::vector<Box> RandrMonitors() const;

    std::vector<SDL_Window*> windows_;
    _XDisplay* randr_ = nullptr;  // our own connection, to hear of RandR changes
    std::vector<Box> sdlCovered_;    // SDL's displays when the windows were laid out
    std::vector<Box> randrCovered_;  // and RandR's monitors then
    std::uint32_t lastWatch_ = 0;
    std::uint32_t changeSince_ = 0;  // when RandR's monitors changed and SDL's did not yet (0: none)
    bool endDue_ = false;
    std::size_t ownFrom_ = 1;  // the windows from here on are ours
    bool coverDue_ = false;
    bool topmost_ = false;
};

}  // namespace gw

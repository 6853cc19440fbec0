// Where the saver's frame is shown when the desktop has several monitors.
//
// The frame is composed once; every monitor gets an output (a window of the
// monitor's own rectangle) in which the frame is letterboxed to that
// monitor's size and aspect. Monitor rectangles are in the desktop's own
// coordinates (the virtual screen), which may be negative for monitors left
// of or above the primary one.
#pragma once

#include <cstdint>
#include <vector>

#include "components/geometry.h"

namespace gw {

struct Monitor {
    Box bounds;
    bool primary = false;
    friend bool operator==(const Monitor&, const Monitor&) = default;
};

struct OutputPlace {
    Box window;  // the output window, in desktop coordinates
    Box frame;   // where the frame lands inside the window (window coordinates)
    friend bool operator==(const OutputPlace&, const OutputPlace&) = default;
};

// The outputs that cover the monitors, for a frame of frameW x frameH. One
// output per monitor; the primary monitor's comes first (the first monitor's
// when none is marked primary), the others follow left to right, then top to
// bottom. A monitor with no area is left out, and so is one that lies wholly
// inside another (a mirrored or cloned monitor): the larger output covers
// it. No monitor at all gives no output.
std::vector<OutputPlace> PlaceOutputs(std::vector<Monitor> monitors, std::int32_t frameW, std::int32_t frameH);

// The rectangle of an output's window that shows `part` of a frame of
// frameW x frameH letterboxed into `frame`. Each edge is mapped on its own,
// so parts that meet in the frame meet in the window, and together the
// parts of a whole frame give exactly `frame`.
Box ScalePart(const Box& part, const Box& frame, std::int32_t frameW, std::int32_t frameH);

}  // namespace gw

// What an X display name ($DISPLAY) stands for: the same display may be
// named several ways (":6", "unix:6", ":6.0", ":6.1" are all the local
// display 6), and what the saver keeps per display goes by what it is.
#pragma once

#include <string>

namespace gw {

// A file-name-safe name of the display itself: "local-6" for the local
// display 6 however it is written, "host-NAME-6" for display 6 of host
// NAME; the screen number does not count. A name that is not of the form
// [PROTOCOL/][HOST]:NUMBER[.SCREEN] is kept whole, each character outside
// letters, digits, '.' and '-' made '_'.
std::string DisplayIdentity(const std::string& display);

// The displays the environment names: an X display ($DISPLAY, XWayland's
// too) and a Wayland one ($WAYLAND_DISPLAY); an unset or empty variable
// names none. The saver goes to the X display where one is named.
struct NamedDisplays {
    std::string x;
    std::string wayland;
    bool OnX() const { return !x.empty(); }
    bool Any() const { return !x.empty() || !wayland.empty(); }
};
NamedDisplays DisplaysNamed();

// The display the saver runs on: an X display by DisplayIdentity; with no X
// display named, the Wayland display as "wayland-NAME", NAME the socket's
// name (a path or a name in the runtime folder, "wayland-0" when none is
// given).
std::string SessionDisplayIdentity(const NamedDisplays& displays);

}  // namespace gw

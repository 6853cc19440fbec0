/*
 * Reduces the display names found in the environment to one string fit for a file name, so that
 * different spellings of one X display give the same result. DisplaysNamed reads the variables;
 * SessionDisplayIdentity takes what it returns and goes through DisplayIdentity for X, or falls
 * back to the Wayland socket's name. Nothing is kept between calls.
 */
#include "platform/linux/display_name.h"

#include <cctype>
#include <cstdlib>

namespace gw {

namespace {

std::string FileSafe(const std::string& text) {
    std::string safe = text;
    for (char& c : safe) {
        // isalnum is undefined for a negative char, which a byte above 127 can be.
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '.' && c != '-') c = '_';
    }
    return safe;
}

bool AllDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

std::string DisplayIdentity(const std::string& display) {
    // The last colon counts, so a host with colons of its own stays whole: "::1:0" gives
    // "host-__1-0".
    const std::size_t colon = display.rfind(':');
    if (colon == std::string::npos) return FileSafe(display);
    std::string host = display.substr(0, colon);
    std::string number = display.substr(colon + 1);
    if (const std::size_t dot = number.find('.'); dot != std::string::npos) {
        if (!AllDigits(number.substr(dot + 1))) return FileSafe(display);
        number.resize(dot);
    }
    // An empty number is turned away here too, so size() - 1 below cannot wrap; "00" keeps one
    // zero.
    if (!AllDigits(number)) return FileSafe(display);
    // Leading zeros name the same display.
    number.erase(0, std::min(number.find_first_not_of('0'), number.size() - 1));
    // "unix/HOST" and "tcp/HOST" say how to reach HOST; "unix/" alone, like
    // "unix" and no host at all, is this machine's local socket.
    std::string protocol;
    if (const std::size_t slash = host.find('/'); slash != std::string::npos) {
        protocol = host.substr(0, slash);
        host.erase(0, slash + 1);
    }
    for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : protocol) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (host.empty() || host == "unix") return "local-" + number;
    return "host-" + FileSafe(host) + "-" + number;
}

NamedDisplays DisplaysNamed() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return {x ? x : "", wayland ? wayland : ""};
}

std::string SessionDisplayIdentity(const NamedDisplays& displays) {
    if (displays.OnX()) return DisplayIdentity(displays.x);
    std::string socket = displays.wayland.empty() ? "wayland-0" : displays.wayland;
    // "/run/user/1000/wayland-1" and "wayland-1" both end as "wayland-wayland-1".
    if (const std::size_t slash = socket.rfind('/'); slash != std::string::npos) socket.erase(0, slash + 1);
    return "wayland-" + FileSafe(socket);
}

}  // namespace gw

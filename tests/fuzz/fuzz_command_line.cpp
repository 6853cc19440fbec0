// Any bytes as the saver's command line: the command text, the mode key and
// the host handle. For short lines the handle must be the one its
// definition gives: the first tail, dropping one character at a time from
// the front, that reads as a number.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "settings/settings_store.h"
#include "startup/module1.h"

namespace {

std::optional<std::int32_t> HandleByDefinition(const std::string& text) {
    for (std::size_t start = 0; start < text.size(); ++start) {
        double value = 0;
        if (!gw::ReadNumber(text.substr(start), value)) continue;
        const double rounded = std::nearbyint(value);
        if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) return std::nullopt;
        return static_cast<std::int32_t>(rounded);
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = gw::CommandText(std::string(reinterpret_cast<const char*>(data), size));
    if (gw::ModeKey(text).size() > 2) std::abort();
    std::optional<std::int32_t> handle;
    try {
        handle = gw::HostHandle(text);
    } catch (const gw::OverflowError&) {
    }
    if (text.size() <= 64 && handle != HandleByDefinition(text)) std::abort();
    return 0;
}

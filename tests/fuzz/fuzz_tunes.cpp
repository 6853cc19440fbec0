// Any bytes as a MIDI file, through the check that every player makes
// before a tune is handed over.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "components/smf_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const gw::SmfInfo info = gw::ReadSmfInfo(std::vector<std::uint8_t>(data, data + size));
    // A tune that is taken has a playing time the players can count on.
    if (info.ok && !(std::isfinite(info.seconds) && info.seconds >= 0)) std::abort();
    if (!info.ok && info.error.empty()) std::abort();
    return 0;
}

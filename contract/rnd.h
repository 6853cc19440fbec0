// The saver's random numbers: a 24-bit linear congruential generator that
// starts from the same state in every run, since the saver never seeds it.
#pragma once

#include <cstdint>

namespace gw {

class UnseededRandom {
public:
    // A uniform number in [0, 1).
    float Next() {
        state_ = (state_ * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFFu;
        return static_cast<float>(state_) / 16777216.0f;
    }

private:
    std::uint32_t state_ = 0x50000u;
};

}  // namespace gw

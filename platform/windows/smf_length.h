// The playing time of a standard MIDI file, read from its tracks and tempo
// changes. Used where no MIDI output device exists, so that the saver's
// playlist still moves on from one tune to the next.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gw {

// The length in milliseconds: from the start to the last event of the
// longest track, at the file's tempo map (120 beats a minute until the first
// tempo change). Empty, with a one-line reason in `error`, when the bytes
// are not a standard MIDI file.
std::optional<double> SmfLengthMs(const std::vector<std::uint8_t>& bytes, std::string& error);

}  // namespace gw

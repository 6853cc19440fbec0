// The format of the music the Linux player renders, for the sound device
// and the WAV file alike: 16-bit or float stereo at 44.1 kHz, in blocks.
#pragma once

namespace gw {

inline constexpr int kSampleRate = 44100;
inline constexpr int kChannels = 2;
// Frames per block, for the device (about 23 ms of latency) and the WAV writer.
inline constexpr int kBlockFrames = 1024;

}  // namespace gw

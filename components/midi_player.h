// The MIDI player hosted on the saver window. One file plays at a time.
#pragma once

#include <cstdint>
#include <string>

namespace gw {

class MidiPlayer {
public:
    virtual ~MidiPlayer() = default;

    // Starts the file (a path in the saver's own form, as the asset folder
    // gives it) and returns at once; it plays on in the background. The two
    // integers are the player's own options; the saver passes 0 and -1.
    virtual void Play(const std::string& path, std::int32_t from, std::int32_t repeat) = 0;
    // Cuts the sound at once. Harmless when nothing plays, and when repeated.
    virtual void Stop() = 0;
    // True while a file plays; false once it has ended, after Stop, before
    // anything was played, and when the file could not be played.
    virtual bool IsPlaying() = 0;
};

}  // namespace gw

// ALSA's own log, kept off stderr: the player reports every fault in one
// line of its own (FluidSynth's log: FluidEngine::TakeError).
#pragma once

namespace gw {

// When SDL falls back to ALSA on a machine without a sound card, libasound
// prints a dozen lines of its configuration errors. It is the same library
// SDL loads, so while this lives a quiet error handler silences it.
class AlsaQuiet {
public:
    AlsaQuiet();
    ~AlsaQuiet();
    AlsaQuiet(const AlsaQuiet&) = delete;
    AlsaQuiet& operator=(const AlsaQuiet&) = delete;

private:
    using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetErrorHandler = int (*)(ErrorHandler);

    void* lib_ = nullptr;
    SetErrorHandler set_ = nullptr;
};

}  // namespace gw

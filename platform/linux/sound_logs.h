// The sound libraries' own logs, kept off stderr: the player reports every
// fault in one line of its own.
#pragma once

#include <string>

namespace gw {

// FluidSynth writes its own errors to stderr. From the first call on (in any
// thread, any number of times) its messages are kept instead of printed:
// the last error, for the player to quote.
void QuietFluidLog();
// The last error FluidSynth logged since the previous call; empty if none.
std::string TakeFluidError();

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

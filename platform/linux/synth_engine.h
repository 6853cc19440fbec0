// What the Linux player asks of its synthesizer (FluidSynth, fluid_engine.h),
// and where it gets one: the synthesizer lives in the music module,
// gravewaltz-music.so (module_loader.h), loaded by the first Play, so that
// a saver whose music is off maps none of FluidSynth's libraries.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/smf_info.h"
#include "platform/linux/soundfont_search.h"

namespace gw {

// Synthesizer, soundfont and file player, rendering into memory
// (audio_format.h). Not thread-safe: the owner serializes every call,
// rendering included, except Prepare and Playing (see FluidEngine).
class SynthEngine {
public:
    virtual ~SynthEngine() = default;
    virtual bool UseSoundfont(const SoundfontChoice& font, std::string& error) = 0;
    virtual void Prepare(const SmfInfo& info) = 0;
    virtual bool Start(const std::vector<std::uint8_t>& smf) = 0;
    virtual void Stop() = 0;
    virtual bool Playing() const = 0;
    virtual void RenderFloat(float* out, int frames) = 0;
    virtual void RenderS16(std::int16_t* out, int frames) = 0;
    // The last error the synthesizer logged since the previous call; empty
    // if none.
    virtual std::string TakeError() = 0;
};

// Makes a synthesizer with the soundfont loaded; null with `error` set
// when it cannot.
using SynthEngineFactory =
    std::function<std::unique_ptr<SynthEngine>(const std::string& soundfont, std::string& error)>;

// The engine of the music module, loaded on the first call: null with
// `error` set when the module cannot be loaded or makes no engine.
std::unique_ptr<SynthEngine> LoadSynthEngine(const std::string& soundfont, std::string& error);

}  // namespace gw

// The music module's one entry point, FluidEngine::Create behind it: a new
// engine owned by the caller, or null with `error` set.
extern "C" gw::SynthEngine* gw_create_synth_engine(const std::string& soundfont, std::string& error);

// The music module's entry point: FluidSynth behind the SynthEngine of
// synth_engine.h.
#include "platform/linux/fluid_engine.h"
#include "platform/linux/synth_engine.h"

extern "C" __attribute__((visibility("default"))) gw::SynthEngine* gw_create_synth_engine(const std::string& soundfont,
                                                                                          std::string& error) {
    return gw::FluidEngine::Create(soundfont, error).release();
}

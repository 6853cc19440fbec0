// The sound libraries' own logs kept off stderr. See sound_logs.h.

#include "platform/linux/sound_logs.h"

#include <dlfcn.h>
#include <fluidsynth.h>

#include <mutex>

namespace gw {

namespace {

std::mutex g_fluidLogMutex;
std::string g_fluidLastError;

// Lower levels are graver, so panics and errors are kept and warnings dropped; a later error
// replaces an earlier one. The lock is needed because messages may come from whichever thread runs
// FluidSynth.
void FluidLog(int level, const char* message, void*) {
    if (level <= FLUID_ERR && message) {
        std::lock_guard lock(g_fluidLogMutex);
        g_fluidLastError = message;
    }
}

void QuietAlsaHandler(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void QuietFluidLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
            fluid_set_log_function(level, FluidLog, nullptr);
        }
    });
}

// The swap empties the store under the lock, so an error is handed out once.
std::string TakeFluidError() {
    std::lock_guard lock(g_fluidLogMutex);
    std::string e;
    e.swap(g_fluidLastError);
    return e;
}

AlsaQuiet::AlsaQuiet() {
    lib_ = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!lib_) return;
    set_ = reinterpret_cast<SetErrorHandler>(dlsym(lib_, "snd_lib_error_set_handler"));
    if (set_) set_(QuietAlsaHandler);
}

AlsaQuiet::~AlsaQuiet() {
    // Null restores libasound's default handler. set_ points into the library, so this comes
    // before dlclose.
    if (set_) set_(nullptr);
    if (lib_) dlclose(lib_);
}

}  // namespace gw

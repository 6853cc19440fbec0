// ALSA's own log kept off stderr. See sound_logs.h.

#include "platform/linux/sound_logs.h"

#include <dlfcn.h>

namespace gw {

namespace {

void QuietAlsaHandler(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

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

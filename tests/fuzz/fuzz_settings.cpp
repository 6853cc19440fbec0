// Any bytes as a hand-edited settings file, read key by key and converted
// as the saver converts them; then the same bytes stored as a text value.
// What was read must read the same after the file is rewritten, and the
// value must come back byte for byte.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/linux/keyfile_store.h"
#include "settings/settings_store.h"
#include "tests/fuzz/scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    gw::fuzz::Scratch().Write("Spookreel/settings.ini", data, size);
    gw::KeyFileStore store(gw::fuzz::Scratch().Folder());
    const char* const keys[] = {"MouseSen", "ShowMsg", "SoundOff", "FontSize"};
    std::string before[4];
    for (int i = 0; i < 4; ++i) {
        before[i] = store.Get("Spookreel", "Settings", keys[i], "1");
        try {
            gw::ToInteger(before[i], keys[i]);
        } catch (const gw::ConversionError&) {
        }
    }
    if (!store.Set("Spookreel", "Settings", "Message", bytes)) std::abort();
    if (store.Get("Spookreel", "Settings", "Message", "") != bytes) std::abort();
    for (int i = 0; i < 4; ++i) {
        if (store.Get("Spookreel", "Settings", keys[i], "1") != before[i]) std::abort();
    }
    return 0;
}

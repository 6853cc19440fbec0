// The Windows screen saver: the portable start-up on the Windows platform.
#include "platform/windows/error_log.h"
#include "platform/windows/windows_platform.h"
#include "startup/module1.h"

namespace {

// The preview picture, a JPEG image built into the program as resource 3;
// empty when the program was built without it.
std::vector<std::uint8_t> PreviewPicture(HINSTANCE instance) {
    HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(3), RT_RCDATA);
    if (found == nullptr) return {};
    HGLOBAL loaded = LoadResource(instance, found);
    const auto* bytes = loaded != nullptr ? static_cast<const std::uint8_t*>(LockResource(loaded)) : nullptr;
    if (bytes == nullptr) return {};
    return {bytes, bytes + SizeofResource(instance, found)};
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    gw::LogStandardErrorWhereUnseen();
    gw::WindowsPlatform platform(instance);
    gw::Module1 module(platform, PreviewPicture(instance));
    return module.Main();
}

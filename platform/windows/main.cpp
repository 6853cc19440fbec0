// The Windows screen saver: the portable start-up on the Windows platform.
#include "platform/windows/windows_platform.h"
#include "startup/module1.h"
#include "startup/preview_picture.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    gw::WindowsPlatform platform(instance);
    gw::Module1 module(platform, gw::PreviewPicture());
    return module.Main();
}

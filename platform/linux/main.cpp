// The Linux program: the portable start-up on the Linux platform.
#include "platform/linux/linux_platform.h"
#include "startup/module1.h"
#include "startup/preview_picture.h"

int main(int argc, char** argv) {
    gw::LinuxPlatform platform(argc, argv);
    gw::Module1 module(platform, gw::PreviewPicture());
    return module.Main();
}

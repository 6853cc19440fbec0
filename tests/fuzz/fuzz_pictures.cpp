// Any bytes as a picture file: its headers checked, decoded, loaded as a
// sprite's frames (see-through and opaque), drawn scaled and shown, in a
// session of its own each time so that the pack's pixel limit starts afresh.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/linux/headless_surface.h"
#include "tests/fuzz/scratch.h"

namespace {

std::unique_ptr<gw::HeadlessSurface>& Surface() {
    static auto surface = gw::CreateHeadlessSurface(
        [](const std::string&) { return gw::fuzz::Scratch().File("picture.bmp"); }, [] { return 0u; });
    return surface;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gw::fuzz::Scratch().Write("picture.bmp", data, size);
    gw::HeadlessSurface& surface = *Surface();
    if (!surface.OpenSession(64, 48, size % 2 ? 16 : 32, "")) std::abort();
    const gw::SpriteId sprite = surface.CreateSprite();
    surface.LoadSpriteFrame(sprite, gw::FrameNumber{1}, "C:\\Corvantis\\Gravewaltz\\picture.bmp", -1);
    surface.LoadSpriteFrame(sprite, gw::FrameNumber{2}, "C:\\Corvantis\\Gravewaltz\\picture.bmp", -2);
    surface.SetSpriteX(sprite, -3);
    surface.SetSpriteY(sprite, 5);
    for (const std::int32_t scale : {100, 311}) {
        surface.SetSpriteScale(sprite, scale);
        surface.ClearScreen(0);
        surface.DrawSprite(sprite);
        surface.Flip();
        surface.NextFrame(sprite);
    }
    surface.CloseSession();
    return 0;
}

// The test platform's virtual clock with the headless sprite surface: the
// real saver window drawn into memory from a picture pack, with no display.
#pragma once

#include <memory>
#include <string>

#include "platform/linux/headless_surface.h"
#include "platform/test/test_platform.h"

namespace gw {

class HeadlessPlatform : public test::TestPlatform {
public:
    explicit HeadlessPlatform(std::string driveC) : driveC_(std::move(driveC)) {}

    // "C:\..." lies in the given drive C folder.
    std::string ResolvePath(const std::string& path) override {
        std::string rest = path.size() > 3 && path[1] == ':' ? path.substr(3) : path;
        for (char& c : rest) {
            if (c == '\\') c = '/';
        }
        return driveC_ + "/" + rest;
    }
    std::unique_ptr<SpriteSurface> CreateSpriteSurface(WindowHandle window) override {
        auto s = CreateHeadlessSurface(
            FramePacerOf(window), [this] { return GetTickCount(); },
            [this](const std::string& path) { return ResolvePath(path); });
        headless = s.get();
        return s;
    }

    HeadlessSurface* headless = nullptr;

private:
    std::string driveC_;
};

}  // namespace gw

// The Linux back end: SDL drawing without a window, and the real platform
// on the display the tests run under.
#include <stdlib.h>

#include <optional>
#include <string>

#include "platform/linux/linux_platform.h"
#include "platform/linux/sdl_renderer.h"
#include "tests/contract/backend.h"

namespace gw::contract {
namespace {

class LinuxBackend : public Backend {
public:
    const char* Name() const override { return "linux"; }
    std::unique_ptr<Renderer> MakeRenderer() const override { return std::make_unique<SdlRenderer>(); }
    std::int32_t ReadPixel(Renderer& renderer, std::int32_t x, std::int32_t y) const override {
        return static_cast<SdlRenderer&>(renderer).ReadPixel(x, y);
    }
    // SDL widens the channels of a 16-bit pixel by its own rounding.
    int Tolerance(int depth) const override { return depth == 16 ? 8 : 0; }
    // The settings store lies in the configuration folder named when the
    // platform is made.
    std::unique_ptr<Platform> MakePlatform(const std::filesystem::path& scratch) const override {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
        setenv("XDG_CONFIG_HOME", scratch.string().c_str(), 1);
        static char name[] = "gravewaltz";
        static char* argv[] = {name, nullptr};
        auto platform = std::make_unique<LinuxPlatform>(1, argv);
        if (saved) setenv("XDG_CONFIG_HOME", saved->c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
        return platform;
    }
};

}  // namespace

const Backend& SystemBackend() {
    static const LinuxBackend backend;
    return backend;
}

}  // namespace gw::contract

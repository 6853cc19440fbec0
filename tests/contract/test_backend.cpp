// The test back end: its virtual clock runs the message loop; it draws no
// pixels.
#include "platform/test/test_platform.h"
#include "tests/contract/backend.h"

namespace gw::contract {
namespace {

class TestPlatformBackend : public Backend {
public:
    const char* Name() const override { return "test"; }
    std::unique_ptr<Platform> MakePlatform(const std::filesystem::path&) const override {
        return std::make_unique<test::TestPlatform>();
    }
    // The clock jumps from one due event to the next; an hour of it is far
    // more than any case waits for.
    void RunMessageLoop(Platform& platform) const override {
        static_cast<test::TestPlatform&>(platform).Advance(3600 * 1000);
    }
};

}  // namespace

const Backend& TestBackend() {
    static const TestPlatformBackend backend;
    return backend;
}

}  // namespace gw::contract

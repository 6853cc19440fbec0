// The Windows back end: GDI drawing without a window, and the real platform
// (under Wine in the tests).
#include "platform/windows/gdi_renderer.h"
#include "platform/windows/win_text.h"
#include "platform/windows/windows_platform.h"
#include "tests/contract/backend.h"

namespace gw::contract {
namespace {

class WindowsBackend : public Backend {
public:
    const char* Name() const override { return "windows"; }
    std::unique_ptr<Renderer> MakeRenderer() const override { return std::make_unique<GdiRenderer>(); }
    std::int32_t ReadPixel(Renderer& renderer, std::int32_t x, std::int32_t y) const override {
        return static_cast<GdiRenderer&>(renderer).ReadPixel(x, y);
    }
    std::unique_ptr<Platform> MakePlatform(const std::filesystem::path&) const override {
        return std::make_unique<WindowsPlatform>(GetModuleHandleW(nullptr));
    }
    // A program runs one loop, the tests run many on one thread: the quit
    // message that an earlier platform's ended loop or destroyed window left
    // in the thread's queue is not this loop's.
    void RunMessageLoop(Platform& platform) const override {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        platform.RunMessageLoop();
    }
    // The store is the user's part of the registry.
    void ForgetSettings(Platform&, const std::string& app) const override {
        RegDeleteTreeW(HKEY_CURRENT_USER, (L"Software\\VB and VBA Program Settings\\" + Widen(app)).c_str());
    }
};

}  // namespace

const Backend& SystemBackend() {
    static const WindowsBackend backend;
    return backend;
}

}  // namespace gw::contract

// The platform as every back end fills it: the settings store gives back
// what was saved, timers tick until they are disabled and start afresh when
// enabled, and the message loop raises FrameDue while a drawing session is
// open, and only then.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/sprite_surface.h"
#include "tests/contract/backend.h"
#include "tests/temp_folder.h"

namespace gw::contract {
namespace {

constexpr const char* kApp = "GravewaltzContractTest";

class FrameCounter : public WindowEvents {
public:
    void FrameDue() override {
        ++frames;
        if (onFrame) onFrame();
    }
    int frames = 0;
    std::function<void()> onFrame;
};

class PlatformContract : public ::testing::TestWithParam<const Backend*> {
protected:
    void SetUp() override {
        platform = backend().MakePlatform(scratch.path());
        backend().ForgetSettings(*platform, kApp);
    }
    void TearDown() override { backend().ForgetSettings(*platform, kApp); }
    const Backend& backend() const { return *GetParam(); }

    // The status a handler ended the message loop with; kTooLong when none
    // did within `limitMs`, kReturned when the loop ended by itself. A
    // platform's loop runs once: the program ends with it.
    static constexpr int kTooLong = -1000;
    static constexpr int kReturned = -1001;
    int RunUntilEnded(std::uint32_t limitMs = 20000) {
        const TimerId limit = platform->CreateTimer(limitMs, true, [] { throw ProgramExit{kTooLong}; });
        int status = kReturned;
        try {
            backend().RunMessageLoop(*platform);
        } catch (const ProgramExit& exit) {
            status = exit.status;
        }
        platform->SetTimerEnabled(limit, false);
        return status;
    }
    static void End() { throw ProgramExit{0}; }

    TempFolder scratch{"gw_contract"};
    std::unique_ptr<Platform> platform;
};

TEST_P(PlatformContract, SettingsComeBackExactly) {
    EXPECT_EQ(platform->GetSetting(kApp, "Settings", "Nothing", "1"), "1");  // an empty store
    const std::vector<std::string> texts = {
        "",
        "0",
        "Happy Halloween",
        "  blanks around  ",
        "two\r\nlines",
        "tab\there",
        "quote \" and backslash \\ and percent %PATH%",
        "\xC3\xBCml\xC3\xA4ut \xE2\x82\xAC \xF0\x9F\x8E\x83",
        std::string(20000, 'x'),
    };
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string key = "Key" + std::to_string(i);
        EXPECT_EQ(platform->SaveSetting(kApp, "Settings", key, texts[i]), "") << "text " << i;
        EXPECT_EQ(platform->GetSetting(kApp, "Settings", key, "default"), texts[i]) << "text " << i;
    }
    EXPECT_EQ(platform->GetSetting(kApp, "Settings", "Nothing", "1"), "1");  // no such key
    EXPECT_EQ(platform->SaveSetting(kApp, "Settings", "Key1", "again"), "");
    EXPECT_EQ(platform->GetSetting(kApp, "Settings", "Key1", "default"), "again");
}

TEST_P(PlatformContract, TimersTickUntilTheyAreDisabled) {
    FrameCounter events;
    const WindowHandle window = platform->LoadForm(FormKind::Saver, &events);
    const TimerId end = platform->CreateTimer(100, false, End);
    int ticks = 0;
    TimerId timer = 0;
    timer = platform->CreateTimer(10, true, [&] {
        if (++ticks < 3) return;
        platform->SetTimerEnabled(timer, false);
        platform->SetTimerEnabled(end, true);
    });
    EXPECT_EQ(RunUntilEnded(), 0);
    EXPECT_EQ(ticks, 3);  // none once it was disabled
    EXPECT_EQ(events.frames, 0);
    platform->UnloadForm(window);
}

// Enabling a disabled timer starts its interval afresh: the first tick is
// due a whole interval after that, not at once for the time it slept.
TEST_P(PlatformContract, EnablingADisabledTimerStartsItsIntervalAfresh) {
    FrameCounter events;
    const WindowHandle window = platform->LoadForm(FormKind::Saver, &events);
    std::uint32_t enabledAt = 0;
    std::uint32_t tickedAt = 0;
    const TimerId late = platform->CreateTimer(200, false, [&] {
        tickedAt = platform->GetTickCount();
        End();
    });
    TimerId starter = 0;
    starter = platform->CreateTimer(300, true, [&] {
        platform->SetTimerEnabled(starter, false);
        enabledAt = platform->GetTickCount();
        platform->SetTimerEnabled(late, true);
    });
    EXPECT_EQ(RunUntilEnded(), 0);
    EXPECT_NE(enabledAt, 0u);
    EXPECT_GE(tickedAt - enabledAt, 199u);
    platform->UnloadForm(window);
}

TEST_P(PlatformContract, FramesAreRaisedWhileASessionIsOpen) {
    FrameCounter events;
    const WindowHandle window = platform->LoadForm(FormKind::Saver, &events);
    std::unique_ptr<SpriteSurface> surface = platform->CreateSpriteSurface(window);
    ASSERT_NE(surface, nullptr);
    const TimerId end = platform->CreateTimer(100, false, End);
    // The session opens a while after the loop has started, and closes
    // after five frames; the loop ends a while after that.
    int framesBeforeOpening = -1;
    bool opened = false;
    TimerId open = 0;
    open = platform->CreateTimer(100, true, [&] {
        platform->SetTimerEnabled(open, false);
        framesBeforeOpening = events.frames;
        opened = surface->OpenSession(1024, 768, 32, "");
        if (!opened) End();
    });
    events.onFrame = [&] {
        surface->ClearScreen(events.frames * 40);
        surface->Flip();
        if (events.frames < 5) return;
        surface->CloseSession();
        platform->SetTimerEnabled(end, true);
    };
    EXPECT_EQ(RunUntilEnded(), 0);
    EXPECT_TRUE(opened);
    EXPECT_EQ(framesBeforeOpening, 0);
    EXPECT_EQ(events.frames, 5);
    surface.reset();
    platform->UnloadForm(window);
}

INSTANTIATE_TEST_SUITE_P(Backends, PlatformContract, ::testing::ValuesIn(AllBackends()), ParamName{});

}  // namespace
}  // namespace gw::contract

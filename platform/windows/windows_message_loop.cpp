// The Windows back end's message loop: one message at a time and, after
// each, the timer ticks and the frame that the event clock finds due,
// sleeping until the next is due; the preview's loop lives as long as its
// host window.
#include "platform/windows/windows_platform_impl.h"

#include <mmsystem.h>

#include <algorithm>
#include <cmath>

namespace gw {

namespace {

// The display's refresh rate, or 60 where it is not known.
double RefreshRate() {
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    if (EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode) && mode.dmDisplayFrequency >= 24 &&
        mode.dmDisplayFrequency <= 250) {
        return mode.dmDisplayFrequency;
    }
    return 60.0;
}

}  // namespace

double NowMs() {
    static const double perMs = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) / perMs;
}

std::uint64_t NowUs() { return static_cast<std::uint64_t>(NowMs() * 1000.0); }

std::unique_ptr<FramePacer> WindowsLoop::FramePacerOf(WindowHandle window) {
    return std::make_unique<FramePacerOfCalls>([this, window] { StartFrames(window); },
                                               [this, window] { StopFrames(window); },
                                               [this, window](bool changed) { FrameShown(window, changed); });
}

void WindowsLoop::StartFrames(WindowHandle window) {
    frameWindow_ = window;
    if (clock_.FramesActive()) return;
    // The first frame is due at once, the next at the display's refresh rate.
    clock_.StartFrames(static_cast<std::uint64_t>(1000000.0 / RefreshRate()), NowUs(), [this] {
        if (Form* form = Find(frameWindow_); form && form->events && !form->destroying) {
            WindowEvents* events = form->events;
            Guard([events] { events->FrameDue(); });
        }
    });
}

void WindowsLoop::FrameShown(WindowHandle window, bool changed) {
    if (window == frameWindow_) clock_.FrameShown(changed);
}

void WindowsShared::StopFrames(WindowHandle window) {
    if (window == frameWindow_) clock_.StopFrames();
}

TimerId WindowsLoop::CreateTimer(std::uint32_t intervalMs, bool enabled, std::function<void()> onTick) {
    // No shorter interval than the system's own timers allow.
    return clock_.CreateTimer(std::max<std::uint32_t>(intervalMs, USER_TIMER_MINIMUM), enabled,
                              [this, tick = std::move(onTick)] { Guard(tick); });
}

void WindowsLoop::SetTimerEnabled(TimerId timer, bool enabled) { clock_.SetTimerEnabled(timer, enabled); }

int WindowsLoop::RunPreviewLoop(Form& preview) {
    // The preview lives as long as its host: its destruction takes the
    // preview window with it, and a watch catches a host that vanishes
    // without that.
    if (!preview.host || !IsWindow(preview.host)) return 0;
    ::SetTimer(preview.hwnd, kHostWatchTimer, 250, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER && msg.wParam == kHostWatchTimer && msg.hwnd == preview.hwnd) {
            if (!IsWindow(preview.host)) break;
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

int WindowsLoop::RunMessageLoop() {
    for (auto& [handle, form] : forms_) {
        if (form->kind == FormKind::Preview) return RunPreviewLoop(*form);
    }
    // Sleeps as short as a frame needs.
    timeBeginPeriod(1);
    struct PeriodEnd {
        ~PeriodEnd() { timeEndPeriod(1); }
    } periodEnd;
    constexpr double kMonitorLookMs = 1000;
    double lastMonitorLook = NowMs();
    for (;;) {
        MSG msg;
        bool handled = false;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            handled = true;
            if (msg.message == WM_QUIT) {
                RethrowPending();
                return static_cast<int>(msg.wParam);
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            RethrowPending();
        }
        // The system tells of a change of the monitors (WM_DISPLAYCHANGE),
        // but not every system does so to every program (Wine): a look now
        // and then catches the others.
        bool coveringMonitors = false;
        if (const double nowMs = NowMs(); nowMs - lastMonitorLook >= kMonitorLookMs) {
            lastMonitorLook = nowMs;
            for (auto& [handle, form] : forms_) {
                if (form->coversMonitors && !form->destroying && !(DesktopMonitors() == form->covered))
                    CoverMonitors(*form);
            }
        }
        for (auto& [handle, form] : forms_) coveringMonitors = coveringMonitors || form->coversMonitors;
        // Then the ticks and the frame that have fallen due, so that a stream
        // of input never holds them back.
        const bool ran = clock_.RunDue();
        RethrowPending();
        if (handled || ran) continue;
        DWORD wait = INFINITE;
        if (const auto due = clock_.NextDueUs()) {
            const std::uint64_t now = NowUs();
            wait = *due > now ? static_cast<DWORD>((*due - now + 999) / 1000) : 0;
        }
        if (coveringMonitors) {
            const double untilLook = lastMonitorLook + kMonitorLookMs - NowMs();
            wait = std::min(wait, untilLook > 0 ? static_cast<DWORD>(untilLook) + 1 : DWORD{0});
        }
        MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

}  // namespace gw

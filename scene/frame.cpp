// One frame of the scene, drawn back to front, with the motion paced by
// elapsed milliseconds so that it runs at the same speed at any frame rate.
#include "scene/form1.h"

#include <algorithm>

namespace gw {

namespace {

// Red sits in the lowest byte: Rgb(255, 255, 0) gives 255 + 65280 = 65535, and pure blue gives
// 16711680.
constexpr std::int32_t Rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }
constexpr std::int32_t kBlack = Rgb(0, 0, 0);
constexpr std::int32_t kYellow = Rgb(255, 255, 0);
constexpr std::int32_t kRed = Rgb(255, 0, 0);
constexpr std::int32_t kBlue = Rgb(0, 0, 255);

// A switch is on for 1 alone; a stored 2 or -1 leaves its part of the scene out.
bool On(std::int16_t value) { return value == 1; }

// At least `ms` milliseconds since `since`, also across the counter's wrap.
bool Elapsed(std::uint32_t now, std::uint32_t since, std::uint32_t ms) {
    // Unsigned subtraction carries the difference over the wrap: since 4294967290 and now 14 give
    // 20.
    return static_cast<std::uint32_t>(now - since) >= ms;
}

}  // namespace

// Animation speed follows the sprite's own frame delay, separate from the ticks that pace
// movement.
void Form1::FrameStep(const std::string& slot) {
    if (sprites_->FrameDelayElapsed(Spr(slot))) sprites_->NextFrame(Spr(slot));
}

void Form1::FrameDue() {
    SpriteSurface& s = *sprites_;
    auto font = [&s](std::int32_t size) { s.SetFont("Arial", size, 30, false, false, false); };

    s.ClearScreen(kBlack);
    s.DrawSprite(Spr(SprBackground));

    if (On(Settings.ShowMsg)) {
        font(MessageSize);
        // A message too tall for its place stands on the screen's bottom
        // edge instead, so that it stays whole.
        s.DrawText(Settings.Message, 5, std::min(725, kSessionHeight - s.TextHeight(Settings.Message)), kYellow);
    }

    if (On(Settings.Calendar)) {
        s.DrawSprite(Spr(SprCalendar));
        const std::string weekday = platform_.FormatDate("dddd");
        const std::string day = platform_.FormatDate("d");
        const std::string month = platform_.FormatDate("mmm");
        font(46);
        s.DrawText(day, 14, 36, kRed);
        font(12);
        s.DrawText(weekday, 10, 30, kRed);
        font(14);
        s.DrawText(platform_.FormatTime(), 9, 18, kBlue);
        font(16);
        s.DrawText(month, 27, 6, kRed);
    }

    if (On(Settings.ShowText)) {
        if (Elapsed(platform_.GetTickCount(), HallowTick, 20)) {
            ScaleHallow();
            HallowTick = platform_.GetTickCount();
        }
        s.DrawSprite(Spr(SprHalloween));
        s.SetSpriteScale(Spr(SprHalloween), HallowScale);
    }

    if (On(Settings.ShowWitchFly)) {
        FrameStep(SprWitchFly);
        s.DrawSprite(Spr(SprWitchFly));
        if (Elapsed(platform_.GetTickCount(), WitchTick, 10)) {
            MoveWitch();
            WitchTick = platform_.GetTickCount();
        }
    }

    const std::pair<std::int16_t, const std::string*> dancers[] = {
        {Settings.ShowSkel1, &SprSkel1},           {Settings.ShowSkel2, &SprSkel2}, {Settings.ShowSkel3, &SprSkel3},
        {Settings.ShowWitchDance, &SprWitchDance}, {Settings.ShowCrow, &SprCrow},
    };
    for (const auto& [show, slot] : dancers) {
        if (!On(show)) continue;
        FrameStep(*slot);
        s.DrawSprite(Spr(*slot));
    }

    if (On(Settings.ShowGhost1)) {
        FrameStep(SprGhost1);
        if (Elapsed(platform_.GetTickCount(), GhostTick, 20)) {
            MoveGhost1();
            MoveGhost2();
            GhostTick = platform_.GetTickCount();
        }
        s.DrawSprite(Spr(SprGhost1));
        FrameStep(SprGhost2);
        s.DrawSprite(Spr(SprGhost2));
    }

    s.Flip();
}

}  // namespace gw

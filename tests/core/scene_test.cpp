/*
 * Runs the saver against a recording test platform and checks what its scene loads, draws and
 * moves. A test builds a Saver from stored settings, calls Start to load the sprites, then lets
 * simulated time pass with Run or calls a motion method of the form directly. Results come from
 * the platform's log of call texts, the surface's loaded sprites and position book, or the form's
 * own fields. Start has to come before any lookup, because it fills the sprite slots and
 * positions.
 */
#include <gtest/gtest.h>

#include "tests/core/fixture.h"

namespace gw::test {
namespace {

// ShowGhost2 is left out because the saver's start does not read it. With these ten at 0 neither
// ghost is drawn.
const char* const kAll[] = {"ShowMsg",   "Calendar",  "ShowText",       "ShowWitchFly", "ShowSkel1",
                            "ShowSkel2", "ShowSkel3", "ShowWitchDance", "ShowCrow",     "ShowGhost1"};

std::map<std::string, std::string> AllSwitches(const char* value) {
    std::map<std::string, std::string> m;
    for (const char* key : kAll) m[key] = value;
    return m;
}

// ---- loading --------------------------------------------------------------------

TEST(Loading, EverySpriteAndFrameIsLoadedWhateverTheSwitches) {
    for (const char* value : {"1", "0"}) {
        Saver saver(AllSwitches(value));
        saver.Start();
        // The frame counts in the next test's table add up to this: 1+1+1+34+28+8+28+30+28+8+8 =
        // 175. A hidden element still takes its sprite number, so the numbers do not shift with
        // the switches.
        EXPECT_EQ(saver.platform.CallsStartingWith("CreateSprite()").size(), 11u);
        EXPECT_EQ(saver.platform.CallsStartingWith("LoadSpriteFrame").size(), 175u);
    }
}

TEST(Loading, FramesPlayForwardThenBack) {
    Saver saver;
    saver.Start();
    Form1& f = saver.form();
    auto& s = saver.surface();
    auto frame = [&](const std::string& slot, int n) {
        return s.loaded.at(SpriteId{std::stoi(slot)}).frames.at(FrameNumber{n});
    };
    const std::string dir = "C:\\Corvantis\\Gravewaltz\\";
    EXPECT_EQ(frame(f.SprBackground, 1), dir + "bg.bmp");
    EXPECT_EQ(frame(f.SprSkel1, 1), dir + "1-SkelDance-01.bmp");
    EXPECT_EQ(frame(f.SprSkel1, 18), dir + "1-SkelDance-18.bmp");
    // The way back starts one picture before the last and ends at the second, so neither end
    // picture shows twice in a row when the loop restarts. Eighteen pictures make 2*18-2 = 34
    // frames, and frame n past 18 shows picture 36-n.
    EXPECT_EQ(frame(f.SprSkel1, 19), dir + "1-SkelDance-17.bmp");
    EXPECT_EQ(frame(f.SprSkel1, 34), dir + "1-SkelDance-02.bmp");
    EXPECT_EQ(frame(f.SprSkel3, 6), dir + "3-SkelDance-04.bmp");
    EXPECT_EQ(frame(f.SprSkel3, 7), dir + "3-SkelDance-03.bmp");
    EXPECT_EQ(frame(f.SprSkel3, 8), dir + "3-SkelDance-02.bmp");
    EXPECT_EQ(frame(f.SprGhost2, 8), dir + "GhostFly2.bmp");
    EXPECT_EQ(frame(f.SprWitchFly, 5), dir + "WitchFly5.bmp");
    EXPECT_EQ(frame(f.SprCalendar, 1), dir + "Calendar.bmp");
    EXPECT_EQ(frame(f.SprHalloween, 1), dir + "halloween.bmp");

    struct Row {
        const std::string* slot;
        std::size_t frames;
        int x, y;
        bool animated;
        std::int32_t transparency;
    };
    // Row order is creation order, and so gives the sprite numbers that other tests write as
    // literals: 4 to 6 are the skeletons, 7 and 10 the ghosts, 11 the flying witch. Inserting a
    // sprite means renumbering those literals too.
    const Row rows[] = {
        {&f.SprBackground, 1, 0, 0, false, -2},   {&f.SprCalendar, 1, 5, 5, false, -1},
        {&f.SprHalloween, 1, 670, 0, false, -1},  {&f.SprSkel1, 34, 50, 450, true, -1},
        {&f.SprSkel2, 28, 450, 450, true, -1},    {&f.SprSkel3, 8, 850, 450, true, -1},
        {&f.SprGhost1, 28, 475, 300, true, -1},   {&f.SprWitchDance, 30, 700, 400, true, -1},
        {&f.SprCrow, 28, 250, 315, true, -1},     {&f.SprGhost2, 8, 50, 275, true, -1},
        {&f.SprWitchFly, 8, 1025, 475, true, -1},
    };
    int order = 1;
    for (const Row& r : rows) {
        EXPECT_EQ(*r.slot, std::to_string(order++));  // built in table order
        const SpriteId n{std::stoi(*r.slot)};
        const auto& sprite = s.loaded.at(n);
        EXPECT_EQ(sprite.frames.size(), r.frames) << *r.slot;
        EXPECT_EQ(s.book.X(n), r.x) << *r.slot;
        EXPECT_EQ(s.book.Y(n), r.y) << *r.slot;
        EXPECT_EQ(s.book.Animated(n), r.animated) << *r.slot;
        EXPECT_EQ(sprite.delay, r.animated ? 70 : 0) << *r.slot;
        for (auto& [number, t] : sprite.transparency)
            EXPECT_EQ(t, r.transparency) << *r.slot << " frame " << Number(number);
    }
}

TEST(Loading, PositionsFollowTheFrames) {
    Saver saver;
    saver.Start();
    const auto calls = saver.platform.calls;
    auto after = [&](const std::string& last) {
        std::vector<std::string> out;
        auto it = std::find(calls.begin(), calls.end(), last);
        for (++it; it != calls.end() && out.size() < 4; ++it) out.push_back(*it);
        return out;
    };
    // The background gets Y before X, the witch below X before Y. Comparing a run of calls pins
    // these orders as well as the values.
    EXPECT_EQ(after("LoadSpriteFrame(1, 1, \"C:\\Corvantis\\Gravewaltz\\bg.bmp\", -2)"),
              (std::vector<std::string>{"SetSpriteY(1, 0)", "SetSpriteX(1, 0)", "CreateSprite() -> 2",
                                        "LoadSpriteFrame(2, 1, \"C:\\Corvantis\\Gravewaltz\\Calendar.bmp\", -1)"}));
    EXPECT_EQ(after("LoadSpriteFrame(11, 8, \"C:\\Corvantis\\Gravewaltz\\WitchFly2.bmp\", -1)"),
              (std::vector<std::string>{"SetAnimation(11, 1)", "SetFrameDelay(11, 70)", "SetSpriteX(11, 1025)",
                                        "SetSpriteY(11, 475)"}));
}

// ---- frames ---------------------------------------------------------------------

std::vector<std::string> OneFrame(Saver& saver) {
    saver.platform.ClearCalls();
    saver.Run(saver.platform.framePeriodMs);
    std::vector<std::string> draws;
    for (const auto& c : saver.platform.calls) {
        // Queries change nothing on the screen, so they are dropped and the expected lists hold
        // drawing and moving calls.
        if (c.rfind("Get", 0) == 0 || c.rfind("FrameDelayElapsed", 0) == 0 || c.rfind("IsPlaying", 0) == 0) continue;
        draws.push_back(c);
    }
    return draws;
}

TEST(Frame, OnlyASwitchOfExactlyOneShowsItsElement) {
    // -1 and 2 are nonzero yet hide an element just as 0 does, so a switch is compared with 1 and
    // not tested for truth.
    for (const char* value : {"0", "-1", "2"}) {
        Saver saver(AllSwitches(value));
        saver.Start();
        EXPECT_EQ(OneFrame(saver), (std::vector<std::string>{"ClearScreen(0)", "DrawSprite(1)", "Flip()"})) << value;
    }
}

// The message stands at 5, 725 while it fits below there; a taller one
// stands on the screen's bottom edge, so that it stays whole.
TEST(Frame, ATallMessageStaysOnTheScreen) {
    // The expected positions fit a 768-line screen and a text height of size times 1.117, rounded.
    // Size 39 gives 43.56, so 44, and 768-44 = 724. Size 38 gives 42, which would allow 726, but
    // 725 is the lowest place.
    const std::pair<std::int16_t, int> cases[] = {{8, 725}, {38, 725}, {39, 724}, {60, 701}, {120, 634}, {200, 545}};
    for (const auto& [size, y] : cases) {
        Saver saver({{"ShowMsg", "1"}, {"Message", "Boo"}});
        saver.platform.textHeightPerPixel = 1.117;  // Arial's height per pixel of its size
        saver.form().MessageSize = size;
        saver.Start();
        const std::vector<std::string> draws = OneFrame(saver);
        EXPECT_NE(std::find(draws.begin(), draws.end(), "DrawText(\"Boo\", 5, " + std::to_string(y) + ", 65535)"),
                  draws.end())
            << size;
    }
}

TEST(Frame, DrawsEverythingBackToFront) {
    Saver saver(AllSwitches("1"));
    saver.platform.store["Message"] = "Boo";
    saver.Start();
    // The title and the flying witch are drawn first and stepped afterwards, so their step shows
    // in the next frame, while both ghosts step before they are drawn. The title starts at scale
    // 146, hence 147 here. The witch's first Y step is 0 because her climb begins with two level
    // steps.
    const std::vector<std::string> expected = {"ClearScreen(0)",
                                               "DrawSprite(1)",
                                               "SetFont(\"Arial\", 38, 30, false, false, false)",
                                               "DrawText(\"Boo\", 5, 725, 65535)",
                                               "DrawSprite(2)",
                                               "SetFont(\"Arial\", 46, 30, false, false, false)",
                                               "DrawText(\"31\", 14, 36, 255)",
                                               "SetFont(\"Arial\", 12, 30, false, false, false)",
                                               "DrawText(\"Saturday\", 10, 30, 255)",
                                               "SetFont(\"Arial\", 14, 30, false, false, false)",
                                               "DrawText(\"12:00:00\", 9, 18, 16711680)",
                                               "SetFont(\"Arial\", 16, 30, false, false, false)",
                                               "DrawText(\"Oct\", 27, 6, 255)",
                                               "DrawSprite(3)",
                                               "SetSpriteScale(3, 147)",
                                               "DrawSprite(11)",
                                               "MoveSpriteX(11, -1)",
                                               "MoveSpriteY(11, 0)",
                                               "DrawSprite(4)",
                                               "DrawSprite(5)",
                                               "DrawSprite(6)",
                                               "DrawSprite(8)",
                                               "DrawSprite(9)",
                                               "MoveSpriteX(7, 1)",
                                               "MoveSpriteY(7, 1)",
                                               "MoveSpriteX(10, 1)",
                                               "MoveSpriteY(10, 1)",
                                               "DrawSprite(7)",
                                               "DrawSprite(10)",
                                               "Flip()"};
    // This is one 16 ms frame short of noon, so the frame drawn next reads 12:00:00.
    saver.platform.daySecondsStart = 12 * 3600.0 - 0.016;
    EXPECT_EQ(OneFrame(saver), expected);
}

TEST(Frame, MotionIsPacedByElapsedMilliseconds) {
    Saver saver;
    saver.platform.framePeriodMs = 8;
    saver.Start();
    auto motion = [&] {
        std::vector<std::string> out;
        for (const auto& c : OneFrame(saver)) {
            if (c.rfind("Move", 0) == 0 || c.rfind("SetSpriteScale", 0) == 0) out.push_back(c);
        }
        return out;
    };
    EXPECT_EQ(motion().size(), 7u);  // the first frame moves everything (scale, witch x/y, two ghosts x/y)
    const auto second = motion();    // 8 ms later: nothing is due but the scale is set again
    EXPECT_EQ(second, std::vector<std::string>{"SetSpriteScale(3, 147)"});
    const auto third = motion();     // 16 ms: the witch (10 ms) moves
    // These are the scale call and the witch's X and Y. The ghosts still wait, so their pace is
    // longer than 16 ms.
    EXPECT_EQ(third.size(), 3u);
}

TEST(Frame, ElapsedTimeSurvivesTheTickCounterWrapping) {
    Saver saver;
    // About 40 ticks remain, so the counter wraps within the first three 16 ms frames. Elapsed
    // time must be an unsigned 32-bit difference, or the title could stall or race after the wrap.
    saver.platform.tickStart = 0xFFFFFFFFu - 40;  // the title's tick is taken just before the wrap
    saver.Start();
    for (int i = 0; i < 20; ++i) saver.Run(saver.platform.framePeriodMs);
    // 16 ms frames and a 20 ms pace: a step every other frame, on both sides of the wrap.
    EXPECT_EQ(saver.form().HallowScale, 146 + 10);
}

TEST(Frame, ATitleSwitchedOffNeverScales) {
    Saver saver({{"ShowText", "0"}});
    saver.Start();
    // Two seconds would hold many 20 ms steps, so an unchanged scale shows that the step itself is
    // skipped, not just the drawing.
    saver.Run(2000);
    EXPECT_EQ(saver.form().HallowScale, 146);
}

// ---- motion ---------------------------------------------------------------------

TEST(Motion, TheTitleGrowsTo311AndShrinksTo119) {
    Saver saver;
    saver.Start();
    Form1& f = saver.form();
    // Direct calls bypass the pacing, so the counts are exact: 146+164 = 310, still growing. The
    // step that reaches 311 also flips the direction, and 311-192 = 119 flips it back.
    for (int i = 0; i < 164; ++i) f.ScaleHallow();
    EXPECT_EQ(f.HallowScale, 310);
    EXPECT_EQ(f.HallowScaleDir, 1);
    f.ScaleHallow();
    EXPECT_EQ(f.HallowScale, 311);
    EXPECT_EQ(f.HallowScaleDir, 2);
    for (int i = 0; i < 192; ++i) f.ScaleHallow();
    EXPECT_EQ(f.HallowScale, 119);
    EXPECT_EQ(f.HallowScaleDir, 1);
    f.HallowScaleDir = 3;
    f.ScaleHallow();
    EXPECT_EQ(f.HallowScale, 119);
}

TEST(Motion, TheWitchClimbsThreeInSixAndReenters) {
    Saver saver;
    saver.Start();
    Form1& f = saver.form();
    SpriteBook& book = saver.surface().book;
    const SpriteId witch{std::stoi(f.SprWitchFly)};
    std::vector<int> climbs;
    for (int i = 0; i < 12; ++i) {
        const int y = book.Y(witch);
        f.MoveWitch();
        // Y grows downward, so old minus new is positive when she rises. Six steps are two level,
        // three up and one level.
        climbs.push_back(y - book.Y(witch));
    }
    EXPECT_EQ(climbs, (std::vector<int>{0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0}));
    EXPECT_EQ(book.X(witch), 1025 - 12);

    // The two draws are the ends of the random range. They fit a height of 700 minus the whole
    // part of 500 times the draw: 0 gives 700, and 499.99995 is cut to 499 and gives 201.
    saver.platform.scriptedRandoms = {0.0f, 0.9999999f};
    // The bound is tested before the step: from -400 she still moves to -401, and the next call
    // puts her back at 1025 instead of stepping.
    book.SetX(witch, -400);
    f.MoveWitch();
    EXPECT_EQ(book.X(witch), -401);  // not yet put back
    f.MoveWitch();
    EXPECT_EQ(book.X(witch), 1025);
    EXPECT_EQ(book.Y(witch), 700);
    book.SetX(witch, -401);
    f.MoveWitch();
    EXPECT_EQ(book.Y(witch), 201);
}

TEST(Motion, TheUnseededGeneratorRepeatsEveryRun) {
    std::vector<int> heights[2];
    for (auto& h : heights) {
        Saver saver;
        saver.Start();
        SpriteBook& book = saver.surface().book;
        const SpriteId witch{std::stoi(saver.form().SprWitchFly)};
        for (int i = 0; i < 3; ++i) {
            // Starting at -401 makes this call a re-entry, which is what draws a new random
            // height.
            book.SetX(witch, -401);
            saver.form().MoveWitch();
            h.push_back(book.Y(witch));
            EXPECT_GE(book.Y(witch), 201);
            EXPECT_LE(book.Y(witch), 700);
        }
    }
    EXPECT_EQ(heights[0], heights[1]);
}

TEST(Motion, GhostsTurnOnlyPastTheirBounds) {
    struct Case {
        int x, y;
        int dx, dy;
    };  // start of a step -> the step taken
    // A bound must be exceeded, not just reached: at x 860 the ghost still goes right and at 861
    // it turns left; at y 0 it still rises and at -1 it turns down. A new ghost heads right and
    // up.
    const Case cases[] = {
        {860, 300, 1, 1}, {861, 300, -1, 1}, {-1, 300, 1, 1},  {0, 300, 1, 1},
        {500, 625, 1, 1}, {500, 626, 1, 1},  {500, -1, 1, -1}, {500, 0, 1, 1},
    };
    for (const Case& c : cases) {
        Saver saver;
        saver.Start();
        Form1& f = saver.form();
        SpriteBook& book = saver.surface().book;
        const SpriteId ghost{std::stoi(f.SprGhost1)};
        book.SetX(ghost, c.x);
        book.SetY(ghost, c.y);
        // Without this the ghost would already be rising, and the row would pass even if the lower
        // bound turned nothing.
        if (c.y == 626) f.Ghost1DirY = -1;  // it was moving down
        f.MoveGhost1();
        EXPECT_EQ(book.X(ghost) - c.x, c.dx) << c.x << "," << c.y;
        EXPECT_EQ(c.y - book.Y(ghost), c.dy) << c.x << "," << c.y;  // +1 is up
    }
}

}  // namespace
}  // namespace gw::test

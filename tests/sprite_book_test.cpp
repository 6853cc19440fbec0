/*
 * Checks the sprite bookkeeping through its public calls: numbering, frame order, position, scale
 * and the delay between animation steps. The compile-time checks come first and fix which argument
 * types the calls accept. The book takes its time from a function passed to its constructor, so
 * the timed tests hand it a clock they set themselves and no test waits. Tests that involve no
 * time pass nullptr instead. Each test builds its own book, so sprite numbers start again at 1 in
 * each.
 */
#include "components/sprite_book.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "components/sprite_surface.h"

namespace gw {
namespace {

// A sprite, a frame number, a picture and a pixel are of different types:
// arguments passed in the wrong order fail to compile.
template <typename... Args>
concept BookSetsX = requires(SpriteBook& book, Args... args) { book.SetX(args...); };
template <typename... Args>
concept BookSetsFrame = requires(SpriteBook& book, Args... args) { book.SetFrame(args...); };
template <typename... Args>
concept SurfaceSetsX = requires(SpriteSurface& surface, Args... args) { surface.SetSpriteX(args...); };
template <typename... Args>
concept SurfaceLoadsFrame = requires(SpriteSurface& surface, Args... args) { surface.LoadSpriteFrame(args...); };
// Each refused order is paired with an accepted one. A concept is also false when the method is
// missing or renamed, so the negative checks alone would keep passing without proving anything.
static_assert(BookSetsX<SpriteId, std::int32_t> && !BookSetsX<std::int32_t, SpriteId>);
static_assert(BookSetsFrame<SpriteId, FrameNumber, PictureId>);
static_assert(!BookSetsFrame<SpriteId, PictureId, FrameNumber> && !BookSetsFrame<FrameNumber, SpriteId, PictureId>);
static_assert(SurfaceSetsX<SpriteId, std::int32_t> && !SurfaceSetsX<std::int32_t, SpriteId>);
static_assert(SurfaceLoadsFrame<SpriteId, FrameNumber, std::string, std::int32_t>);
static_assert(!SurfaceLoadsFrame<FrameNumber, SpriteId, std::string, std::int32_t>);
static_assert(!SurfaceLoadsFrame<SpriteId, std::int32_t, std::string, FrameNumber>);

// The function from Source() holds a pointer to this clock, so a later change to now is seen at
// the next call. The clock must therefore outlive the book and stay in place; the tests declare it
// before the book, which destroys it after.
struct FakeClock {
    std::uint32_t now = 1000;
    SpriteBook::TickSource Source() {
        return [this] { return now; };
    }
};

TEST(SpriteBook, NumbersSpritesFromOne) {
    SpriteBook book(nullptr);
    EXPECT_EQ(book.CreateSprite(), SpriteId{1});
    EXPECT_EQ(book.CreateSprite(), SpriteId{2});
    book.Clear();
    EXPECT_FALSE(book.Exists(SpriteId{1}));
    // Clear() restarts the numbering, so an id kept from before it names the new sprite once one
    // is created.
    EXPECT_EQ(book.CreateSprite(), SpriteId{1});
}

TEST(SpriteBook, FramesPlayInNumberOrderWhateverTheLoadingOrder) {
    SpriteBook book(nullptr);
    const SpriteId s = book.CreateSprite();
    // Loaded out of order and with a gap: the play order is 1, 2, 5, 1, ...
    book.SetFrame(s, FrameNumber{5}, 50);
    book.SetFrame(s, FrameNumber{1}, 10);
    book.SetFrame(s, FrameNumber{2}, 20);
    book.SetFrame(s, FrameNumber{0}, 99);   // no frame 0
    book.SetFrame(s, FrameNumber{-3}, 99);  // nor negative ones
    // The count of 3 shows that frames 0 and -3 were dropped, not stored under another number.
    EXPECT_EQ(book.FrameCount(s), 3);
    std::vector<PictureId> shown;
    // Seven reads cover two rounds of three and one more, so the wrap from frame 5 back to 1 is
    // seen twice. The picture is read before each step, so the first entry also shows that play
    // starts at frame 1 although 5 was loaded first.
    for (int i = 0; i < 7; ++i) {
        shown.push_back(book.CurrentPicture(s));
        book.NextFrame(s);
    }
    EXPECT_EQ(shown, (std::vector<PictureId>{10, 20, 50, 10, 20, 50, 10}));
}

TEST(SpriteBook, ReloadedFrameReplacesThePicture) {
    SpriteBook book(nullptr);
    const SpriteId s = book.CreateSprite();
    book.SetFrame(s, FrameNumber{1}, 10);
    book.SetFrame(s, FrameNumber{1}, 11);
    EXPECT_EQ(book.FrameCount(s), 1);
    EXPECT_EQ(book.CurrentPicture(s), 11);
}

TEST(SpriteBook, SpriteWithoutFramesStaysOnFrameOne) {
    SpriteBook book(nullptr);
    const SpriteId s = book.CreateSprite();
    book.NextFrame(s);
    // A sprite that exists but has no frames reports frame 1; an unknown sprite reports 0.
    EXPECT_EQ(book.CurrentFrame(s), FrameNumber{1});
    EXPECT_EQ(book.CurrentPicture(s), kNoPicture);
}

struct DelayCase {
    // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its
    // raw bytes.
    friend void PrintTo(const DelayCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    std::uint32_t start;      // clock when the sprite steps
    std::uint32_t delay;
    std::uint32_t notYet;     // clock at which the delay has not passed
    std::uint32_t passed;     // clock at which it has
};

class SpriteBookDelay : public ::testing::TestWithParam<DelayCase> {};

TEST_P(SpriteBookDelay, ElapsesOnceTheDelayHasPassedSinceTheLastStep) {
    const DelayCase& c = GetParam();
    FakeClock clock;
    clock.now = c.start;
    SpriteBook book(clock.Source());
    const SpriteId s = book.CreateSprite();
    book.SetFrame(s, FrameNumber{1}, 1);
    book.SetFrame(s, FrameNumber{2}, 2);
    // Switching animation on sets the time the delay runs from, so the clock must already stand at
    // c.start here.
    book.SetAnimation(s, true);
    book.SetFrameDelay(s, static_cast<std::int32_t>(c.delay));
    clock.now = c.notYet;
    EXPECT_FALSE(book.FrameDelayElapsed(s));
    clock.now = c.passed;
    EXPECT_TRUE(book.FrameDelayElapsed(s));
    // A step starts the delay again from the step's time.
    book.NextFrame(s);
    EXPECT_FALSE(book.FrameDelayElapsed(s));
    // This sum may wrap as well, which is well defined for unsigned ticks.
    clock.now = c.passed + c.delay;
    EXPECT_TRUE(book.FrameDelayElapsed(s));
}

// In the wrapping cases the elapsed time is the unsigned difference: 0x35 - 0xFFFFFFF0 is 69, one
// tick short of 70, and 0x36 - 0xFFFFFFF0 is 70. The case names become part of the test names, so
// they must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SpriteBookDelay,
                         ::testing::Values(DelayCase{"plain", 1000, 70, 1069, 1070},
                                           DelayCase{"tick_wraps_in_between", 0xFFFFFFF0u, 70, 0x35u, 0x36u},
                                           DelayCase{"starts_right_at_the_top", 0xFFFFFFFFu, 70, 0x44u, 0x45u},
                                           DelayCase{"long_after", 5, 70, 74, 0x7FFFFFFFu}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(SpriteBook, NoTimedStepsWhileAnimationIsOff) {
    FakeClock clock;
    SpriteBook book(clock.Source());
    const SpriteId s = book.CreateSprite();
    // With a delay of 0 the time condition is met at once, so the animation switch alone decides
    // the results below.
    book.SetFrameDelay(s, 0);
    EXPECT_FALSE(book.FrameDelayElapsed(s));
    book.SetAnimation(s, true);
    EXPECT_TRUE(book.FrameDelayElapsed(s));
    book.SetAnimation(s, false);
    EXPECT_FALSE(book.FrameDelayElapsed(s));
}

TEST(SpriteBook, SwitchingAnimationOnStartsTheDelayAfresh) {
    FakeClock clock;
    SpriteBook book(clock.Source());
    const SpriteId s = book.CreateSprite();
    book.SetFrameDelay(s, 70);
    // The sprite is made at 1000 and switched on at 1500. Counted from its creation, the delay of
    // 70 would be long over; counted from the switch, it ends at 1570.
    clock.now += 500;
    book.SetAnimation(s, true);
    EXPECT_FALSE(book.FrameDelayElapsed(s));
    clock.now += 70;
    EXPECT_TRUE(book.FrameDelayElapsed(s));
}

TEST(SpriteBook, NegativeDelayCountsAsNone) {
    FakeClock clock;
    SpriteBook book(clock.Source());
    const SpriteId s = book.CreateSprite();
    book.SetAnimation(s, true);
    // Taken as unsigned, -5 would be a wait of 4294967291 ticks. The clock stands still here, so
    // only a delay of zero can have elapsed.
    book.SetFrameDelay(s, -5);
    EXPECT_TRUE(book.FrameDelayElapsed(s));
}

TEST(SpriteBook, PositiveMoveYGoesUpAndMoveXGoesRight) {
    SpriteBook book(nullptr);
    const SpriteId s = book.CreateSprite();
    book.SetX(s, 100);
    book.SetY(s, 200);
    book.MoveX(s, 5);
    // Y grows downwards on the screen, so a move up is subtracted: 200 - 3 = 197, and later 197 +
    // 4 = 201.
    book.MoveY(s, 3);
    EXPECT_EQ(book.X(s), 105);
    EXPECT_EQ(book.Y(s), 197);
    book.MoveX(s, -6);
    book.MoveY(s, -4);
    EXPECT_EQ(book.X(s), 99);
    EXPECT_EQ(book.Y(s), 201);
}

TEST(SpriteBook, ExtremeMovesWrapInsteadOfOverflowing) {
    SpriteBook book(nullptr);
    const SpriteId s = book.CreateSprite();
    book.SetY(s, INT32_MIN);
    // Moving up subtracts, so this is INT32_MIN - 1. In plain signed arithmetic that is undefined
    // behaviour; the book has to wrap to INT32_MAX.
    book.MoveY(s, 1);
    EXPECT_EQ(book.Y(s), INT32_MAX);
    book.SetX(s, INT32_MAX);
    book.MoveX(s, 1);
    EXPECT_EQ(book.X(s), INT32_MIN);
}

TEST(SpriteBook, ScaleStartsAtTheUnit) {
    SpriteBook book(nullptr);
    const SpriteId s = book.CreateSprite();
    // Scale is an integer in which 256 means original size, so 512 doubles a picture's width and
    // height.
    EXPECT_EQ(book.Scale(s), 256);
    book.SetScale(s, 311);
    EXPECT_EQ(book.Scale(s), 311);
}

TEST(SpriteBook, UnknownSpritesAreHarmless) {
    FakeClock clock;
    SpriteBook book(clock.Source());
    book.CreateSprite();
    // Only sprite 1 exists. The values cover both neighbours of the valid range, a number far past
    // it and the two extremes, where deriving an index by subtracting 1 could itself overflow.
    for (const std::int32_t n : {0, -1, 2, 12345, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(n);
        const SpriteId s{n};
        book.SetFrame(s, FrameNumber{1}, 7);
        book.SetX(s, 5);
        book.SetY(s, 5);
        book.MoveX(s, 1);
        book.MoveY(s, 1);
        book.SetAnimation(s, true);
        // Animation on and a delay of 0 would make the delay count as elapsed for an existing
        // sprite, so the last check in the loop depends on the sprite being unknown.
        book.SetFrameDelay(s, 0);
        book.NextFrame(s);
        book.SetScale(s, 512);
        EXPECT_FALSE(book.Exists(s));
        EXPECT_EQ(book.X(s), 0);
        EXPECT_EQ(book.Y(s), 0);
        EXPECT_EQ(book.Scale(s), 0);
        EXPECT_EQ(book.CurrentFrame(s), FrameNumber{0});
        EXPECT_EQ(book.CurrentPicture(s), kNoPicture);
        EXPECT_EQ(book.FrameCount(s), 0);
        EXPECT_FALSE(book.FrameDelayElapsed(s));
    }
    // None of the frames set under unknown numbers may have landed on the one real sprite.
    EXPECT_EQ(book.FrameCount(SpriteId{1}), 0);
}

}  // namespace
}  // namespace gw

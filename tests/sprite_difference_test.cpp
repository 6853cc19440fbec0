// The damage of a picture drawn in place of another: against a renderer that
// composes real pixels from small pictures of letters, each frame kept up to
// date part by part must equal the frame composed whole, while a sprite that
// keeps most of its pixels presents less than its old and new shapes.
#include "components/composing_surface.h"
#include "components/damage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace gw {
namespace {

// Pictures are rows of letters, '.' see-through; each letter is a colour.
using Letters = std::vector<std::string>;

// Drawing changes only back, and Present alone copies pixels from back to shown. Keeping the two
// apart lets a test tell a pixel composed wrongly from one composed rightly but left out of the
// presented parts.
class PixelRenderer : public Renderer {
public:
    explicit PixelRenderer(const std::map<std::string, Letters>& files) : files_(files) {}

    bool Open(std::int32_t width, std::int32_t height, std::int32_t) override {
        w_ = width;
        h_ = height;
        back.assign(static_cast<std::size_t>(width) * height, 0);
        // The fill value matches no letter's code and not the 0 that back starts with, so a pixel
        // that is never presented shows up when shown is compared with back.
        shown.assign(back.size(), 0xFFFFFFFFu);
        clip_ = Box{0, 0, width, height};
        return true;
    }
    void Close() override {}
    // An id is one more than the index in pictures_, so the first picture gets 1 and Picture()
    // takes the one off again. Loading a path twice gives two ids with equal letters. An unknown
    // path sets error and adds nothing, so later ids are not shifted.
    PictureId LoadPicture(const std::string& path, bool, std::string& error) override {
        const auto it = files_.find(path);
        if (it == files_.end()) {
            error = "no such file";
            return kNoPicture;
        }
        pictures_.push_back(it->second);
        return static_cast<PictureId>(pictures_.size());
    }
    // The width comes from the first row alone, so the rows of a picture must be equally long;
    // Letter() would index past the end of a shorter one. A picture without rows measures 0 by 0.
    PictureSize SizeOf(PictureId p) override {
        const Letters& l = Picture(p);
        return PictureSize{l.empty() ? 0 : static_cast<std::int32_t>(l[0].size()), static_cast<std::int32_t>(l.size())};
    }
    // Cutting the clip to the screen here is what keeps FillRect and DrawPicture inside back,
    // since At() does no range check.
    void SetClip(const Box& clip) override { clip_ = Intersect(clip, Box{0, 0, w_, h_}); }
    void FillRect(const Box& box, std::uint32_t colour) override {
        const Box in = Intersect(box, clip_);
        for (std::int32_t y = in.y; y < in.Bottom(); ++y) {
            for (std::int32_t x = in.x; x < in.Right(); ++x) back[At(x, y)] = colour;
        }
    }
    // Only the loop bounds are clipped. Letters are looked up from the picture's own corner, so a
    // part redrawn under a small clip gets the same pixels as a whole draw. With x at -4 the first
    // visible column is 0 and reads column 4 of the scaled picture.
    void DrawPicture(PictureId p, std::int32_t x, std::int32_t y, std::int32_t scale) override {
        const PictureSize s = SizeOf(p);
        const Box in = Intersect(Box{x, y, ScaledSide(s.w, scale), ScaledSide(s.h, scale)}, clip_);
        for (std::int32_t py = in.y; py < in.Bottom(); ++py) {
            for (std::int32_t px = in.x; px < in.Right(); ++px) {
                const char c = Letter(p, scale, px - x, py - y);
                if (c != '.') back[At(px, py)] = static_cast<std::uint32_t>(c);
            }
        }
    }
    FontId SelectFont(const FontRequest&) override { return 1; }
    // One pixel per character and one row high, the very box that DrawText fills, so measured and
    // drawn text cover the same pixels.
    PictureSize MeasureText(FontId, std::string_view text) override {
        return PictureSize{static_cast<std::int32_t>(text.size()), 1};
    }
    void DrawText(FontId, std::string_view text, std::int32_t x, std::int32_t y, std::uint32_t colour) override {
        FillRect(Box{x, y, static_cast<std::int32_t>(text.size()), 1}, colour);
    }
    // Compares the two draws pixel by pixel.
    bool DrawDifference(PictureId before, std::int32_t beforeScale, PictureId after, std::int32_t afterScale,
                        std::int32_t dx, std::int32_t dy, std::vector<RowSpan>& spans) override {
        const PictureSize a = SizeOf(before);
        const PictureSize b = SizeOf(after);
        // Both boxes are relative to the corner of the earlier draw: it sits at 0,0 and the later
        // one at dx,dy. The spans use the same origin, so their rows and columns are negative when
        // the later draw lies above or to the left.
        const Box was{0, 0, ScaledSide(a.w, beforeScale), ScaledSide(a.h, beforeScale)};
        const Box is{dx, dy, ScaledSide(b.w, afterScale), ScaledSide(b.h, afterScale)};
        const Box all = Union(was, is);
        // Outside its own box a picture counts as see-through. The test must come before Letter(),
        // which would otherwise index outside the rows.
        const auto letter = [&](PictureId p, std::int32_t scale, const Box& box, std::int32_t x, std::int32_t y) {
            return Intersect(box, Box{x, y, 1, 1}).Empty() ? '.' : Letter(p, scale, x - box.x, y - box.y);
        };
        spans.clear();
        for (std::int32_t y = all.y; y < all.Bottom(); ++y) {
            for (std::int32_t x = all.x; x < all.Right(); ++x) {
                // Equal letters need no repaint whatever lies beneath: the same colour covers the
                // pixel both times, or the picture leaves it see-through both times.
                if (letter(before, beforeScale, was, x, y) == letter(after, afterScale, is, x, y)) continue;
                // last is exclusive, so differences at x 3, 4 and 5 become one span from 3 to 6.
                // The row is compared too, because a span ending at 3 would otherwise swallow a
                // difference at x 3 on the next row.
                if (!spans.empty() && spans.back().y == y && spans.back().last == x) ++spans.back().last;
                else spans.push_back(RowSpan{y, x, x + 1});
            }
        }
        return true;
    }
    // Boxes cost little here: the pictures are a few pixels wide.
    std::int64_t BoxCost() const override { return kBoxCost; }
    // The price of one more box, counted in pixels. It is public so that the test can merge its
    // reference shapes at the same price as the surface under test.
    static constexpr std::int64_t kBoxCost = 2;
    // The parts are not clipped here, so they must lie within the screen. Overlapping parts count
    // twice in presentedArea, which makes wasteful damage visible in the total.
    void Present(const std::vector<Box>& parts) override {
        for (const Box& part : parts) {
            presentedArea += part.Area();
            for (std::int32_t y = part.y; y < part.Bottom(); ++y) {
                for (std::int32_t x = part.x; x < part.Right(); ++x) shown[At(x, y)] = back[At(x, y)];
            }
        }
    }

    std::vector<std::uint32_t> back;
    std::vector<std::uint32_t> shown;  // what the window shows
    // Runs on over all frames and is not reset by Open, so a caller interested in one frame has to
    // subtract the earlier ones.
    std::int64_t presentedArea = 0;

private:
    // at() throws for an id that was not handed out. That includes 0, where taking one off wraps
    // round to a huge index.
    const Letters& Picture(PictureId p) const { return pictures_.at(static_cast<std::size_t>(p) - 1); }
    // The letter of the scaled picture at x, y (nearest pixel).
    char Letter(PictureId p, std::int32_t scale, std::int32_t x, std::int32_t y) {
        const PictureSize s = SizeOf(p);
        const std::int32_t sw = ScaledSide(s.w, scale);
        const std::int32_t sh = ScaledSide(s.h, scale);
        // Needs x and y inside the scaled size. The division rounds down, so the last scaled
        // column stays in range: 10 columns stretched to 15 give 14 * 10 / 15 = 9, while columns 0
        // and 1 both read column 0.
        return Picture(p)[static_cast<std::size_t>(y * s.h / sh)][static_cast<std::size_t>(x * s.w / sw)];
    }
    std::size_t At(std::int32_t x, std::int32_t y) const { return static_cast<std::size_t>(y) * w_ + x; }

    std::map<std::string, Letters> files_;
    std::vector<Letters> pictures_;
    std::int32_t w_ = 0;
    std::int32_t h_ = 0;
    Box clip_;
};

// The pictures of the cases: a striped backdrop, a dark cloak with a face,
// its next frame (the face turned), and a small bat.
const std::map<std::string, Letters> kFiles = {
    {"sky", {"abababababababababababababababababababab", "bcbcbcbcbcbcbcbcbcbcbcbcbcbcbcbcbcbcbcbc",
             "abababababababababababababababababababab", "cdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcd",
             "abababababababababababababababababababab", "bcbcbcbcbcbcbcbcbcbcbcbcbcbcbcbcbcbcbcbc",
             "abababababababababababababababababababab", "cdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcd",
             "abababababababababababababababababababab", "bcbcbcbcbcbcbcbcbcbcbcbcbcbcbcbcbcbcbcbc",
             "abababababababababababababababababababab", "cdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcd",
             "abababababababababababababababababababab", "bcbcbcbcbcbcbcbcbcbcbcbcbcbcbcbcbcbcbcbc",
             "abababababababababababababababababababab", "cdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcd",
             "abababababababababababababababababababab", "bcbcbcbcbcbcbcbcbcbcbcbcbcbcbcbcbcbcbcbc",
             "abababababababababababababababababababab", "cdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcd"}},
    {"cloak1",
     {"...KKKK...", "..KKKKKK..", ".KKoKKoKK.", ".KKKKKKKK.", "KKKKMMKKKK", "KKKKKKKKKK", "KKKKKKKKKK", "KKKKKKKKKK",
      ".KKKKKKKK.", "..K.KK.K.."}},
    {"cloak2",
     {"...KKKK...", "..KKKKKK..", ".KoKKoKKK.", ".KKKKKKKK.", "KKKMMKKKKK", "KKKKKKKKKK", "KKKKKKKKKK", "KKKKKKKKKK",
      ".KKKKKKKK.", "..K.KK.K.."}},
    {"bat", {"X...X", "XXYXX", ".XXX."}},
};

// The cases fill this by position, so the order of the three flags matters. The name becomes part
// of the test's name and must be unique and made of characters that GoogleTest accepts there.
struct Step {
    std::string name;
    // Sets the sprites up before the first frame: the cloak, the bat.
    std::function<void(SpriteSurface&, SpriteId cloak, SpriteId bat)> setUp;
    // Changes them between the frames.
    std::function<void(SpriteSurface&, SpriteId cloak, SpriteId bat)> change;
    // Picks the drawing order of cloak and bat, which decides whose pixels win where they overlap.
    bool batOnTop = true;
    // Whether the frame after the change presents less than the old and
    // new shapes of the changed draws, joined as the damage joins them.
    bool lessThanShapes = false;
    bool batGoes = false;  // the frame after the change draws no bat
};

// GoogleTest finds this by argument lookup and prints the name for a failing case instead of the
// raw bytes of the struct.
void PrintTo(const Step& step, std::ostream* os) { *os << step.name; }

void Place(SpriteSurface& s, SpriteId sprite, std::int32_t x, std::int32_t y) {
    s.SetSpriteX(sprite, x);
    s.SetSpriteY(sprite, y);
}

// Most of the cloak is one letter, so a small step changes little but its edges: a row of ten K
// from x 5 to 14, moved right by one, differs only at 5 and 15. The cases with lessThanShapes set
// rest on this. The others cover scaling, overlap, screen edges, a vanished sprite and a jump to a
// place that does not touch the old one.
const Step kSteps[] = {
    {"StepUncoversTheBackdrop", [](SpriteSurface& s, SpriteId c, SpriteId b) { Place(s, c, 5, 4), Place(s, b, 30, 2); },
     [](SpriteSurface& s, SpriteId c, SpriteId) { s.MoveSpriteX(c, 1); }, true, true},
    {"StepDownAndLeft", [](SpriteSurface& s, SpriteId c, SpriteId b) { Place(s, c, 5, 4), Place(s, b, 30, 2); },
     [](SpriteSurface& s, SpriteId c, SpriteId) { s.MoveSpriteX(c, -2), s.MoveSpriteY(c, 3); }, true, true},
    {"NextFrame", [](SpriteSurface& s, SpriteId c, SpriteId b) { Place(s, c, 5, 4), Place(s, b, 30, 2); },
     [](SpriteSurface& s, SpriteId c, SpriteId) { s.NextFrame(c); }, true, true},
    {"FrameAndStep", [](SpriteSurface& s, SpriteId c, SpriteId b) { Place(s, c, 5, 4), Place(s, b, 30, 2); },
     [](SpriteSurface& s, SpriteId c, SpriteId) { s.NextFrame(c), s.MoveSpriteX(c, 1); }, true, false},
    {"ScaleUp", [](SpriteSurface& s, SpriteId c, SpriteId b) { Place(s, c, 5, 4), Place(s, b, 30, 2); },
     [](SpriteSurface& s, SpriteId c, SpriteId) { s.SetSpriteScale(c, 300); }, true, false},
    {"ScaleDownFromLarge",
     [](SpriteSurface& s, SpriteId c, SpriteId b) { Place(s, c, 2, 1), Place(s, b, 33, 2), s.SetSpriteScale(c, 430); },
     [](SpriteSurface& s, SpriteId c, SpriteId) { s.SetSpriteScale(c, 410); }, true, false},
    {"OverAnotherThatMoves", [](SpriteSurface& s, SpriteId c, SpriteId b) { Place(s, c, 5, 4), Place(s, b, 7, 6); },
     [](SpriteSurface& s, SpriteId c, SpriteId b) { s.MoveSpriteX(c, 1), s.MoveSpriteY(b, -1); }, true, false},
    {"UnderAnotherThatMoves", [](SpriteSurface& s, SpriteId c, SpriteId b) { Place(s, c, 5, 4), Place(s, b, 7, 6); },
     [](SpriteSurface& s, SpriteId c, SpriteId b) { s.MoveSpriteX(c, 1), s.MoveSpriteX(b, 2); }, false, false},
    {"HalfOffTheScreen", [](SpriteSurface& s, SpriteId c, SpriteId b) { Place(s, c, -4, 15), Place(s, b, 38, 2); },
     [](SpriteSurface& s, SpriteId c, SpriteId b) { s.MoveSpriteX(c, -1), s.MoveSpriteY(c, 1), s.MoveSpriteX(b, 1); },
     true, false},
    {"BatGoesAsTheCloakSteps", [](SpriteSurface& s, SpriteId c, SpriteId b) { Place(s, c, 5, 4), Place(s, b, 30, 2); },
     [](SpriteSurface& s, SpriteId c, SpriteId) { s.MoveSpriteX(c, 1); }, true, false, true},
    {"JumpFarAway", [](SpriteSurface& s, SpriteId c, SpriteId b) { Place(s, c, 5, 4), Place(s, b, 30, 2); },
     [](SpriteSurface& s, SpriteId c, SpriteId) { s.SetSpriteX(c, 28), s.SetSpriteY(c, 9); }, true, false},
};

class DrawDifferenceDamage : public ::testing::TestWithParam<Step> {};

TEST_P(DrawDifferenceDamage, EachFrameEqualsTheFrameComposedWhole) {
    const Step& step = GetParam();
    auto tracked = std::make_unique<PixelRenderer>(kFiles);
    auto whole = std::make_unique<PixelRenderer>(kFiles);
    // The surfaces take ownership of the renderers; these plain pointers stay usable for the
    // checks as long as a and b live.
    PixelRenderer* t = tracked.get();
    PixelRenderer* w = whole.get();
    ComposingSurface a(std::move(tracked), nullptr, nullptr);
    ComposingSurface b(std::move(whole), nullptr, nullptr);
    // Gets one entry per surface in loop order, so entry 0 belongs to the tracked surface.
    std::vector<std::int64_t> changedShapes;
    for (ComposingSurface* s : {&a, &b}) {
        ASSERT_TRUE(s->OpenSession(40, 20, 32, ""));
        const SpriteId sky = s->CreateSprite();
        const SpriteId cloak = s->CreateSprite();
        const SpriteId bat = s->CreateSprite();
        s->LoadSpriteFrame(sky, FrameNumber{1}, "sky", kOpaque);
        s->LoadSpriteFrame(cloak, FrameNumber{1}, "cloak1", kTransparentKey);
        s->LoadSpriteFrame(cloak, FrameNumber{2}, "cloak2", kTransparentKey);
        s->LoadSpriteFrame(bat, FrameNumber{1}, "bat", kTransparentKey);
        step.setUp(*s, cloak, bat);
        bool changed = false;
        const auto frame = [&] {
            // changed is captured by reference, so the bat is still drawn in the first two frames
            // and drops out only in the third.
            const bool withBat = !(changed && step.batGoes);
            s->ClearScreen(0);
            s->DrawSprite(sky);
            if (!step.batOnTop && withBat) s->DrawSprite(bat);
            s->DrawSprite(cloak);
            if (step.batOnTop && withBat) s->DrawSprite(bat);
            // The only difference between the two runs. It has to come before Flip so that this
            // frame is composed whole.
            if (s == &b) s->InvalidateAll();
            s->Flip();
        };
        frame();
        // The frame again: nothing to present.
        frame();
        const auto shape = [&](SpriteId sprite) {
            const PictureSize size = s->GetRenderer().SizeOf(s->Book().CurrentPicture(sprite));
            const std::int32_t scale = s->Book().Scale(sprite);
            return Box{s->GetSpriteX(sprite), s->GetSpriteY(sprite), ScaledSide(size.w, scale),
                       ScaledSide(size.h, scale)};
        };
        const auto picture = [&](SpriteId sprite) { return s->Book().CurrentPicture(sprite); };
        // Taken before the change, which alters the sprites in place; afterwards the old boxes and
        // picture could not be asked for.
        const Box cloakWas = shape(cloak);
        const Box batWas = shape(bat);
        const PictureId cloakPicture = picture(cloak);
        step.change(*s, cloak, bat);
        const Box screen{0, 0, 40, 20};
        std::vector<Box> shapes;
        // The picture is compared as well because NextFrame can leave the box as it was: both
        // cloak pictures are 10 by 10. The bat has a single picture, so its box is enough below.
        if (!(shape(cloak) == cloakWas) || picture(cloak) != cloakPicture) {
            shapes.push_back(cloakWas);
            shapes.push_back(shape(cloak));
        }
        // A bat that is merely no longer drawn keeps its box and is not counted here, so a case
        // with batGoes cannot use this area as its limit.
        if (!(shape(bat) == batWas)) {
            shapes.push_back(batWas);
            shapes.push_back(shape(bat));
        }
        std::int64_t area = 0;
        // The yardstick is what would be presented if the old and new boxes were repainted whole,
        // cut to the screen and joined at the renderer's own box cost.
        for (const Box& box : MergeDamage(shapes, screen, PixelRenderer::kBoxCost)) area += box.Area();
        changedShapes.push_back(area);
        changed = true;
        frame();
    }
    // This checks that the repainted parts were composed rightly; the next line checks that they
    // were also presented, since a changed pixel missing from the parts would keep its old value
    // in shown.
    EXPECT_EQ(t->back, w->back) << step.name;
    EXPECT_EQ(t->shown, t->back) << step.name;
    // The first frame presents the whole screen; the second nothing.
    const std::int64_t presented = t->presentedArea - 40 * 20;
    // Every case changes something visible, so a third frame that presents nothing is an error
    // even before the areas are compared.
    EXPECT_GT(presented, 0);
    if (step.lessThanShapes) {
        EXPECT_LT(presented, changedShapes[0]) << step.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, DrawDifferenceDamage, ::testing::ValuesIn(kSteps),
                         [](const ::testing::TestParamInfo<Step>& param) { return param.param.name; });

// The spans are given in row order, and the boxes are expected band by band from the top, left to
// right within a band.
TEST(SpanDamage, BandsTheSpansAndBridgesGapsCheaperThanABox) {
    // Two rows of one band with spans 4 apart are one box at a box cost of 8
    // (the gap costs 2 rows x 4), two at a cost of 7; a span in the next
    // band is a box of its own, and rows above 0 band by their own.
    const std::vector<RowSpan> spans = {{-1, 30, 32}, {3, 0, 2}, {3, 6, 8}, {4, 1, 2}, {16, 20, 22}};
    // The gap from x 2 to 6 costs exactly 8 here, so a tie joins. Row -1 must not share a band
    // with row 3, or its box would reach down to row 4 instead of being one row high.
    EXPECT_EQ(SpanDamage(spans, 8), (std::vector<Box>{{30, -1, 2, 1}, {0, 3, 8, 2}, {20, 16, 2, 1}}));
    // The box at x 6 is two rows high although its only span is on row 3: boxes of one band share
    // the rows that the band's spans reach.
    EXPECT_EQ(SpanDamage(spans, 7), (std::vector<Box>{{30, -1, 2, 1}, {0, 3, 2, 2}, {6, 3, 2, 2}, {20, 16, 2, 1}}));
    EXPECT_TRUE(SpanDamage({}, 8).empty());
}

}  // namespace
}  // namespace gw

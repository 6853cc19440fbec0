// The composing surface against a renderer that only records what it is
// asked to do: which parts get recomposed and presented from frame to frame.
#include "components/composing_surface.h"
#include "components/bmp_header.h"
#include "components/damage.h"
#include "components/text_sanitizer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace gw {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

std::string Describe(const Box& b) {
    return std::to_string(b.x) + "," + std::to_string(b.y) + " " + std::to_string(b.w) + "x" + std::to_string(b.h);
}

}  // namespace

void PrintTo(const Box& b, std::ostream* os) { *os << Describe(b); }

namespace {

class RecordingRenderer : public Renderer {
public:
    // Picture files this renderer "has", by path, with their sizes.
    std::map<std::string, PictureSize> files;
    std::vector<std::string> log;
    std::vector<std::vector<Box>> presents;
    std::vector<std::string> pictureNames;

    bool Open(std::int32_t, std::int32_t, std::int32_t) override { return true; }
    void Close() override { log.push_back("close"); }
    PictureId LoadPicture(const std::string& path, bool, std::string& error) override {
        auto it = files.find(path);
        if (it == files.end()) {
            error = "no such file";
            return kNoPicture;
        }
        pictureNames.push_back(path);
        sizes.push_back(it->second);
        return static_cast<PictureId>(sizes.size());
    }
    // Pictures by path that paint only part of their box.
    std::map<std::string, Box> painted;
    Box PaintedBox(PictureId p, std::int32_t scale) override {
        auto it = painted.find(pictureNames[static_cast<std::size_t>(p) - 1]);
        if (it == painted.end()) return Renderer::PaintedBox(p, scale);
        return it->second;
    }
    // Pictures by path whose rows the renderer knows: [first, second) of each row.
    std::map<std::string, std::vector<std::pair<std::int32_t, std::int32_t>>> paintedRows;
    bool PaintedRows(PictureId p, std::int32_t, std::vector<std::pair<std::int32_t, std::int32_t>>& rows) override {
        auto it = paintedRows.find(pictureNames[static_cast<std::size_t>(p) - 1]);
        if (it == paintedRows.end()) return false;
        rows = it->second;
        return true;
    }
    bool contentsLost = false;
    bool BeginFrame() override { return !std::exchange(contentsLost, false); }
    PictureSize SizeOf(PictureId p) override {
        return p >= 1 && static_cast<std::size_t>(p) <= sizes.size() ? sizes[static_cast<std::size_t>(p) - 1]
                                                                     : PictureSize{};
    }
    void SetClip(const Box& clip) override { log.push_back("clip " + Describe(clip)); }
    void FillRect(const Box&, std::uint32_t colour) override { log.push_back("fill " + std::to_string(colour)); }
    void DrawPicture(PictureId p, std::int32_t x, std::int32_t y, std::int32_t scale) override {
        log.push_back("picture " + pictureNames[static_cast<std::size_t>(p) - 1] + " at " + std::to_string(x) + "," +
                      std::to_string(y) + " scale " + std::to_string(scale));
    }
    FontId SelectFont(const FontRequest& wanted) override { return wanted.pixelHeight; }
    // Every character is 10 pixels wide; the line is as high as the font.
    PictureSize MeasureText(FontId font, std::string_view text) override {
        ++measures;
        return PictureSize{static_cast<std::int32_t>(text.size()) * 10, font};
    }
    void DrawText(FontId, std::string_view text, std::int32_t x, std::int32_t y, std::uint32_t) override {
        log.push_back("text " + std::string(text) + " at " + std::to_string(x) + "," + std::to_string(y));
    }
    void Present(const std::vector<Box>& parts) override { presents.push_back(parts); }

    int measures = 0;

private:
    std::vector<PictureSize> sizes;
};

// The frames the surface asks for.
struct RecordingPacer : FramePacer {
    explicit RecordingPacer(std::vector<std::string>& to) : log(to) {}
    void StartFrames() override { log.push_back("start"); }
    void StopFrames() override { log.push_back("stop"); }
    void FrameShown(bool changed) override { shown.push_back(changed); }
    std::vector<std::string>& log;
    std::vector<bool> shown;  // what each Flip told of its frame: changed or not
};

class ComposingSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto renderer = std::make_unique<RecordingRenderer>();
        r = renderer.get();
        auto framePacer = std::make_unique<RecordingPacer>(paced);
        pacer = framePacer.get();
        r->files = {{"bg", {1024, 768}},
                    {"ghost", {100, 80}},
                    {"skel1", {60, 120}},
                    {"skel2", {60, 120}},
                    {"title", {200, 50}}};
        surface = std::make_unique<ComposingSurface>(
            std::move(renderer), [](const std::string& p) { return p; }, [this] { return now; }, std::move(framePacer));
        ASSERT_TRUE(surface->OpenSession(1024, 768, 32, ""));
        bg = Make("bg", 0, 0);
        ghost = Make("ghost", 475, 300);
        skel = Make("skel1", 50, 450);
    }

    SpriteId Make(const std::string& file, std::int32_t x, std::int32_t y) {
        const SpriteId s = surface->CreateSprite();
        surface->LoadSpriteFrame(s, FrameNumber{1}, file, kTransparentKey);
        surface->SetSpriteX(s, x);
        surface->SetSpriteY(s, y);
        return s;
    }

    // One frame as the saver draws it: everything, back to front.
    void Frame(std::int32_t clear = 0, const std::string& clock = "") {
        surface->ClearScreen(clear);
        surface->DrawSprite(bg);
        if (!clock.empty()) {
            surface->SetFont("Arial", 14, 30, false, false, false);
            surface->DrawText(clock, 9, 18, 0xFF0000);
        }
        surface->DrawSprite(ghost);
        surface->DrawSprite(skel);
        r->log.clear();
        surface->Flip();
    }

    // A frame of just these sprites, back to front, on black.
    void Compose(std::initializer_list<SpriteId> sprites) {
        surface->ClearScreen(0);
        for (SpriteId s : sprites) surface->DrawSprite(s);
        surface->Flip();
    }

    std::uint32_t now = 0;
    RecordingRenderer* r = nullptr;
    std::vector<std::string> paced;  // the frames the surface asked for (outlives the surface)
    std::unique_ptr<ComposingSurface> surface;
    RecordingPacer* pacer = nullptr;
    SpriteId bg{}, ghost{}, skel{};
};

TEST_F(ComposingSurfaceTest, FirstFrameIsPresentedWhole) {
    Frame();
    ASSERT_EQ(r->presents.size(), 1u);
    EXPECT_THAT(r->presents[0], ElementsAre(Box{0, 0, 1024, 768}));
}

TEST_F(ComposingSurfaceTest, UnchangedFrameDrawsAndPresentsNothing) {
    Frame();
    Frame();
    ASSERT_EQ(r->presents.size(), 2u);
    EXPECT_THAT(r->presents[1], IsEmpty());
    EXPECT_THAT(r->log, ElementsAre("clip 0,0 1024x768"));
}

// Frames may rest only while nothing changes, seen or not: a sprite moving
// beyond the edge still moves, and a scale set again to its value is no change.
TEST_F(ComposingSurfaceTest, TellsWhetherAFrameChangedAnything) {
    Frame();
    Frame();
    surface->SetSpriteX(ghost, 2000);  // out of sight: the frame draws less
    Frame();
    surface->MoveSpriteX(ghost, -1);  // moves where no one sees it
    Frame();
    surface->MoveSpriteX(ghost, 0);
    surface->SetSpriteX(ghost, 1999);
    surface->SetSpriteScale(ghost, surface->Book().Scale(ghost));
    Frame();
    surface->NextFrame(skel);
    Frame();
    EXPECT_EQ(pacer->shown, (std::vector<bool>{true, false, true, true, false, true}));
}

// The surface alone paces its window's frames: they run while its session
// is open, whether it is closed, opened anew or dropped while open.
TEST_F(ComposingSurfaceTest, FramesRunWhileTheSessionIsOpen) {
    EXPECT_THAT(paced, ElementsAre("start"));
    surface->CloseSession();
    surface->CloseSession();  // closed already: nothing to stop
    ASSERT_TRUE(surface->OpenSession(1024, 768, 32, ""));
    ASSERT_TRUE(surface->OpenSession(800, 600, 32, ""));  // the one open is closed first
    EXPECT_THAT(paced, ElementsAre("start", "stop", "start", "stop", "start"));
    std::vector<std::string> dropped;
    {
        ComposingSurface s(std::make_unique<RecordingRenderer>(), nullptr, nullptr,
                           std::make_unique<RecordingPacer>(dropped));
        ASSERT_TRUE(s.OpenSession(640, 480, 32, ""));
        EXPECT_FALSE(s.OpenSession(1 << 20, 1 << 20, 32, ""));  // one that does not open asks for none
    }
    EXPECT_THAT(dropped, ElementsAre("start", "stop"));
}

TEST_F(ComposingSurfaceTest, MovedSpritePresentsTheUnionOfOldAndNewPlace) {
    Frame();
    surface->MoveSpriteX(ghost, 1);
    surface->MoveSpriteY(ghost, 1);  // up
    Frame();
    EXPECT_THAT(r->presents.back(), ElementsAre(Box{475, 299, 101, 81}));
    // Only what touches that part is drawn again, back to front, clipped to it.
    EXPECT_THAT(r->log, ElementsAre("clip 475,299 101x81", "fill 0", "picture bg at 0,0 scale 256",
                                    "picture ghost at 476,299 scale 256", "clip 0,0 1024x768"));
}

TEST_F(ComposingSurfaceTest, SpritesFarApartArePresentedAsSeparateParts) {
    Frame();
    surface->MoveSpriteX(ghost, 2);
    surface->MoveSpriteX(skel, -2);
    Frame();
    EXPECT_THAT(r->presents.back(), ElementsAre(Box{475, 300, 102, 80}, Box{48, 450, 62, 120}));
}

TEST_F(ComposingSurfaceTest, ChangesApartDamageOnlyTheDrawsThatChanged) {
    const SpriteId title = Make("title", 700, 10);
    // The skeleton stays unchanged, between the changes.
    const auto frame = [&](bool withTitle) {
        if (withTitle) Compose({bg, ghost, skel, title});
        else Compose({bg, ghost, skel});
    };
    frame(true);
    surface->MoveSpriteX(ghost, 1);
    surface->MoveSpriteX(title, -1);
    frame(true);
    EXPECT_THAT(r->presents.back(), ElementsAre(Box{475, 300, 101, 80}, Box{699, 10, 201, 50}));
    // A draw that goes away, and one that comes back, damage only their box.
    frame(false);
    EXPECT_THAT(r->presents.back(), ElementsAre(Box{699, 10, 200, 50}));
    surface->SetSpriteY(title, 100);
    frame(true);
    EXPECT_THAT(r->presents.back(), ElementsAre(Box{699, 100, 200, 50}));
}

TEST_F(ComposingSurfaceTest, OnlyThePaintedPartOfAPictureCounts) {
    r->files["margins"] = {100, 80};
    r->painted["margins"] = Box{10, 5, 50, 40};
    const SpriteId s = Make("margins", 200, 100);
    const auto frame = [&] { Compose({bg, s}); };
    frame();
    surface->MoveSpriteX(s, 3);
    frame();
    EXPECT_THAT(r->presents.back(), ElementsAre(Box{210, 105, 53, 40}));
}

TEST_F(ComposingSurfaceTest, DamageFollowsThePaintedRowsBandByBand) {
    // A picture painted at its left in the upper half and at its right in
    // the lower half: a step damages the two corners, not the whole box.
    r->files["slant"] = {100, 64};
    std::vector<std::pair<std::int32_t, std::int32_t>> rows(64, {0, 10});
    for (std::size_t y = 32; y < 64; ++y) rows[y] = {90, 100};
    r->paintedRows["slant"] = rows;
    const SpriteId s = Make("slant", 200, 160);
    const auto frame = [&] { Compose({bg, s}); };
    frame();
    surface->MoveSpriteX(s, 1);
    frame();
    EXPECT_THAT(r->presents.back(), ::testing::UnorderedElementsAre(Box{200, 160, 11, 32}, Box{290, 192, 11, 32}));
}

TEST_F(ComposingSurfaceTest, LostBackBufferIsComposedWholeAgain) {
    Frame();
    r->contentsLost = true;
    Frame();
    EXPECT_THAT(r->presents.back(), ElementsAre(Box{0, 0, 1024, 768}));
    Frame();
    EXPECT_THAT(r->presents.back(), IsEmpty());
}

TEST_F(ComposingSurfaceTest, ClearColourChangeRedrawsTheWholeFrame) {
    Frame(0);
    Frame(0x0000FF);
    EXPECT_THAT(r->presents.back(), ElementsAre(Box{0, 0, 1024, 768}));
}

TEST_F(ComposingSurfaceTest, FrameStepAndScaleDamageTheSprite) {
    surface->LoadSpriteFrame(skel, FrameNumber{2}, "skel2", kTransparentKey);
    Frame();
    surface->NextFrame(skel);
    Frame();
    EXPECT_THAT(r->presents.back(), ElementsAre(Box{50, 450, 60, 120}));
    surface->SetSpriteScale(ghost, 512);
    Frame();
    EXPECT_THAT(r->presents.back(), ElementsAre(Box{475, 300, 200, 160}));
    surface->SetSpriteScale(ghost, 256);
    Frame();
    EXPECT_THAT(r->presents.back(), ElementsAre(Box{475, 300, 200, 160}));
}

TEST_F(ComposingSurfaceTest, ChangedTextPresentsOldAndNewText) {
    Frame(0, "12:00:00");
    Frame(0, "12:00:01");
    EXPECT_THAT(r->presents.back(), ElementsAre(Box{9, 18, 80, 14}));
    Frame(0, "12:00:01");
    EXPECT_THAT(r->presents.back(), IsEmpty());
    // A shorter text still wipes the old one's whole box.
    Frame(0, "1");
    EXPECT_THAT(r->presents.back(), ElementsAre(Box{9, 18, 80, 14}));
    // Repeated texts are measured once.
    EXPECT_EQ(r->measures, 3);
}

TEST_F(ComposingSurfaceTest, SpriteLeavingTheScreenDamagesOnlyWhatIsVisible) {
    surface->SetSpriteX(ghost, 1000);
    Frame();
    surface->SetSpriteX(ghost, 1025);  // wholly off the right edge
    Frame();
    EXPECT_THAT(r->presents.back(), ElementsAre(Box{1000, 300, 24, 80}));
    surface->MoveSpriteX(ghost, 10);
    Frame();
    EXPECT_THAT(r->presents.back(), IsEmpty());
}

TEST_F(ComposingSurfaceTest, MissingPictureIsReportedOnceAndDrawsNothing) {
    ::testing::internal::CaptureStderr();
    const SpriteId s = surface->CreateSprite();
    surface->LoadSpriteFrame(s, FrameNumber{1}, "C:\\Corvantis\\Gravewaltz\\nothere.bmp", kTransparentKey);
    surface->LoadSpriteFrame(s, FrameNumber{2}, "C:\\Corvantis\\Gravewaltz\\nothere.bmp", kTransparentKey);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, HasSubstr("C:\\Corvantis\\Gravewaltz\\nothere.bmp"));
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    Frame();
    surface->ClearScreen(0);
    surface->DrawSprite(bg);
    surface->DrawSprite(s);
    surface->DrawSprite(ghost);
    surface->NextFrame(s);
    surface->DrawSprite(s);
    surface->DrawSprite(skel);
    surface->Flip();
    EXPECT_THAT(r->presents.back(), IsEmpty());
}

TEST_F(ComposingSurfaceTest, FramesNamingTheSameFileShareOnePicture) {
    // A ping-pong set: files 1 2 3 2. The same file opaque is a picture of its own.
    const std::size_t before = r->pictureNames.size();
    const SpriteId s = surface->CreateSprite();
    const char* files[] = {"skel1", "skel2", "title", "skel2"};
    for (int f = 1; f <= 4; ++f) surface->LoadSpriteFrame(s, FrameNumber{f}, files[f - 1], kTransparentKey);
    surface->LoadSpriteFrame(s, FrameNumber{5}, "skel1", kOpaque);
    EXPECT_THAT(
        std::vector<std::string>(r->pictureNames.begin() + static_cast<std::ptrdiff_t>(before), r->pictureNames.end()),
        ElementsAre("skel2", "title", "skel1"));  // skel1 keyed was loaded by SetUp
    EXPECT_EQ(surface->Book().FrameCount(s), 5);
    surface->NextFrame(s);
    const PictureId second = surface->Book().CurrentPicture(s);
    surface->NextFrame(s);
    surface->NextFrame(s);
    EXPECT_EQ(surface->Book().CurrentPicture(s), second);
    surface->NextFrame(s);
    EXPECT_NE(surface->Book().CurrentPicture(s), surface->Book().CurrentPicture(skel));
    // A new session loads its pictures afresh.
    surface->CloseSession();
    ASSERT_TRUE(surface->OpenSession(1024, 768, 32, ""));
    const std::size_t reopened = r->pictureNames.size();
    surface->LoadSpriteFrame(surface->CreateSprite(), FrameNumber{1}, "skel1", kTransparentKey);
    EXPECT_EQ(r->pictureNames.size(), reopened + 1);
}

TEST_F(ComposingSurfaceTest, NothingIsDrawnOutsideASession) {
    Frame();
    surface->CloseSession();
    r->log.clear();
    const std::size_t presents = r->presents.size();
    surface->ClearScreen(0);
    surface->DrawSprite(bg);
    surface->DrawText("x", 0, 0, 0);
    surface->Flip();
    EXPECT_EQ(r->presents.size(), presents);
    EXPECT_THAT(r->log, IsEmpty());
    // The sprites went with the session.
    EXPECT_EQ(surface->GetSpriteX(ghost), 0);
}

// The first bytes of a BMP file with a BITMAPINFOHEADER.
std::vector<std::uint8_t> BmpHead(std::int32_t width, std::int32_t height, std::uint16_t bpp,
                                  std::uint32_t compression) {
    std::vector<std::uint8_t> b(kBmpHeaderBytes, 0);
    auto put = [&b](std::size_t at, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(10, 1078, 4);  // the pixels after a palette of 256 colours
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(width), 4);
    put(22, static_cast<std::uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, bpp, 2);
    put(30, compression, 4);
    return b;
}

TEST(CheckBmpHeader, JudgesAPictureByTheSizeItClaimsAndItsCoding) {
    constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3;
    struct Case {
        const char* name;
        std::int32_t w, h;
        std::uint16_t bpp;
        std::uint32_t compression;
        std::uint64_t fileSize;
        std::int64_t pixelsLeft;
        bool taken;
    };
    const std::uint64_t kHuge = std::uint64_t{1} << 40;  // a file large enough for any rows
    const Case cases[] = {
        {"the background", 1024, 768, 24, kRgb, kHuge, kMaxPackPixels, true},
        {"run-length, at the limit", 2048, 2048, 8, kRle8, 1080, kMaxPackPixels, true},
        {"run-length, a row past the limit", 2048, 2049, 8, kRle8, 1080, kMaxPackPixels, false},
        {"run-length, 8192 x 8192", 8192, 8192, 8, kRle8, 1080, kMaxPackPixels, false},
        {"4-bit run-length, 8192 x 8192", 8192, 8192, 4, kRle4, 1080, kMaxPackPixels, false},
        {"uncompressed, 8192 x 8192", 8192, -8192, 24, kRgb, kHuge, kMaxPackPixels, false},
        {"long and thin, within the limit", 8192, 512, 8, kRle8, 1080, kMaxPackPixels, true},
        {"a side too long", 8193, 1, 8, kRle8, 1080, kMaxPackPixels, false},
        {"fills what is left of the pack", 1024, 768, 8, kRle8, 1080, 1024 * 768, true},
        {"one pixel more than is left", 1024, 768, 8, kRle8, 1080, 1024 * 768 - 1, false},
        {"nothing left", 1, 1, 8, kRle8, 1080, 0, false},
        {"colour masks at 32 bits", 4, 2, 32, kBitfields, kHuge, kMaxPackPixels, true},
        {"colour masks at 24 bits", 4, 2, 24, kBitfields, kHuge, kMaxPackPixels, false},
        {"8-bit runs at 4 bits", 4, 2, 4, kRle8, 1080, kMaxPackPixels, false},
        {"4-bit runs at 8 bits", 4, 2, 8, kRle4, 1080, kMaxPackPixels, false},
        {"runs stored top row first", 4, -2, 8, kRle8, 1080, kMaxPackPixels, false},
        {"a compression no BMP file has", 4, 2, 24, 9, kHuge, kMaxPackPixels, false},
    };
    for (const auto& c : cases) {
        const std::string why = CheckBmpHeader(BmpHead(c.w, c.h, c.bpp, c.compression), c.fileSize, c.pixelsLeft);
        EXPECT_EQ(why.empty(), c.taken) << c.name << ": " << why;
    }
}

TEST_F(ComposingSurfaceTest, RefusesAbsurdSessionSizes) {
    EXPECT_FALSE(surface->OpenSession(0, 768, 32, ""));
    EXPECT_FALSE(surface->OpenSession(1024, -1, 32, ""));
    EXPECT_FALSE(surface->OpenSession(100000, 768, 32, ""));
    EXPECT_FALSE(surface->OpenSession(8192, 8192, 32, ""));  // more pixels than any picture may have
}

// Where the frame lands in a window or on a monitor of another size.
TEST(Letterbox, KeepsTheAspectAndCentres) {
    const struct {
        std::int32_t w, h;
        Box place;
    } cases[] = {
        {1024, 768, {0, 0, 1024, 768}},   {2048, 1536, {0, 0, 2048, 1536}}, {1920, 1080, {240, 0, 1440, 1080}},
        {1280, 1024, {0, 32, 1280, 960}}, {1280, 720, {160, 0, 960, 720}},  {1920, 1200, {160, 0, 1600, 1200}},
        {800, 600, {0, 0, 800, 600}},     {640, 1000, {0, 260, 640, 480}},  {1366, 768, {171, 0, 1024, 768}},
        {0, 768, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(Letterbox(c.w, c.h, 1024, 768), c.place) << c.w << "x" << c.h;
}

struct MergeCase {
    friend void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    std::vector<Box> in;
    std::vector<Box> out;
};

class MergeDamageTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeDamageTest, Merges) { EXPECT_EQ(MergeDamage(GetParam().in, Box{0, 0, 1024, 768}), GetParam().out); }

INSTANTIATE_TEST_SUITE_P(
    Cases, MergeDamageTest,
    ::testing::Values(
        MergeCase{"overlapping_become_one", {{0, 0, 10, 10}, {5, 5, 10, 10}}, {{0, 0, 15, 15}}},
        MergeCase{"far_apart_stay_apart", {{0, 0, 10, 10}, {500, 500, 10, 10}}, {{0, 0, 10, 10}, {500, 500, 10, 10}}},
        MergeCase{"touching_neighbours_join", {{0, 0, 100, 100}, {100, 0, 100, 100}}, {{0, 0, 200, 100}}},
        MergeCase{
            "clipped_to_the_screen", {{-10, -10, 20, 20}, {1020, 760, 50, 50}}, {{0, 0, 10, 10}, {1020, 760, 4, 8}}},
        MergeCase{"empty_and_outside_dropped", {{5, 5, 0, 10}, {2000, 0, 10, 10}}, {}},
        // Two sprites each a step from where they were, at opposite ends of
        // the screen: each keeps a box of its own, no strip across.
        MergeCase{"two_moving_sprites_far_apart",
                  {{900, 475, 300, 180}, {898, 476, 300, 180}, {50, 275, 160, 140}, {51, 276, 160, 140}},
                  {{898, 475, 126, 181}, {50, 275, 161, 141}}},
        // Side by side with a gap: the joint box would repaint the gap
        // and more, so they stay two.
        MergeCase{"neighbours_with_a_wide_gap_stay_apart",
                  {{50, 450, 170, 300}, {250, 315, 210, 450}},
                  {{50, 450, 170, 300}, {250, 315, 210, 450}}},
        // A small box next to a big one is cheaper joined than apart.
        MergeCase{"small_box_near_a_big_one_joins", {{100, 100, 200, 200}, {300, 110, 2, 10}}, {{100, 100, 202, 200}}},
        // A box that grows by joining one box may then pay to join another.
        MergeCase{"joining_cascades", {{0, 0, 100, 10}, {0, 20, 100, 10}, {0, 10, 100, 10}}, {{0, 0, 100, 30}}}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(MergeDamage, ManyScatteredBoxesAreCutDownToAFewThatCoverThemAll) {
    // More 30 x 30 boxes than the cap, on a grid, too far apart to be
    // worth joining.
    const int count = static_cast<int>(kMaxDamageBoxes) + 16;
    std::vector<Box> in;
    for (int i = 0; i < count; ++i) in.push_back(Box{(i % 10) * 100, (i / 10) * 120, 30, 30});
    const std::vector<Box> out = MergeDamage(in, Box{0, 0, 1024, 768});
    EXPECT_LE(out.size(), kMaxDamageBoxes);
    for (const Box& b : in) {
        EXPECT_TRUE(std::any_of(out.begin(), out.end(), [&b](const Box& o) { return Intersect(o, b) == b; }))
            << Describe(b) << " is no longer covered";
    }
    // Row neighbours are joined, each join filling one 70-pixel gap, not
    // the whole grid into one box of most of the screen.
    std::int64_t area = 0;
    for (const Box& o : out) area += o.Area();
    EXPECT_LE(area, count * 30 * 30 + 16 * 70 * 30);
}

// Past the cap the pair that wastes least is joined, one pair at a time,
// the first such pair on ties: the same boxes as joining by looking at every
// pair again after each join, at every box cost.
TEST(MergeDamage, PastTheCapJoinsThePairThatWastesLeastEachTime) {
    const Box screen{0, 0, 3840, 2160};
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t below) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<std::int32_t>((seed >> 8) % below);
    };
    int capped = 0;  // rounds in which the cap joined boxes
    for (const std::int64_t cost : {std::int64_t{0}, std::int64_t{64}, kDamageBoxCost}) {
        for (int round = 0; round < 20; ++round) {
            std::vector<Box> in;
            const int count = 60 + next(120);
            // Some on a grid (equal wastes), most anywhere.
            for (int i = 0; i < count; ++i) {
                in.push_back(i % 4 == 0 ? Box{(i % 20) * 150, (i / 20) * 150, 20, 20}
                                        : Box{next(3800), next(2100), 1 + next(40), 1 + next(40)});
            }
            // Joined with no cap first, then pair by pair, all pairs seen again each time.
            std::vector<Box> want = in;
            bool changed = true;
            while (changed) {
                changed = false;
                for (std::size_t i = 0; i < want.size(); ++i) {
                    for (std::size_t j = i + 1; j < want.size(); ++j) {
                        if (Union(want[i], want[j]).Area() - want[i].Area() - want[j].Area() - cost <= 0) {
                            want[i] = Union(want[i], want[j]);
                            want.erase(want.begin() + static_cast<std::ptrdiff_t>(j));
                            changed = true;
                            j = i;
                        }
                    }
                }
            }
            capped += want.size() > kMaxDamageBoxes ? 1 : 0;
            while (want.size() > kMaxDamageBoxes) {
                std::size_t bi = 0;
                std::size_t bj = 1;
                std::int64_t least = std::numeric_limits<std::int64_t>::max();
                for (std::size_t i = 0; i < want.size(); ++i) {
                    for (std::size_t j = i + 1; j < want.size(); ++j) {
                        const std::int64_t w = Union(want[i], want[j]).Area() - want[i].Area() - want[j].Area() - cost;
                        if (w < least) least = w, bi = i, bj = j;
                    }
                }
                want[bi] = Union(want[bi], want[bj]);
                want.erase(want.begin() + static_cast<std::ptrdiff_t>(bj));
            }
            EXPECT_EQ(MergeDamage(in, screen, cost), want) << "cost " << cost << ", round " << round;
        }
    }
    EXPECT_GT(capped, 30);
}

struct SanitizeCase {
    friend void PrintTo(const SanitizeCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    std::string in;
    std::string out;
};

class SanitizeTextTest : public ::testing::TestWithParam<SanitizeCase> {};

TEST_P(SanitizeTextTest, Cleans) { EXPECT_EQ(SanitizeText(GetParam().in, 8), GetParam().out); }

const std::string kBad = "\xEF\xBF\xBD";  // U+FFFD

INSTANTIATE_TEST_SUITE_P(Cases, SanitizeTextTest,
                         ::testing::Values(SanitizeCase{"plain", "Friday", "Friday"},
                                           SanitizeCase{"accents_kept", "f\xC3\xA9vr.", "f\xC3\xA9vr."},
                                           SanitizeCase{"four_byte_kept", "\xF0\x9F\x8E\x83", "\xF0\x9F\x8E\x83"},
                                           SanitizeCase{"stray_bytes",
                                                        "a\xFF\xFE"
                                                        "b",
                                                        "a" + kBad + kBad + "b"},
                                           SanitizeCase{"cut_sequence_at_end", "a\xE2\x82", "a" + kBad + kBad},
                                           SanitizeCase{"overlong_slash", "\xC0\xAF", kBad + kBad},
                                           SanitizeCase{"surrogate", "\xED\xA0\x80", kBad + kBad + kBad},
                                           SanitizeCase{"controls_dropped",
                                                        std::string("a\n\t\r\x01\x7F"
                                                                    "b\0c",
                                                                    9),
                                                        "abc"},
                                           SanitizeCase{"c1_control_dropped",
                                                        "a\xC2\x85"
                                                        "b",
                                                        "ab"},
                                           SanitizeCase{"capped", "0123456789", "01234567"}),
                         [](const auto& tc) { return std::string(tc.param.name); });

}  // namespace
}  // namespace gw

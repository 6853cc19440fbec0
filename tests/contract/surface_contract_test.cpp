// The sprite surface as every back end draws it, checked pixel by pixel in
// the back buffer: pictures of every common BMP kind at every session
// depth, the transparent key, scaling, text, the clear colour, and damaged
// or absurd files that must draw nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "components/bmp_header.h"
#include "components/composing_surface.h"
#include "tests/contract/backend.h"
#include "tests/contract/bad_bmp_files.h"
#include "tests/contract/bmp_files.h"
#include "tests/files.h"
#include "tests/temp_folder.h"

namespace gw::contract {
namespace {

using ::testing::HasSubstr;

// Tests a ComposingSurface from file to screen: a BMP is written to a temporary folder, loaded
// into a sprite, drawn over a grey backdrop, flipped and read back through the back end. Each
// fixture's SetUp calls Open first, which leaves a session and the backdrop ready; a typical test
// then goes through WriteFile, Load, Show and the pixel checks in that order. Pixels show what the
// last Flip presented, so a check made before it sees the older frame. Messages about refused
// files are caught from stderr around the load and their line breaks counted.
int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// A 64 x 48 session on a back end's renderer, with an opaque grey backdrop
// sprite the size of the session; paths of the saver's form map onto the
// test's folder by file name.
class SurfaceTest : public ::testing::Test {
protected:
    void Open(const Backend& backend, int depth) {
        backend_ = &backend;
        depth_ = depth;
        tolerance_ = backend.Tolerance(depth);
        surface = std::make_unique<ComposingSurface>(
            backend.MakeRenderer(),
            [this](const std::string& path) {
                const auto slash = path.find_last_of('\\');
                return (dir_ / path.substr(slash == std::string::npos ? 0 : slash + 1)).string();
            },
            [this] { return now; });
        ASSERT_TRUE(surface->OpenSession(64, 48, depth, ""));
        WriteFile("back.bmp", PlainBmp(64, 48, kGrey));
        back = surface->CreateSprite();
        surface->LoadSpriteFrame(back, FrameNumber{1}, "C:\\Corvantis\\Gravewaltz\\back.bmp", kOpaque);
    }

    void WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) { WriteBytes(dir_ / name, bytes); }

    SpriteId Load(const std::string& name, std::int32_t transparency, std::int32_t x, std::int32_t y) {
        const SpriteId s = surface->CreateSprite();
        surface->LoadSpriteFrame(s, FrameNumber{1}, "C:\\Corvantis\\Gravewaltz\\" + name, transparency);
        surface->SetSpriteX(s, x);
        surface->SetSpriteY(s, y);
        return s;
    }

    // The sprites over the backdrop, flipped.
    void Show(std::initializer_list<SpriteId> sprites) {
        surface->ClearScreen(0);
        surface->DrawSprite(back);
        for (SpriteId s : sprites) surface->DrawSprite(s);
        surface->Flip();
    }

    std::int32_t Pixel(int x, int y) const { return backend_->ReadPixel(surface->GetRenderer(), x, y); }
    bool PixelShows(int x, int y, std::int32_t colour) const {
        return contract::Shows(Pixel(x, y), colour, depth_, tolerance_);
    }

    // The grid as drawn at x, y, each picture pixel `scale` pixels wide and
    // high; `hidden` marks the see-through colour.
    void ExpectGridAt(const Grid& grid, int x, int y, std::int32_t hidden, int scale = 1) {
        // Walks over drawn pixels, not picture pixels, and divides by the scale to find the
        // source: at scale 2, drawn column 5 belongs to picture column 2. A wanted colour equal to
        // `hidden` is replaced by the backdrop's grey.
        for (std::size_t r = 0; r < grid.size() * static_cast<std::size_t>(scale); ++r) {
            for (std::size_t c = 0; c < grid[0].size() * static_cast<std::size_t>(scale); ++c) {
                const std::int32_t want =
                    grid[r / static_cast<std::size_t>(scale)][c / static_cast<std::size_t>(scale)];
                EXPECT_PRED4(contract::Shows, Pixel(x + static_cast<int>(c), y + static_cast<int>(r)),
                             want == hidden ? kGrey : want, depth_, tolerance_)
                    << "at column " << c << ", row " << r;
            }
        }
    }

    // The whole frame shows the backdrop only (every third pixel).
    void ExpectOnlyBackdrop() {
        for (int y = 0; y < 48; y += 3) {
            for (int x = 0; x < 64; x += 3) {
                // Stops at the first wrong pixel, as a broken frame could otherwise report up to
                // 22 x 16 = 352 of them.
                ASSERT_PRED4(contract::Shows, Pixel(x, y), kGrey, depth_, tolerance_) << x << "," << y;
            }
        }
    }

    TempFolder folder_{"gw_contract"};
    const std::filesystem::path& dir_ = folder_.path();
    const Backend* backend_ = nullptr;
    int depth_ = 32;
    int tolerance_ = 0;
    std::uint32_t now = 0;
    std::unique_ptr<ComposingSurface> surface;
    SpriteId back{};
};

// ---- at every depth -------------------------------------------------------------

class SurfaceAtDepth : public SurfaceTest, public ::testing::WithParamInterface<std::tuple<const Backend*, int>> {
protected:
    void SetUp() override { Open(*std::get<0>(GetParam()), std::get<1>(GetParam())); }
};

TEST_P(SurfaceAtDepth, ClearScreenFillsTheFrameThatFlipShows) {
    for (std::int32_t colour : {kBlue, kYellow, kGrey}) {
        surface->ClearScreen(colour);
        surface->Flip();
        for (const auto& [x, y] : {std::pair{0, 0}, {63, 0}, {0, 47}, {63, 47}, {31, 20}}) {
            EXPECT_TRUE(PixelShows(x, y, colour)) << x << "," << y << ": " << Pixel(x, y);
        }
    }
    // What is drawn after the last Flip shows only with the next one.
    surface->ClearScreen(kRed);
    // Grey is the last colour the loop flipped; the red just cleared must not show yet.
    EXPECT_TRUE(PixelShows(31, 20, kGrey));
    surface->Flip();
    EXPECT_TRUE(PixelShows(31, 20, kRed));
}

TEST_P(SurfaceAtDepth, ScaledSpritesGrowAboutTheirTopLeftCorner) {
    for (int bpp : {8, 24}) {
        const std::string file = "pic" + std::to_string(bpp) + ".bmp";
        WriteFile(file, MakeBmp(kColours, bpp));
        const SpriteId s = Load(file, kTransparentKey, 10, 12);
        for (int times : {2, 3}) {
            SCOPED_TRACE(file + " at " + std::to_string(times) + " times its size");
            surface->SetSpriteScale(s, kScaleUnit * times);
            Show({s});
            ExpectGridAt(kColours, 10, 12, kMagenta, times);
            EXPECT_TRUE(PixelShows(10 + 4 * times, 12, kGrey));
            EXPECT_TRUE(PixelShows(10, 12 + 2 * times, kGrey));
        }
        // Back to the unit: the picture's own size at the same corner.
        surface->SetSpriteScale(s, kScaleUnit);
        Show({s});
        ExpectGridAt(kColours, 10, 12, kMagenta);
        EXPECT_TRUE(PixelShows(15, 12, kGrey));
    }
}

TEST_P(SurfaceAtDepth, MovedSpriteLeavesNoTrail) {
    WriteFile("pic.bmp", MakeBmp(kColours, 24));
    const SpriteId s = Load("pic.bmp", kOpaque, 10, 12);
    Show({s});
    EXPECT_TRUE(PixelShows(10, 12, kMagenta));
    surface->MoveSpriteX(s, 1);
    surface->MoveSpriteY(s, 1);  // up
    Show({s});
    EXPECT_TRUE(PixelShows(10, 12, kGrey));
    EXPECT_TRUE(PixelShows(11, 11, kMagenta));
    EXPECT_TRUE(PixelShows(11, 12, kWhite));
    EXPECT_TRUE(PixelShows(10, 13, kGrey));
}

// Frames kept up to date part by part against frames composed whole: keyed
// figures with ragged rows and holes that fly across the edge, bounce, step
// and scale over the backdrop must give the same pixels either way.
TEST_P(SurfaceAtDepth, FramesKeptUpToDateEqualFramesComposedWhole) {
    ComposingSurface whole(
        backend_->MakeRenderer(),
        [this](const std::string& path) { return (dir_ / path.substr(path.find_last_of('\\') + 1)).string(); },
        [this] { return now; });
    ASSERT_TRUE(whole.OpenSession(64, 48, depth_, ""));
    const std::int32_t colours[] = {kRed, kGreen, kBlue, kWhite, kYellow, kBlack};
    for (int f = 0; f < 3; ++f) {
        Grid figure(36, std::vector<std::int32_t>(11, kMagenta));  // tall enough to be damaged in bands
        for (int r = 1; r < 35; ++r) {
            for (int c = 1 + (r * 3 + f) % 4; c < 10 - (r + 2 * f) % 3; ++c) {
                if ((r + c + f) % 5 != 0) figure[r][c] = colours[(r * 7 + c + f) % 6];
            }
        }
        WriteFile("fig" + std::to_string(f) + ".bmp", MakeBmp(figure, 24));
    }
    const SpriteId wholeBack = whole.CreateSprite();
    whole.LoadSpriteFrame(wholeBack, FrameNumber{1}, "C:\\Corvantis\\Gravewaltz\\back.bmp", kOpaque);
    ASSERT_EQ(wholeBack, back);
    std::vector<SpriteId> sprites;
    for (int i = 0; i < 4; ++i) {
        SpriteId s{};
        for (ComposingSurface* on : {surface.get(), &whole}) {
            s = on->CreateSprite();
            for (int f = 1; f <= 3; ++f) {
                on->LoadSpriteFrame(s, FrameNumber{f},
                                    "C:\\Corvantis\\Gravewaltz\\fig" + std::to_string((f + i) % 3) + ".bmp",
                                    kTransparentKey);
            }
            on->SetSpriteX(s, 5 + 14 * i);
            on->SetSpriteY(s, 4 + 9 * i);
        }
        sprites.push_back(s);
    }
    for (int frame = 0; frame < 40; ++frame) {
        for (ComposingSurface* on : {surface.get(), &whole}) {
            on->MoveSpriteX(sprites[0], -2);  // flies across the left edge and comes back
            if (on->GetSpriteX(sprites[0]) < -12) on->SetSpriteX(sprites[0], 60);
            on->MoveSpriteX(sprites[1], frame % 10 < 5 ? 1 : -1);
            on->MoveSpriteY(sprites[1], frame % 8 < 4 ? 1 : -1);
            if (frame % 3 == 0) on->NextFrame(sprites[2]);
            on->SetSpriteScale(sprites[3], kScaleUnit / 2 + 9 * frame);
            on->ClearScreen(0);
            on->DrawSprite(back);
            for (SpriteId s : sprites) on->DrawSprite(s);
            if (on == &whole) whole.InvalidateAll();
            on->Flip();
        }
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) {
                ASSERT_EQ(Pixel(x, y), backend_->ReadPixel(whole.GetRenderer(), x, y))
                    << "frame " << frame << " at " << x << "," << y;
            }
        }
    }
}

TEST_P(SurfaceAtDepth, TextIsDrawnInItsColour) {
    surface->ClearScreen(0);
    surface->DrawSprite(back);
    surface->SetFont("Arial", 30, 30, false, false, false);
    surface->DrawText("WWW", 2, 2, kYellow);
    surface->Flip();
    // Counts pixels instead of testing fixed places, because the shape of the letters depends on
    // the font the system supplies.
    int yellow = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) yellow += PixelShows(x, y, kYellow) ? 1 : 0;
    }
    EXPECT_GT(yellow, 50);
    // The text starts at 2,2, so nothing may be drawn above and to the left of it.
    EXPECT_TRUE(PixelShows(1, 1, kGrey));
}

INSTANTIATE_TEST_SUITE_P(Backends, SurfaceAtDepth,
                         ::testing::Combine(::testing::ValuesIn(DrawingBackends()), ::testing::ValuesIn(kDepths)),
                         ParamName{});

// ---- every kind of BMP file -------------------------------------------------------

// Files stored bottom row first, as BMP files mostly are, and the kinds
// that may be stored top row first (a negative height) stored that way too.
struct BmpKind {
    // One way of storing a picture; the name labels it in test output.
    const char* name;
    const Grid* grid;
    int bpp;
    Coding coding;
    bool topDown;
    // GoogleTest finds this through the argument's type when it prints a parameter. Without it,
    // the struct would be shown as raw bytes.
    friend void PrintTo(const BmpKind& c, std::ostream* os) { *os << c.name; }
};

// The one-bit kinds have a grid of their own, as one bit can tell just two colours apart. The
// run-length kinds appear bottom-up alone.
const BmpKind kKinds[] = {
    {"bpp1", &kTwoColours, 1, Coding::Rgb, false},
    {"bpp4", &kColours, 4, Coding::Rgb, false},
    {"bpp8", &kColours, 8, Coding::Rgb, false},
    {"rle8", &kColours, 8, Coding::Rle8, false},
    {"rle4", &kColours, 4, Coding::Rle4, false},
    {"bpp16", &kColours, 16, Coding::Rgb, false},
    {"bpp24", &kColours, 24, Coding::Rgb, false},
    {"bpp32", &kColours, 32, Coding::Rgb, false},
    {"bpp1_top_down", &kTwoColours, 1, Coding::Rgb, true},
    {"bpp4_top_down", &kColours, 4, Coding::Rgb, true},
    {"bpp8_top_down", &kColours, 8, Coding::Rgb, true},
    {"bpp16_top_down", &kColours, 16, Coding::Rgb, true},
    {"bpp24_top_down", &kColours, 24, Coding::Rgb, true},
    {"bpp32_top_down", &kColours, 32, Coding::Rgb, true},
};

class SurfaceBmpKinds : public SurfaceTest,
                        public ::testing::WithParamInterface<std::tuple<const Backend*, BmpKind, int>> {
protected:
    // The depth is the third item of this tuple, after the kind of file, unlike in SurfaceAtDepth.
    void SetUp() override { Open(*std::get<0>(GetParam()), std::get<2>(GetParam())); }
};

TEST_P(SurfaceBmpKinds, DrawOpaqueAndKeyed) {
    const BmpKind& c = std::get<1>(GetParam());
    const int width = static_cast<int>((*c.grid)[0].size());
    WriteFile("pic.bmp", MakeBmp(*c.grid, c.bpp, c.coding, c.topDown));
    const SpriteId opaque = Load("pic.bmp", kOpaque, 3, 4);
    const SpriteId keyed = Load("pic.bmp", kTransparentKey, 20, 30);
    Show({opaque, keyed});
    ExpectGridAt(*c.grid, 3, 4, -1);
    ExpectGridAt(*c.grid, 20, 30, kMagenta);  // the corner's colour lets the backdrop show through
    EXPECT_TRUE(PixelShows(2, 4, kGrey));
    EXPECT_TRUE(PixelShows(3 + width, 4, kGrey));
    EXPECT_TRUE(PixelShows(20 + width, 30, kGrey));
}

INSTANTIATE_TEST_SUITE_P(Backends, SurfaceBmpKinds,
                         ::testing::Combine(::testing::ValuesIn(DrawingBackends()), ::testing::ValuesIn(kKinds),
                                            ::testing::ValuesIn(kDepths)),
                         ParamName{});

// ---- files that draw nothing --------------------------------------------------------

class SurfaceBadFiles : public SurfaceTest, public ::testing::WithParamInterface<std::tuple<const Backend*, BadFile>> {
protected:
    // The depth is fixed, so the tuple varies the back end and the bad file alone.
    void SetUp() override { Open(*std::get<0>(GetParam()), 32); }
};

TEST_P(SurfaceBadFiles, GiveAnEmptyFrameAndOneLine) {
    const BadFile& c = std::get<1>(GetParam());
    WriteFile("bad.bmp", c.make());
    ::testing::internal::CaptureStderr();
    const SpriteId s = Load("bad.bmp", kTransparentKey, 3, 4);
    const std::string err = ::testing::internal::GetCapturedStderr();
    Show({s});
    ExpectOnlyBackdrop();
    // Where a small picture would show.
    for (int y = 4; y < 6; ++y) {
        for (int x = 3; x < 8; ++x) EXPECT_TRUE(PixelShows(x, y, kGrey)) << x << "," << y << ": " << Pixel(x, y);
    }
    EXPECT_THAT(err, HasSubstr("bad.bmp: " + std::string(c.reason)));
    EXPECT_EQ(Lines(err), 1) << err;
}

INSTANTIATE_TEST_SUITE_P(Backends, SurfaceBadFiles,
                         ::testing::Combine(::testing::ValuesIn(DrawingBackends()), ::testing::ValuesIn(kBadFiles)),
                         ParamName{});

// ---- one session of 32 bits a pixel -------------------------------------------------

class SurfaceContract : public SurfaceTest, public ::testing::WithParamInterface<const Backend*> {
protected:
    void SetUp() override { Open(*GetParam(), 32); }
};

TEST_P(SurfaceContract, AMissingFileOrAFolderGivesAnEmptyFrameAndOneLine) {
    std::filesystem::create_directory(dir_ / "folder.bmp");
    const struct {
        const char* name;
        const char* line;  // what the line says
    } cases[] = {
        {"nothere.bmp", "C:\\Corvantis\\Gravewaltz\\nothere.bmp"},
        {"folder.bmp", "folder.bmp: is not a file"},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        const SpriteId s = Load(c.name, kTransparentKey, 3, 4);
        const std::string err = ::testing::internal::GetCapturedStderr();
        Show({s});
        EXPECT_EQ(Pixel(3, 4), kGrey) << c.name;
        EXPECT_THAT(err, HasSubstr(c.line));
        EXPECT_EQ(Lines(err), 1) << err;
    }
}

// Pictures small enough one by one still cannot make the session decode
// more than the pack may have in all; a new session starts afresh.
TEST_P(SurfaceContract, ThePicturesOfASessionHaveAPixelLimitInAll) {
    constexpr int kEach = 2048;  // the largest picture taken
    const int taken = static_cast<int>(kMaxPackPixels / (kEach * kEach));
    // Frames that name one file share its picture, so each frame here has a
    // file of its own.
    const auto name = [](int i) { return "large" + std::to_string(i) + ".bmp"; };
    for (int i = 0; i < taken + 1; ++i) WriteFile(name(i), Claiming(8, Coding::Rle8, kEach, kEach));
    for (int round = 0; round < 2; ++round) {
        surface->CloseSession();
        ASSERT_TRUE(surface->OpenSession(64, 48, 16, ""));  // 2 bytes a pixel: half the memory
        ::testing::internal::CaptureStderr();
        std::vector<SpriteId> sprites;
        for (int i = 0; i < taken + 1; ++i) sprites.push_back(Load(name(i), kOpaque, 0, 0));
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(Lines(err), 1) << err;
        EXPECT_THAT(err, HasSubstr(name(taken) + ": would take the pictures past the"));
        EXPECT_NE(surface->Book().CurrentPicture(sprites.front()), kNoPicture);
        EXPECT_NE(surface->Book().CurrentPicture(sprites[static_cast<std::size_t>(taken) - 1]), kNoPicture);
        EXPECT_EQ(surface->Book().CurrentPicture(sprites.back()), kNoPicture);
    }
}

TEST_P(SurfaceContract, RunsEndingEarlyDoNotCrash) {
    // A run-length picture whose runs stop before its rows do.
    auto file = MakeBmp(kColours, 8, Coding::Rle8);
    file.resize(file.size() - 8);
    WriteFile("short.bmp", file);
    ::testing::internal::CaptureStderr();
    const SpriteId s = Load("short.bmp", kOpaque, 3, 4);
    ::testing::internal::GetCapturedStderr();
    Show({s});
    EXPECT_EQ(Pixel(40, 40), kGrey);
}

TEST_P(SurfaceContract, OddScalesAndPositionsDoNotCrash) {
    WriteFile("pic.bmp", MakeBmp(kColours, 24));
    const SpriteId s = Load("pic.bmp", kTransparentKey, 10, 12);
    for (std::int32_t scale : {0, -256, 1, 119, 311, 100000, INT32_MAX}) {
        for (std::int32_t x : {-100000, -3, 60, INT32_MAX}) {
            surface->SetSpriteScale(s, scale);
            surface->SetSpriteX(s, x);
            Show({s});
        }
    }
    surface->SetSpriteScale(s, 0);
    surface->SetSpriteX(s, 10);
    Show({s});
    EXPECT_EQ(Pixel(11, 12), kGrey);
}

// Texts that are empty, huge, not UTF-8 or full of control characters, at
// absurd sizes and places: an empty text or one placed far outside draws
// nothing, and the surface draws text as before afterwards, also in a face
// that no machine has.
TEST_P(SurfaceContract, OddTextsDrawNothingOutsideAndLeaveTextWorking) {
    const auto reds = [this] {
        int n = 0;
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) n += PixelShows(x, y, kRed) ? 1 : 0;
        }
        return n;
    };
    const std::vector<std::string> texts = {"",
                                            std::string(100000, 'W'),
                                            "\xFF\xFE\xC0\xAF",
                                            std::string("\x01\x02\n\t\0x", 6),
                                            "\xF0\x9F\x8E\x83 \xE2\x98\xA0",
                                            std::string(5000, '\x7F'),
                                            "\xED\xA0\x80\xF4\x90\x80\x80"};
    for (std::int32_t size : {0, 1, -38, 46, 100000}) {
        surface->SetFont("Arial", size, 30, false, false, false);
        for (const std::string& text : texts) {
            for (std::int32_t x : {-5000, -1, 5, 63, 64, INT32_MIN, INT32_MAX}) {
                surface->ClearScreen(0);
                surface->DrawSprite(back);
                surface->DrawText(text, x, x / 2, kRed);
                surface->Flip();
                if (text.empty() || x == INT32_MIN || x == INT32_MAX) {
                    ASSERT_EQ(reds(), 0) << "size " << size << ", x " << x << ", " << text.size() << " bytes";
                }
            }
        }
    }
    for (const char* face : {"Arial", "No Such Face At All"}) {
        surface->SetFont(face, 30, 30, true, true, true);
        surface->ClearScreen(0);
        surface->DrawSprite(back);
        surface->DrawText("WWW", 2, 2, kRed);
        surface->Flip();
        EXPECT_GT(reds(), 50) << face;
    }
}

TEST_P(SurfaceContract, OnlyTheSaversDepthsOpen) {
    surface->CloseSession();
    // Each call after the first meets a session that is already open, so reopening at another
    // depth without CloseSession has to work too.
    for (int bits : kDepths) EXPECT_TRUE(surface->OpenSession(1024, 768, bits, "")) << bits;
    // The size is the one accepted above, so the depth alone is the cause of the refusal.
    for (int bits : {0, 8, 64}) EXPECT_FALSE(surface->OpenSession(1024, 768, bits, "")) << bits;
}

// The parameter is a bare back end here, not a tuple; ParamName serves both forms.
INSTANTIATE_TEST_SUITE_P(Backends, SurfaceContract, ::testing::ValuesIn(DrawingBackends()), ParamName{});

}  // namespace
}  // namespace gw::contract

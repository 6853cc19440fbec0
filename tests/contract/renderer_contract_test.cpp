// The drawing back end under the composing surface, as every back end
// fills it: picture sizes, the clip, text inside its measured box, and
// pictures refused with a reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>

#include "components/renderer.h"
#include "components/sprite_surface.h"
#include "tests/contract/backend.h"
#include "tests/contract/bad_bmp_files.h"
#include "tests/contract/bmp_files.h"
#include "tests/files.h"
#include "tests/temp_folder.h"

namespace gw::contract {
namespace {

namespace fs = std::filesystem;

// Drives a Renderer directly on a 64 x 48 buffer, reading the result back pixel by pixel. Each
// derived fixture's SetUp calls Open with a back end and a depth, which must come before Pixel or
// ExpectPixel because both use the back end, and the latter also the tolerance, stored there.
// Pictures reach the renderer as files written to a temporary folder, and failures come back as an
// id of kNoPicture plus a text.
class RendererTest : public ::testing::Test {
protected:
    void Open(const Backend& backend, int depth) {
        backend_ = &backend;
        depth_ = depth;
        tolerance_ = backend.Tolerance(depth);
        renderer = backend.MakeRenderer();
        // A fatal failure here, reached through SetUp, keeps the test body from running, so tests
        // may take an open renderer for granted.
        ASSERT_TRUE(renderer->Open(64, 48, depth));
    }
    void TearDown() override {
        // TearDown runs even after a failed SetUp, so the renderer may not have been made yet.
        if (renderer) renderer->Close();
    }
    std::int32_t Pixel(int x, int y) const { return backend_->ReadPixel(*renderer, x, y); }
    void ExpectPixel(int x, int y, std::int32_t colour) const {
        EXPECT_TRUE(Shows(Pixel(x, y), colour, depth_, tolerance_))
            << x << "," << y << ": " << Pixel(x, y) << ", not " << colour;
    }

    TempFolder temp{"gw_contract"};
    // Initialised from temp, so temp has to be declared before it.
    const fs::path& folder = temp.path();
    const Backend* backend_ = nullptr;
    int depth_ = 32;
    int tolerance_ = 0;
    std::unique_ptr<Renderer> renderer;
};

const int kFileBits[] = {8, 24};

// The tuple holds back end, session depth and bits of the file; Combine below must list its
// generators in that order.
class RendererPictures : public RendererTest,
                         public ::testing::WithParamInterface<std::tuple<const Backend*, int, int>> {
protected:
    void SetUp() override { Open(*std::get<0>(GetParam()), std::get<1>(GetParam())); }
    // A 4 x 2 opaque picture: the key colour in the top-left corner and one
    // more corner, red and green elsewhere.
    PictureId Picture() {
        const fs::path path = folder / "picture.bmp";
        WriteBytes(
            path, MakeBmp({{kMagenta, kRed, kGreen, kMagenta}, {kRed, kRed, kGreen, kGreen}}, std::get<2>(GetParam())));
        std::string error;
        // Loaded opaque, so the magenta corners are drawn as a colour and can be checked.
        const PictureId id = renderer->LoadPicture(path.string(), false, error);
        EXPECT_NE(id, kNoPicture) << error;
        return id;
    }
};

TEST_P(RendererPictures, TheClipHoldsEveryDraw) {
    const PictureId picture = Picture();
    EXPECT_EQ(renderer->SizeOf(picture).w, 4);
    EXPECT_EQ(renderer->SizeOf(picture).h, 2);
    renderer->FillRect(Box{0, 0, 64, 48}, kBlue);
    // The clip ends before column 11: column 10 is drawn and column 11 keeps the blue. The picture
    // placed at x = 10 therefore shows its first column alone.
    renderer->SetClip(Box{0, 0, 11, 48});
    renderer->FillRect(Box{5, 5, 20, 20}, kGreen);
    renderer->DrawPicture(picture, 10, 30, kScaleUnit);
    ExpectPixel(10, 5, kGreen);
    ExpectPixel(11, 5, kBlue);
    ExpectPixel(10, 30, kMagenta);
    ExpectPixel(11, 30, kBlue);
    // Drawing outside the buffer is cut, not written past it.
    renderer->SetClip(Box{0, 0, 64, 48});
    // At four times its size the picture is 16 x 8, of which just columns 62 and 63 of row 47 lie
    // in the buffer.
    renderer->DrawPicture(picture, 62, 47, kScaleUnit * 4);
    // Buffer pixel 0,0 takes picture column 0 + 3 and row 0 + 1, the green corner; buffer column 1
    // would need column 4, which does not exist, so it stays blue.
    renderer->DrawPicture(picture, -3, -1, kScaleUnit);
    ExpectPixel(0, 0, kGreen);  // the picture's last pixel
    ExpectPixel(1, 0, kBlue);
}

INSTANTIATE_TEST_SUITE_P(Backends, RendererPictures,
                         ::testing::Combine(::testing::ValuesIn(DrawingBackends()), ::testing::ValuesIn(kDepths),
                                            ::testing::ValuesIn(kFileBits)),
                         ParamName{});

class RendererAtDepth : public RendererTest, public ::testing::WithParamInterface<std::tuple<const Backend*, int>> {
protected:
    void SetUp() override { Open(*std::get<0>(GetParam()), std::get<1>(GetParam())); }
};

TEST_P(RendererAtDepth, TextStaysInsideItsMeasuredBox) {
    renderer->FillRect(Box{0, 0, 64, 48}, 0);
    const FontId font = renderer->SelectFont(FontRequest{"Arial", 20, false, false, false, false});
    ASSERT_NE(font, kNoFont);
    // Asking again for the same font must give the same id.
    EXPECT_EQ(renderer->SelectFont(FontRequest{"Arial", 20, false, false, false, false}), font);
    const PictureSize size = renderer->MeasureText(font, "Wg");
    EXPECT_GT(size.w, 10);
    EXPECT_GE(size.h, 20);
    renderer->DrawText(font, "Wg", 5, 5, 0xFFFFFF);
    int inside = 0, outside = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            // White on black, so anything but 0 counts as lit, including the grey of smoothed
            // edges.
            const bool lit = Pixel(x, y) != 0;
            // The box is half open: with a width of 30 it covers columns 5 to 34.
            const bool in = x >= 5 && x < 5 + size.w && y >= 5 && y < 5 + size.h;
            (in ? inside : outside) += lit ? 1 : 0;
        }
    }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
}

// Every file that draws nothing, and one missing: no picture, and a reason
// of one line.
TEST_P(RendererAtDepth, UnreadablePicturesAreRefusedWithAReason) {
    for (const BadFile& c : kBadFiles) {
        WriteBytes(folder / "bad.bmp", c.make());
        std::string error;
        EXPECT_EQ(renderer->LoadPicture((folder / "bad.bmp").string(), true, error), kNoPicture) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.name << ": " << error;
        // An empty reason means that the wording is left to the back end; the checks above still
        // apply.
        if (*c.reason != '\0') {
            EXPECT_EQ(error, c.reason) << c.name;
        }
    }
    std::string error;
    EXPECT_EQ(renderer->LoadPicture((folder / "missing.bmp").string(), true, error), kNoPicture);
    EXPECT_FALSE(error.empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, RendererAtDepth,
                         ::testing::Combine(::testing::ValuesIn(DrawingBackends()), ::testing::ValuesIn(kDepths)),
                         ParamName{});

}  // namespace
}  // namespace gw::contract

// The SDL compositing without a window, in what only the Linux back end
// does: 24-bit pictures read without SDL's decoder and only when first
// drawn, pictures named by something other than a file, and the frame saved
// as a picture file. What every back end draws is checked by the contract
// suite (tests/contract/).
#include "platform/linux/headless_surface.h"
#include "tests/contract/bmp_files.h"
#include "tests/files.h"
#include "tests/temp_folder.h"

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

namespace gw {
namespace {

using ::testing::HasSubstr;
using namespace contract;

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        surface = CreateHeadlessSurface(nullptr, nullptr);
        ASSERT_TRUE(surface->OpenSession(64, 48, 32, ""));
    }
    // A sprite of one picture file at x, y.
    SpriteId Load(const std::string& name, std::int32_t transparency, std::int32_t x, std::int32_t y) {
        const SpriteId s = surface->CreateSprite();
        surface->LoadSpriteFrame(s, FrameNumber{1}, (dir_ / name).string(), transparency);
        surface->SetSpriteX(s, x);
        surface->SetSpriteY(s, y);
        return s;
    }
    // A frame cleared to grey with the sprites drawn over it.
    void Show(std::initializer_list<SpriteId> sprites) {
        surface->ClearScreen(kGrey);
        for (SpriteId s : sprites) surface->DrawSprite(s);
        surface->Flip();
    }

    TempFolder folder_{"gw_surface"};
    const std::filesystem::path& dir_ = folder_.path();
    std::unique_ptr<HeadlessSurface> surface;
};

TEST_F(HeadlessTest, APipeNamedLikeAPictureIsNotAFile) {
    const std::string pipe = (dir_ / "pipe.bmp").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    ::testing::internal::CaptureStderr();
    const SpriteId s = surface->CreateSprite();
    surface->LoadSpriteFrame(s, FrameNumber{1}, pipe, kTransparentKey);
    surface->SetSpriteX(s, 3);
    surface->SetSpriteY(s, 4);
    const std::string err = ::testing::internal::GetCapturedStderr();
    Show({s});
    EXPECT_EQ(surface->ReadPixel(3, 4), kGrey);
    EXPECT_THAT(err, HasSubstr("pipe.bmp: is not a file"));
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// Pictures of 24 bits a pixel are read without SDL's decoder, which still
// reads those of 32: both must draw alike at every depth, colours a shade
// off the key (the same colour at 16 bits) and runs of every length and
// place included.
TEST_F(HeadlessTest, TwentyFourBitPicturesDrawAsSdlDecodesThem) {
    constexpr int kWidth = 37;  // two blocks of sixteen pixels and a rest
    Grid grid(5, std::vector<std::int32_t>(kWidth, kMagenta));
    std::uint32_t seed = 7;
    for (auto& row : grid) {
        for (int x = 1; x < kWidth;) {
            seed = seed * 1103515245u + 12345u;
            const int length = 1 + static_cast<int>((seed >> 16) % 19);
            const int kind = static_cast<int>((seed >> 8) % 3);
            const int shade = 1 + static_cast<int>((seed >> 4) % 7);
            for (int i = 0; i < length && x < kWidth; ++i, ++x) {
                if (kind == 1) row[static_cast<std::size_t>(x)] = Rgb(255 - shade, shade, 255 - i % 8);
                if (kind == 2)
                    row[static_cast<std::size_t>(x)] = static_cast<std::int32_t>((seed * (x + 1)) & 0xFFFFFF);
            }
        }
    }
    WriteBytes(dir_ / "up.bmp", MakeBmp(grid, 24));
    WriteBytes(dir_ / "down.bmp", MakeBmp(grid, 24, Coding::Rgb, true));
    WriteBytes(dir_ / "sdl.bmp", MakeBmp(grid, 32));
    for (int depth : {16, 24, 32}) {
        SCOPED_TRACE(depth);
        surface->CloseSession();
        ASSERT_TRUE(surface->OpenSession(64, 48, depth, ""));
        Show({Load("up.bmp", kTransparentKey, 0, 0), Load("down.bmp", kTransparentKey, 0, 8),
              Load("sdl.bmp", kTransparentKey, 0, 16)});
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const std::int32_t want = surface->ReadPixel(x, y + 16);
                ASSERT_EQ(surface->ReadPixel(x, y), want) << x << "," << y;
                ASSERT_EQ(surface->ReadPixel(x, y + 8), want) << x << "," << y;
            }
        }
    }
}

// A picture's pixels may be read only when it is first drawn: they come
// from the file as it was opened when the picture was loaded. One cut short
// in between is left out, and said so once.
TEST_F(HeadlessTest, PicturesDrawTheFileTheyWereLoadedFrom) {
    WriteBytes(dir_ / "gone.bmp", MakeBmp(kColours, 24));
    WriteBytes(dir_ / "cut.bmp", MakeBmp(kColours, 24));
    const SpriteId gone = Load("gone.bmp", kTransparentKey, 3, 4);
    const SpriteId cut = Load("cut.bmp", kTransparentKey, 20, 30);
    std::filesystem::remove(dir_ / "gone.bmp");
    std::filesystem::resize_file(dir_ / "cut.bmp", 60);
    ::testing::internal::CaptureStderr();
    Show({gone, cut});
    Show({gone, cut});
    const std::string err = ::testing::internal::GetCapturedStderr();
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 4; ++c) {
            const std::int32_t want = kColours[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            EXPECT_EQ(surface->ReadPixel(3 + c, 4 + r), want == kMagenta ? kGrey : want) << c << "," << r;
            EXPECT_EQ(surface->ReadPixel(20 + c, 30 + r), kGrey) << c << "," << r;
        }
    }
    EXPECT_THAT(err, HasSubstr("cut.bmp"));
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(HeadlessTest, SavesThePresentedFrameAsPng) {
    surface->ClearScreen(0);
    surface->Flip();
    const auto file = dir_ / "frame.png";
    ASSERT_TRUE(surface->SavePng(file.string()));
    std::ifstream in(file, std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
}

}  // namespace
}  // namespace gw

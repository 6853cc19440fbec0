// The SDL compositing without a window, in what only the Linux back end
// does: pictures named by something other than a file, and the frame saved
// as a picture file. What every back end draws is checked by the contract
// suite (tests/contract/).
#include "platform/linux/headless_surface.h"
#include "tests/contract/bmp_files.h"
#include "tests/temp_folder.h"

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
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
    // A frame cleared to grey with the sprite drawn over it.
    void Show(std::int32_t sprite) {
        surface->ClearScreen(kGrey);
        surface->DrawSprite(sprite);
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
    const std::int32_t s = surface->CreateSprite();
    surface->LoadSpriteFrame(s, 1, pipe, kTransparentKey);
    surface->SetSpriteX(s, 3);
    surface->SetSpriteY(s, 4);
    const std::string err = ::testing::internal::GetCapturedStderr();
    Show(s);
    EXPECT_EQ(surface->ReadPixel(3, 4), kGrey);
    EXPECT_THAT(err, HasSubstr("pipe.bmp: is not a file"));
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

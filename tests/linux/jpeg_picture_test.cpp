// The preview picture decoded by the program's own JPEG reader: pixel for
// pixel what SDL_image makes of it, and damaged data refused.
#include "platform/linux/jpeg_picture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "startup/preview_picture.h"

namespace gw {
namespace {

// The match is exact, with no tolerance for rounding, so a change to the decoder's arithmetic or
// its colour upsampling can fail here though the picture looks the same.
TEST(JpegPicture, ThePreviewDecodesAsSdlImageDecodesIt) {
    const std::vector<std::uint8_t> jpeg = PreviewPicture();
    ASSERT_FALSE(jpeg.empty());
    RgbPicture picture;
    std::string error;
    ASSERT_TRUE(DecodeJpeg(jpeg, picture, error)) << error;
    EXPECT_EQ(picture.width, 153);
    EXPECT_EQ(picture.height, 115);

    // The final 1 lets SDL_image close the stream. The stream reads straight from jpeg, which must
    // stay alive until the load is done.
    SDL_Surface* decoded = IMG_Load_RW(SDL_RWFromConstMem(jpeg.data(), int(jpeg.size())), 1);
    ASSERT_NE(decoded, nullptr) << IMG_GetError();
    // This format holds a pixel as one 32-bit number with red in bits 16 to 23, so the shifts
    // below work in either byte order.
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(decoded);
    ASSERT_NE(rgb, nullptr);
    ASSERT_EQ(rgb->w, picture.width);
    ASSERT_EQ(rgb->h, picture.height);
    int differ = 0;
    for (int y = 0; y < rgb->h; ++y) {
        // Rows lie pitch bytes apart, which may be more than the pixels need, so the step is made
        // in bytes before the cast.
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(rgb->pixels) +
                                                                 std::ptrdiff_t(y) * rgb->pitch);
        for (int x = 0; x < rgb->w; ++x) {
            // Our rows have no padding: with width 153, pixel (2, 1) starts at (153 + 2) * 3 =
            // 465.
            const std::uint8_t* ours = picture.rgb.data() + (std::size_t(y) * std::size_t(picture.width) + x) * 3;
            const std::uint32_t theirs = row[x];
            if (ours[0] != ((theirs >> 16) & 0xFF) || ours[1] != ((theirs >> 8) & 0xFF) || ours[2] != (theirs & 0xFF)) {
                // Counted, since a check per pixel could print 17,595 failures.
                ++differ;
            }
        }
    }
    SDL_FreeSurface(rgb);
    EXPECT_EQ(differ, 0);
}

TEST(JpegPicture, DamagedDataIsRefused) {
    const std::vector<std::uint8_t> jpeg = PreviewPicture();
    // Makes sure that half of the data is still a good piece of a picture and not just a few
    // bytes.
    ASSERT_GT(jpeg.size(), 200u);
    const std::vector<std::vector<std::uint8_t>> cases = {
        {},                                                  // nothing
        {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'},  // another format
        std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(jpeg.size() / 2)),  // cut short
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // A new picture for each case, so the checks for width 0 and no pixels show that a refused
        // decode leaves nothing behind.
        RgbPicture picture;
        std::string error;
        EXPECT_FALSE(DecodeJpeg(cases[i], picture, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(picture.width, 0);
        EXPECT_TRUE(picture.rgb.empty());
    }
}

}  // namespace
}  // namespace gw

// The SDL compositing without a window: pictures of every common BMP kind,
// damaged files, colour keys, scaling and text, checked pixel by pixel.
// The BMP fixtures are written by the tests themselves.
#include "platform/linux/headless_surface.h"
#include "components/bmp_header.h"
#include "tests/files.h"
#include "tests/temp_folder.h"

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace gw {
namespace {

using ::testing::HasSubstr;

constexpr std::int32_t Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

constexpr std::int32_t kMagenta = Rgb(255, 0, 255);
constexpr std::int32_t kRed = Rgb(255, 0, 0);
constexpr std::int32_t kGreen = Rgb(0, 255, 0);
constexpr std::int32_t kBlue = Rgb(0, 0, 255);
constexpr std::int32_t kWhite = Rgb(255, 255, 255);
constexpr std::int32_t kBlack = Rgb(0, 0, 0);
constexpr std::int32_t kYellow = Rgb(255, 255, 0);
constexpr std::int32_t kGrey = Rgb(128, 128, 128);

// Each channel within `tolerance` (16 bits a pixel keep only 5 or 6 of 8 bits).
bool Near(std::int32_t got, std::int32_t want, int tolerance) {
    if (got < 0) return false;
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(((got >> shift) & 0xFF) - ((want >> shift) & 0xFF)) > tolerance) return false;
    }
    return true;
}

// A picture as rows of colours, top row first.
using Grid = std::vector<std::vector<std::int32_t>>;

// Four by two; the top-left corner (the key colour) comes back at the right
// end of the bottom row.
const Grid kColours = {{kMagenta, kRed, kGreen, kBlue}, {kWhite, kBlack, kYellow, kMagenta}};
// Two colours only, for one bit a pixel; five wide so rows need padding.
const Grid kTwoColours = {{kMagenta, kWhite, kWhite, kMagenta, kWhite},
                          {kWhite, kMagenta, kWhite, kWhite, kMagenta}};

enum class Coding { Rgb, Rle8, Rle4 };

void Put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// Writes a BMP file (BITMAPINFOHEADER) of the grid at the given depth.
std::vector<std::uint8_t> MakeBmp(const Grid& grid, int bpp, Coding coding = Coding::Rgb,
                                  bool topDown = false) {
    const int height = static_cast<int>(grid.size());
    const int width = static_cast<int>(grid[0].size());
    std::vector<std::int32_t> palette;
    std::map<std::int32_t, int> index;
    if (bpp <= 8) {
        for (const auto& row : grid) {
            for (std::int32_t c : row) {
                if (index.emplace(c, static_cast<int>(palette.size())).second) palette.push_back(c);
            }
        }
    }
    std::vector<std::uint8_t> pixels;
    for (int r = 0; r < height; ++r) {
        const auto& row = grid[static_cast<std::size_t>(topDown ? r : height - 1 - r)];
        if (coding == Coding::Rle8 || coding == Coding::Rle4) {
            // Encoded mode, one run per pixel, then the end of the line.
            for (std::int32_t c : row) {
                const int i = index[c];
                pixels.push_back(1);
                pixels.push_back(static_cast<std::uint8_t>(coding == Coding::Rle4 ? (i << 4) | i : i));
            }
            pixels.push_back(0);
            pixels.push_back(0);
            continue;
        }
        std::vector<std::uint8_t> line;
        int bits = 0;
        std::uint32_t acc = 0;
        for (std::int32_t c : row) {
            const std::uint8_t red = static_cast<std::uint8_t>(c & 0xFF);
            const std::uint8_t green = static_cast<std::uint8_t>((c >> 8) & 0xFF);
            const std::uint8_t blue = static_cast<std::uint8_t>((c >> 16) & 0xFF);
            switch (bpp) {
            case 1: case 4: case 8:
                acc = (acc << bpp) | static_cast<std::uint32_t>(index[c]);
                bits += bpp;
                if (bits == 8) {
                    line.push_back(static_cast<std::uint8_t>(acc));
                    acc = 0;
                    bits = 0;
                }
                break;
            case 16:  // X1R5G5B5
                Put16(line, static_cast<std::uint32_t>(((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3)));
                break;
            case 24:
                line.insert(line.end(), {blue, green, red});
                break;
            case 32:
                line.insert(line.end(), {blue, green, red, 0});
                break;
            }
        }
        if (bits > 0) line.push_back(static_cast<std::uint8_t>(acc << (8 - bits)));
        while (line.size() % 4 != 0) line.push_back(0);
        pixels.insert(pixels.end(), line.begin(), line.end());
    }
    if (coding != Coding::Rgb) {
        pixels.push_back(0);
        pixels.push_back(1);  // end of the picture
    }
    const std::uint32_t paletteBytes = static_cast<std::uint32_t>(palette.size()) * 4;
    const std::uint32_t offset = 14 + 40 + paletteBytes;
    std::vector<std::uint8_t> file;
    file.push_back('B');
    file.push_back('M');
    Put32(file, offset + static_cast<std::uint32_t>(pixels.size()));
    Put32(file, 0);
    Put32(file, offset);
    Put32(file, 40);
    Put32(file, static_cast<std::uint32_t>(width));
    Put32(file, static_cast<std::uint32_t>(topDown ? -height : height));
    Put16(file, 1);
    Put16(file, static_cast<std::uint32_t>(bpp));
    Put32(file, coding == Coding::Rle8 ? 1u : coding == Coding::Rle4 ? 2u : 0u);
    Put32(file, static_cast<std::uint32_t>(pixels.size()));
    Put32(file, 2835);
    Put32(file, 2835);
    Put32(file, static_cast<std::uint32_t>(palette.size()));
    Put32(file, 0);
    for (std::int32_t c : palette) {
        file.insert(file.end(), {static_cast<std::uint8_t>((c >> 16) & 0xFF), static_cast<std::uint8_t>((c >> 8) & 0xFF),
                                 static_cast<std::uint8_t>(c & 0xFF), 0});
    }
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

// One opaque grey picture the size of the session, to draw behind.
std::vector<std::uint8_t> Backdrop(int w, int h, std::int32_t colour) {
    return MakeBmp(Grid(static_cast<std::size_t>(h), std::vector<std::int32_t>(static_cast<std::size_t>(w), colour)), 24);
}

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Paths of the saver's form map onto the test's folder by file name.
        surface = CreateHeadlessSurface(
            [this](const std::string& path) {
                const auto slash = path.find_last_of('\\');
                return (dir_ / path.substr(slash == std::string::npos ? 0 : slash + 1)).string();
            },
            [this] { return now; });
        ASSERT_TRUE(surface->OpenSession(64, 48, depth(), ""));
        WriteFile("back.bmp", Backdrop(64, 48, kGrey));
        back = surface->CreateSprite();
        surface->LoadSpriteFrame(back, 1, "C:\\Corvantis\\Gravewaltz\\back.bmp", kOpaque);
    }
    void TearDown() override {
        surface.reset();
    }
    virtual int depth() const { return 32; }

    void WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) { WriteBytes(dir_ / name, bytes); }

    std::int32_t Load(const std::string& name, std::int32_t transparency, std::int32_t x, std::int32_t y) {
        const std::int32_t s = surface->CreateSprite();
        surface->LoadSpriteFrame(s, 1, "C:\\Corvantis\\Gravewaltz\\" + name, transparency);
        surface->SetSpriteX(s, x);
        surface->SetSpriteY(s, y);
        return s;
    }

    void Show(std::initializer_list<std::int32_t> sprites) {
        surface->ClearScreen(0);
        surface->DrawSprite(back);
        for (std::int32_t s : sprites) surface->DrawSprite(s);
        surface->Flip();
    }

    // The grid as drawn at x, y; `hidden` marks the see-through colour.
    void ExpectGridAt(const Grid& grid, int x, int y, std::int32_t hidden, int scale = 1) {
        for (std::size_t r = 0; r < grid.size() * static_cast<std::size_t>(scale); ++r) {
            for (std::size_t c = 0; c < grid[0].size() * static_cast<std::size_t>(scale); ++c) {
                const std::int32_t want = grid[r / static_cast<std::size_t>(scale)][c / static_cast<std::size_t>(scale)];
                EXPECT_PRED3(Near, surface->ReadPixel(x + static_cast<int>(c), y + static_cast<int>(r)),
                             want == hidden ? kGrey : want, depth() == 16 ? 8 : 0)
                    << "at column " << c << ", row " << r;
            }
        }
    }

    TempFolder folder_{"gw_surface"};
    const std::filesystem::path& dir_ = folder_.path();
    std::uint32_t now = 0;
    std::unique_ptr<HeadlessSurface> surface;
    std::int32_t back = 0;
};

struct BmpCase {
    const char* name;
    const Grid* grid;
    int bpp;
    Coding coding;
    bool topDown;
    friend void PrintTo(const BmpCase& c, std::ostream* os) { *os << c.name; }
};

class HeadlessBmpKinds : public HeadlessTest, public ::testing::WithParamInterface<BmpCase> {};

TEST_P(HeadlessBmpKinds, DecodesOpaqueAndKeyed) {
    const BmpCase& c = GetParam();
    WriteFile("pic.bmp", MakeBmp(*c.grid, c.bpp, c.coding, c.topDown));
    const std::int32_t opaque = Load("pic.bmp", kOpaque, 3, 4);
    const std::int32_t keyed = Load("pic.bmp", kTransparentKey, 20, 30);
    Show({opaque, keyed});
    ExpectGridAt(*c.grid, 3, 4, -1);
    ExpectGridAt(*c.grid, 20, 30, kMagenta);  // the corner's colour lets the grey show through
    EXPECT_EQ(surface->ReadPixel(2, 4), kGrey);
    EXPECT_EQ(surface->ReadPixel(3 + static_cast<int>((*c.grid)[0].size()), 4), kGrey);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, HeadlessBmpKinds,
    ::testing::Values(BmpCase{"bpp1", &kTwoColours, 1, Coding::Rgb, false},
                      BmpCase{"bpp4", &kColours, 4, Coding::Rgb, false},
                      BmpCase{"bpp8", &kColours, 8, Coding::Rgb, false},
                      BmpCase{"rle8", &kColours, 8, Coding::Rle8, false},
                      BmpCase{"rle4", &kColours, 4, Coding::Rle4, false},
                      BmpCase{"bpp16", &kColours, 16, Coding::Rgb, false},
                      BmpCase{"bpp24", &kColours, 24, Coding::Rgb, false},
                      BmpCase{"bpp32", &kColours, 32, Coding::Rgb, false},
                      BmpCase{"bpp24_top_down", &kColours, 24, Coding::Rgb, true},
                      BmpCase{"bpp8_top_down", &kColours, 8, Coding::Rgb, true}),
    [](const auto& tc) { return std::string(tc.param.name); });

std::vector<std::uint8_t> Truncated() {
    auto b = MakeBmp(kColours, 24);
    b.resize(b.size() - 10);
    return b;
}
std::vector<std::uint8_t> AbsurdWidth() {
    auto b = MakeBmp(kColours, 24);
    b[18] = 0x00, b[19] = 0x00, b[20] = 0x00, b[21] = 0x40;  // 2^30 pixels wide
    return b;
}
std::vector<std::uint8_t> AbsurdHeight() {
    auto b = MakeBmp(kColours, 24);
    b[22] = 0x00, b[23] = 0x00, b[24] = 0x01, b[25] = 0x00;  // 65536 rows
    return b;
}
std::vector<std::uint8_t> NegativeWidth() {
    auto b = MakeBmp(kColours, 24);
    b[18] = 0xFC, b[19] = 0xFF, b[20] = 0xFF, b[21] = 0xFF;
    return b;
}
std::vector<std::uint8_t> OddDepth() {
    auto b = MakeBmp(kColours, 24);
    b[28] = 7;
    return b;
}
std::vector<std::uint8_t> HeaderOnly() {
    auto b = MakeBmp(kColours, 8);
    b.resize(20);
    return b;
}
std::vector<std::uint8_t> NotABmp() {
    const std::string png = "\x89PNG\r\n\x1a\n and then some more bytes of nothing";
    return std::vector<std::uint8_t>(png.begin(), png.end());
}
std::vector<std::uint8_t> RunsPastTheEnd() {
    // A run-length picture whose runs stop before its rows do.
    auto b = MakeBmp(kColours, 8, Coding::Rle8);
    b.resize(b.size() - 8);
    return b;
}

// A picture that claims to be `width` x `height`: run-length pictures keep
// their few runs (the rest of the picture is left unpainted), others get
// every row the size asks for.
std::vector<std::uint8_t> Claiming(int bpp, Coding coding, std::uint32_t width, std::uint32_t height) {
    auto b = MakeBmp(bpp == 1 ? kTwoColours : kColours, bpp, coding);
    auto put = [&b](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put(18, width);
    put(22, height);
    if (coding == Coding::Rgb) {
        const std::size_t offset = b[10] | (b[11] << 8);
        b.resize(offset + ((std::size_t{width} * static_cast<std::size_t>(bpp) + 31) / 32) * 4 * height);
    }
    return b;
}
std::vector<std::uint8_t> Rle8Claiming8192Squared() { return Claiming(8, Coding::Rle8, 8192, 8192); }
std::vector<std::uint8_t> Rle4Claiming8192Squared() { return Claiming(4, Coding::Rle4, 8192, 8192); }
// One row more than 2048 x 2048.
std::vector<std::uint8_t> RgbPastThePixelLimit() { return Claiming(1, Coding::Rgb, 2048, 2049); }

struct BadCase {
    const char* name;
    std::vector<std::uint8_t> (*make)();
    friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
};

class HeadlessBadFiles : public HeadlessTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(HeadlessBadFiles, GiveAnEmptyFrameAndOneLine) {
    WriteFile("bad.bmp", GetParam().make());
    ::testing::internal::CaptureStderr();
    const std::int32_t s = Load("bad.bmp", kTransparentKey, 3, 4);
    const std::string err = ::testing::internal::GetCapturedStderr();
    Show({s});
    for (int y = 0; y < 48; y += 3) {
        for (int x = 0; x < 64; x += 3) ASSERT_EQ(surface->ReadPixel(x, y), kGrey) << x << "," << y;
    }
    EXPECT_THAT(err, HasSubstr("bad.bmp"));
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Files, HeadlessBadFiles,
    ::testing::Values(BadCase{"truncated", Truncated}, BadCase{"absurd_width", AbsurdWidth},
                      BadCase{"absurd_height", AbsurdHeight}, BadCase{"negative_width", NegativeWidth},
                      BadCase{"odd_depth", OddDepth}, BadCase{"header_only", HeaderOnly},
                      BadCase{"not_a_bmp", NotABmp}, BadCase{"empty", [] { return std::vector<std::uint8_t>{}; }},
                      BadCase{"rle8_claiming_8192_by_8192", Rle8Claiming8192Squared},
                      BadCase{"rle4_claiming_8192_by_8192", Rle4Claiming8192Squared},
                      BadCase{"uncompressed_past_the_pixel_limit", RgbPastThePixelLimit}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(HeadlessTest, MissingFileGivesAnEmptyFrameAndOneLine) {
    ::testing::internal::CaptureStderr();
    const std::int32_t s = Load("nothere.bmp", kTransparentKey, 3, 4);
    const std::string err = ::testing::internal::GetCapturedStderr();
    Show({s});
    EXPECT_EQ(surface->ReadPixel(3, 4), kGrey);
    EXPECT_THAT(err, HasSubstr("C:\\Corvantis\\Gravewaltz\\nothere.bmp"));
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

TEST_F(HeadlessTest, AFolderOrPipeNamedLikeAPictureIsNotAFile) {
    std::filesystem::create_directory(dir_ / "folder.bmp");
    ASSERT_EQ(mkfifo((dir_ / "pipe.bmp").c_str(), 0600), 0);
    for (const char* name : {"folder.bmp", "pipe.bmp"}) {
        ::testing::internal::CaptureStderr();
        const std::int32_t s = Load(name, kTransparentKey, 3, 4);
        const std::string err = ::testing::internal::GetCapturedStderr();
        Show({s});
        EXPECT_EQ(surface->ReadPixel(3, 4), kGrey) << name;
        EXPECT_THAT(err, HasSubstr(std::string(name) + ": is not a file")) << name;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

// Pictures small enough one by one still cannot make the session decode
// more than the pack may have in all; a new session starts afresh.
TEST_F(HeadlessTest, ThePicturesOfASessionHaveAPixelLimitInAll) {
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
        std::vector<std::int32_t> sprites;
        for (int i = 0; i < taken + 1; ++i) sprites.push_back(Load(name(i), kOpaque, 0, 0));
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_THAT(err, HasSubstr(name(taken) + ": would take the pictures past the"));
        EXPECT_NE(surface->Book().CurrentPicture(sprites.front()), kNoPicture);
        EXPECT_NE(surface->Book().CurrentPicture(sprites[static_cast<std::size_t>(taken) - 1]), kNoPicture);
        EXPECT_EQ(surface->Book().CurrentPicture(sprites.back()), kNoPicture);
    }
}

// A picture's pixels may be read only when it is first drawn: they come
// from the file as it was opened when the picture was loaded. One cut short
// in between is left out, and said so once.
TEST_F(HeadlessTest, PicturesDrawTheFileTheyWereLoadedFrom) {
    WriteFile("gone.bmp", MakeBmp(kColours, 24));
    WriteFile("cut.bmp", MakeBmp(kColours, 24));
    const std::int32_t gone = Load("gone.bmp", kTransparentKey, 3, 4);
    const std::int32_t cut = Load("cut.bmp", kTransparentKey, 20, 30);
    std::filesystem::remove(dir_ / "gone.bmp");
    std::filesystem::resize_file(dir_ / "cut.bmp", 60);
    ::testing::internal::CaptureStderr();
    Show({gone, cut});
    Show({gone, cut});
    const std::string err = ::testing::internal::GetCapturedStderr();
    ExpectGridAt(kColours, 3, 4, kMagenta);
    for (int y = 30; y < 32; ++y) {
        for (int x = 20; x < 24; ++x) EXPECT_EQ(surface->ReadPixel(x, y), kGrey) << x << "," << y;
    }
    EXPECT_THAT(err, HasSubstr("cut.bmp"));
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(HeadlessTest, RunsEndingEarlyDoNotCrash) {
    WriteFile("short.bmp", RunsPastTheEnd());
    ::testing::internal::CaptureStderr();
    const std::int32_t s = Load("short.bmp", kOpaque, 3, 4);
    ::testing::internal::GetCapturedStderr();
    Show({s});
    EXPECT_EQ(surface->ReadPixel(40, 40), kGrey);
}

TEST_F(HeadlessTest, DoubleScaleDrawsTwiceTheSizeAboutTheTopLeft) {
    WriteFile("pic.bmp", MakeBmp(kColours, 24));
    const std::int32_t s = Load("pic.bmp", kTransparentKey, 10, 12);
    surface->SetSpriteScale(s, 512);
    Show({s});
    ExpectGridAt(kColours, 10, 12, kMagenta, 2);
    EXPECT_EQ(surface->ReadPixel(18, 12), kGrey);
    EXPECT_EQ(surface->ReadPixel(10, 16), kGrey);
    // Back to the unit: the picture's own size at the same corner.
    surface->SetSpriteScale(s, 256);
    Show({s});
    ExpectGridAt(kColours, 10, 12, kMagenta);
    EXPECT_EQ(surface->ReadPixel(15, 12), kGrey);
}

TEST_F(HeadlessTest, OddScalesAndPositionsDoNotCrash) {
    WriteFile("pic.bmp", MakeBmp(kColours, 24));
    const std::int32_t s = Load("pic.bmp", kTransparentKey, 10, 12);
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
    EXPECT_EQ(surface->ReadPixel(11, 12), kGrey);
}

TEST_F(HeadlessTest, MovedSpriteLeavesNoTrail) {
    WriteFile("pic.bmp", MakeBmp(kColours, 24));
    const std::int32_t s = Load("pic.bmp", kOpaque, 10, 12);
    Show({s});
    EXPECT_EQ(surface->ReadPixel(10, 12), kMagenta);
    surface->MoveSpriteX(s, 1);
    surface->MoveSpriteY(s, 1);
    Show({s});
    EXPECT_EQ(surface->ReadPixel(10, 12), kGrey);
    EXPECT_EQ(surface->ReadPixel(11, 11), kMagenta);
    EXPECT_EQ(surface->ReadPixel(11, 12), kWhite);
    EXPECT_EQ(surface->ReadPixel(10, 13), kGrey);
}

TEST_F(HeadlessTest, TextIsDrawnInItsColour) {
    surface->ClearScreen(0);
    surface->DrawSprite(back);
    surface->SetFont("Arial", 30, 30, false, false, false);
    surface->DrawText("WWW", 2, 2, kYellow);
    surface->Flip();
    int yellow = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) yellow += surface->ReadPixel(x, y) == kYellow ? 1 : 0;
    }
    EXPECT_GT(yellow, 50);
    EXPECT_EQ(surface->ReadPixel(1, 1), kGrey);
}

TEST_F(HeadlessTest, OddTextsDoNotCrash) {
    const std::vector<std::string> texts = {
        "", std::string(100000, 'W'), "\xFF\xFE\xC0\xAF", std::string("\x01\x02\n\t\0x", 6),
        "\xF0\x9F\x8E\x83 \xE2\x98\xA0", std::string(5000, '\x7F'), "\xED\xA0\x80\xF4\x90\x80\x80"};
    for (std::int32_t size : {0, 1, -38, 46, 100000}) {
        surface->SetFont("Arial", size, 30, false, false, false);
        for (const std::string& text : texts) {
            for (std::int32_t x : {-5000, -1, 5, 63, 64, INT32_MIN, INT32_MAX}) {
                surface->ClearScreen(0);
                surface->DrawSprite(back);
                surface->DrawText(text, x, x / 2, kRed);
                surface->Flip();
            }
        }
    }
    surface->SetFont("No Such Face At All", 12, 30, true, true, true);
    surface->DrawText("still fine", 0, 0, kRed);
    surface->Flip();
}

TEST_F(HeadlessTest, SavesThePresentedFrameAsPng) {
    Show({});
    const auto file = dir_ / "frame.png";
    ASSERT_TRUE(surface->SavePng(file.string()));
    std::ifstream in(file, std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
}

class HeadlessDepths : public HeadlessTest, public ::testing::WithParamInterface<int> {
protected:
    int depth() const override { return GetParam(); }
};

TEST_P(HeadlessDepths, KeyAndColoursHoldAtEveryDepth) {
    WriteFile("pic.bmp", MakeBmp(kColours, 24));
    const std::int32_t s = Load("pic.bmp", kTransparentKey, 5, 6);
    Show({s});
    ExpectGridAt(kColours, 5, 6, kMagenta);
}

// Pictures of 24 bits a pixel are read without SDL's decoder, which still
// reads those of 32: both must draw alike, colours a shade off the key (the
// same colour at 16 bits) and runs of every length and place included.
TEST_P(HeadlessDepths, TwentyFourBitPicturesDrawAsSdlDecodesThem) {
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
                if (kind == 2) row[static_cast<std::size_t>(x)] = static_cast<std::int32_t>((seed * (x + 1)) & 0xFFFFFF);
            }
        }
    }
    WriteFile("up.bmp", MakeBmp(grid, 24));
    WriteFile("down.bmp", MakeBmp(grid, 24, Coding::Rgb, true));
    WriteFile("sdl.bmp", MakeBmp(grid, 32));
    const std::int32_t up = Load("up.bmp", kTransparentKey, 0, 0);
    const std::int32_t down = Load("down.bmp", kTransparentKey, 0, 8);
    const std::int32_t sdl = Load("sdl.bmp", kTransparentKey, 0, 16);
    Show({up, down, sdl});
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const std::int32_t want = surface->ReadPixel(x, y + 16);
            ASSERT_EQ(surface->ReadPixel(x, y), want) << x << "," << y;
            ASSERT_EQ(surface->ReadPixel(x, y + 8), want) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, HeadlessDepths, ::testing::Values(16, 24, 32));

TEST(HeadlessSession, RefusesUnknownDepths) {
    auto surface = CreateHeadlessSurface(nullptr, nullptr);
    EXPECT_FALSE(surface->OpenSession(1024, 768, 8, ""));
    EXPECT_FALSE(surface->OpenSession(1024, 768, 0, ""));
    EXPECT_TRUE(surface->OpenSession(1024, 768, 24, ""));
}

}  // namespace
}  // namespace gw

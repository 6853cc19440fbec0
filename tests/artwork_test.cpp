// Checks of the generated picture pack: names, sizes, the transparent key
// colour, that every animation really moves, and that the generator repeats
// itself byte for byte.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/files.h"
#include "tests/temp_folder.h"

namespace fs = std::filesystem;
using gw::ReadText;
using gw::TempFolder;

namespace {

// One row stands for a whole set of pictures, whose file names are made from the pattern and the
// numbers 1 to count. The rows serve twice: namesOf turns them into file names, and the ArtworkSet
// tests run once for each row.
struct PictureSet {
    const char* pattern;  // printf pattern of the file names
    // Numbering starts at 1 and has no gaps; a pattern without a number needs a count of 1, or the
    // same name would come out repeatedly.
    int count;
    int maxW, maxH;  // what fits at the picture's place in the scene
};

// Every picture set of the scene and the room each has on screen.
const PictureSet kSets[] = {
    {"bg.bmp", 1, 1024, 768},
    {"Calendar.bmp", 1, 125, 115},
    {"halloween.bmp", 1, 290, 246},  // drawn up to 311/256 of its size at x 670
    {"1-SkelDance-%02d.bmp", 18, 170, 300},
    {"2-SkelDance-%02d.bmp", 15, 170, 300},
    {"3-SkelDance-%02d.bmp", 5, 170, 300},
    {"1-GhostDance-%02d.bmp", 15, 170, 150},
    {"GhostFly%d.bmp", 5, 170, 150},
    {"WitchFly%d.bmp", 5, 400, 200},
    {"1-WitchDance-%02d.bmp", 16, 320, 368},
    {"1-CrowDance-%02d.bmp", 15, 230, 450},
};

// GoogleTest finds this function through the argument's type and uses it to print a failing
// parameter; without it the struct would be shown as raw bytes.
void PrintTo(const PictureSet& set, std::ostream* os) { *os << set.pattern; }

std::vector<std::string> namesOf(const PictureSet& set) {
    std::vector<std::string> names;
    for (int i = 1; i <= set.count; ++i) {
        char buf[64];
        // "%02d" with i = 1 gives "1-SkelDance-01.bmp". A pattern with no conversion, such as
        // "bg.bmp", ignores the extra argument. Names must stay under 64 characters or they are
        // cut short.
        std::snprintf(buf, sizeof buf, set.pattern, i);
        names.push_back(buf);
    }
    return names;
}

std::vector<std::string> allNames() {
    std::vector<std::string> all;
    for (const auto& set : kSets)
        for (auto& n : namesOf(set)) all.push_back(n);
    return all;
}

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// The result is null when SDL cannot decode the file, so callers assert on it before touching the
// surface; the deleter frees it at the end of the scope.
Surface load(const fs::path& file) { return Surface(SDL_LoadBMP(file.string().c_str()), &SDL_FreeSurface); }

struct Rgb {
    int r, g, b;
};
// Reads one pixel at whatever depth the surface has. The coordinates must lie inside the picture,
// since nothing here checks them.
Rgb pixel(SDL_Surface* s, int x, int y) {
    const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    Uint32 v = 0;
    // Gathers the pixel byte by byte, lowest first, because three-byte pixels have no integer type
    // of their own: p[0] | p[1] << 8 | p[2] << 16. At 8 bits the value is a palette index, which
    // SDL_GetRGB resolves.
    for (int i = 0; i < s->format->BytesPerPixel; ++i) v |= static_cast<Uint32>(p[i]) << (8 * i);
    Uint8 r, g, b;
    SDL_GetRGB(v, s->format, &r, &g, &b);
    return {r, g, b};
}
bool same(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
// The weights add up to 1, so the result runs from 0 to 255. Pure yellow gives 0.3 * 255 + 0.59 *
// 255 = 226.95, pure blue only 28.05.
double brightness(Rgb c) { return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b; }

// The rectangle includes x0 and y0 but not x1 and y1, and must hold at least one pixel because the
// sum is divided by its area.
double meanBrightness(SDL_Surface* s, int x0, int y0, int x1, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) sum += brightness(pixel(s, x, y));
    return sum / ((x1 - x0) * (y1 - y0));
}

const fs::path kAssets = GW_ASSET_DIR;
const fs::path kArt = GW_ART_DIR;

TEST(ArtworkPack, HoldsEveryPictureUnderItsExactName) {
    const auto names = allNames();
    // The counts in kSets add up to 97, so a row dropped or a count changed by accident stops the
    // test here.
    ASSERT_EQ(names.size(), 97u);
    // The names are listed from the folder instead of asking whether each file exists, because a
    // file system that ignores letter case would answer yes to a wrongly spelled name. Further
    // .bmp files in the folder are not reported.
    std::set<std::string> onDisk;
    for (const auto& entry : fs::directory_iterator(kAssets))
        if (entry.path().extension() == ".bmp") onDisk.insert(entry.path().filename().string());
    for (const auto& n : names) EXPECT_TRUE(onDisk.count(n)) << n << " is missing (letter case counts)";
}

class ArtworkSet : public ::testing::TestWithParam<PictureSet> {};

TEST_P(ArtworkSet, PicturesDecodeAndFitTheirPlace) {
    const PictureSet set = GetParam();
    for (const auto& name : namesOf(set)) {
        Surface s = load(kAssets / name);
        ASSERT_TRUE(s) << name << ": " << SDL_GetError();
        EXPECT_LE(s->w, set.maxW) << name;
        EXPECT_LE(s->h, set.maxH) << name;
        // The lower limit is a third of the room, rounded down: a skeleton with 170 pixels of room
        // must be at least 56 wide.
        EXPECT_GE(s->w, set.maxW / 3) << name << " is suspiciously small";
        EXPECT_EQ(s->format->BitsPerPixel, 24) << name;
    }
}

TEST_P(ArtworkSet, TransparentPicturesUseTheKeyColourAroundTheFigure) {
    const PictureSet set = GetParam();
    if (std::string(set.pattern) == "bg.bmp") GTEST_SKIP() << "the background is opaque";
    const Rgb key{255, 0, 255};
    for (const auto& name : namesOf(set)) {
        Surface s = load(kAssets / name);
        ASSERT_TRUE(s) << name;
        EXPECT_TRUE(same(pixel(s.get(), 0, 0), key)) << name << ": top-left pixel is not the key colour";
        // the figure is whole: nothing of it lies on the outermost rows and columns
        // (the calendar page and the title may fill their picture)
        const std::string pat = set.pattern;
        // These two are held only to the key colour in their top-left corner; the margin and
        // figure checks below do not apply to them.
        if (pat == "Calendar.bmp" || pat == "halloween.bmp") continue;
        int cut = 0, figure = 0;
        for (int x = 0; x < s->w; ++x) {
            // Each comparison adds 0 or 1. Corner pixels are counted again by the loop over the
            // rows, which does no harm because the total must be 0.
            cut += !same(pixel(s.get(), x, 0), key) + !same(pixel(s.get(), x, s->h - 1), key);
        }
        for (int y = 0; y < s->h; ++y) {
            cut += !same(pixel(s.get(), 0, y), key) + !same(pixel(s.get(), s->w - 1, y), key);
            // Only every third column is sampled, so the limit of w * h / 60 is about one sample
            // in twenty. At 170 x 300 that means more than 850 of 17100 samples.
            for (int x = 0; x < s->w; x += 3) figure += !same(pixel(s.get(), x, y), key);
        }
        EXPECT_EQ(cut, 0) << name << ": the figure is cut off at the picture's edge";
        EXPECT_GT(figure, s->w * s->h / 60) << name << ": hardly anything drawn";
    }
}

TEST_P(ArtworkSet, PicturesOfASetDifferPairwise) {
    const PictureSet set = GetParam();
    const auto names = namesOf(set);
    std::vector<std::string> bytes;
    for (const auto& n : names) bytes.push_back(ReadText(kAssets / n));
    // Starting j at i + 1 visits each pair once, 153 pairs for 18 pictures; a set of one picture
    // has nothing to compare.
    for (size_t i = 0; i < bytes.size(); ++i)
        for (size_t j = i + 1; j < bytes.size(); ++j)
            EXPECT_NE(bytes[i], bytes[j]) << names[i] << " and " << names[j] << " are the same picture";
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique.
// "1-SkelDance-%02d.bmp" becomes "1SkelDance"; the leading digit keeps the three skeleton sets
// apart.
INSTANTIATE_TEST_SUITE_P(Sets, ArtworkSet, ::testing::ValuesIn(kSets), [](const auto& p) {
    std::string n = p.param.pattern;
    std::string out;
    for (char c : n) {
        if (c == '%' || c == '.') break;
        // The cast matters because isalnum is undefined for a negative char.
        if (std::isalnum(static_cast<unsigned char>(c))) out += c;
    }
    return out;
});

TEST(ArtworkScene, TitleStaysOnScreenAtItsLargestScale) {
    Surface s = load(kAssets / "halloween.bmp");
    ASSERT_TRUE(s);
    // Multiplying before dividing keeps the scale in whole numbers: a width of 290 gives 90190 /
    // 256 = 352, so the right edge lies at 1022.
    EXPECT_LE(670 + s->w * 311 / 256, 1024);
    EXPECT_LT(s->h * 311 / 256, 300);
}

TEST(ArtworkScene, MessageStripAtTheBottomIsDark) {
    Surface s = load(kAssets / "bg.bmp");
    ASSERT_TRUE(s);
    // The exact size is asserted first because the fixed coordinates below would otherwise reach
    // outside the pixels.
    ASSERT_EQ(s->w, 1024);
    ASSERT_EQ(s->h, 768);
    // yellow text is drawn at y 725 with size 38
    EXPECT_LT(meanBrightness(s.get(), 0, 725, 1024, 768), 40);
    // and no single bright spot spoils it
    for (int y = 725; y < 768; y += 2)
        for (int x = 0; x < 1024; x += 2) ASSERT_LT(brightness(pixel(s.get(), x, y)), 140) << x << "," << y;
}

TEST(ArtworkScene, CalendarPageIsLightBehindItsTexts) {
    Surface s = load(kAssets / "Calendar.bmp");
    ASSERT_TRUE(s);
    // month, clock, weekday and day are drawn from picture x 4, y 1 to about x 100, y 80
    EXPECT_GT(meanBrightness(s.get(), 6, 6, 100, 80), 200);
}

TEST(ArtworkExtras, BannerIsA256ColourBitmapOfItsBox) {
    Surface s = load(kArt / "banner.bmp");
    ASSERT_TRUE(s) << SDL_GetError();
    EXPECT_EQ(s->w, 617);
    EXPECT_EQ(s->h, 69);
    EXPECT_EQ(s->format->BitsPerPixel, 8);
    ASSERT_NE(s->format->palette, nullptr);
    EXPECT_EQ(s->format->palette->ncolors, 256);
    EXPECT_TRUE(fs::exists(kArt / "banner.png"));
}

// Reads a little-endian number of at most four bytes, starting with the highest: 10 27 (hex) gives
// 0x27, then 0x2710, which is 10000. The cast keeps bytes above 127 from being sign-extended.
unsigned le(const std::string& b, std::size_t at, int bytes) {
    unsigned v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}
// PNG stores its numbers highest byte first, the reverse of the icon directory: 00 00 01 00 is
// 256.
unsigned be32(const std::string& b, std::size_t at) {
    return (static_cast<unsigned>(static_cast<unsigned char>(b[at])) << 24) |
           (static_cast<unsigned>(static_cast<unsigned char>(b[at + 1])) << 16) |
           (static_cast<unsigned>(static_cast<unsigned char>(b[at + 2])) << 8) |
           static_cast<unsigned>(static_cast<unsigned char>(b[at + 3]));
}
bool isPng(const std::string& b, std::size_t at) { return b.compare(at, 8, "\x89PNG\r\n\x1a\n") == 0; }

// One image of an icon file as its directory and its data tell it.
struct IcoImage {
    unsigned size, bpp;
    bool png;
    std::string data;
};
// Walks the 6-byte header and the 16-byte directory entries behind it. An image that contradicts
// its entry empties the whole list, so the comparison of sizes fails instead of passing on a
// partly sound file.
std::vector<IcoImage> readIco(const std::string& ico) {
    std::vector<IcoImage> images;
    if (ico.size() < 6 || le(ico, 0, 2) != 0 || le(ico, 2, 2) != 1) return images;  // an icon, not a cursor
    const unsigned count = le(ico, 4, 2);
    for (unsigned i = 0; i < count && 6 + 16 * (i + 1) <= ico.size(); ++i) {
        const std::size_t entry = 6 + 16 * i;
        // One byte cannot hold 256, so the directory writes that size as 0; it is turned back
        // where the image is built.
        const unsigned w = le(ico, entry, 1), h = le(ico, entry + 1, 1);
        const std::size_t bytes = le(ico, entry + 8, 4), at = le(ico, entry + 12, 4);
        // This bound must be checked before isPng and substr use the offset, as both throw when it
        // lies past the end.
        if (w != h || at + bytes > ico.size()) return {};
        IcoImage image{w == 0 ? 256 : w, le(ico, entry + 6, 2), isPng(ico, at), ico.substr(at, bytes)};
        // The image's own header agrees with the directory.
        const unsigned ownW = image.png ? be32(image.data, 16) : le(image.data, 4, 4);
        // A PNG has its height at byte 20, after the signature, the chunk length, the chunk type
        // and the width. A bitmap inside an icon counts the rows of its mask too, so a 32 pixel
        // image says 64.
        const unsigned ownH = image.png ? be32(image.data, 20) : le(image.data, 8, 4) / 2;  // with its mask
        if (ownW != image.size || ownH != image.size) return {};
        images.push_back(std::move(image));
    }
    return images;
}

TEST(ArtworkExtras, TheWindowsIconHoldsEverySizeFromSixteenTo256) {
    const std::vector<IcoImage> images = readIco(ReadText(kArt / "icon.ico"));
    std::set<std::pair<unsigned, unsigned>> sizes;
    for (const IcoImage& image : images) {
        sizes.insert({image.size, image.bpp});
        EXPECT_EQ(image.png, image.size == 256) << image.size << " pixels: PNG-compressed only at 256";
    }
    const std::set<std::pair<unsigned, unsigned>> want = {{16, 32}, {24, 32},  {32, 32}, {48, 32},
                                                          {64, 32}, {256, 32}, {64, 8}};
    EXPECT_EQ(sizes, want);
    // The set swallows duplicates, so the number of images is compared as well.
    EXPECT_EQ(images.size(), want.size());
}

TEST(ArtworkExtras, TheIconIsWholeInsideItsSquare) {
    // No pixel of the outer rows and columns of a 32-bit image more than a
    // quarter covered (rows bottom up, B, G, R, A): at most the smoothed rim.
    for (const IcoImage& image : readIco(ReadText(kArt / "icon.ico"))) {
        // PNG data is compressed and 8-bit pixels are palette indices, so neither has an alpha
        // byte at the offset computed below.
        if (image.png || image.bpp != 32) continue;
        const unsigned n = image.size;
        for (unsigned y = 0; y < n; ++y)
            for (unsigned x = 0; x < n; ++x) {
                if (x != 0 && y != 0 && x != n - 1 && y != n - 1) continue;
                // Skips the 40-byte header and takes the fourth byte of the pixel: at 16 pixels, x
                // 0 and y 1 lead to 40 + 64 + 3 = 107.
                const unsigned alpha = le(image.data, 40 + 4 * (y * n + x) + 3, 1);
                ASSERT_LT(alpha, 64u) << n << " pixels: covered at its edge, at " << x << "," << n - 1 - y;
            }
    }
}

TEST(ArtworkExtras, TheDesktopIconsAreEveryHicolorSize) {
    for (unsigned size : {16u, 22u, 24u, 32u, 48u, 64u, 128u, 256u}) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::string png = ReadText(kArt / "hicolor" / name / "apps" / "gravewaltz.png");
        // The height ends at byte 23, so more than 24 bytes guarantee that both reads below stay
        // inside the file.
        ASSERT_TRUE(png.size() > 24 && isPng(png, 0)) << name;
        EXPECT_EQ(be32(png, 16), size) << name;
        EXPECT_EQ(be32(png, 20), size) << name;
    }
    // The settings dialog's own icon is the 64 pixel one.
    EXPECT_EQ(ReadText(kArt / "icon.png"), ReadText(kArt / "hicolor" / "64x64" / "apps" / "gravewaltz.png"));
}

TEST(ArtworkExtras, TheSetupPictureIsABitmapOfThePagesSize) {
    Surface s = load(kArt / "wizard.bmp");
    ASSERT_TRUE(s) << SDL_GetError();
    EXPECT_EQ(s->w, 164);
    EXPECT_EQ(s->h, 314);
    EXPECT_EQ(s->format->BitsPerPixel, 24);
}

std::string quoted(const fs::path& p) {
    std::string q = "\"";
    q += p.string();
    q += '"';
    return q;
}

class GeneratorRun : public ::testing::Test {
protected:
    // Output and errors both go to out.txt, replaced on each run. The result is the status from
    // std::system, not necessarily the exit code itself, so callers only compare it with 0.
    int run(const std::string& args) {
        std::string cmd = "\"";
        cmd += GW_ARTGEN;
        cmd += "\" ";
        cmd += args;
        cmd += " > \"";
        cmd += (root_ / "out.txt").string();
        cmd += "\" 2>&1";
        return std::system(cmd.c_str());
    }
    // Must be declared before root_, which refers to this object's path. GoogleTest builds a new
    // fixture for each test, so the tests do not share a folder.
    TempFolder folder_{"gw_artgen_test"};
    const fs::path& root_ = folder_.path();
};

TEST_F(GeneratorRun, DrawsTheSameBytesEveryTime) {
    ASSERT_EQ(run(quoted(root_ / "a") + " " + quoted(root_ / "a_art")), 0);
    ASSERT_EQ(run(quoted(root_ / "b") + " " + quoted(root_ / "b_art")), 0);
    for (const auto& n : allNames()) EXPECT_EQ(ReadText(root_ / "a" / n), ReadText(root_ / "b" / n)) << n;
    for (const char* n : {"banner.bmp", "banner.png", "icon.png", "icon.ico", "wizard.bmp",
                          "hicolor/256x256/apps/gravewaltz.png", "hicolor/16x16/apps/gravewaltz.png"})
        EXPECT_EQ(ReadText(root_ / "a_art" / n), ReadText(root_ / "b_art" / n)) << n;
    // and the same as the pack the build made
    EXPECT_EQ(ReadText(root_ / "a" / "bg.bmp"), ReadText(kAssets / "bg.bmp"));
}

TEST_F(GeneratorRun, RejectsOddCommandLinesWithOneLine) {
    struct Case {
        std::string args;
        const char* why;
    } cases[] = {
        {"", "no folder"},
        {"--bogus", "unknown option"},
        {"a b c", "too many folders"},
        {quoted(root_ / "file" / "sub"), "folder below a plain file"},
    };
    // Has to exist before the loop, so that the last case asks for a folder below a plain file.
    // The temporary stream closes at the end of this statement, before the generator runs.
    std::ofstream(root_ / "file") << "x";
    for (const auto& c : cases) {
        EXPECT_NE(run(c.args), 0) << c.why;
        const std::string out = ReadText(root_ / "out.txt");
        // Needed beside the next check: for empty output, find returns npos and size() - 1 wraps
        // round to the same value, so that check alone would pass.
        EXPECT_FALSE(out.empty()) << c.why;
        // The first line break must be the last character, which rules out both a second line and
        // a missing line end.
        EXPECT_EQ(out.find('\n'), out.size() - 1) << c.why << ": " << out;
    }
}

}  // namespace

// Shared declarations of the artwork generator: the catalogue of pictures,
// the image writers and the small helpers every drawing uses.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace artgen {

struct Col;  // paint.h

// The colour that stands for "nothing here" in every transparent picture.
inline constexpr std::uint8_t kKeyR = 255, kKeyG = 0, kKeyB = 255;

// One picture of the pack.
struct Picture {
    std::string file;   // file name in the asset folder
    std::string set;    // set it belongs to (for the contact sheet)
    int width = 0;
    int height = 0;
    bool keyed = true;  // drawn on the key colour (everything except the background)
    std::function<void(cairo_t*)> draw;
};

// All 97 pictures of the scene, in a fixed order.
std::vector<Picture> scenePictures();

// 24-bit pixels, top row first, three bytes (R, G, B) per pixel.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

// Renders a picture: opaque pictures as they are, keyed ones flattened onto
// the key colour with a dark rim under half-covered edge pixels.
RgbImage render(const Picture& picture);
// Renders into an ARGB surface (transparent around the figure); caller owns it.
cairo_surface_t* renderArgb(const Picture& picture);
// The pixels of a surface drawn by renderArgb, as render gives them.
RgbImage toRgb(cairo_surface_t* drawn, bool keyed);

// Writers. Each returns false and fills `error` when the file cannot be written.
bool writeBmp24(const std::string& path, const RgbImage& image, std::string& error);
bool writeBmp8(const std::string& path, const RgbImage& image, std::string& error);
// One image of an icon file: a square ARGB surface, kept as a 32-bit or a
// 256-colour bitmap, or PNG-compressed (as Windows wants its 256 pixel one).
struct IconImage {
    cairo_surface_t* argb = nullptr;
    unsigned bpp = 32;
    bool png = false;
};
bool writeIco(const std::string& path, const std::vector<IconImage>& images, std::string& error);
bool writePng(const std::string& path, cairo_surface_t* surface, std::string& error);

// Extra pictures of the settings dialog and the program.
void drawBanner(cairo_t* cr);   // 617 × 69
void drawIcon(cairo_t* cr);     // 64 × 64, transparent around the pumpkin; scaled for every size
void drawWizard(cairo_t* cr);   // kWizardW × kWizardH, beside the setup program's first and last pages
inline constexpr int kBannerW = 617, kBannerH = 69, kIconSize = 64;
inline constexpr int kWizardW = 164, kWizardH = 314;
// The one icon, drawn at each size a desktop asks for (the freedesktop
// icon theme's hicolor sizes) and at each size the Windows icon holds; the
// settings dialog shows the kIconSize one.
inline constexpr int kDesktopIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
inline constexpr int kWindowsIconSizes[] = {16, 24, 32, 48, 64, 256};

// Contact sheet of every frame of every set, labelled.
cairo_surface_t* contactSheet(const std::vector<Picture>& pictures);

// ---- drawings (one function per picture kind) ---------------------------------
void drawBackground(cairo_t* cr);                       // 1024 × 768
void drawCalendar(cairo_t* cr);                         // kCalendarW × kCalendarH
void drawTitle(cairo_t* cr);                            // kTitleW × kTitleH
void drawSkeleton(cairo_t* cr, int dance, double t);    // kSkelW × kSkelH, dance 1..3
void drawDancingGhost(cairo_t* cr, double t);           // kGhostW × kGhostH
void drawFlyingGhost(cairo_t* cr, double t);
void drawFlyingWitch(cairo_t* cr, double t);            // kWitchFlyW × kWitchFlyH
void drawDancingWitch(cairo_t* cr, double t);           // kWitchW × kWitchH
void drawScarecrow(cairo_t* cr, double t);              // kCrowW × kCrowH

// Props shared by several pictures.
// A pumpkin standing on baseY, `size` pixels tall; faces 0 grin, 1 toothy, 2 surprised.
void drawPumpkin(cairo_t* cr, double cx, double baseY, double size, bool lit, int face, bool glow = true);
// A bat with wings spread `span` pixels; flap 0 … 1 raises the wings.
void drawBat(cairo_t* cr, double x, double y, double span, double flap, Col c);

inline constexpr int kCalendarW = 120, kCalendarH = 110;
inline constexpr int kTitleW = 288, kTitleH = 124;
inline constexpr int kSkelW = 170, kSkelH = 300;
inline constexpr int kGhostW = 160, kGhostH = 140;
inline constexpr int kWitchFlyW = 300, kWitchFlyH = 180;
inline constexpr int kWitchW = 300, kWitchH = 360;
inline constexpr int kCrowW = 210, kCrowH = 450;

}  // namespace artgen

// gw_artgen: draws the picture pack of the scene, the settings banner, the
// program icon at every size and the setup program's side picture.
//
//   gw_artgen <asset-folder> [<art-folder>]    the 97 scene pictures, and the
//                                               banner, icons and the setup's picture when an
//                                               art folder is given
//   gw_artgen --contact-sheet <file.png>       every frame of every set on one sheet
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "artgen.h"

namespace fs = std::filesystem;
using namespace artgen;

namespace {

// Exit status 2 marks a wrong command line, while main returns 1 when the work itself fails.
int usage() {
    std::fprintf(stderr, "usage: gw_artgen <asset-folder> [<art-folder>] | gw_artgen --contact-sheet <file.png>\n");
    return 2;
}

// Missing parent folders are made too, and a folder that already exists counts as success. The
// reason for a failure is printed here, so callers only need to pass the false on.
bool makeFolder(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        std::fprintf(stderr, "gw_artgen: cannot create folder %s\n", dir.c_str());
        return false;
    }
    return true;
}

// True when a keyed picture has figure pixels on its outermost rows or columns.
bool touchesEdge(const RgbImage& img) {
    // Pixels are three bytes each in rows without padding, so pixel (x, y) starts at (y * width +
    // x) * 3. One differing channel is enough to make a pixel count as figure.
    auto keyAt = [&](int x, int y) {
        const std::uint8_t* p =
            &img.rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) + static_cast<std::size_t>(x)) *
                     3];
        return p[0] == kKeyR && p[1] == kKeyG && p[2] == kKeyB;
    };
    for (int x = 0; x < img.width; ++x)
        if (!keyAt(x, 0) || !keyAt(x, img.height - 1)) return true;
    for (int y = 0; y < img.height; ++y)
        if (!keyAt(0, y) || !keyAt(img.width - 1, y)) return true;
    return false;
}

bool writeScene(const std::string& dir) {
    const std::vector<Picture> pictures = scenePictures();
    // One slot per picture, sized before the threads start, lets the workers report errors without
    // a lock, since no two of them write the same string.
    std::vector<std::string> errors(pictures.size());
    std::atomic<std::size_t> nextPicture{0};
    auto worker = [&] {
        // The atomic increment hands each index to a single worker; a worker ends when it draws an
        // index past the last picture.
        for (std::size_t i; (i = nextPicture++) < pictures.size();) {
            RgbImage img = render(pictures[i]);
            // A cut figure only earns a warning: the picture is still written and the run can
            // still succeed.
            if (pictures[i].keyed && touchesEdge(img))
                std::fprintf(stderr, "gw_artgen: warning: %s is cut at its edge\n", pictures[i].file.c_str());
            writeBmp24((fs::path(dir) / pictures[i].file).string(), img, errors[i]);
        }
    };
    unsigned n = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown, which gives 2 threads here; 16
    // cores give 8.
    n = n == 0 ? 2 : (n > 8 ? 8 : n);
    std::vector<std::thread> threads;
    for (unsigned k = 0; k < n; ++k) threads.emplace_back(worker);
    // The workers use this function's locals by reference, so all must be joined before errors is
    // read or the function returns.
    for (auto& t : threads) t.join();
    // Only the first error in picture order is printed, whichever thread met it first.
    for (const auto& e : errors)
        if (!e.empty()) {
            std::fprintf(stderr, "gw_artgen: %s\n", e.c_str());
            return false;
        }
    return true;
}

// The icon at `size` × `size` pixels, from its 64 pixel design.
cairo_surface_t* renderIcon(int size) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(s);
    // The division is done in double: a size of 32 against the 64 pixel design gives 0.5, where
    // integers would give 0.
    cairo_scale(cr, size / double(kIconSize), size / double(kIconSize));
    drawIcon(cr);
    cairo_destroy(cr);
    // Finishes pending drawing so that the surface's pixels can be read directly. The caller must
    // destroy the surface.
    cairo_surface_flush(s);
    return s;
}

bool writeArt(const std::string& dir) {
    std::string error;
    // Once a write fails, ok skips all later writes, so error still holds the first message at the
    // end. Surfaces are still created and destroyed as usual.
    bool ok = true;
    {
        const Picture banner{"banner", "", kBannerW, kBannerH, false, drawBanner};
        cairo_surface_t* s = renderArgb(banner);
        ok = ok && writePng((fs::path(dir) / "banner.png").string(), s, error);
        ok = ok && writeBmp8((fs::path(dir) / "banner.bmp").string(), toRgb(s, banner.keyed), error);
        cairo_surface_destroy(s);
    }
    {
        const Picture wizard{"wizard", "", kWizardW, kWizardH, false, drawWizard};
        ok = ok && writeBmp24((fs::path(dir) / "wizard.bmp").string(), render(wizard), error);
    }
    {
        // hicolor/<size>x<size>/apps/gravewaltz.png, as the icon theme lays its folders out
        for (int size : kDesktopIconSizes) {
            const std::string name = std::to_string(size) + "x" + std::to_string(size);
            const fs::path folder = fs::path(dir) / "hicolor" / name / "apps";
            // Returns at once because makeFolder has already printed the reason; no surface is
            // held at this point.
            if (!makeFolder(folder.string())) return false;
            cairo_surface_t* s = renderIcon(size);
            ok = ok && writePng((folder / "gravewaltz.png").string(), s, error);
            cairo_surface_destroy(s);
        }
        cairo_surface_t* s = renderIcon(kIconSize);
        ok = ok && writePng((fs::path(dir) / "icon.png").string(), s, error);
        cairo_surface_destroy(s);
    }
    {
        // Every Windows size in 32 bits, the 256 pixel one PNG-compressed, and
        // the 64 pixel one in 256 colours too.
        std::vector<IconImage> images;
        // The list holds plain surface pointers, which must stay alive until writeIco has returned
        // and are then destroyed below, whether or not it succeeded.
        for (int size : kWindowsIconSizes) images.push_back({renderIcon(size), 32, size >= 256});
        images.push_back({renderIcon(kIconSize), 8, false});
        ok = ok && writeIco((fs::path(dir) / "icon.ico").string(), images, error);
        for (IconImage& image : images) cairo_surface_destroy(image.argb);
    }
    if (!ok) std::fprintf(stderr, "gw_artgen: %s\n", error.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "--contact-sheet") {
        const fs::path file(args[1]);
        // A bare file name has no parent path, and asking for an empty folder would fail, so the
        // step is skipped.
        if (file.has_parent_path() && !makeFolder(file.parent_path().string())) return 1;
        cairo_surface_t* sheet = contactSheet(scenePictures());
        std::string error;
        const bool ok = writePng(file.string(), sheet, error);
        cairo_surface_destroy(sheet);
        if (!ok) {
            std::fprintf(stderr, "gw_artgen: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    // The empty test comes first because the later ones read args[0]. Refusing a leading dash
    // keeps a mistyped option, or --contact-sheet without its file, from becoming a folder name.
    if (args.empty() || args.size() > 2 || args[0].empty() || args[0][0] == '-') return usage();
    if (!makeFolder(args[0]) || !writeScene(args[0])) return 1;
    // Reached only when the whole scene was written, so a failed scene leaves the art folder
    // untouched.
    if (args.size() == 2 && (!makeFolder(args[1]) || !writeArt(args[1]))) return 1;
    return 0;
}

// Rendering of a picture into pixels and the file writers (BMP, ICO, PNG).
#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <numeric>

#include "artgen.h"
#include "paint.h"

namespace artgen {
namespace {

// Appends the low 16 bits with the low byte first, the order that BMP and ICO fields use, whatever
// the byte order of the host. Higher bits of `v` are dropped.
void put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
// Same order for four bytes: 54 goes out as 36 00 00 00 in hex.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

// `error` is set only on failure. Opening truncates, so the old contents of `path` are gone even
// if the write then fails.
bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (f) f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing by hand flushes the buffered bytes while the stream state can still be tested. Left
    // to the destructor, a disk that fills up at the flush would go unnoticed.
    if (f) f.close();
    if (!f) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

// BITMAPINFOHEADER for a bottom-up picture.
void infoHeader(std::vector<std::uint8_t>& out, int w, int h, unsigned bpp, std::uint32_t imageBytes,
                std::uint32_t coloursUsed) {
    // The header's own size: nine 4-byte fields and two 2-byte ones make 40. Both the 54-byte
    // offset in the BMP writers and the icon images count on exactly this length.
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(w));
    // A positive height means that the bottom row comes first, so each caller must write its rows
    // from the last to the first. The icon images pass twice their height here, because the mask
    // rows follow the colour rows.
    put32(out, static_cast<std::uint32_t>(h));
    put16(out, 1);
    put16(out, bpp);
    put32(out, 0);  // no compression
    put32(out, imageBytes);
    put32(out, 2835);  // 72 dpi
    put32(out, 2835);
    put32(out, coloursUsed);
    put32(out, 0);
}

// Reads one ARGB32 pixel as straight (not premultiplied) colour.
struct Px {
    // Held as int so that callers can multiply by 255 or add a rim without overflowing a byte.
    int r, g, b, a;
};
// Only unpacks the channels: what comes from an ARGB32 surface is still multiplied by its alpha,
// and the callers blend or divide as they need. On an RGB24 surface the top byte is unused by
// cairo, so `a` means nothing there.
Px pixelAt(const unsigned char* data, int stride, int x, int y) {
    std::uint32_t v;
    // Cairo keeps a pixel as one 32-bit number in the host's byte order, so copying it whole and
    // shifting works on any host. Rows are stepped by the stride, which may be wider than the
    // pixels.
    std::memcpy(&v, data + static_cast<std::ptrdiff_t>(y) * stride + 4 * x, 4);
    return {static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF),
            static_cast<int>(v >> 24)};
}

// The surface's pixels as RGB, each made by `colour` from the pixel as the
// surface holds it and its place.
template <class Colour>
RgbImage toRgbWith(cairo_surface_t* surface, Colour colour) {
    // `colour` must return channels within 0 to 255, since the casts below keep just the low byte.
    // Its `a` is ignored. The result is tightly packed, top row first, with no padding between
    // rows.
    RgbImage img;
    img.width = cairo_image_surface_get_width(surface);
    img.height = cairo_image_surface_get_height(surface);
    img.rgb.resize(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 3);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::size_t o = 0;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x, o += 3) {
            const Px p = colour(pixelAt(data, stride, x, y), x, y);
            img.rgb[o] = static_cast<std::uint8_t>(p.r);
            img.rgb[o + 1] = static_cast<std::uint8_t>(p.g);
            img.rgb[o + 2] = static_cast<std::uint8_t>(p.b);
        }
    }
    return img;
}

// Turns alpha into a colour key: a pixel less than half covered becomes the key colour, any other
// becomes fully opaque. The top left pixel is made the key whatever was drawn there.
RgbImage flattenKeyed(cairo_surface_t* argb) {
    const int inkR = static_cast<int>(kInk.r * 255 + 0.5), inkG = static_cast<int>(kInk.g * 255 + 0.5),
              inkB = static_cast<int>(kInk.b * 255 + 0.5);
    return toRgbWith(argb, [&](Px p, int x, int y) {  // p premultiplied
        int r, g, b;
        if (p.a < 128 || (x == 0 && y == 0)) {
            r = kKeyR, g = kKeyG, b = kKeyB;
        } else {
            // premultiplied colour over the ink rim
            r = p.r + (255 - p.a) * inkR / 255;
            // The colour is already multiplied by its alpha, so only the ink needs a weight. With
            // a channel at 100, alpha 200 and an ink channel of 20, the result is 100 + 55 * 20 /
            // 255 = 104. At alpha 255 the pixel passes unchanged.
            g = p.g + (255 - p.a) * inkG / 255;
            b = p.b + (255 - p.a) * inkB / 255;
            if (r == kKeyR && g == kKeyG && b == kKeyB) r = kKeyR - 1;  // never the key by chance
        }
        return Px{r, g, b, 255};
    });
}

// ---- 256 colours ---------------------------------------------------------------------

// 256-colour palette and indices for an image (median cut, then
// error-diffusion onto the palette).
struct PalettedImage {
    int width = 0;
    int height = 0;
    // Entry i is the mean colour of box i of the median cut. Entries beyond the last box stay
    // black and no index points to them.
    std::vector<std::uint8_t> palette;  // 256 × (R, G, B)
    std::vector<std::uint8_t> index;    // width × height, top row first
};

// Works in three passes: split the pixels into at most 256 boxes, average each box into a palette
// entry, then map each pixel to its nearest entry while handing the error on to its neighbours.
// The last pass compares every pixel with every used entry, so time grows with pixels times
// colours.
PalettedImage quantize(const RgbImage& image) {
    const std::size_t n = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    // Median cut: boxes of pixel indices, split the box with the widest
    // channel range (weighted by its pixel count) until there are 256.
    std::vector<std::uint32_t> order(n);
    // Boxes are slices of this one list of pixel numbers. Splitting a box reorders its own slice
    // and nothing else, so the measurements of the other boxes stay valid.
    std::iota(order.begin(), order.end(), 0u);
    struct Box {
        // Half-open slice of `order`, with the channel to split on and its weighted range as found
        // by `measure`.
        std::size_t begin, end;
        int channel;
        int range;
    };
    // Fills in the channel with the widest weighted span. Spans of 50, 40 and 70 for red, green
    // and blue weigh 150, 160 and 140, so green is chosen with a range of 160. On a tie the
    // earlier channel stays.
    auto measure = [&](Box& b) {
        int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
        for (std::size_t i = b.begin; i < b.end; ++i)
            for (int c = 0; c < 3; ++c) {
                int v = image.rgb[order[i] * 3 + static_cast<std::size_t>(c)];
                lo[c] = std::min(lo[c], v);
                hi[c] = std::max(hi[c], v);
            }
        // green counts a little more, blue a little less: that is where the eye looks
        const int wgt[3] = {3, 4, 2};
        b.channel = 0;
        b.range = -1;
        for (int c = 0; c < 3; ++c)
            if ((hi[c] - lo[c]) * wgt[c] > b.range) {
                b.range = (hi[c] - lo[c]) * wgt[c];
                b.channel = c;
            }
    };
    std::vector<Box> boxes{{0, n, 0, 0}};
    measure(boxes[0]);
    while (boxes.size() < 256) {
        // An index one past the end marks that no box can be split.
        std::size_t best = boxes.size();
        double bestScore = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            // The count enters by its square root, so a large flat area does not win over a small
            // colourful one by size alone. A range of 40 over 100 pixels scores 400, a range of 60
            // over 25 pixels only 300.
            double score = static_cast<double>(boxes[i].range) *
                           std::sqrt(static_cast<double>(boxes[i].end - boxes[i].begin));
            if (boxes[i].end - boxes[i].begin >= 2 && boxes[i].range > 0 && score > bestScore) {
                bestScore = score;
                best = i;
            }
        }
        // Happens when each box holds a single pixel or a single colour; the image then needs
        // fewer than 256 entries.
        if (best == boxes.size()) break;
        // A copy, because the `push_back` below may move the boxes in memory.
        Box b = boxes[best];
        const std::size_t c = static_cast<std::size_t>(b.channel);
        std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(b.begin),
                         order.begin() + static_cast<std::ptrdiff_t>(b.end),
                         [&](std::uint32_t l, std::uint32_t r) { return image.rgb[l * 3 + c] < image.rgb[r * 3 + c]; });
        // The cut is by count, not by value: a box from 10 to 15 gives 10 to 12 and 12 to 15. With
        // two pixels or more, both halves are non-empty.
        std::size_t mid = b.begin + (b.end - b.begin) / 2;
        Box left{b.begin, mid, 0, 0}, right{mid, b.end, 0, 0};
        // Both halves must be measured before they are stored, since a range left at 0 would keep
        // them from ever being split again.
        measure(left);
        measure(right);
        boxes[best] = left;
        boxes.push_back(right);
    }
    PalettedImage out;
    out.width = image.width;
    out.height = image.height;
    // All 256 entries exist from the start, as the writers put out the full table however many are
    // used.
    out.palette.assign(256 * 3, 0);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        double sum[3] = {0, 0, 0};
        for (std::size_t k = boxes[i].begin; k < boxes[i].end; ++k)
            for (std::size_t c = 0; c < 3; ++c) sum[c] += image.rgb[order[k] * 3 + c];
        const double cnt = static_cast<double>(boxes[i].end - boxes[i].begin);
        for (std::size_t c = 0; c < 3; ++c) out.palette[i * 3 + c] = static_cast<std::uint8_t>(sum[c] / cnt + 0.5);
    }
    // At most 256, so an index fits in a byte. Limiting the search to this count keeps the unused
    // black entries from being picked.
    const int used = static_cast<int>(boxes.size());
    // Floyd–Steinberg onto the palette.
    out.index.resize(n);
    std::vector<std::array<float, 3>> err(static_cast<std::size_t>(image.width + 2) * 2, {0, 0, 0});
    // Two rows of error, used in turn by the parity of `row`, with a spare column on each side.
    // Thanks to those columns x - 1 at the left edge and x + 1 at the right edge stay in bounds
    // without a test.
    auto E = [&](int row, int x) -> std::array<float, 3>& {
        return err[static_cast<std::size_t>(row & 1) * static_cast<std::size_t>(image.width + 2) +
                   static_cast<std::size_t>(x + 1)];
    };
    for (int y = 0; y < image.height; ++y) {
        // The next row's slot still holds the errors of the row before this one. It has to be
        // cleared before this row adds to it.
        for (int x = -1; x <= image.width; ++x) E(y + 1, x) = {0, 0, 0};
        for (int x = 0; x < image.width; ++x) {
            const std::size_t p = static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                                  static_cast<std::size_t>(x);
            float want[3];
            for (std::size_t c = 0; c < 3; ++c)
                want[c] = std::clamp(static_cast<float>(image.rgb[p * 3 + c]) + E(y, x)[c], 0.0f, 255.0f);
            int best = 0;
            float bestD = 1e30f;
            for (int i = 0; i < used; ++i) {
                const std::uint8_t* q = &out.palette[static_cast<std::size_t>(i) * 3];
                float dr = want[0] - q[0], dg = want[1] - q[1], db = want[2] - q[2];
                // Squared distance with the same weights for red, green and blue as in `measure`.
                // On a tie the lower entry wins.
                float d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
                if (d < bestD) {
                    bestD = d;
                    best = i;
                }
            }
            out.index[p] = static_cast<std::uint8_t>(best);
            for (std::size_t c = 0; c < 3; ++c) {
                // Taken from the clamped value, so error cannot pile up beyond what a channel can
                // show. Wanting 100 and getting 90 leaves 10 * 0.85 = 8.5, of which 7/16, about
                // 3.7, goes to the right.
                float e = (want[c] - out.palette[static_cast<std::size_t>(best) * 3 + c]) *
                          0.85f;  // damped: calmer texture
                E(y, x + 1)[c] += e * 7 / 16;
                E(y + 1, x - 1)[c] += e * 3 / 16;
                E(y + 1, x)[c] += e * 5 / 16;
                E(y + 1, x + 1)[c] += e * 1 / 16;
            }
        }
    }
    return out;
}

}  // namespace

// The caller owns the returned surface and must destroy it. A keyed picture starts out fully
// transparent, so whatever `draw` leaves untouched later becomes the key; an unkeyed one starts
// black and has no alpha.
cairo_surface_t* renderArgb(const Picture& picture) {
    cairo_surface_t* s = cairo_image_surface_create(picture.keyed ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
                                                    picture.width, picture.height);
    cairo_t* cr = cairo_create(s);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
    picture.draw(cr);
    cairo_destroy(cr);
    // Needed before the pixels are read straight from memory, as the functions here do.
    cairo_surface_flush(s);
    return s;
}

// `keyed` has to match the way the surface was made: an RGB24 surface has no alpha for
// `flattenKeyed` to test. Unkeyed pixels are copied as they are.
RgbImage toRgb(cairo_surface_t* drawn, bool keyed) {
    if (keyed) return flattenKeyed(drawn);
    return toRgbWith(drawn, [](Px p, int, int) { return p; });
}

RgbImage render(const Picture& picture) {
    cairo_surface_t* s = renderArgb(picture);
    RgbImage img = toRgb(s, picture.keyed);
    cairo_surface_destroy(s);
    return img;
}

bool writeBmp24(const std::string& path, const RgbImage& image, std::string& error) {
    // Rows are padded to a multiple of four bytes, as BMP demands. Width 5 gives 15 bytes of
    // pixels, rounded up to 16.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(image.width) * 3 + 3) & ~3u;
    const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(image.height);
    std::vector<std::uint8_t> out;
    out.reserve(54 + imageBytes);
    out.push_back('B');
    out.push_back('M');
    // The file header is 14 bytes and the info header 40, so the pixels start at byte 54.
    put32(out, 54 + imageBytes);
    put32(out, 0);
    put32(out, 54);
    infoHeader(out, image.width, image.height, 24, imageBytes, 0);
    for (int y = image.height - 1; y >= 0; --y) {
        const std::uint8_t* row = image.rgb.data() +
                                  static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) * 3;
        for (int x = 0; x < image.width; ++x) {
            // BMP stores blue, green, red; the image holds red, green, blue.
            out.push_back(row[3 * x + 2]);
            out.push_back(row[3 * x + 1]);
            out.push_back(row[3 * x]);
        }
        for (std::uint32_t pad = static_cast<std::uint32_t>(image.width) * 3; pad < rowBytes; ++pad) out.push_back(0);
    }
    return writeFile(path, out, error);
}

bool writeBmp8(const std::string& path, const RgbImage& image, std::string& error) {
    // Colours are reduced here, so unlike the 24-bit writer this one can lose some when the image
    // has many.
    PalettedImage q = quantize(image);
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(q.width) + 3) & ~3u;
    const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(q.height);
    // The colour table of 256 four-byte entries sits between the headers and the pixels, which
    // puts those at 1078.
    const std::uint32_t offset = 54 + 256 * 4;
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, offset + imageBytes);
    put32(out, 0);
    put32(out, offset);
    infoHeader(out, q.width, q.height, 8, imageBytes, 256);
    for (std::size_t i = 0; i < 256; ++i) {
        out.push_back(q.palette[i * 3 + 2]);
        out.push_back(q.palette[i * 3 + 1]);
        out.push_back(q.palette[i * 3]);
        out.push_back(0);
    }
    for (int y = q.height - 1; y >= 0; --y) {
        for (int x = 0; x < q.width; ++x)
            out.push_back(
                q.index[static_cast<std::size_t>(y) * static_cast<std::size_t>(q.width) + static_cast<std::size_t>(x)]);
        for (std::uint32_t pad = static_cast<std::uint32_t>(q.width); pad < rowBytes; ++pad) out.push_back(0);
    }
    return writeFile(path, out, error);
}

// ---- icon ------------------------------------------------------------------------------

namespace {

// The mask rows of an icon image: a set bit where the pixel is clear.
void iconMask(std::vector<std::uint8_t>& out, const unsigned char* data, int stride, int w, int h) {
    // One bit per pixel, with rows padded to whole 32-bit words: width 16 takes 4 bytes, width 48
    // takes 8.
    const std::uint32_t maskRow = ((static_cast<std::uint32_t>(w) + 31) / 32) * 4;
    for (int y = h - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(maskRow, 0);
        // The leftmost pixel is the highest bit of its byte: x = 10 sets 0x20 in byte 1.
        for (int x = 0; x < w; ++x)
            if (pixelAt(data, stride, x, y).a < 128)
                row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
}

// A 32-bit image with alpha, as a bitmap with its mask.
std::vector<std::uint8_t> iconImage32(cairo_surface_t* argb) {
    const int w = cairo_image_surface_get_width(argb), h = cairo_image_surface_get_height(argb);
    const unsigned char* data = cairo_image_surface_get_data(argb);
    const int stride = cairo_image_surface_get_stride(argb);
    std::vector<std::uint8_t> deep;
    // Inside an icon the bitmap has no 14-byte file header. The image size may be left at 0 for
    // uncompressed pixels. A 16 by 16 image comes to 40 + 1024 + 64 = 1128 bytes.
    infoHeader(deep, w, 2 * h, 32, 0, 0);
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            Px p = pixelAt(data, stride, x, y);
            // Undoes the multiplication by alpha, rounding to nearest: 64 at alpha 128 becomes
            // (16320 + 64) / 128 = 128. Alpha 0 gives 0 and avoids dividing by zero.
            auto un = [&](int v) {
                return static_cast<std::uint8_t>(p.a ? std::min(255, (v * 255 + p.a / 2) / p.a) : 0);
            };
            deep.push_back(un(p.b));
            deep.push_back(un(p.g));
            deep.push_back(un(p.r));
            deep.push_back(static_cast<std::uint8_t>(p.a));
        }
    iconMask(deep, data, stride, w, h);
    return deep;
}

// A 256-colour image with a mask, for hosts that want a palette.
std::vector<std::uint8_t> iconImage8(cairo_surface_t* argb) {
    const int w = cairo_image_surface_get_width(argb), h = cairo_image_surface_get_height(argb);
    const unsigned char* data = cairo_image_surface_get_data(argb);
    const int stride = cairo_image_surface_get_stride(argb);
    // The palette is built from colours with alpha divided out, so half-covered edge pixels keep
    // their own hue instead of being darkened.
    RgbImage flat;
    flat.width = w;
    flat.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Px p = pixelAt(data, stride, x, y);
            flat.rgb.push_back(static_cast<std::uint8_t>(p.a ? std::min(255, p.r * 255 / p.a) : 0));
            flat.rgb.push_back(static_cast<std::uint8_t>(p.a ? std::min(255, p.g * 255 / p.a) : 0));
            flat.rgb.push_back(static_cast<std::uint8_t>(p.a ? std::min(255, p.b * 255 / p.a) : 0));
        }
    PalettedImage q = quantize(flat);
    std::vector<std::uint8_t> pal;
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(w) + 3) & ~3u;
    infoHeader(pal, w, 2 * h, 8, 0, 256);
    for (std::size_t i = 0; i < 256; ++i) {
        pal.push_back(q.palette[i * 3 + 2]);
        pal.push_back(q.palette[i * 3 + 1]);
        pal.push_back(q.palette[i * 3]);
        pal.push_back(0);
    }
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            // The same threshold as in `iconMask`, so the pixels given index 0 are exactly those
            // whose mask bit is set.
            const bool clear = pixelAt(data, stride, x, y).a < 128;
            pal.push_back(
                clear
                    ? 0
                    : q.index[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)]);
        }
        for (std::uint32_t pad = static_cast<std::uint32_t>(w); pad < rowBytes; ++pad) pal.push_back(0);
    }
    iconMask(pal, data, stride, w, h);
    return pal;
}

// Cairo hands over the PNG in pieces, in order, and each is added to the vector that `closure`
// points to.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// Encodes all images first, because the directory at the front needs their sizes. If one cannot be
// compressed, it returns before `path` is touched.
bool writeIco(const std::string& path, const std::vector<IconImage>& images, std::string& error) {
    struct Entry {
        int size;
        unsigned bpp;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Entry> entries;
    for (const IconImage& image : images) {
        // The width stands for both sides in the directory, so the images must be square.
        const int size = cairo_image_surface_get_width(image.argb);
        Entry e{size, image.bpp, {}};
        if (image.png) {
            if (cairo_surface_write_to_png_stream(image.argb, appendBytes, &e.bytes) != CAIRO_STATUS_SUCCESS) {
                error = "cannot compress the " + std::to_string(size) + " pixel image of " + path;
                return false;
            }
        } else {
            e.bytes = image.bpp == 8 ? iconImage8(image.argb) : iconImage32(image.argb);
        }
        entries.push_back(std::move(e));
    }
    std::vector<std::uint8_t> out;
    put16(out, 0);
    put16(out, 1);  // icon
    put16(out, static_cast<unsigned>(entries.size()));
    // The data follow a 6-byte header and 16 bytes per entry. With two images the first starts at
    // 38; if it is 1000 bytes long, the second starts at 1038.
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(entries.size());
    for (const Entry& e : entries) {
        out.push_back(static_cast<std::uint8_t>(e.size >= 256 ? 0 : e.size));  // 0 stands for 256
        out.push_back(static_cast<std::uint8_t>(e.size >= 256 ? 0 : e.size));
        out.push_back(0);  // colour count: 0 for truecolour and for a full 256
        out.push_back(0);
        put16(out, 1);
        put16(out, e.bpp);
        put32(out, static_cast<std::uint32_t>(e.bytes.size()));
        put32(out, offset);
        offset += static_cast<std::uint32_t>(e.bytes.size());
    }
    // Must run in the order of the directory loop, as the offsets were summed in that order.
    for (const Entry& e : entries) out.insert(out.end(), e.bytes.begin(), e.bytes.end());
    return writeFile(path, out, error);
}

// Writes the surface itself, so a keyed picture keeps its smooth alpha here instead of being
// flattened onto the key colour.
bool writePng(const std::string& path, cairo_surface_t* surface, std::string& error) {
    if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace artgen

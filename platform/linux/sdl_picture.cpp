#include "platform/linux/sdl_picture.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "components/bmp_header.h"
#include "platform/linux/sdl_convert.h"

namespace gw {

namespace {

// A run's columns are kept in 16 bits.
static_assert(kMaxPictureSide <= INT16_MAX);

// Lists a picture's runs row by row, top to bottom, and the box of them all.
class RunList {
public:
    RunList(SdlPicture& p, std::int32_t w, std::int32_t h) : p_(p), left_(w), top_(h) {
        p.w = w;
        p.h = h;
        p.rowStart.clear();
        p.rowStart.reserve(static_cast<std::size_t>(h) + 1);  // exactly: one more than the rows
        p.rowStart.push_back(0);
        p.runs.clear();
        p.offsets.clear();
    }
    // Adds the columns [first, last) of row y, the row under way.
    void Add(std::int32_t y, std::int32_t first, std::int32_t last) {
        p_.runs.emplace_back(static_cast<std::int16_t>(first), static_cast<std::int16_t>(last));
        p_.offsets.push_back(static_cast<std::uint32_t>(count_));
        count_ += static_cast<std::size_t>(last - first);
        left_ = std::min<std::int64_t>(left_, first);
        right_ = std::max<std::int64_t>(right_, last);
        top_ = std::min<std::int64_t>(top_, y);
        bottom_ = y + 1;
    }
    void EndRow() { p_.rowStart.push_back(static_cast<std::uint32_t>(p_.runs.size())); }
    // Makes room in `pixels` for the pixels of all runs.
    void MakeRoom(std::size_t bytesPerPixel) { p_.pixels.resize(count_ * bytesPerPixel); }
    // After the last row.
    void Finish() {
        p_.runs.shrink_to_fit();
        p_.offsets.shrink_to_fit();
        p_.painted = right_ > left_
                         ? Box{static_cast<std::int32_t>(left_), static_cast<std::int32_t>(top_),
                               static_cast<std::int32_t>(right_ - left_), static_cast<std::int32_t>(bottom_ - top_)}
                         : Box{};
    }

private:
    SdlPicture& p_;
    std::size_t count_ = 0;
    std::int64_t left_, right_ = 0, top_, bottom_ = 0;
};

// Finds the runs of a decoded surface (every pixel, or, with a key,
// every pixel whose colour differs from the key's) and keeps their pixels.
template <typename Pixel>
void TakeRuns(SdlPicture& p, const SDL_Surface* surface, bool keyed, Uint32 key, Uint32 colourBits) {
    RunList list(p, surface->w, surface->h);
    const auto rowOf = [surface](int y) {
        return reinterpret_cast<const Pixel*>(static_cast<const std::uint8_t*>(surface->pixels) +
                                              static_cast<std::ptrdiff_t>(y) * surface->pitch);
    };
    for (int y = 0; y < p.h; ++y) {
        const Pixel* row = rowOf(y);
        int x = 0;
        while (x < p.w) {
            if (keyed) {
                while (x < p.w && (row[x] & colourBits) == key) ++x;
            }
            const int first = x;
            if (keyed) {
                while (x < p.w && (row[x] & colourBits) != key) ++x;
            } else {
                x = p.w;
            }
            if (x > first) list.Add(y, first, x);
        }
        list.EndRow();
    }
    list.MakeRoom(sizeof(Pixel));
    auto* out = reinterpret_cast<Pixel*>(p.pixels.data());
    for (int y = 0; y < p.h; ++y) {
        const Pixel* row = rowOf(y);
        for (std::uint32_t r = p.rowStart[static_cast<std::size_t>(y)]; r < p.rowStart[static_cast<std::size_t>(y) + 1];
             ++r) {
            std::memcpy(out + p.offsets[r], row + p.runs[r].first,
                        static_cast<std::size_t>(p.runs[r].second - p.runs[r].first) * sizeof(Pixel));
        }
    }
    list.Finish();
}

// ---- BMP files of 24 bits a pixel, read without SDL ---------------------------

// Where a BMP file of the kind read here keeps its pixels: a
// BITMAPINFOHEADER, 24 bits a pixel, uncompressed, as every picture of the
// shipped pack is. SDL's decoder reads every other kind.
struct Bmp24 {
    std::uint32_t dataOffset = 0;
    std::int32_t w = 0;
    std::int32_t h = 0;
    bool topDown = false;  // the first row in the file is the top one
    std::size_t Pitch() const { return (static_cast<std::size_t>(w) * 3 + 3) & ~std::size_t{3}; }
};

// True when a header that CheckBmpHeader found sound is of that kind.
bool IsBmp24(const std::vector<std::uint8_t>& head, Bmp24& bmp) {
    if (head.size() < kBmpHeaderBytes) return false;
    const auto le = [&head](std::size_t at, int bytes) {
        std::uint32_t v = 0;
        for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | head[at + static_cast<std::size_t>(i)];
        return v;
    };
    if (le(14, 4) != 40 || le(28, 2) != 24 || le(30, 4) != 0) return false;
    bmp.dataOffset = le(10, 4);
    const auto height = static_cast<std::int32_t>(le(22, 4));
    bmp.w = static_cast<std::int32_t>(le(18, 4));
    bmp.h = height < 0 ? -height : height;
    bmp.topDown = height < 0;
    return bmp.dataOffset >= kBmpHeaderBytes;
}

// A pixel of such a file, its blue, green and red bytes read as 0xRRGGBB.
// Reads four bytes: a buffer of pixels has one byte to spare at its end.
inline std::uint32_t Load24(const std::uint8_t* pixel) {
    std::uint32_t v = 0;
    std::memcpy(&v, pixel, 4);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
    return v & 0xFFFFFFu;
}

// The back buffer's formats as SDL converts a 24-bit pixel into them: `Of`
// gives the pixel, and two pixels convert alike exactly when they agree in
// the bits of kKept. Copy converts the pixels [from, end) into `out`.
template <typename Format>
struct ToFormat {
    template <typename Pixel>
    static Pixel* Copy(const std::uint8_t* from, const std::uint8_t* end, Pixel* out) {
        for (; from < end; from += 3) *out++ = Format::Of(Load24(from));
        return out;
    }
};
struct ToRgb888 : ToFormat<ToRgb888> {
    using Pixel = std::uint32_t;
    static constexpr std::uint32_t kKept = 0xFFFFFF;
    static Pixel Of(std::uint32_t v) { return v; }
#if defined(__SSE2__)
    // Four pixels at a time while sixteen bytes are left to load.
    static Pixel* Copy(const std::uint8_t* from, const std::uint8_t* end, Pixel* out) {
        const __m128i colour = _mm_set1_epi32(0xFFFFFF);
        for (; end - from >= 16; from += 12, out += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
            const __m128i first = _mm_unpacklo_epi32(v, _mm_srli_si128(v, 3));
            const __m128i second = _mm_unpacklo_epi32(_mm_srli_si128(v, 6), _mm_srli_si128(v, 9));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_and_si128(_mm_unpacklo_epi64(first, second), colour));
        }
        return ToFormat<ToRgb888>::Copy(from, end, out);
    }
#endif
};
struct ToRgb565 : ToFormat<ToRgb565> {
    using Pixel = std::uint16_t;
    static constexpr std::uint32_t kKept = 0xF8FCF8;
    static Pixel Of(std::uint32_t v) {
        return static_cast<Pixel>(((v >> 8) & 0xF800) | ((v >> 5) & 0x07E0) | ((v >> 3) & 0x001F));
    }
};
struct ToRgb555 : ToFormat<ToRgb555> {
    using Pixel = std::uint16_t;
    static constexpr std::uint32_t kKept = 0xF8F8F8;
    static Pixel Of(std::uint32_t v) {
        return static_cast<Pixel>(((v >> 9) & 0x7C00) | ((v >> 6) & 0x03E0) | ((v >> 3) & 0x001F));
    }
};

// Finds in rows of 24-bit pixels the runs of those that do not have the
// key's colour (compared in the bits `kept`), sixteen pixels at a time.
class KeyRuns {
public:
    KeyRuns(std::uint32_t key, std::uint32_t kept) : key_(key & kept), kept_(kept) {
#if defined(__SSE2__)
        // Sixteen pixels are 48 bytes: three blocks, each with the key's
        // bytes in its own phase.
        alignas(16) std::uint8_t keys[48];
        alignas(16) std::uint8_t masks[48];
        for (int i = 0; i < 48; ++i) {
            keys[i] = static_cast<std::uint8_t>(key_ >> (8 * (i % 3)));
            masks[i] = static_cast<std::uint8_t>(kept_ >> (8 * (i % 3)));
        }
        for (int i = 0; i < 3; ++i) {
            keys_[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(keys + 16 * i));
            masks_[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(masks + 16 * i));
        }
#endif
    }

    bool IsKey(const std::uint8_t* pixel) const { return (Load24(pixel) & kept_) == key_; }

    // Calls run(first, last) for each run [first, last) of the row's w
    // pixels that lack the key, left to right.
    template <typename Run>
    void Find(const std::uint8_t* row, std::int32_t w, Run&& run) const {
        std::int32_t start = -1;  // of the run under way, -1 between runs
        std::int32_t x = 0;
        // Follows the n pixels from x; bit i of keyBits: pixel x + i has the key.
        const auto follow = [&](std::uint32_t keyBits, std::int32_t n) {
            const std::uint32_t all = (std::uint32_t{1} << n) - 1;
            std::int32_t i = 0;
            while (i < n) {
                const std::uint32_t change = ((start >= 0 ? keyBits : ~keyBits) & all) >> i;
                if (change == 0) return;
                i += std::countr_zero(change);
                if (start >= 0) {
                    run(start, x + i);
                    start = -1;
                } else {
                    start = x + i;
                }
            }
        };
        for (; x + 16 <= w; x += 16) {
            const std::uint32_t keyBits = Sixteen(row + 3 * x);
            if (keyBits != (start >= 0 ? 0u : 0xFFFFu)) follow(keyBits, 16);
        }
        if (x < w) {
            std::uint32_t keyBits = 0;
            for (std::int32_t i = 0; x + i < w; ++i) keyBits |= std::uint32_t{IsKey(row + 3 * (x + i))} << i;
            follow(keyBits, w - x);
        }
        if (start >= 0) run(start, w);
    }

private:
    // Bit i: pixel i of the sixteen at `pixels` has the key.
    std::uint32_t Sixteen(const std::uint8_t* pixels) const {
#if defined(__SSE2__)
        // Bit j: byte j equals the key's byte.
        const std::uint64_t bytes = Block(pixels, 0) | (Block(pixels, 1) << 16) | (Block(pixels, 2) << 32);
        if (bytes == (std::uint64_t{1} << 48) - 1) return 0xFFFF;
        const std::uint64_t whole = bytes & (bytes >> 1) & (bytes >> 2) & 0x249249249249u;
        if (whole == 0) return 0;
        std::uint32_t keyBits = 0;
        for (int i = 0; i < 16; ++i) keyBits |= static_cast<std::uint32_t>((whole >> (3 * i)) & 1) << i;
        return keyBits;
#else
        std::uint32_t keyBits = 0;
        for (int i = 0; i < 16; ++i) keyBits |= std::uint32_t{IsKey(pixels + 3 * i)} << i;
        return keyBits;
#endif
    }

#if defined(__SSE2__)
    // Bit j: byte j of block i (16 bytes) of the pixels equals the key's.
    std::uint64_t Block(const std::uint8_t* pixels, int i) const {
        const __m128i block = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 16 * i)),
                                            masks_[i]);
        return static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, keys_[i])));
    }
#endif

    std::uint32_t key_;
    std::uint32_t kept_;
#if defined(__SSE2__)
    __m128i keys_[3];
    __m128i masks_[3];
#endif
};

// Reads up to `bytes` bytes from `at` on; how many the file gave.
std::size_t ReadAt(int fd, std::uint8_t* into, std::size_t bytes, off_t at) {
    std::size_t done = 0;
    while (done < bytes) {
        const ssize_t got = pread(fd, into + done, bytes - done, at + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

// The rows of a 24-bit picture are read this many bytes at a time (any
// picture's row is shorter).
constexpr std::size_t kRowBlockBytes = 64 * 1024;

// Reads the rows of a 24-bit picture's pixels a block at a time into
// `buffer` (kRowBlockBytes and one byte to spare, as Load24 reads) and calls
// visit(y, row) for each row y, top to bottom. False when the file gives
// fewer rows than its header claims.
template <typename Visit>
bool ReadRows(int fd, const Bmp24& bmp, std::uint8_t* buffer, Visit&& visit) {
    const std::size_t pitch = bmp.Pitch();
    const auto perBlock = static_cast<std::int32_t>(kRowBlockBytes / pitch);
    for (std::int32_t top = 0; top < bmp.h; top += perBlock) {
        const std::int32_t rows = std::min(perBlock, bmp.h - top);
        // The block's rows lie together in the file, from its first row on
        // when that is the top one, else from its last.
        const std::int32_t first = bmp.topDown ? top : bmp.h - top - rows;
        const std::size_t bytes = pitch * static_cast<std::size_t>(rows);
        if (ReadAt(fd, buffer, bytes, static_cast<off_t>(bmp.dataOffset + pitch * static_cast<std::size_t>(first))) !=
            bytes) {
            return false;
        }
        for (std::int32_t i = 0; i < rows; ++i) {
            visit(top + i, buffer + pitch * static_cast<std::size_t>(bmp.topDown ? i : rows - 1 - i));
        }
    }
    return true;
}

// Reads the runs of a 24-bit picture straight into the back buffer's
// format: every pixel, or with a key every pixel that converts to another
// colour than the top-left one. A keyed picture's rows are read twice, to
// find its runs and then to take their pixels. False when the file gives
// fewer pixels than its header claims.
template <typename To>
bool TakeBmp24Runs(SdlPicture& p, int fd, const Bmp24& bmp, bool keyed) {
    using Pixel = typename To::Pixel;
    const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kRowBlockBytes + 1]);
    RunList list(p, bmp.w, bmp.h);
    if (keyed) {
        std::optional<KeyRuns> keys;
        const bool read = ReadRows(fd, bmp, buffer.get(), [&](std::int32_t y, const std::uint8_t* row) {
            if (y == 0) keys.emplace(Load24(row), To::kKept);
            keys->Find(row, p.w, [&](std::int32_t first, std::int32_t last) { list.Add(y, first, last); });
            list.EndRow();
        });
        if (!read) return false;
    } else {
        for (std::int32_t y = 0; y < p.h; ++y) {
            list.Add(y, 0, p.w);
            list.EndRow();
        }
    }
    list.MakeRoom(sizeof(Pixel));
    auto* out = reinterpret_cast<Pixel*>(p.pixels.data());
    const bool read = ReadRows(fd, bmp, buffer.get(), [&](std::int32_t y, const std::uint8_t* row) {
        for (std::uint32_t r = p.rowStart[static_cast<std::size_t>(y)]; r < p.rowStart[static_cast<std::size_t>(y) + 1];
             ++r) {
            out = To::Copy(row + 3 * static_cast<std::size_t>(p.runs[r].first),
                           row + 3 * static_cast<std::size_t>(p.runs[r].second), out);
        }
    });
    list.Finish();
    return read;
}

// A file descriptor, closed with its holder.
class OpenFile {
public:
    explicit OpenFile(int fd) : fd_(fd) {}
    ~OpenFile() {
        if (fd_ >= 0) close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// The back buffer formats whose conversion from 24 bits is done here.
bool ConvertsFromBmp24(std::uint32_t format) {
    return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_RGB565 || format == SDL_PIXELFORMAT_RGB555;
}

}  // namespace

struct UnreadPixels {
    OpenFile file;
    Bmp24 bmp;
    bool keyed = false;
    std::uint32_t format = 0;  // one ConvertsFromBmp24 takes
    std::string path;          // for the report should the pixels fail
};

SdlPicture::SdlPicture() = default;
SdlPicture::~SdlPicture() = default;

void ReadPixels(SdlPicture& p) {
    if (p.unread == nullptr) return;
    const std::unique_ptr<UnreadPixels> unread = std::move(p.unread);
    const Bmp24& bmp = unread->bmp;
    const int fd = unread->file.Get();
    bool read = false;
    switch (unread->format) {
    case SDL_PIXELFORMAT_RGB888: read = TakeBmp24Runs<ToRgb888>(p, fd, bmp, unread->keyed); break;
    case SDL_PIXELFORMAT_RGB565: read = TakeBmp24Runs<ToRgb565>(p, fd, bmp, unread->keyed); break;
    default: read = TakeBmp24Runs<ToRgb555>(p, fd, bmp, unread->keyed); break;
    }
    if (read) return;
    p.pixels.clear();
    RunList none(p, bmp.w, bmp.h);
    for (std::int32_t y = 0; y < bmp.h; ++y) none.EndRow();
    none.Finish();
    std::fprintf(stderr, "gravewaltz: picture %s was cut short after it was loaded; it is left out\n",
                 unread->path.c_str());
}

std::unique_ptr<SdlPicture> LoadSdlPicture(const std::string& path, bool colourKey, std::uint32_t format,
                                           std::int64_t pixelsLeft, std::string& error) {
    // A folder (or a pipe) of the picture's name is no picture; a pipe would
    // never give its end.
    std::error_code kind;
    if (std::filesystem::exists(path, kind) && !std::filesystem::is_regular_file(path, kind)) {
        error = "is not a file";
        return nullptr;
    }
    OpenFile file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) {
        error = "cannot open " + path;
        return nullptr;
    }
    // The headers are checked before the pixels are read.
    std::vector<std::uint8_t> head(kBmpHeaderBytes);
    head.resize(ReadAt(file.Get(), head.data(), head.size(), 0));
    struct stat about {};
    const long long length = fstat(file.Get(), &about) == 0 ? static_cast<long long>(about.st_size) : -1;
    const bool tooLarge = length > static_cast<long long>(kMaxPictureFileBytes);
    if (length < 0 || tooLarge) {
        error = tooLarge ? "file too large" : "cannot read " + path;
        return nullptr;
    }
    error = CheckBmpHeader(head, static_cast<std::uint64_t>(length), pixelsLeft);
    if (!error.empty()) return nullptr;
    const Uint32 target = format != 0 ? format : static_cast<Uint32>(SDL_PIXELFORMAT_RGB888);
    Bmp24 bmp;
    if (IsBmp24(head, bmp) && ConvertsFromBmp24(target)) {
        auto picture = std::make_unique<SdlPicture>();
        picture->w = bmp.w;
        picture->h = bmp.h;
        picture->unread.reset(new UnreadPixels{OpenFile(file.Release()), bmp, colourKey, target, path});
        return picture;
    }
    // Every other kind is SDL's decoder's, reading from the same open file.
    std::FILE* stream = fdopen(file.Get(), "rb");
    if (stream == nullptr) {
        error = "cannot read " + path;
        return nullptr;
    }
    file.Release();
    SDL_RWops* rw = SDL_RWFromFP(stream, SDL_TRUE);
    if (rw == nullptr) std::fclose(stream);
    SDL_Surface* decoded = rw == nullptr ? nullptr : SDL_LoadBMP_RW(rw, 1);
    if (decoded == nullptr) {
        error = std::string("cannot be decoded: ") + SDL_GetError();
        return nullptr;
    }
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(decoded, target, 0);
    if (surface == nullptr) {
        error = std::string("cannot be converted: ") + SDL_GetError();
        SDL_FreeSurface(decoded);
        return nullptr;
    }
    auto picture = std::make_unique<SdlPicture>();
    const SDL_PixelFormat& f = *surface->format;
    const Uint32 colourBits = f.Rmask | f.Gmask | f.Bmask;
    Uint32 key = 0;
    if (colourKey) {
        const std::int32_t corner = PixelColour(decoded, 0, 0);
        const SDL_Color c = ToSdlColour(static_cast<std::uint32_t>(std::max(corner, 0)));
        key = SDL_MapRGB(surface->format, c.r, c.g, c.b) & colourBits;
    }
    SDL_FreeSurface(decoded);
    if (f.BytesPerPixel == 4) {
        TakeRuns<std::uint32_t>(*picture, surface, colourKey, key, colourBits);
    } else if (f.BytesPerPixel == 2) {
        TakeRuns<std::uint16_t>(*picture, surface, colourKey, key, colourBits);
    } else {
        error = "has a pixel format the back buffer does not use";
        SDL_FreeSurface(surface);
        return nullptr;
    }
    SDL_FreeSurface(surface);
    error.clear();
    return picture;
}

}  // namespace gw

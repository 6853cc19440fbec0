/*
 * Fits a buffer into a window through two lookup tables, one for columns and one for rows. Resize
 * builds the tables and the place rectangle, and has to run again when either size changes,
 * because the other methods only read them. WindowRect searches the tables to turn a buffer part
 * into window pixels, BufferPart indexes them for the reverse, and Copy takes its bounds from
 * WindowRect before it moves pixels.
 */
#include "platform/linux/letterbox_scaler.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace gw {

SDL_Rect LetterboxScaler::Resize(int windowW, int windowH, int bufferW, int bufferH) {
    const Box place = Letterbox(windowW, windowH, bufferW, bufferH);
    place_ = SDL_Rect{place.x, place.y, place.w, place.h};
    xMap_.resize(static_cast<std::size_t>(place_.w));
    yMap_.resize(static_cast<std::size_t>(place_.h));
    // The buffer pixel under the centre of each window pixel. The step is
    // rounded down, so the last pixel's centre stays inside the buffer.
    const auto fill = [](std::vector<int>& map, int buffer, int side) {
        // Widened to 64 bits because a side of 65536 or more, shifted by 16, would not fit in 32.
        // An empty side gets step 0 instead of a division by zero.
        const auto step = side > 0
                              ? static_cast<std::uint32_t>((std::uint64_t{static_cast<std::uint32_t>(buffer)} << 16) /
                                                           static_cast<std::uint32_t>(side))
                              : 0u;
        for (int i = 0; i < side; ++i) {
            // For 640 buffer pixels over 1280 the step is 32768 and the half step 16384: pixels 0
            // and 1 give 0, pixel 2 gives 1, pixel 1279 gives 639.
            map[static_cast<std::size_t>(i)] = static_cast<int>(
                (std::uint64_t{static_cast<std::uint32_t>(i)} * step + (std::uint64_t{step} + 1) / 2) >> 16);
        }
        return step;
    };
    stepX_ = fill(xMap_, bufferW, place_.w);
    stepY_ = fill(yMap_, bufferH, place_.h);
    return place_;
}

SDL_Rect LetterboxScaler::WindowRect(const Box& part) const {
    // The maps never fall, so the window pixels of a part form one block.
    const auto first = [](const std::vector<int>& map, std::int64_t value) {
        // Finds the first window pixel showing `value` or a later one. In a map 0,0,1,1,2,2 the
        // part from 1 to 2 gives 2 and 4, so pixels 2 and 3.
        return static_cast<int>(std::lower_bound(map.begin(), map.end(), value) - map.begin());
    };
    const int x0 = first(xMap_, part.x);
    const int x1 = first(xMap_, part.Right());
    const int y0 = first(yMap_, part.y);
    const int y1 = first(yMap_, part.Bottom());
    // When shrinking, a thin part can fall between the sampled pixels and show nowhere.
    if (x1 <= x0 || y1 <= y0) return SDL_Rect{0, 0, 0, 0};
    return SDL_Rect{x0 + place_.x, y0 + place_.y, x1 - x0, y1 - y0};
}

Box LetterboxScaler::BufferPart(const SDL_Rect& window, bool& whole) const {
    const int x0 = std::max(window.x, place_.x) - place_.x;
    const int x1 = std::min(window.x + window.w, place_.x + place_.w) - place_.x;
    const int y0 = std::max(window.y, place_.y) - place_.y;
    const int y1 = std::min(window.y + window.h, place_.y + place_.h) - place_.y;
    // True only if clipping to the place cut nothing off; set before the early return so that the
    // caller gets it for an empty result too.
    whole = x0 == window.x - place_.x && x1 == window.x + window.w - place_.x && y0 == window.y - place_.y &&
            y1 == window.y + window.h - place_.y;
    if (x1 <= x0 || y1 <= y0) return Box{};
    // The maps never fall: the first and last pixels bound the part.
    const int bx0 = xMap_[static_cast<std::size_t>(x0)];
    const int bx1 = xMap_[static_cast<std::size_t>(x1 - 1)] + 1;
    const int by0 = yMap_[static_cast<std::size_t>(y0)];
    const int by1 = yMap_[static_cast<std::size_t>(y1 - 1)] + 1;
    return Box{bx0, by0, bx1 - bx0, by1 - by0};
}

SDL_Rect LetterboxScaler::Copy(const SDL_Surface* source, SDL_Surface* target, const Box& part) const {
    const SDL_Rect rect = WindowRect(part);
    if (rect.w <= 0 || rect.h <= 0) return rect;
    const int x0 = rect.x - place_.x;
    const int x1 = x0 + rect.w;
    const int y0 = rect.y - place_.y;
    const int y1 = y0 + rect.h;
    const bool lock = SDL_MUSTLOCK(target);
    // An empty rectangle tells the caller that nothing was written.
    if (lock && SDL_LockSurface(target) != 0) return SDL_Rect{0, 0, 0, 0};
    auto* const dstBase = static_cast<std::uint8_t*>(target->pixels);
    const auto* const srcBase = static_cast<const std::uint8_t*>(source->pixels);
    int lastRow = -1;
    const std::uint32_t* previous = nullptr;
    for (int y = y0; y < y1; ++y) {
        // The pitch counts bytes, so the row is found before the cast to pixels.
        auto* dst = reinterpret_cast<std::uint32_t*>(dstBase +
                                                     static_cast<std::ptrdiff_t>(y + place_.y) * target->pitch) +
                    place_.x;
        const int sy = yMap_[static_cast<std::size_t>(y)];
        // Equal rows are adjacent in the map, so remembering one row is enough.
        if (sy == lastRow && previous != nullptr) {
            // A buffer row shown twice: copy the window row just made.
            std::memcpy(dst + x0, previous + x0, static_cast<std::size_t>(x1 - x0) * 4);
        } else {
            const auto* src = reinterpret_cast<const std::uint32_t*>(srcBase +
                                                                     static_cast<std::ptrdiff_t>(sy) * source->pitch);
            for (int x = x0; x < x1; ++x) dst[x] = src[xMap_[static_cast<std::size_t>(x)]];
        }
        lastRow = sy;
        previous = dst;
    }
    if (lock) SDL_UnlockSurface(target);
    return rect;
}

}  // namespace gw

#include "platform/linux/picture_drawing.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "components/renderer.h"
#include "components/sprite_surface.h"

namespace gw {

namespace {

// The nearest-pixel map of one side of a picture stretched from `from`
// pixels to `to`, the very map SDL's stretch uses (16.16 fixed point,
// sampling at pixel centres), so a scaled draw gives what SDL_BlitScaled
// gives.
class StretchAxis {
public:
    StretchAxis(std::int64_t from, std::int64_t to)
        : to_(to), step_(to > 0 ? static_cast<std::uint64_t>((from << 16) / to) : 0) {}
    // The picture pixel under drawn pixel i (0 <= i < to).
    std::int64_t Source(std::int64_t i) const {
        return static_cast<std::int64_t>((step_ / 2 + static_cast<std::uint64_t>(i) * step_) >> 16);
    }
    // The first drawn pixel whose picture pixel is s or beyond (to when none).
    std::int64_t First(std::int64_t s) const {
        if (s <= 0) return 0;
        if (step_ == 0) return to_;
        const std::uint64_t target = static_cast<std::uint64_t>(s) << 16;
        const std::uint64_t half = step_ / 2;
        if (target <= half) return 0;
        const std::uint64_t i = (target - half + step_ - 1) / step_;
        return std::min<std::int64_t>(
            static_cast<std::int64_t>(std::min<std::uint64_t>(i, static_cast<std::uint64_t>(to_))), to_);
    }
    std::uint64_t Step() const { return step_; }

private:
    std::int64_t to_;
    std::uint64_t step_;
};

// Draws the columns [x0, x1) of target row ty of the picture drawn at
// x, y stretched by `across` and `down` (oneToOne: at its own size; x0, x1
// inside the target, ty inside the drawn rows).
template <typename Pixel>
void DrawRow(const SdlPicture& p, SDL_Surface* target, std::int64_t x, std::int64_t y, bool oneToOne,
             const StretchAxis& across, const StretchAxis& down, std::int64_t ty, std::int64_t x0, std::int64_t x1) {
    const std::int64_t sy = oneToOne ? ty - y : down.Source(ty - y);
    auto* dst = reinterpret_cast<Pixel*>(static_cast<std::uint8_t*>(target->pixels) +
                                         static_cast<std::ptrdiff_t>(ty) * target->pitch);
    const auto* src = reinterpret_cast<const Pixel*>(p.pixels.data());
    for (std::uint32_t r = p.rowStart[static_cast<std::size_t>(sy)]; r < p.rowStart[static_cast<std::size_t>(sy) + 1];
         ++r) {
        const auto [first, last] = p.runs[r];
        const std::int64_t begin = std::max<std::int64_t>(x0, x + (oneToOne ? first : across.First(first)));
        const std::int64_t end = std::min<std::int64_t>(x1, x + (oneToOne ? last : across.First(last)));
        if (end <= begin) continue;
        const Pixel* run = src + p.offsets[r] - first;  // run[s]: picture column s
        if (oneToOne) {
            std::memcpy(dst + begin, run + (begin - x), static_cast<std::size_t>(end - begin) * sizeof(Pixel));
        } else {
            std::uint64_t at = across.Step() / 2 + static_cast<std::uint64_t>(begin - x) * across.Step();
            for (std::int64_t tx = begin; tx < end; ++tx, at += across.Step()) dst[tx] = run[at >> 16];
        }
    }
}

// Draws the picture at x, y stretched to dw x dh, only inside `inside`.
template <typename Pixel>
void DrawRows(const SdlPicture& p, SDL_Surface* target, std::int64_t x, std::int64_t y, std::int64_t dw,
              std::int64_t dh, const Box& inside) {
    const Box visible = Intersect(Box{static_cast<std::int32_t>(std::clamp<std::int64_t>(x, INT32_MIN, INT32_MAX)),
                                      static_cast<std::int32_t>(std::clamp<std::int64_t>(y, INT32_MIN, INT32_MAX)),
                                      static_cast<std::int32_t>(std::min<std::int64_t>(dw, INT32_MAX)),
                                      static_cast<std::int32_t>(std::min<std::int64_t>(dh, INT32_MAX))},
                                  inside);
    // The maps of both sides are made once for all rows.
    const bool oneToOne = dw == p.w && dh == p.h;
    const StretchAxis across(p.w, dw);
    const StretchAxis down(p.h, dh);
    for (std::int64_t ty = visible.y; ty < visible.Bottom(); ++ty) {
        DrawRow<Pixel>(p, target, x, y, oneToOne, across, down, ty, visible.x, visible.Right());
    }
}

}  // namespace

Box PaintedBoxOf(const SdlPicture& p, std::int32_t scale) {
    if (p.painted.Empty()) return {};
    if (scale == kScaleUnit) return p.painted;
    const StretchAxis across(p.w, ScaledSide(p.w, scale));
    const StretchAxis down(p.h, ScaledSide(p.h, scale));
    const std::int64_t left = across.First(p.painted.x);
    const std::int64_t top = down.First(p.painted.y);
    return Box{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
               static_cast<std::int32_t>(across.First(p.painted.Right()) - left),
               static_cast<std::int32_t>(down.First(p.painted.Bottom()) - top)};
}

bool PaintedRowsOf(const SdlPicture& p, std::int32_t scale, std::vector<std::pair<std::int32_t, std::int32_t>>& rows) {
    const std::int32_t w = ScaledSide(p.w, scale);
    const std::int32_t h = ScaledSide(p.h, scale);
    if (w <= 0 || h <= 0 || h > kMaxPaintedRows) return false;
    const StretchAxis across(p.w, w);
    const StretchAxis down(p.h, h);
    const bool oneToOne = scale == kScaleUnit;
    rows.resize(static_cast<std::size_t>(h));
    for (std::int32_t y = 0; y < h; ++y) {
        const auto sy = static_cast<std::size_t>(oneToOne ? y : down.Source(y));
        const std::uint32_t begin = p.rowStart[sy];
        const std::uint32_t end = p.rowStart[sy + 1];
        if (begin == end) {
            rows[static_cast<std::size_t>(y)] = {0, 0};
            continue;
        }
        const std::int32_t first = p.runs[begin].first;
        const std::int32_t last = p.runs[end - 1].second;
        rows[static_cast<std::size_t>(y)] = oneToOne ? std::make_pair(first, last)
                                                     : std::make_pair(static_cast<std::int32_t>(across.First(first)),
                                                                      static_cast<std::int32_t>(across.First(last)));
    }
    return true;
}

void DrawSdlPicture(const SdlPicture& p, SDL_Surface* target, std::int32_t x, std::int32_t y, std::int32_t scale) {
    const std::int32_t w = ScaledSide(p.w, scale);
    const std::int32_t h = ScaledSide(p.h, scale);
    if (w <= 0 || h <= 0) return;
    const Box inside = Intersect(
        Box{target->clip_rect.x, target->clip_rect.y, target->clip_rect.w, target->clip_rect.h},
        Box{0, 0, target->w, target->h});
    if (target->format->BytesPerPixel == 4) {
        DrawRows<std::uint32_t>(p, target, x, y, w, h, inside);
    } else {
        DrawRows<std::uint16_t>(p, target, x, y, w, h, inside);
    }
}

}  // namespace gw

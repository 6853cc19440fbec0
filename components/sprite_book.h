// The bookkeeping of the sprite surface, free of any drawing: which sprites
// exist, which picture each frame shows, where a sprite stands, its scale and
// the pacing of its frame steps.
//
// Sprites are numbered from 1 in the order CreateSprite makes them. A number
// that names no sprite is harmless everywhere: setters do nothing, getters
// give 0, FrameDelayElapsed gives false.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "components/sprite_surface.h"

namespace gw {

// A picture as the renderer knows it; 0 stands for an empty frame.
using PictureId = std::int32_t;
inline constexpr PictureId kNoPicture = 0;

class SpriteBook {
public:
    // Milliseconds of a clock that wraps at 2^32 (the platform's tick count).
    using TickSource = std::function<std::uint32_t()>;

    explicit SpriteBook(TickSource ticks);

    SpriteId CreateSprite();
    bool Exists(SpriteId sprite) const;
    // Forgets every sprite; numbering starts again at 1.
    void Clear();

    // Stores the picture of one frame (replacing one stored earlier under the
    // same number). Frame numbers below 1 are ignored.
    void SetFrame(SpriteId sprite, FrameNumber frame, PictureId picture);
    // The frame number shown now (1 for a new sprite) and its picture, which
    // is kNoPicture when nothing was stored under that number.
    FrameNumber CurrentFrame(SpriteId sprite) const;
    PictureId CurrentPicture(SpriteId sprite) const;
    std::int32_t FrameCount(SpriteId sprite) const;

    void SetX(SpriteId sprite, std::int32_t x);
    void SetY(SpriteId sprite, std::int32_t y);
    std::int32_t X(SpriteId sprite) const;
    std::int32_t Y(SpriteId sprite) const;
    void MoveX(SpriteId sprite, std::int32_t dx);
    // A positive dy moves the sprite up: Y shrinks by dy.
    void MoveY(SpriteId sprite, std::int32_t dy);

    // While animation is off the sprite takes no timed frame steps:
    // FrameDelayElapsed stays false. Switching it on starts the delay afresh.
    void SetAnimation(SpriteId sprite, bool on);
    bool Animated(SpriteId sprite) const;
    // A negative delay counts as 0 (every query elapses).
    void SetFrameDelay(SpriteId sprite, std::int32_t milliseconds);
    bool FrameDelayElapsed(SpriteId sprite) const;
    // The frame with the next higher number; after the last, the first. The
    // delay starts again.
    void NextFrame(SpriteId sprite);

    void SetScale(SpriteId sprite, std::int32_t scale);
    std::int32_t Scale(SpriteId sprite) const;

private:
    struct Sprite {
        // (frame number, picture), in number order.
        std::vector<std::pair<FrameNumber, PictureId>> frames;
        std::size_t at = 0;  // where the current frame is, or would be, in `frames`
        FrameNumber current{1};
        std::int32_t x = 0;
        std::int32_t y = 0;
        bool animated = false;
        std::uint32_t delay = 0;
        std::uint32_t lastStep = 0;
        std::int32_t scale = 256;
    };

    Sprite* Find(SpriteId sprite);
    const Sprite* Find(SpriteId sprite) const;

    TickSource ticks_;
    std::vector<Sprite> sprites_;
};

}  // namespace gw

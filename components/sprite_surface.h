// The sprite surface: the drawing control hosted on the saver window. It
// opens a full-screen session of a fixed logical size, keeps sprites made of
// bitmap frames, draws them with text, and shows each frame with a flip.
//
// Numbers are 32-bit integers; a sprite is the number CreateSprite returned
// (a SpriteId), and a sprite's frames are numbered from 1 (FrameNumbers);
// colours are red + 256 * green + 65536 * blue; pixels count from the
// top-left corner of the session, Y downward.
//
// While a session is open the surface has the platform raise FrameDue on its
// window once for every frame: it starts the frames (FramePacer,
// components/frame_pacer.h) when the session opens and stops them when it
// closes. Input arrives at the window's WindowEvents too.
#pragma once

#include <cstdint>
#include <string>

namespace gw {

// A sprite: the number CreateSprite returned. It has a type of its own so
// that a sprite passed where a pixel, a frame or a scale is meant (or the
// other way round) fails to compile.
enum class SpriteId : std::int32_t {};
// A frame of a sprite, numbered from 1 in playing order; a type of its own
// for the same reason.
enum class FrameNumber : std::int32_t {};

// The number a sprite or a frame stands for.
constexpr std::int32_t Number(SpriteId sprite) { return static_cast<std::int32_t>(sprite); }
constexpr std::int32_t Number(FrameNumber frame) { return static_cast<std::int32_t>(frame); }

// Transparency modes of LoadSpriteFrame.
inline constexpr std::int32_t kTransparentKey = -1;  // the top-left pixel's colour is see-through
inline constexpr std::int32_t kOpaque = -2;          // drawn as it is

// SetSpriteScale: the value at which a sprite is drawn at its picture's own
// size. Larger values draw it larger, about its top-left corner.
inline constexpr std::int32_t kScaleUnit = 256;

class SpriteSurface {
public:
    virtual ~SpriteSurface() = default;

    // Opens the full-screen session; false when it cannot be opened.
    virtual bool OpenSession(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel,
                             const std::string& options) = 0;
    virtual void CloseSession() = 0;

    virtual SpriteId CreateSprite() = 0;
    // Frame numbers count from 1 in playing order. A missing or damaged file
    // gives an empty frame that draws nothing.
    virtual void LoadSpriteFrame(SpriteId sprite, FrameNumber frame, const std::string& path,
                                 std::int32_t transparency) = 0;

    virtual void SetSpriteX(SpriteId sprite, std::int32_t x) = 0;
    virtual void SetSpriteY(SpriteId sprite, std::int32_t y) = 0;
    virtual std::int32_t GetSpriteX(SpriteId sprite) = 0;
    virtual std::int32_t GetSpriteY(SpriteId sprite) = 0;
    // X grows by dx at once.
    virtual void MoveSpriteX(SpriteId sprite, std::int32_t dx) = 0;
    // Y shrinks by dy at once: a positive dy moves the sprite up.
    virtual void MoveSpriteY(SpriteId sprite, std::int32_t dy) = 0;

    virtual void SetAnimation(SpriteId sprite, std::int32_t on) = 0;
    virtual void SetFrameDelay(SpriteId sprite, std::int32_t milliseconds) = 0;
    // True once the frame delay has passed since the sprite's last step.
    virtual bool FrameDelayElapsed(SpriteId sprite) = 0;
    // The next frame (after the last, frame 1); the delay starts again.
    virtual void NextFrame(SpriteId sprite) = 0;
    virtual void SetSpriteScale(SpriteId sprite, std::int32_t scale) = 0;

    virtual void ClearScreen(std::int32_t colour) = 0;
    virtual void DrawSprite(SpriteId sprite) = 0;
    // size: the character height in pixels.
    virtual void SetFont(const std::string& face, std::int32_t size, std::int32_t weight, bool italic, bool underline,
                         bool strikeout) = 0;
    virtual void DrawText(const std::string& text, std::int32_t x, std::int32_t y, std::int32_t colour) = 0;
    // The height in pixels that the text takes when drawn in the font last
    // set. Default: 0 (the surface cannot tell).
    virtual std::int32_t TextHeight(const std::string& text) {
        (void)text;
        return 0;
    }
    // Shows the frame built since ClearScreen.
    virtual void Flip() = 0;
};

}  // namespace gw

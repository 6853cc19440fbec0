// A sprite surface that composes every frame through a Renderer and shows
// only what changed.
//
// The caller still clears and draws the whole scene each frame. The surface
// only records those calls; at Flip it compares the frame's list of draws
// with the list of the frame before, recomposes the parts of the back buffer
// that differ (replaying, clipped to each part, every draw that touches it)
// and presents just those parts. A frame equal to the one before presents
// nothing.
//
// Frames that name the same picture file share one picture.
//
// The surface paces the frames of its window: given a FramePacer, it starts
// them when its session opens, stops them when it closes, and tells after
// each Flip whether the frame changed anything.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <string>
#include <utility>
#include <vector>

#include "components/frame_pacer.h"
#include "components/renderer.h"
#include "components/sprite_book.h"
#include "components/sprite_surface.h"

namespace gw {

class ComposingSurface : public SpriteSurface {
public:
    // Maps a path of the saver's own form onto a file of this machine; an
    // empty result means the file cannot be had.
    using PathResolver = std::function<std::string(const std::string&)>;

    // `pacer` paces the frames of the window drawn into; null: no frames are
    // asked for (a surface drawn by its caller alone).
    ComposingSurface(std::unique_ptr<Renderer> renderer, PathResolver resolve, SpriteBook::TickSource ticks,
                     std::unique_ptr<FramePacer> pacer = nullptr);
    ~ComposingSurface() override;

    bool OpenSession(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel,
                     const std::string& options) override;
    void CloseSession() override;

    SpriteId CreateSprite() override;
    void LoadSpriteFrame(SpriteId sprite, FrameNumber frame, const std::string& path,
                         std::int32_t transparency) override;

    void SetSpriteX(SpriteId sprite, std::int32_t x) override;
    void SetSpriteY(SpriteId sprite, std::int32_t y) override;
    std::int32_t GetSpriteX(SpriteId sprite) override;
    std::int32_t GetSpriteY(SpriteId sprite) override;
    void MoveSpriteX(SpriteId sprite, std::int32_t dx) override;
    void MoveSpriteY(SpriteId sprite, std::int32_t dy) override;

    void SetAnimation(SpriteId sprite, std::int32_t on) override;
    void SetFrameDelay(SpriteId sprite, std::int32_t milliseconds) override;
    bool FrameDelayElapsed(SpriteId sprite) override;
    void NextFrame(SpriteId sprite) override;
    void SetSpriteScale(SpriteId sprite, std::int32_t scale) override;

    void ClearScreen(std::int32_t colour) override;
    void DrawSprite(SpriteId sprite) override;
    void SetFont(const std::string& face, std::int32_t size, std::int32_t weight, bool italic, bool underline,
                 bool strikeout) override;
    void DrawText(const std::string& text, std::int32_t x, std::int32_t y, std::int32_t colour) override;
    std::int32_t TextHeight(const std::string& text) override;
    void Flip() override;

    // ---- for tests, benchmarks and the preview picture ---------------------
    bool SessionOpen() const { return open_; }
    Renderer& GetRenderer() { return *renderer_; }
    const SpriteBook& Book() const { return book_; }
    // The parts the last Flip presented.
    const std::vector<Box>& LastPresented() const { return lastPresented_; }
    // Makes the next Flip recompose and present the whole frame.
    void InvalidateAll() { havePrevious_ = false; }

private:
    struct DrawItem {
        enum class Kind { Fill, Picture, Text };
        Kind kind = Kind::Fill;
        std::uint32_t colour = 0;
        PictureId picture = kNoPicture;
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t scale = 0;
        FontId font = kNoFont;
        std::string text;
        Box bounds;  // inside the back buffer, never empty
        bool opaque = false;  // covers every pixel of its bounds
        friend bool operator==(const DrawItem&, const DrawItem&) = default;
    };

    // What the renderer tells of a picture drawn at a scale; it stays the
    // same for the whole session, so it is asked once.
    struct Shape {
        Box painted;
        bool rowsAsked = false;
        bool rowsKnown = false;
        std::vector<std::pair<std::int32_t, std::int32_t>> rows;
    };
    Shape& ShapeOf(PictureId picture, std::int32_t scale) const;

    // Where a picture drawn in place of another changes the frame, as boxes
    // about the old draw's place (the renderer's DrawDifference, banded);
    // known is false where the renderer cannot tell.
    struct Difference {
        bool known = false;
        std::vector<Box> boxes;
    };
    struct DifferenceKey {
        PictureId before = kNoPicture;
        std::int32_t beforeScale = 0;
        PictureId after = kNoPicture;
        std::int32_t afterScale = 0;
        std::int32_t dx = 0;
        std::int32_t dy = 0;
        friend bool operator==(const DifferenceKey&, const DifferenceKey&) = default;
    };
    struct DifferenceHash {
        std::size_t operator()(const DifferenceKey& k) const;
    };

    void Record(DrawItem item);
    // Adds the damage of a draw: its box, or for a picture whose rows the
    // renderer knows, one box for each band of kDamageBand rows, as wide as
    // the painted pixels in those rows, with neighbours joined where that
    // costs nothing.
    void AddDamage(const DrawItem& item, std::vector<Box>& boxes) const;
    // Adds the damage of `now` drawn at the place of the list where the
    // last frame drew `old`: only where the two differ when both are
    // pictures whose difference the renderer tells, else both their shapes.
    void AddPairDamage(const DrawItem& old, const DrawItem& now, std::vector<Box>& boxes) const;
    // Adds the damage of the draws left unpaired between two draws that both
    // frames share: one by one where both frames have as many there, else
    // each its own shape.
    void AddUnpairedDamage(std::vector<const DrawItem*>& olds, std::vector<const DrawItem*>& nows,
                           std::vector<Box>& boxes) const;
    std::vector<Box> Damage() const;
    void Replay(const DrawItem& item);

    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<FramePacer> pacer_;
    PathResolver resolve_;
    SpriteBook book_;
    bool open_ = false;
    Box screen_;

    FontId font_ = kNoFont;
    std::map<std::pair<FontId, std::string>, PictureSize> textSizes_;
    // The size of a sanitized text in the font set now (kept in textSizes_).
    PictureSize MeasureClean(const std::string& clean);
    std::set<std::string> reportedPaths_;
    std::set<PictureId> opaquePictures_;
    // The shapes of picture i + 1: at the picture's own size (most sprites)
    // and at the other scales asked for.
    struct PictureShapes {
        bool unitKnown = false;
        Shape unit;
        std::unordered_map<std::int32_t, Shape> scaled;
    };
    mutable std::vector<PictureShapes> shapes_;
    // The differences of the pairs of draws met so far (a bounded number).
    mutable std::unordered_map<DifferenceKey, Difference, DifferenceHash> differences_;
    // The picture of each file already loaded, by file and transparency.
    std::map<std::pair<std::string, bool>, PictureId> loaded_;

    std::vector<DrawItem> current_;
    std::vector<DrawItem> previous_;
    bool havePrevious_ = false;
    std::vector<Box> lastPresented_;
    bool moved_ = false;  // a sprite moved, stepped or changed scale since the last Flip
};

}  // namespace gw

#include "components/composing_surface.h"

#include "components/bmp_header.h"
#include "components/damage.h"
#include "components/text_sanitizer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace gw {

namespace {
constexpr std::int64_t kMinCoord = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMaxCoord = std::numeric_limits<std::int32_t>::max();
// Nothing beyond a few thousand characters can be seen on the screen.
constexpr std::size_t kMaxTextCodePoints = 2048;
}  // namespace

ComposingSurface::ComposingSurface(std::unique_ptr<Renderer> renderer, PathResolver resolve,
                                   SpriteBook::TickSource ticks, std::unique_ptr<FramePacer> pacer)
    : renderer_(std::move(renderer)), pacer_(std::move(pacer)), resolve_(std::move(resolve)), book_(std::move(ticks)) {}

ComposingSurface::~ComposingSurface() {
    if (open_) CloseSession();
}

bool ComposingSurface::OpenSession(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel,
                                   const std::string& /*options*/) {
    if (open_) CloseSession();
    if (!PictureSizeFits(width, height)) return false;
    if (!renderer_->Open(width, height, bitsPerPixel)) return false;
    open_ = true;
    screen_ = Box{0, 0, width, height};
    havePrevious_ = false;
    current_.clear();
    previous_.clear();
    lastPresented_.clear();
    if (pacer_ != nullptr) pacer_->StartFrames();
    return true;
}

void ComposingSurface::CloseSession() {
    if (!open_) return;
    if (pacer_ != nullptr) pacer_->StopFrames();
    renderer_->Close();
    open_ = false;
    book_.Clear();
    font_ = kNoFont;
    textSizes_.clear();
    reportedPaths_.clear();
    opaquePictures_.clear();
    shapes_.clear();
    differences_.clear();
    loaded_.clear();
    current_.clear();
    previous_.clear();
    havePrevious_ = false;
    lastPresented_.clear();
}

SpriteId ComposingSurface::CreateSprite() { return book_.CreateSprite(); }

void ComposingSurface::LoadSpriteFrame(SpriteId sprite, FrameNumber frame, const std::string& path,
                                       std::int32_t transparency) {
    if (!book_.Exists(sprite) || Number(frame) < 1) return;
    std::string error;
    PictureId picture = kNoPicture;
    const std::string file = resolve_ ? resolve_(path) : path;
    if (file.empty()) {
        error = "no such file";
    } else {
        // The way back of a ping-pong set names its files again: they are
        // decoded once and their frames share the picture.
        const auto key = std::make_pair(file, transparency != kOpaque);
        const auto known = loaded_.find(key);
        if (known != loaded_.end()) {
            picture = known->second;
        } else {
            picture = renderer_->LoadPicture(file, key.second, error);
            if (picture != kNoPicture) loaded_.emplace(key, picture);
        }
    }
    if (picture == kNoPicture && reportedPaths_.insert(path).second) {
        std::fprintf(stderr, "gravewaltz: cannot load picture %s: %s\n", path.c_str(),
                     error.empty() ? "unreadable" : error.c_str());
    }
    if (picture != kNoPicture && transparency == kOpaque) opaquePictures_.insert(picture);
    book_.SetFrame(sprite, frame, picture);
}

// A sprite that moves, steps or changes its scale changes the scene even
// where it cannot be seen (a witch beyond the edge still flies on).
void ComposingSurface::SetSpriteX(SpriteId sprite, std::int32_t x) {
    moved_ = moved_ || book_.X(sprite) != x;
    book_.SetX(sprite, x);
}
void ComposingSurface::SetSpriteY(SpriteId sprite, std::int32_t y) {
    moved_ = moved_ || book_.Y(sprite) != y;
    book_.SetY(sprite, y);
}
std::int32_t ComposingSurface::GetSpriteX(SpriteId sprite) { return book_.X(sprite); }
std::int32_t ComposingSurface::GetSpriteY(SpriteId sprite) { return book_.Y(sprite); }
void ComposingSurface::MoveSpriteX(SpriteId sprite, std::int32_t dx) {
    moved_ = moved_ || dx != 0;
    book_.MoveX(sprite, dx);
}
void ComposingSurface::MoveSpriteY(SpriteId sprite, std::int32_t dy) {
    moved_ = moved_ || dy != 0;
    book_.MoveY(sprite, dy);
}

void ComposingSurface::SetAnimation(SpriteId sprite, std::int32_t on) { book_.SetAnimation(sprite, on != 0); }
void ComposingSurface::SetFrameDelay(SpriteId sprite, std::int32_t milliseconds) {
    book_.SetFrameDelay(sprite, milliseconds);
}
bool ComposingSurface::FrameDelayElapsed(SpriteId sprite) { return book_.FrameDelayElapsed(sprite); }
void ComposingSurface::NextFrame(SpriteId sprite) {
    moved_ = true;
    book_.NextFrame(sprite);
}
void ComposingSurface::SetSpriteScale(SpriteId sprite, std::int32_t scale) {
    moved_ = moved_ || book_.Scale(sprite) != scale;
    book_.SetScale(sprite, scale);
}

ComposingSurface::Shape& ComposingSurface::ShapeOf(PictureId picture, std::int32_t scale) const {
    // The renderer numbers its pictures from 1, one after the other; a
    // number below names none, and all of those share slot 0.
    const auto index = picture >= 1 ? static_cast<std::size_t>(picture) : std::size_t{0};
    if (shapes_.size() <= index) shapes_.resize(index + 1);
    PictureShapes& shapes = shapes_[index];
    if (scale == kScaleUnit) {
        if (!shapes.unitKnown) {
            shapes.unit = Shape{renderer_->PaintedBox(picture, scale), false, false, {}};
            shapes.unitKnown = true;
        }
        return shapes.unit;
    }
    auto it = shapes.scaled.find(scale);
    if (it == shapes.scaled.end()) {
        // A sprite whose scale keeps changing asks for a new shape each
        // frame; past a few hundred scales they are asked again.
        constexpr std::size_t kMaxScales = 512;
        if (shapes.scaled.size() >= kMaxScales) shapes.scaled.clear();
        it = shapes.scaled.emplace(scale, Shape{renderer_->PaintedBox(picture, scale), false, false, {}}).first;
    }
    return it->second;
}

void ComposingSurface::Record(DrawItem item) {
    if (item.bounds.Empty()) return;
    current_.push_back(std::move(item));
}

void ComposingSurface::ClearScreen(std::int32_t colour) {
    if (!open_) return;
    // A clear hides everything drawn before it in this frame.
    current_.clear();
    DrawItem item;
    item.kind = DrawItem::Kind::Fill;
    item.colour = static_cast<std::uint32_t>(colour) & 0xFFFFFFu;
    item.bounds = screen_;
    item.opaque = true;
    Record(std::move(item));
}

void ComposingSurface::DrawSprite(SpriteId sprite) {
    if (!open_) return;
    const PictureId picture = book_.CurrentPicture(sprite);
    if (picture == kNoPicture) return;
    DrawItem item;
    item.kind = DrawItem::Kind::Picture;
    item.picture = picture;
    item.x = book_.X(sprite);
    item.y = book_.Y(sprite);
    item.scale = book_.Scale(sprite);
    item.opaque = opaquePictures_.count(picture) != 0;
    // Only the part the picture paints counts: a sprite's see-through
    // margins neither damage nor need recomposing.
    Box painted = ShapeOf(picture, item.scale).painted;
    painted.x = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{painted.x} + item.x, kMinCoord, kMaxCoord));
    painted.y = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{painted.y} + item.y, kMinCoord, kMaxCoord));
    item.bounds = Intersect(painted, screen_);
    Record(std::move(item));
}

void ComposingSurface::SetFont(const std::string& face, std::int32_t size, std::int32_t weight, bool italic,
                               bool underline, bool strikeout) {
    FontRequest wanted;
    wanted.face = face;
    // A negative height means the same as a positive one; 0 asks for the
    // default size.
    std::int64_t height = std::llabs(static_cast<long long>(size));
    if (height == 0) height = 12;
    wanted.pixelHeight = static_cast<std::int32_t>(std::min<std::int64_t>(height, 1024));
    wanted.bold = weight >= 600;
    wanted.italic = italic;
    wanted.underline = underline;
    wanted.strikeout = strikeout;
    font_ = renderer_->SelectFont(wanted);
}

PictureSize ComposingSurface::MeasureClean(const std::string& clean) {
    auto key = std::make_pair(font_, clean);
    auto it = textSizes_.find(key);
    if (it == textSizes_.end()) {
        if (textSizes_.size() > 512) textSizes_.clear();
        it = textSizes_.emplace(std::move(key), renderer_->MeasureText(font_, clean)).first;
    }
    return it->second;
}

std::int32_t ComposingSurface::TextHeight(const std::string& text) {
    if (!open_ || font_ == kNoFont) return 0;
    const std::string clean = SanitizeText(text, kMaxTextCodePoints);
    return clean.empty() ? 0 : MeasureClean(clean).h;
}

void ComposingSurface::DrawText(const std::string& text, std::int32_t x, std::int32_t y, std::int32_t colour) {
    if (!open_ || font_ == kNoFont) return;
    std::string clean = SanitizeText(text, kMaxTextCodePoints);
    if (clean.empty()) return;
    const PictureSize size = MeasureClean(clean);
    DrawItem item;
    item.kind = DrawItem::Kind::Text;
    item.font = font_;
    item.text = std::move(clean);
    item.x = x;
    item.y = y;
    item.colour = static_cast<std::uint32_t>(colour) & 0xFFFFFFu;
    item.bounds = Intersect(Box{x, y, size.w, size.h}, screen_);
    Record(std::move(item));
}

std::vector<Box> ComposingSurface::Damage() const {
    if (!havePrevious_) return {screen_};
    // Pair the draws of the two frames that are equal, keeping their order
    // (a longest common subsequence of the two lists); every draw left
    // unpaired, old or new, damages its box. A pixel outside all those
    // boxes is covered by the same draws in the same order in both frames,
    // so it is unchanged. Equal runs at both ends are paired first. Where
    // both frames leave as many draws unpaired between the same two paired
    // ones, they are taken one for one: a pixel that each old draw and the
    // new draw in its place leave alike is unchanged too.
    std::size_t front = 0;
    const std::size_t shorter = std::min(current_.size(), previous_.size());
    while (front < shorter && previous_[front] == current_[front]) ++front;
    std::size_t back = 0;
    while (back < shorter - front && previous_[previous_.size() - 1 - back] == current_[current_.size() - 1 - back]) {
        ++back;
    }
    const std::size_t n = previous_.size() - front - back;
    const std::size_t m = current_.size() - front - back;
    const auto old = [&](std::size_t i) -> const DrawItem& { return previous_[front + i]; };
    const auto now = [&](std::size_t j) -> const DrawItem& { return current_[front + j]; };
    std::vector<Box> boxes;
    std::vector<const DrawItem*> olds;
    std::vector<const DrawItem*> nows;
    // Beyond this many differing draws pairing them is not worth its time.
    constexpr std::size_t kMaxPaired = 256;
    if (n > 0 && m > 0 && n <= kMaxPaired && m <= kMaxPaired) {
        // paired[i][j]: how many draws the rest of the lists from i and j pair.
        const std::size_t stride = m + 1;
        std::vector<std::uint16_t> paired((n + 1) * stride, 0);
        for (std::size_t i = n; i-- > 0;) {
            for (std::size_t j = m; j-- > 0;) {
                paired[i * stride + j] = old(i) == now(j)
                                             ? static_cast<std::uint16_t>(paired[(i + 1) * stride + j + 1] + 1)
                                             : std::max(paired[(i + 1) * stride + j], paired[i * stride + j + 1]);
            }
        }
        std::size_t i = 0;
        std::size_t j = 0;
        while (i < n && j < m) {
            if (old(i) == now(j)) {
                AddUnpairedDamage(olds, nows, boxes);
                ++i, ++j;
            } else if (paired[(i + 1) * stride + j] >= paired[i * stride + j + 1]) {
                olds.push_back(&old(i++));
            } else {
                nows.push_back(&now(j++));
            }
        }
        for (; i < n; ++i) olds.push_back(&old(i));
        for (; j < m; ++j) nows.push_back(&now(j));
    } else {
        for (std::size_t i = 0; i < n; ++i) olds.push_back(&old(i));
        for (std::size_t j = 0; j < m; ++j) nows.push_back(&now(j));
    }
    AddUnpairedDamage(olds, nows, boxes);
    return MergeDamage(std::move(boxes), screen_, renderer_->BoxCost());
}

void ComposingSurface::AddUnpairedDamage(std::vector<const DrawItem*>& olds, std::vector<const DrawItem*>& nows,
                                         std::vector<Box>& boxes) const {
    if (olds.size() == nows.size()) {
        for (std::size_t k = 0; k < olds.size(); ++k) AddPairDamage(*olds[k], *nows[k], boxes);
    } else {
        for (const DrawItem* item : olds) AddDamage(*item, boxes);
        for (const DrawItem* item : nows) AddDamage(*item, boxes);
    }
    olds.clear();
    nows.clear();
}

std::size_t ComposingSurface::DifferenceHash::operator()(const DifferenceKey& k) const {
    std::uint64_t h = 0xcbf29ce484222325u;
    for (const std::int32_t v : {k.before, k.beforeScale, k.after, k.afterScale, k.dx, k.dy}) {
        h = (h ^ static_cast<std::uint32_t>(v)) * 0x100000001b3u;
    }
    return static_cast<std::size_t>(h);
}

void ComposingSurface::AddPairDamage(const DrawItem& old, const DrawItem& now, std::vector<Box>& boxes) const {
    const std::int64_t dx = std::int64_t{now.x} - old.x;
    const std::int64_t dy = std::int64_t{now.y} - old.y;
    // A picture that changes its scale meets each scale once in a long
    // while (a title that grows and shrinks), and telling the difference
    // costs more than it saves; its shapes stand.
    const bool pictures = old.kind == DrawItem::Kind::Picture && now.kind == DrawItem::Kind::Picture &&
                          old.scale == now.scale;
    if (!pictures || dx < kMinCoord || dx > kMaxCoord || dy < kMinCoord || dy > kMaxCoord) {
        AddDamage(old, boxes);
        AddDamage(now, boxes);
        return;
    }
    const DifferenceKey key{
        old.picture, old.scale, now.picture, now.scale, static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy)};
    auto it = differences_.find(key);
    if (it == differences_.end()) {
        // A sprite meets the same few pairs again and again (its steps and
        // frames); a scene that keeps meeting new ones asks again.
        constexpr std::size_t kMaxDifferences = 2048;
        if (differences_.size() >= kMaxDifferences) differences_.clear();
        Difference difference;
        std::vector<RowSpan> spans;
        difference.known = renderer_->DrawDifference(old.picture, old.scale, now.picture, now.scale, key.dx, key.dy,
                                                     spans);
        if (difference.known) difference.boxes = SpanDamage(spans, renderer_->BoxCost());
        it = differences_.emplace(key, std::move(difference)).first;
    }
    if (!it->second.known) {
        AddDamage(old, boxes);
        AddDamage(now, boxes);
        return;
    }
    for (const Box& b : it->second.boxes) {
        const Box placed{
            static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{b.x} + old.x, kMinCoord, kMaxCoord)),
            static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{b.y} + old.y, kMinCoord, kMaxCoord)), b.w,
            b.h};
        const Box seen = Intersect(placed, screen_);
        if (!seen.Empty()) boxes.push_back(seen);
    }
}

void ComposingSurface::AddDamage(const DrawItem& item, std::vector<Box>& boxes) const {
    // Boxes taller than a couple of bands are worth cutting into bands.
    if (item.kind != DrawItem::Kind::Picture || item.opaque || item.bounds.h <= 2 * kDamageBand) {
        boxes.push_back(item.bounds);
        return;
    }
    Shape& shape = ShapeOf(item.picture, item.scale);
    if (!shape.rowsAsked) {
        shape.rowsAsked = true;
        shape.rowsKnown = renderer_->PaintedRows(item.picture, item.scale, shape.rows);
    }
    const std::vector<std::pair<std::int32_t, std::int32_t>>& rows = shape.rows;
    if (!shape.rowsKnown || rows.empty()) {
        boxes.push_back(item.bounds);
        return;
    }
    // Screen rows of the draw inside its bounds, band by band on a grid
    // fixed to the screen, so that the bands of a sprite's old and new
    // places line up.
    const std::int64_t top = item.bounds.y;
    const std::int64_t bottom = item.bounds.Bottom();
    Box open;  // the box grown from the bands above, not yet added
    for (std::int64_t band = top - (top % kDamageBand + kDamageBand) % kDamageBand; band < bottom;
         band += kDamageBand) {
        const std::int64_t from = std::max(band, top);
        const std::int64_t to = std::min(band + kDamageBand, bottom);
        std::int64_t left = std::numeric_limits<std::int64_t>::max();
        std::int64_t right = std::numeric_limits<std::int64_t>::min();
        for (std::int64_t y = from; y < to; ++y) {
            const std::int64_t r = y - item.y;
            if (r < 0 || r >= static_cast<std::int64_t>(rows.size())) continue;
            const auto [first, last] = rows[static_cast<std::size_t>(r)];
            if (first >= last) continue;
            left = std::min<std::int64_t>(left, first);
            right = std::max<std::int64_t>(right, last);
        }
        if (left >= right) continue;
        const Box piece = Intersect(
            Box{static_cast<std::int32_t>(std::clamp(left + item.x, kMinCoord, kMaxCoord)),
                static_cast<std::int32_t>(from), static_cast<std::int32_t>(std::min(right - left, kMaxCoord)),
                static_cast<std::int32_t>(to - from)},
            item.bounds);
        if (piece.Empty()) continue;
        if (!open.Empty() && open.Bottom() == piece.y &&
            Union(open, piece).Area() <= open.Area() + piece.Area() + renderer_->BoxCost()) {
            open = Union(open, piece);
        } else {
            if (!open.Empty()) boxes.push_back(open);
            open = piece;
        }
    }
    if (!open.Empty()) boxes.push_back(open);
}

void ComposingSurface::Replay(const DrawItem& item) {
    switch (item.kind) {
    case DrawItem::Kind::Fill: renderer_->FillRect(screen_, item.colour); break;
    case DrawItem::Kind::Picture: renderer_->DrawPicture(item.picture, item.x, item.y, item.scale); break;
    case DrawItem::Kind::Text: renderer_->DrawText(item.font, item.text, item.x, item.y, item.colour); break;
    }
}

void ComposingSurface::Flip() {
    if (!open_) {
        current_.clear();
        return;
    }
    // A back buffer that lost its contents is composed whole again.
    if (!renderer_->BeginFrame()) havePrevious_ = false;
    std::vector<Box> parts = Damage();
    for (const Box& part : parts) {
        renderer_->SetClip(part);
        // Whatever lies under the last opaque draw that covers the whole part
        // (the clear under the background) cannot show: start there.
        std::size_t first = 0;
        for (std::size_t i = current_.size(); i-- > 0;) {
            const DrawItem& item = current_[i];
            if (item.opaque && Intersect(item.bounds, part) == part) {
                first = i;
                break;
            }
        }
        for (std::size_t i = first; i < current_.size(); ++i) {
            if (current_[i].bounds.Intersects(part)) Replay(current_[i]);
        }
    }
    renderer_->SetClip(screen_);
    renderer_->Present(parts);
    if (pacer_ != nullptr) pacer_->FrameShown(!parts.empty() || moved_);
    moved_ = false;
    lastPresented_ = std::move(parts);
    previous_.swap(current_);
    current_.clear();
    havePrevious_ = true;
}

}  // namespace gw

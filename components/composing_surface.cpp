#include "components/composing_surface.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

namespace gw {

// ---- helpers of renderer.h ---------------------------------------------------

Box Intersect(const Box& a, const Box& b) {
    if (a.Empty() || b.Empty()) return {};
    const std::int64_t left = std::max<std::int64_t>(a.x, b.x);
    const std::int64_t top = std::max<std::int64_t>(a.y, b.y);
    const std::int64_t right = std::min(a.Right(), b.Right());
    const std::int64_t bottom = std::min(a.Bottom(), b.Bottom());
    if (right <= left || bottom <= top) return {};
    return Box{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
               static_cast<std::int32_t>(right - left), static_cast<std::int32_t>(bottom - top)};
}

Box Union(const Box& a, const Box& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    const std::int64_t left = std::min<std::int64_t>(a.x, b.x);
    const std::int64_t top = std::min<std::int64_t>(a.y, b.y);
    const std::int64_t right = std::max(a.Right(), b.Right());
    const std::int64_t bottom = std::max(a.Bottom(), b.Bottom());
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    return Box{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
               static_cast<std::int32_t>(std::min(right - left, kMax)),
               static_cast<std::int32_t>(std::min(bottom - top, kMax))};
}

std::int32_t ScaledSide(std::int32_t side, std::int32_t scale) {
    if (side <= 0 || scale <= 0) return 0;
    const std::int64_t scaled = std::int64_t{side} * scale / kScaleUnit;
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(scaled, std::numeric_limits<std::int32_t>::max()));
}

std::string SanitizeText(std::string_view text, std::size_t maxCodePoints) {
    std::string out;
    out.reserve(std::min(text.size(), maxCodePoints * 4));
    std::size_t count = 0;
    std::size_t i = 0;
    const auto append = [&out](std::uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    };
    while (i < text.size() && count < maxCodePoints) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::uint32_t cp = 0xFFFD;
        std::size_t length = 1;
        std::size_t need = 0;
        std::uint32_t min = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            need = 1, min = 0x80, cp = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            need = 2, min = 0x800, cp = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            need = 3, min = 0x10000, cp = lead & 0x07u;
        }
        if (need > 0) {
            bool ok = true;
            for (std::size_t k = 1; ok && k <= need; ++k) {
                if (i + k >= text.size()) {
                    ok = false;
                    break;
                }
                const auto next = static_cast<unsigned char>(text[i + k]);
                if ((next & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                cp = (cp << 6) | (next & 0x3Fu);
            }
            if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
            if (ok) {
                length = need + 1;
            } else {
                cp = 0xFFFD;
            }
        }
        i += length;
        // Control characters (C0, DEL, C1) draw nothing.
        if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) continue;
        append(cp);
        ++count;
    }
    return out;
}

// ---- damage --------------------------------------------------------------------

std::vector<Box> MergeDamage(std::vector<Box> boxes, const Box& screen) {
    std::vector<Box> merged;
    for (const Box& b : boxes) {
        const Box clipped = Intersect(b, screen);
        if (!clipped.Empty()) merged.push_back(clipped);
    }
    // Two boxes become one when they overlap or when their joint box is not
    // much larger than the two together: each presented box has a fixed cost.
    const auto worthJoining = [](const Box& a, const Box& b) {
        if (a.Intersects(b)) return true;
        const std::int64_t joint = Union(a, b).Area();
        return joint <= (a.Area() + b.Area()) * 5 / 4 + 1024;
    };
    bool changed = true;
    while (changed) {
        changed = false;
        for (std::size_t i = 0; i < merged.size() && !changed; ++i) {
            for (std::size_t j = i + 1; j < merged.size(); ++j) {
                if (worthJoining(merged[i], merged[j])) {
                    merged[i] = Union(merged[i], merged[j]);
                    merged.erase(merged.begin() + static_cast<std::ptrdiff_t>(j));
                    changed = true;
                    break;
                }
            }
        }
    }
    constexpr std::size_t kMaxBoxes = 16;
    if (merged.size() > kMaxBoxes) {
        Box all;
        for (const Box& b : merged) all = Union(all, b);
        merged.assign(1, all);
    }
    return merged;
}

// ---- the surface -----------------------------------------------------------------

ComposingSurface::ComposingSurface(std::unique_ptr<Renderer> renderer, PathResolver resolve,
                                   SpriteBook::TickSource ticks)
    : renderer_(std::move(renderer)), resolve_(std::move(resolve)), book_(std::move(ticks)) {}

ComposingSurface::~ComposingSurface() {
    if (open_) CloseSession();
}

bool ComposingSurface::OpenSession(std::int32_t width, std::int32_t height,
                                   std::int32_t bitsPerPixel, const std::string& /*options*/) {
    if (open_) CloseSession();
    constexpr std::int32_t kMaxSide = 8192;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    if (!renderer_->Open(width, height, bitsPerPixel)) return false;
    open_ = true;
    screen_ = Box{0, 0, width, height};
    havePrevious_ = false;
    current_.clear();
    previous_.clear();
    lastPresented_.clear();
    return true;
}

void ComposingSurface::CloseSession() {
    if (!open_) return;
    renderer_->Close();
    open_ = false;
    book_.Clear();
    font_ = kNoFont;
    textSizes_.clear();
    reportedPaths_.clear();
    opaquePictures_.clear();
    current_.clear();
    previous_.clear();
    havePrevious_ = false;
    lastPresented_.clear();
}

std::int32_t ComposingSurface::CreateSprite() { return book_.CreateSprite(); }

void ComposingSurface::LoadSpriteFrame(std::int32_t sprite, std::int32_t frame,
                                       const std::string& path, std::int32_t transparency) {
    if (!book_.Exists(sprite) || frame < 1) return;
    std::string error;
    PictureId picture = kNoPicture;
    const std::string file = resolve_ ? resolve_(path) : path;
    if (file.empty()) {
        error = "no such file";
    } else {
        picture = renderer_->LoadPicture(file, transparency != kOpaque, error);
    }
    if (picture == kNoPicture && reportedPaths_.insert(path).second) {
        std::fprintf(stderr, "gravewaltz: cannot load picture %s: %s\n", path.c_str(),
                     error.empty() ? "unreadable" : error.c_str());
    }
    if (picture != kNoPicture && transparency == kOpaque) opaquePictures_.insert(picture);
    book_.SetFrame(sprite, frame, picture);
}

void ComposingSurface::SetSpriteX(std::int32_t sprite, std::int32_t x) { book_.SetX(sprite, x); }
void ComposingSurface::SetSpriteY(std::int32_t sprite, std::int32_t y) { book_.SetY(sprite, y); }
std::int32_t ComposingSurface::GetSpriteX(std::int32_t sprite) { return book_.X(sprite); }
std::int32_t ComposingSurface::GetSpriteY(std::int32_t sprite) { return book_.Y(sprite); }
void ComposingSurface::MoveSpriteX(std::int32_t sprite, std::int32_t dx) { book_.MoveX(sprite, dx); }
void ComposingSurface::MoveSpriteY(std::int32_t sprite, std::int32_t dy) { book_.MoveY(sprite, dy); }

void ComposingSurface::SetAnimation(std::int32_t sprite, std::int32_t on) {
    book_.SetAnimation(sprite, on != 0);
}
void ComposingSurface::SetFrameDelay(std::int32_t sprite, std::int32_t milliseconds) {
    book_.SetFrameDelay(sprite, milliseconds);
}
bool ComposingSurface::FrameDelayElapsed(std::int32_t sprite) { return book_.FrameDelayElapsed(sprite); }
void ComposingSurface::NextFrame(std::int32_t sprite) { book_.NextFrame(sprite); }
void ComposingSurface::SetSpriteScale(std::int32_t sprite, std::int32_t scale) {
    book_.SetScale(sprite, scale);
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

void ComposingSurface::DrawSprite(std::int32_t sprite) {
    if (!open_) return;
    const PictureId picture = book_.CurrentPicture(sprite);
    if (picture == kNoPicture) return;
    const PictureSize size = renderer_->SizeOf(picture);
    DrawItem item;
    item.kind = DrawItem::Kind::Picture;
    item.picture = picture;
    item.x = book_.X(sprite);
    item.y = book_.Y(sprite);
    item.scale = book_.Scale(sprite);
    item.opaque = opaquePictures_.count(picture) != 0;
    item.bounds = Intersect(
        Box{item.x, item.y, ScaledSide(size.w, item.scale), ScaledSide(size.h, item.scale)}, screen_);
    Record(std::move(item));
}

void ComposingSurface::SetFont(const std::string& face, std::int32_t size, std::int32_t weight,
                               bool italic, bool underline, bool strikeout) {
    FontSpec spec;
    spec.face = face;
    // A negative height means the same as a positive one; 0 asks for the
    // default size.
    std::int64_t height = std::llabs(static_cast<long long>(size));
    if (height == 0) height = 12;
    spec.pixelHeight = static_cast<std::int32_t>(std::min<std::int64_t>(height, 1024));
    spec.bold = weight >= 600;
    spec.italic = italic;
    spec.underline = underline;
    spec.strikeout = strikeout;
    font_ = renderer_->SelectFont(spec);
}

void ComposingSurface::DrawText(const std::string& text, std::int32_t x, std::int32_t y,
                                std::int32_t colour) {
    if (!open_ || font_ == kNoFont) return;
    // Nothing beyond a few thousand characters can be seen on the screen.
    constexpr std::size_t kMaxCodePoints = 2048;
    std::string clean = SanitizeText(text, kMaxCodePoints);
    if (clean.empty()) return;
    auto key = std::make_pair(font_, clean);
    auto it = textSizes_.find(key);
    if (it == textSizes_.end()) {
        if (textSizes_.size() > 512) textSizes_.clear();
        it = textSizes_.emplace(std::move(key), renderer_->MeasureText(font_, clean)).first;
    }
    DrawItem item;
    item.kind = DrawItem::Kind::Text;
    item.font = font_;
    item.text = std::move(clean);
    item.x = x;
    item.y = y;
    item.colour = static_cast<std::uint32_t>(colour) & 0xFFFFFFu;
    item.bounds = Intersect(Box{x, y, it->second.w, it->second.h}, screen_);
    Record(std::move(item));
}

std::vector<Box> ComposingSurface::Damage() const {
    if (!havePrevious_) return {screen_};
    // Draws equal at the start and at the end of both lists cover the same
    // pixels in the same order; everything between them is damage. A draw
    // that appears or goes away thus damages only its own box.
    std::size_t front = 0;
    const std::size_t shorter = std::min(current_.size(), previous_.size());
    while (front < shorter && previous_[front] == current_[front]) ++front;
    std::size_t back = 0;
    while (back < shorter - front &&
           previous_[previous_.size() - 1 - back] == current_[current_.size() - 1 - back]) {
        ++back;
    }
    std::vector<Box> boxes;
    for (std::size_t i = front; i + back < previous_.size(); ++i) boxes.push_back(previous_[i].bounds);
    for (std::size_t i = front; i + back < current_.size(); ++i) boxes.push_back(current_[i].bounds);
    return MergeDamage(std::move(boxes), screen_);
}

void ComposingSurface::Replay(const DrawItem& item) {
    switch (item.kind) {
    case DrawItem::Kind::Fill:
        renderer_->FillRect(screen_, item.colour);
        break;
    case DrawItem::Kind::Picture:
        renderer_->DrawPicture(item.picture, item.x, item.y, item.scale);
        break;
    case DrawItem::Kind::Text:
        renderer_->DrawText(item.font, item.text, item.x, item.y, item.colour);
        break;
    }
}

void ComposingSurface::Flip() {
    if (!open_) {
        current_.clear();
        return;
    }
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
    lastPresented_ = std::move(parts);
    previous_.swap(current_);
    current_.clear();
    havePrevious_ = true;
}

}  // namespace gw

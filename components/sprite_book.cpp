/*
 * Keeps the sprites in one vector and reaches each through Find, which turns a number into an
 * element or null, so a bad number ends in a no-op or a neutral answer. SetFrame builds a list of
 * frames sorted by number, and `current` with its position `at` says which of them shows. Nothing
 * advances by itself: a caller asks FrameDelayElapsed and then calls NextFrame, which steps and
 * restarts the delay. SetFrame and NextFrame must keep `at` in line with `current`, because
 * CurrentPicture looks nowhere else.
 */
#include "components/sprite_book.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "components/sprite_surface.h"

namespace gw {

namespace {

// Positions wrap like the 32-bit registers they stand for instead of
// overflowing into undefined behaviour.
std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
    // For example, 2147483647 + 1 gives -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t WrapSub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

}  // namespace

SpriteBook::SpriteBook(TickSource ticks) : ticks_(std::move(ticks)) {
    // Calling an empty std::function throws, so a clock standing at 0 takes its place; with it
    // only a delay of 0 ever elapses.
    if (!ticks_) ticks_ = [] { return std::uint32_t{0}; };
}

SpriteId SpriteBook::CreateSprite() {
    // One more sprite would not fit a 32-bit number. The 0 given instead names no sprite, so later
    // calls with it do nothing.
    if (sprites_.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return SpriteId{0};
    Sprite sprite;
    sprite.scale = kScaleUnit;
    sprite.lastStep = ticks_();
    sprites_.push_back(std::move(sprite));
    return SpriteId{static_cast<std::int32_t>(sprites_.size())};
}

bool SpriteBook::Exists(SpriteId sprite) const { return Find(sprite) != nullptr; }

// Numbers handed out earlier name nothing now, but will name the new sprites once those numbers
// are given again.
void SpriteBook::Clear() { sprites_.clear(); }

SpriteBook::Sprite* SpriteBook::Find(SpriteId sprite) {
    const std::int32_t n = Number(sprite);
    // Without the test for n < 1, number 0 would pass the size test and index before the first
    // element. The pointer given holds only until sprites_ grows or is cleared.
    if (n < 1 || static_cast<std::size_t>(n) > sprites_.size()) return nullptr;
    return &sprites_[static_cast<std::size_t>(n) - 1];
}

const SpriteBook::Sprite* SpriteBook::Find(SpriteId sprite) const {
    const std::int32_t n = Number(sprite);
    if (n < 1 || static_cast<std::size_t>(n) > sprites_.size()) return nullptr;
    return &sprites_[static_cast<std::size_t>(n) - 1];
}

void SpriteBook::SetFrame(SpriteId sprite, FrameNumber frame, PictureId picture) {
    Sprite* s = Find(sprite);
    if (s == nullptr || Number(frame) < 1) return;
    auto it = std::lower_bound(s->frames.begin(), s->frames.end(), frame,
                               [](const auto& entry, FrameNumber number) { return entry.first < number; });
    if (it != s->frames.end() && it->first == frame) {
        it->second = picture;
    } else {
        // Inserting at the lower bound keeps the numbers sorted and unique, as the binary searches
        // need. With frame 5 current and alone, adding frame 2 moves `at` from 0 to 1.
        s->frames.insert(it, {frame, picture});
    }
    // Where the current frame stands may have moved.
    s->at = static_cast<std::size_t>(
        std::lower_bound(s->frames.begin(), s->frames.end(), s->current,
                         [](const auto& entry, FrameNumber number) { return entry.first < number; }) -
        s->frames.begin());
}

FrameNumber SpriteBook::CurrentFrame(SpriteId sprite) const {
    const Sprite* s = Find(sprite);
    return s == nullptr ? FrameNumber{0} : s->current;
}

PictureId SpriteBook::CurrentPicture(SpriteId sprite) const {
    const Sprite* s = Find(sprite);
    // `at` may be past the end or on the next higher number when the current frame was never
    // stored, hence both tests.
    if (s == nullptr || s->at >= s->frames.size() || s->frames[s->at].first != s->current) return kNoPicture;
    return s->frames[s->at].second;
}

std::int32_t SpriteBook::FrameCount(SpriteId sprite) const {
    const Sprite* s = Find(sprite);
    return s == nullptr ? 0 : static_cast<std::int32_t>(s->frames.size());
}

void SpriteBook::SetX(SpriteId sprite, std::int32_t x) {
    if (Sprite* s = Find(sprite)) s->x = x;
}

void SpriteBook::SetY(SpriteId sprite, std::int32_t y) {
    if (Sprite* s = Find(sprite)) s->y = y;
}

std::int32_t SpriteBook::X(SpriteId sprite) const {
    const Sprite* s = Find(sprite);
    return s == nullptr ? 0 : s->x;
}

std::int32_t SpriteBook::Y(SpriteId sprite) const {
    const Sprite* s = Find(sprite);
    return s == nullptr ? 0 : s->y;
}

void SpriteBook::MoveX(SpriteId sprite, std::int32_t dx) {
    if (Sprite* s = Find(sprite)) s->x = WrapAdd(s->x, dx);
}

void SpriteBook::MoveY(SpriteId sprite, std::int32_t dy) {
    if (Sprite* s = Find(sprite)) s->y = WrapSub(s->y, dy);
}

void SpriteBook::SetAnimation(SpriteId sprite, bool on) {
    Sprite* s = Find(sprite);
    if (s == nullptr) return;
    // Only the change from off to on restarts the delay, so switching on again and again cannot
    // hold back a step.
    if (on && !s->animated) s->lastStep = ticks_();
    s->animated = on;
}

bool SpriteBook::Animated(SpriteId sprite) const {
    const Sprite* s = Find(sprite);
    return s != nullptr && s->animated;
}

void SpriteBook::SetFrameDelay(SpriteId sprite, std::int32_t milliseconds) {
    // Converted directly, -1 would become 4294967295 ms, a wait of about 49 days.
    if (Sprite* s = Find(sprite)) s->delay = milliseconds < 0 ? 0u : static_cast<std::uint32_t>(milliseconds);
}

// Asking changes nothing, so it stays true until NextFrame. With the last step at 4294967290 and
// the clock now at 10, 16 ms have passed.
bool SpriteBook::FrameDelayElapsed(SpriteId sprite) const {
    const Sprite* s = Find(sprite);
    if (s == nullptr || !s->animated) return false;
    // Unsigned subtraction stays right across the wrap of the tick count.
    return static_cast<std::uint32_t>(ticks_() - s->lastStep) >= s->delay;
}

void SpriteBook::NextFrame(SpriteId sprite) {
    Sprite* s = Find(sprite);
    if (s == nullptr) return;
    // The first stored frame past the current one, else the first of all.
    std::size_t next = s->at;
    // `at` may already be on a higher number, which must not be skipped: with frames 3 and 5 and
    // current 1, the steps go 3, 5, 3.
    if (next < s->frames.size() && s->frames[next].first <= s->current) ++next;
    if (next >= s->frames.size()) next = 0;
    s->at = next;
    s->current = s->frames.empty() ? FrameNumber{1} : s->frames[next].first;
    // Counted from now and not from when the step was due, so a late call causes no burst of steps
    // to catch up.
    s->lastStep = ticks_();
}

void SpriteBook::SetScale(SpriteId sprite, std::int32_t scale) {
    if (Sprite* s = Find(sprite)) s->scale = scale;
}

std::int32_t SpriteBook::Scale(SpriteId sprite) const {
    const Sprite* s = Find(sprite);
    // A stored scale can be 0 too; Exists tells the two cases apart.
    return s == nullptr ? 0 : s->scale;
}

}  // namespace gw

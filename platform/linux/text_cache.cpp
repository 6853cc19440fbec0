#include "platform/linux/text_cache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <utility>

#include "platform/linux/sdl_convert.h"

namespace gw {

std::string VisibleText(TTF_Font* font, std::string_view text, int limit) {
    std::string all(text);
    int extent = 0;
    int count = 0;
    if (TTF_MeasureUTF8(font, all.c_str(), limit, &extent, &count) != 0) return all;
    std::size_t at = 0;
    int seen = 0;
    while (at < all.size() && seen <= count) {
        const auto lead = static_cast<unsigned char>(all[at]);
        at += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        ++seen;
    }
    if (at < all.size()) all.resize(at);
    return all;
}

TextCache::~TextCache() { Clear(); }

void TextCache::Clear() {
    for (auto& [key, image] : texts_) SDL_FreeSurface(image.surface);
    texts_.clear();
}

SDL_Surface* TextCache::Image(FontId font, TTF_Font* ttf, std::string_view text, std::uint32_t colour, int limit) {
    auto key = std::make_tuple(font, std::string(text), colour);
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        const std::string visible = VisibleText(ttf, text, limit);
        SDL_Surface* image = TTF_RenderUTF8_Blended(ttf, visible.c_str(), ToSdlColour(colour));
        if (image == nullptr) return nullptr;
        SDL_SetSurfaceBlendMode(image, SDL_BLENDMODE_BLEND);
        // Beyond a few dozen texts the one drawn longest ago (an old clock
        // reading) is let go. A text that stays, such as the message, is
        // kept however long no part of it needs drawing again.
        constexpr std::size_t kMaxTexts = 32;
        if (texts_.size() >= kMaxTexts) {
            auto oldest = std::min_element(texts_.begin(), texts_.end(), [](const auto& a, const auto& b) {
                return a.second.lastUsed < b.second.lastUsed;
            });
            SDL_FreeSurface(oldest->second.surface);
            texts_.erase(oldest);
        }
        it = texts_.emplace(std::move(key), TextImage{image, 0}).first;
    }
    it->second.lastUsed = ++textUses_;
    return it->second.surface;
}

}  // namespace gw

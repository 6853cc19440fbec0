// The rendered images of the texts a frame draws, kept while they are drawn
// again, and the part of a text that can be seen.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "components/font_request.h"

struct SDL_Surface;
struct _TTF_Font;

namespace gw {

// The text cut after the character that reaches `limit` pixels: what lies
// beyond cannot be seen. The text as it is when it cannot be measured.
std::string VisibleText(_TTF_Font* font, std::string_view text, int limit);

class TextCache {
public:
    TextCache() = default;
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The image of `text` in `colour` drawn with `ttf` (the font `font`),
    // blended over what lies under it; rendered the first time from the
    // part of the text within `limit` pixels. Null when it cannot be
    // rendered. The image stays the cache's.
    SDL_Surface* Image(FontId font, _TTF_Font* ttf, std::string_view text, std::uint32_t colour, int limit);
    // Lets every image go.
    void Clear();

private:
    struct TextImage {
        SDL_Surface* surface = nullptr;
        std::uint64_t lastUsed = 0;
    };
    std::map<std::tuple<FontId, std::string, std::uint32_t>, TextImage> texts_;
    std::uint64_t textUses_ = 0;  // counts the texts drawn, to find the one drawn longest ago
};

}  // namespace gw

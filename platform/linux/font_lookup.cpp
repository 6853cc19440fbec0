/*
 * Turns a face name into a font file path through a fontconfig configuration that is first loaded
 * in the background. The loading thread writes config_, so it is joined before a lookup uses it,
 * and the configuration is freed after each new lookup.
 */
#include "platform/linux/font_lookup.h"

#include <fontconfig/fontconfig.h>
#include <malloc.h>

namespace gw {

FontLookup::FontLookup() : setUp_([this] { config_ = FcInitLoadConfigAndFonts(); }) {}

FontLookup::~FontLookup() {
    // Destroying a thread that is still joinable would end the process.
    if (setUp_.joinable()) setUp_.join();
    if (config_ != nullptr) FcConfigDestroy(config_);
}

void FontLookup::LetGo() {
    if (config_ == nullptr) return;
    FcConfigDestroy(config_);
    config_ = nullptr;
    // The configuration was read on a thread of its own, into memory that
    // the other threads do not take again: give it back.
    malloc_trim(0);
}

std::string FontLookup::FileFor(const std::string& face) {
    auto it = files_.find(face);
    if (it != files_.end()) return it->second;
    if (setUp_.joinable()) setUp_.join();
    // Null here after an earlier lookup let it go, or when loading failed; this load runs on the
    // caller's thread.
    if (config_ == nullptr) config_ = FcInitLoadConfigAndFonts();
    std::string file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(face.c_str()));
    if (pattern != nullptr && config_ != nullptr) {
        // Both substitutions must come before FcFontMatch, which expects a completed pattern.
        FcConfigSubstitute(config_, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config_, pattern, &result);
        if (match != nullptr) {
            FcChar8* name = nullptr;
            if (FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch && name != nullptr) {
                // Copied now, because name points into match, destroyed just below.
                file = reinterpret_cast<const char*>(name);
            }
            FcPatternDestroy(match);
        }
    }
    if (pattern != nullptr) FcPatternDestroy(pattern);
    // An empty result is kept too, so a failed face is not tried again.
    files_[face] = file;
    LetGo();
    return file;
}

}  // namespace gw

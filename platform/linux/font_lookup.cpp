/*
 * Turns a face name into a font file through fontconfig's substitution and matching, once the
 * setup thread has finished, and caches the answer.
 */
#include "platform/linux/font_lookup.h"

#include <fontconfig/fontconfig.h>

namespace gw {

FontLookup::FontLookup() : setUp_([] { FcInit(); }) {}

FontLookup::~FontLookup() {
    // A std::thread destroyed while still joinable terminates the program.
    if (setUp_.joinable()) setUp_.join();
}

std::string FontLookup::FileFor(const std::string& face) {
    auto it = files_.find(face);
    if (it != files_.end()) return it->second;
    if (setUp_.joinable()) setUp_.join();
    std::string file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(face.c_str()));
    if (pattern != nullptr) {
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        if (match != nullptr) {
            FcChar8* name = nullptr;
            if (FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch && name != nullptr) {
                // The string belongs to match, so it is copied before match is destroyed.
                file = reinterpret_cast<const char*>(name);
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    // A failed lookup is cached too, as an empty path.
    files_[face] = file;
    return file;
}

}  // namespace gw

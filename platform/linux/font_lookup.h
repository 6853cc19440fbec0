// The font file that fontconfig picks for a face name, each name looked up
// once.
#pragma once

#include <map>
#include <string>
#include <thread>

struct _FcConfig;

namespace gw {

class FontLookup {
public:
    // Loads a configuration of fontconfig's (it reads its configuration
    // files and font caches, a few milliseconds) on a thread of its own, so
    // that it overlaps with whatever comes before the first text.
    FontLookup();
    ~FontLookup();
    FontLookup(const FontLookup&) = delete;
    FontLookup& operator=(const FontLookup&) = delete;

    // The file of the face fontconfig matches best to `face` (a fontconfig
    // pattern such as "Serif" or "DejaVu Sans:bold"); empty when none. The
    // configuration is let go once the face is found (with the memory the
    // process no longer uses): the saver asks for one face, and a face not
    // asked for before loads it again.
    std::string FileFor(const std::string& face);

private:
    void LetGo();

    std::thread setUp_;
    _FcConfig* config_ = nullptr;  // this lookup's own, apart from fontconfig's default
    std::map<std::string, std::string> files_;
};

}  // namespace gw

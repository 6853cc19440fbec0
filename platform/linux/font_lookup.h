// The font file that fontconfig picks for a face name, each name looked up
// once.
#pragma once

#include <map>
#include <string>
#include <thread>

namespace gw {

class FontLookup {
public:
    // Sets fontconfig up (it reads its configuration and font cache, a few
    // milliseconds the first time in a process) on a thread of its own, so
    // that it overlaps with whatever comes before the first text.
    FontLookup();
    ~FontLookup();
    FontLookup(const FontLookup&) = delete;
    FontLookup& operator=(const FontLookup&) = delete;

    // The file of the face fontconfig matches best to `face` (a fontconfig
    // pattern such as "Serif" or "DejaVu Sans:bold"); empty when none.
    std::string FileFor(const std::string& face);

private:
    std::thread setUp_;
    std::map<std::string, std::string> files_;
};

}  // namespace gw

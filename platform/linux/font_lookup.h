// The font file that fontconfig picks for a face name, each name looked up
// once.
#pragma once

#include <map>
#include <string>

namespace gw {

class FontLookup {
public:
    // The file of the face fontconfig matches best to `face` (a fontconfig
    // pattern such as "Serif" or "DejaVu Sans:bold"); empty when none.
    std::string FileFor(const std::string& face);

private:
    std::map<std::string, std::string> files_;
};

}  // namespace gw

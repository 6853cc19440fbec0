// The font lookup: faces found through fontconfig, and its configuration
// and font caches let go of once a face is found, so that the saver does
// not hold them while it runs.
#include "platform/linux/font_lookup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace gw {
namespace {

// How many of fontconfig's font caches the process maps.
int MappedFontCaches() {
    std::ifstream maps("/proc/self/maps");
    int caches = 0;
    for (std::string line; std::getline(maps, line);) {
        if (line.find("fontconfig") != std::string::npos && line.find(".cache-") != std::string::npos) ++caches;
    }
    return caches;
}

TEST(FontLookup, FindsFacesAndHoldsNoCachesBetweenLookups) {
    FontLookup lookup;
    const std::string sans = lookup.FileFor("sans-serif");
    ASSERT_FALSE(sans.empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(sans)) << sans;
    EXPECT_EQ(MappedFontCaches(), 0);
    // A face asked for again is known; another one loads the configuration
    // again, and lets it go again.
    EXPECT_EQ(lookup.FileFor("sans-serif"), sans);
    const std::string mono = lookup.FileFor("monospace");
    EXPECT_FALSE(mono.empty());
    EXPECT_EQ(MappedFontCaches(), 0);
}

}  // namespace
}  // namespace gw

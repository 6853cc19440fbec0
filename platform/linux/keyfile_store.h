// The per-user settings store on Linux: one key file per application,
// $XDG_CONFIG_HOME/<application>/settings.ini (default ~/.config), with one
// group per section and one line per key.
#pragma once

#include <string>

namespace gw {

class KeyFileStore {
public:
    // configHome: the folder that holds the applications' folders.
    explicit KeyFileStore(std::string configHome);
    // The default folder: $XDG_CONFIG_HOME, else ~/.config.
    static std::string DefaultConfigHome();

    std::string Get(const std::string& app, const std::string& section, const std::string& key,
                    const std::string& def) const;
    // Replaces the file atomically. A file that could not be read cleanly is
    // kept beside it (settings.ini.damaged) before it is first rewritten.
    bool Set(const std::string& app, const std::string& section, const std::string& key, const std::string& value);

    std::string FileOf(const std::string& app) const;

private:
    std::string configHome_;
};

}  // namespace gw

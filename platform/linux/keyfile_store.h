// The per-user settings store on Linux: one key file per application,
// $XDG_CONFIG_HOME/<application>/settings.ini (default ~/.config), with one
// group per section and one line per key.
#pragma once

#include <memory>
#include <string>

namespace gw {

// What became of a write: empty `problem` when the value was kept, else one
// line naming the file and the system's reason.
struct StoreWrite {
    std::string problem;
    explicit operator bool() const { return problem.empty(); }
};

class KeyFileStore {
public:
    // configHome: the folder that holds the applications' folders.
    explicit KeyFileStore(std::string configHome);
    ~KeyFileStore();
    KeyFileStore(const KeyFileStore&) = delete;
    KeyFileStore& operator=(const KeyFileStore&) = delete;
    // The default folder: $XDG_CONFIG_HOME, else ~/.config.
    static std::string DefaultConfigHome();

    // A settings file that is not a regular file (a FIFO, a device, a
    // folder, or a link to one) is never opened for reading: it reads as
    // missing. The file is read again only when it has changed.
    std::string Get(const std::string& app, const std::string& section, const std::string& key,
                    const std::string& def) const;
    // Replaces the file atomically. A file that could not be read cleanly is
    // kept beside it (settings.ini.damaged) before it is first rewritten. A
    // link is written through only to a regular file (or to a file not yet
    // made); anything else that stands at the file's place, or a file that
    // cannot be read, is left as it is and nothing is written. Reports
    // nothing itself: the problem says why.
    StoreWrite Set(const std::string& app, const std::string& section, const std::string& key,
                   const std::string& value);

    std::string FileOf(const std::string& app) const;

    struct Cache;  // (of the implementation)

private:
    std::string configHome_;
    mutable std::unique_ptr<Cache> cache_;  // the file last read, while it stays the same
};

}  // namespace gw

/*
 * Finds a folder only the user can write into and opens files there. RuntimeFolder takes
 * candidates from the environment, with the password entry as a second source for the home, and
 * returns one only if Private accepts it. OpenRuntimeFile builds on that and then checks the
 * opened file itself.
 */
#include "platform/linux/runtime_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace gw {

namespace {

// A folder (not a link to one) of the user's own that no one else can
// write into.
bool Private(const std::string& folder) {
    struct stat st;
    // 022 is the write bit of group and others: mode 0755 passes, 0775 leaves 020 and fails. lstat
    // sees a link as a link, so S_ISDIR rejects it.
    return !folder.empty() && lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 022) == 0;
}

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    // A relative path counts as unset, since it would depend on the working directory.
    return value && *value == '/' ? value : "";
}

std::string HomeFolder() {
    if (std::string home = Env("HOME"); !home.empty()) return home;
    if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_dir && *entry->pw_dir == '/') {
        return entry->pw_dir;
    }
    return "";
}

}  // namespace

std::string RuntimeFolder() {
    if (const std::string runtime = Env("XDG_RUNTIME_DIR"); Private(runtime)) return runtime;
    std::string cache = Env("XDG_CACHE_HOME");
    if (cache.empty()) {
        const std::string home = HomeFolder();
        if (home.empty()) return "";
        cache = home + "/.cache";
        mkdir(cache.c_str(), 0700);
    }
    const std::string folder = cache + "/gravewaltz";
    // The result is ignored because the folder usually exists already; Private decides either way.
    mkdir(folder.c_str(), 0700);
    return Private(folder) ? folder : "";
}

int OpenRuntimeFile(const std::string& name) {
    const std::string folder = RuntimeFolder();
    if (folder.empty()) return -1;
    const std::string path = folder + "/" + name;
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat st;
    // Checked through the descriptor, so the answer concerns the very file that was opened, even
    // if the name has changed hands since.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace gw

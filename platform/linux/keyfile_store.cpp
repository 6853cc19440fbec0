#include "platform/linux/keyfile_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "components/whole_file.h"
#include "platform/linux/linux_platform.h"

namespace gw {

namespace {

struct KeyFileDeleter {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
using KeyFilePtr = std::unique_ptr<GKeyFile, KeyFileDeleter>;

// What the system tells of a file's contents: a write of the store makes a
// new file (a new inode), and an edit in place changes its size or times.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileStamp& o) const {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
               changed.tv_nsec == o.changed.tv_nsec;
    }
};

FileStamp StampOf(const struct stat& info) {
    return {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

enum class FileState { Read, Missing, NotAFile, Failed };

struct FileText {
    FileState state = FileState::Missing;
    int error = 0;  // the system's error number, for Failed
    FileStamp stamp;
    std::string text;
};

// Reads the settings file. A node that is not a regular file (a FIFO, a
// device, a folder) is never read: it is looked at before it is opened, and
// opened without waiting, so that a FIFO swapped in between cannot hold the
// program up either.
FileText ReadSettingsFile(const std::string& path) {
    FileText file;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        file.error = errno;
        file.state = errno == ENOENT ? FileState::Missing : FileState::Failed;
        return file;
    }
    if (!S_ISREG(info.st_mode)) {
        file.state = FileState::NotAFile;
        return file;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        file.error = errno;
        file.state = errno == ENOENT ? FileState::Missing : FileState::Failed;
        return file;
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        file.error = errno;
        file.state = S_ISREG(info.st_mode) ? FileState::Failed : FileState::NotAFile;
        close(fd);
        return file;
    }
    file.stamp = StampOf(info);
    // The size told is read at once; a file that grows meanwhile is read on.
    file.text.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t done = 0;
    for (;;) {
        if (done == file.text.size()) file.text.resize(file.text.size() + 64 * 1024);
        const ssize_t n = read(fd, file.text.data() + done, file.text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            file.error = errno;
            file.state = FileState::Failed;
            file.text.clear();
            close(fd);
            return file;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    close(fd);
    file.text.resize(done);  // no shrink: that would copy the whole text
    file.state = FileState::Read;
    return file;
}

// The line with every byte that is not valid UTF-8 (NULs included)
// replaced by U+FFFD.
std::string RepairUtf8(const std::string& line) {
    gchar* repaired = g_utf8_make_valid(line.data(), static_cast<gssize>(line.size()));
    std::string text = repaired;
    g_free(repaired);
    return text;
}

// Keeps the lines a key file may hold (groups, comments, blank lines and
// key=value pairs, after the first group) and drops the rest; a line that is
// not valid UTF-8 is kept with its bad bytes repaired. A carriage return
// left inside a value (after the one of a CRLF line end) is written as its
// escape, so that it stays in the value however often the file is
// rewritten. `clean` tells whether the text had to be changed.
std::string Sanitize(const std::string& text, bool& clean) {
    clean = true;
    std::string out;
    out.reserve(text.size());
    bool inGroup = false;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        pos = end + 1;
        if (end == text.size() && line.empty()) break;  // the text's final line break
        if (!g_utf8_validate(line.data(), static_cast<gssize>(line.size()), nullptr)) {
            line = RepairUtf8(line);
            clean = false;
        }
        bool keep = false;
        if (line.empty() || line[0] == '#') {
            keep = true;
        } else if (line[0] == '[') {
            keep = line.back() == ']' && line.find_first_of("[]", 1) == line.size() - 1;
            if (keep) inGroup = true;
        } else {
            const std::size_t eq = line.find('=');
            keep = inGroup && eq != std::string::npos && eq > 0 && line.find_first_not_of(" \t") < eq;
            for (std::size_t cr = line.find('\r', eq); keep && cr != std::string::npos; cr = line.find('\r', cr)) {
                line.replace(cr, 1, "\\r");
            }
        }
        if (keep) {
            out += line;
            out += '\n';
        } else if (!line.empty()) {
            clean = false;
        }
        if (end == text.size()) break;
    }
    return out;
}

// ---- values ----------------------------------------------------------------------
// A value is kept in the file in the key-file format's own escapes (\s for a
// leading blank, \n, \r, \t, \\), so that files written by GLib read as they
// did; every other control character and every byte that is not part of
// valid UTF-8 is written \xHH. So any text reads back exactly as it was
// written and the file stays valid UTF-8 text.

// The length of the valid UTF-8 sequence at `at`, 0 when there is none.
std::size_t Utf8SequenceAt(const std::string& text, std::size_t at) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || at + length > text.size()) return 0;
    return g_utf8_validate(text.data() + at, static_cast<gssize>(length), nullptr) ? length : 0;
}

// The value in those escapes, or nothing when every byte of it is written
// as it is: a long message is written back as the dialog opens, and no
// copy of it is made then.
std::optional<std::string> EscapeValue(const std::string& value) {
    static const char kHex[] = "0123456789ABCDEF";
    std::optional<std::string> out;  // begun at the first byte that changes
    bool leading = true;             // still in the value's leading blanks
    for (std::size_t i = 0; i < value.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        if (c != ' ' && c != '\t') leading = false;
        const char hex[] = {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
        std::string_view escape;  // empty: the byte stays as it is
        if (c == ' ') {
            if (leading) escape = "\\s";
        } else if (c == '\\') {
            escape = "\\\\";
        } else if (c == '\n') {
            escape = "\\n";
        } else if (c == '\r') {
            escape = "\\r";
        } else if (c == '\t') {
            escape = "\\t";
        } else if (c >= 0x80) {
            const std::size_t length = Utf8SequenceAt(value, i);
            if (length > 0) {
                if (out) out->append(value, i, length);
                i += length - 1;
                continue;
            }
            escape = {hex, sizeof hex};
        } else if (c < 0x20 || c == 0x7F) {
            escape = {hex, sizeof hex};
        }
        if (escape.empty()) {
            if (out) *out += static_cast<char>(c);
            continue;
        }
        if (!out) {
            out.emplace();
            out->reserve(value.size() + value.size() / 8);
            out->assign(value, 0, i);
        }
        *out += escape;
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes EscapeValue. A backslash that starts no escape (as in a path typed
// into the file by hand) stays as it is.
std::string UnescapeValue(const std::string& raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\' || i + 1 == raw.size()) {
            out += raw[i];
            continue;
        }
        const char next = raw[i + 1];
        const char* simple = next == 's'    ? " "
                             : next == 'n'  ? "\n"
                             : next == 'r'  ? "\r"
                             : next == 't'  ? "\t"
                             : next == '\\' ? "\\"
                                            : nullptr;
        if (simple) {
            out += *simple;
            ++i;
        } else if (next == 'x' && i + 3 < raw.size() && HexDigit(raw[i + 2]) >= 0 && HexDigit(raw[i + 3]) >= 0) {
            out += static_cast<char>(HexDigit(raw[i + 2]) * 16 + HexDigit(raw[i + 3]));
            i += 3;
        } else {
            out += raw[i];
        }
    }
    return out;
}

// Comments, and the keys of other languages (Message[fr]), stay in the file
// when it is written anew.
constexpr auto kLoadFlags = static_cast<GKeyFileFlags>(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS);

bool LoadKeyFile(GKeyFile* file, const std::string& text) {
    GError* error = nullptr;
    if (g_key_file_load_from_data(file, text.data(), text.size(), kLoadFlags, &error)) return true;
    g_error_free(error);
    return false;
}

// The text without the lines the key file refuses on their own (a key or a
// group whose name the format does not allow, such as "odd]key=1"), each
// judged by GLib itself: one such line would hide every other line. The
// keys of a refused group go with it, rather than joining the group before.
std::string WithoutRefusedLines(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    bool inRefusedGroup = false;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        const bool group = !line.empty() && line[0] == '[';
        bool keep = line.empty() || line[0] == '#';
        if (!keep && (group || !inRefusedGroup)) {
            KeyFilePtr alone(g_key_file_new());
            keep = LoadKeyFile(alone.get(), group ? line : "[g]\n" + line);
            if (group) inRefusedGroup = !keep;
        }
        if (keep) {
            out += line;
            out += '\n';
        }
    }
    return out;
}

// The key file of a text the settings file held; `clean` tells whether it
// was read without a change.
KeyFilePtr Parse(std::string raw, bool& clean) {
    KeyFilePtr file(g_key_file_new());
    std::string text = Sanitize(raw, clean);
    std::string().swap(raw);
    if (LoadKeyFile(file.get(), text)) return file;
    clean = false;
    file.reset(g_key_file_new());
    if (!LoadKeyFile(file.get(), WithoutRefusedLines(text))) file.reset(g_key_file_new());
    return file;
}

// The file that a path names once symbolic links are followed: the path
// itself when it is no link, or a link's target that does not exist yet.
// Empty when the links go round in circles.
std::string FollowLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        gchar* target = g_file_read_link(path.c_str(), nullptr);
        if (target == nullptr) return path;
        std::string next = target;
        g_free(target);
        if (!g_path_is_absolute(next.c_str())) {
            gchar* folder = g_path_get_dirname(path.c_str());
            next = std::string(folder) + "/" + next;
            g_free(folder);
        }
        path = next;
    }
    return {};
}

// The temporary files of a write are named after the file they replace:
// <name>.writing-XXXXXX, six letters or digits at the end.
constexpr char kTempMark[] = ".writing-";
constexpr std::size_t kTempRandom = 6;

bool IsOurTempName(const std::string& entry, const std::string& name) {
    const std::string stem = name + kTempMark;
    if (entry.size() != stem.size() + kTempRandom || entry.compare(0, stem.size(), stem) != 0) return false;
    for (std::size_t i = stem.size(); i < entry.size(); ++i) {
        if (!g_ascii_isalnum(entry[i])) return false;
    }
    return true;
}

// A folder locked against the store's writers in other processes for as
// long as it is held (the lock goes with the process, however it ends). A
// write takes milliseconds; a writer that holds the lock for more than two
// seconds is stuck (stopped, say), and the write goes ahead unlocked.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder) : fd_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ < 0) return;
        for (int attempt = 0; attempt < 200 && !locked_; ++attempt) {
            locked_ = flock(fd_, LOCK_EX | LOCK_NB) == 0;
            if (!locked_ && errno != EWOULDBLOCK && errno != EINTR) break;
            if (!locked_) usleep(10000);
        }
    }
    ~FolderLock() {
        if (fd_ >= 0) close(fd_);  // lets the lock go
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    int fd() const { return fd_; }
    bool locked() const { return locked_; }

private:
    int fd_ = -1;
    bool locked_ = false;
};

// Removes what writes that were killed half-way left in the folder: our
// own temporary files of the given names (regular files of this user).
// Only called with the folder locked, when no write of ours is under way.
void RemoveStaleTempFiles(const FolderLock& lock, const std::vector<std::string>& names) {
    const int fd = dup(lock.fd());
    if (fd < 0) return;
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        close(fd);
        return;
    }
    std::vector<std::string> stale;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        bool ours = false;
        for (const auto& file : names) ours = ours || IsOurTempName(name, file);
        struct stat info {};
        if (ours && fstatat(lock.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == geteuid()) {
            stale.push_back(name);
        }
    }
    closedir(dir);
    for (const auto& name : stale) unlinkat(lock.fd(), name.c_str(), 0);
}

// Writes the file atomically: into a temporary file beside it, flushed to
// disk, then renamed over it, so that a reader sees the old or the new
// file, never a part of one. A file that is replaced keeps its permissions;
// a new one is the user's own (0600).
bool WriteAtomically(const FolderLock& lock, const std::string& folder, const std::string& name, const char* data,
                     std::size_t length, std::string& error) {
    std::string temp = name + kTempMark + std::string(kTempRandom, 'X');
    std::string tempPath = folder + "/" + temp;
    const int fd = mkstemp(tempPath.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    temp = tempPath.substr(folder.size() + 1);
    struct stat old {};
    bool ok = true;
    if (fstatat(lock.fd(), name.c_str(), &old, 0) == 0) ok = fchmod(fd, old.st_mode & 07777) == 0;
    for (std::size_t done = 0; ok && done < length;) {
        const ssize_t n = write(fd, data + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    ok = ok && fsync(fd) == 0;
    if (!ok) error = std::strerror(errno);
    if (close(fd) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    if (ok && renameat(lock.fd(), temp.c_str(), lock.fd(), name.c_str()) != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        unlinkat(lock.fd(), temp.c_str(), 0);
        return false;
    }
    fsync(lock.fd());  // the rename itself
    return true;
}

}  // namespace

// The key file last read, and the file it was read from as it was then.
struct KeyFileStore::Cache {
    std::string path;
    FileStamp stamp;
    KeyFilePtr file;
    bool clean = true;
};

namespace {

// The key file of the settings file at `path`: the cached one while the
// file is as it was, else read anew (and cached when it was read). `state`
// tells what the file was; anything but Read leaves an empty key file.
KeyFilePtr& CurrentKeyFile(std::unique_ptr<KeyFileStore::Cache>& cache, const std::string& path, FileText& read,
                           bool& reused) {
    struct stat info {};
    reused = cache && cache->path == path && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
             StampOf(info) == cache->stamp;
    if (reused) {
        read.state = FileState::Read;
        read.stamp = cache->stamp;
        return cache->file;
    }
    read = ReadSettingsFile(path);
    cache = std::make_unique<KeyFileStore::Cache>();
    cache->path = path;
    cache->stamp = read.stamp;
    if (read.state == FileState::Read) {
        cache->file = Parse(std::move(read.text), cache->clean);
    } else {
        cache->file.reset(g_key_file_new());
    }
    return cache->file;
}

}  // namespace

KeyFileStore::KeyFileStore(std::string configHome) : configHome_(std::move(configHome)) {}

KeyFileStore::~KeyFileStore() = default;

std::string KeyFileStore::DefaultConfigHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg) return xdg;
    return std::string(g_get_home_dir()) + "/.config";
}

std::string KeyFileStore::FileOf(const std::string& app) const { return configHome_ + "/" + app + "/settings.ini"; }

std::string KeyFileStore::Get(const std::string& app, const std::string& section, const std::string& key,
                              const std::string& def) const {
    FileText read;
    bool reused = false;
    KeyFilePtr& file = CurrentKeyFile(cache_, FileOf(app), read, reused);
    if (read.state != FileState::Read) {
        cache_.reset();  // nothing worth keeping
        return def;
    }
    GError* error = nullptr;
    gchar* value = g_key_file_get_value(file.get(), section.c_str(), key.c_str(), &error);
    if (!value) {
        g_error_free(error);
        return def;
    }
    std::string result = UnescapeValue(value);
    g_free(value);
    return result;
}

StoreWrite KeyFileStore::Set(const std::string& app, const std::string& section, const std::string& key,
                             const std::string& value) {
    const std::string link = FileOf(app);
    auto cannot = [](const std::string& what, const std::string& why) {
        return StoreWrite{"cannot write " + what + ": " + why};
    };
    g_mkdir_with_parents((configHome_ + "/" + app).c_str(), 0700);
    // A settings file that is a link to one kept elsewhere is written where
    // the link points, and stays a link.
    const std::string path = FollowLinks(link);
    if (path.empty()) return cannot(link, std::strerror(ELOOP));
    // Only a regular file is replaced: a FIFO, a device or a folder at the
    // file's place (or where its link points) stays as it is.
    auto notAFile = [&] {
        return cannot(link, path == link ? "it is not a file" : "it links to " + path + ", which is not a file");
    };
    struct stat node {};
    if (lstat(path.c_str(), &node) == 0 && !S_ISREG(node.st_mode)) return notAFile();
    gchar* folderText = g_path_get_dirname(path.c_str());
    gchar* nameText = g_path_get_basename(path.c_str());
    const std::string folder = folderText;
    const std::string name = nameText;
    g_free(folderText);
    g_free(nameText);
    const std::string damagedName = name + ".damaged";

    // One writer at a time: the file read here is the one replaced below,
    // and a temporary file found now is left from a write that was killed.
    FolderLock lock(folder);
    if (lock.fd() < 0) return cannot(path, std::strerror(errno));
    if (lock.locked()) RemoveStaleTempFiles(lock, {name, damagedName});

    FileText read;
    bool reused = false;
    KeyFilePtr& file = CurrentKeyFile(cache_, path, read, reused);
    if (read.state == FileState::NotAFile) {
        cache_.reset();
        return notAFile();
    }
    if (read.state == FileState::Failed) {
        // What cannot be read is not replaced by a file that lacks it.
        cache_.reset();
        return StoreWrite{"cannot read " + path + ": " + std::strerror(read.error)};
    }
    std::string error;
    if (read.state == FileState::Read && !cache_->clean) {
        // Keep what could not be read before the file is written anew.
        const FileText raw = ReadSettingsFile(path);
        const std::string damaged = folder + "/" + damagedName;
        if (raw.state == FileState::Read &&
            WriteAtomically(lock, folder, damagedName, raw.text.data(), raw.text.size(), error)) {
            std::fprintf(stderr, "gravewaltz: %s had lines that could not be read; kept as %s\n", path.c_str(),
                         damaged.c_str());
        } else {
            std::fprintf(stderr, "gravewaltz: %s had lines that could not be read; cannot keep them as %s: %s\n",
                         path.c_str(), damaged.c_str(), error.c_str());
        }
    }
    const std::optional<std::string> escapedCopy = EscapeValue(value);
    const std::string& escaped = escapedCopy ? *escapedCopy : value;
    if (read.state == FileState::Read && cache_->clean) {
        // A value the file already holds as it is needs no new file (the
        // dialog writes every value back as it opens: on a large file that
        // is what counts).
        gchar* held = g_key_file_get_value(file.get(), section.c_str(), key.c_str(), nullptr);
        const bool same = held != nullptr && escaped == held;
        g_free(held);
        if (same) return {};
    }
    g_key_file_set_value(file.get(), section.c_str(), key.c_str(), escaped.c_str());

    gsize length = 0;
    gchar* data = g_key_file_to_data(file.get(), &length, nullptr);
    bool ok = lstat(path.c_str(), &node) != 0 || S_ISREG(node.st_mode);
    if (!ok) error = "it is not a file";
    ok = ok && WriteAtomically(lock, folder, name, data, length, error);
    g_free(data);
    struct stat written {};
    if (ok && stat(path.c_str(), &written) == 0) {
        // The key file now holds what the file holds.
        cache_->path = path;
        cache_->stamp = StampOf(written);
        cache_->clean = true;
    } else {
        cache_.reset();
    }
    if (!ok) return cannot(path, error);
    return {};
}

// ---- the back end's store ----------------------------------------------------------

std::string LinuxStore::GetSetting(const std::string& app, const std::string& section, const std::string& key,
                                   const std::string& def) {
    return keyFile_.Get(app, section, key, def);
}

std::string LinuxStore::SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                                    const std::string& value) {
    return keyFile_.Set(app, section, key, value).problem;
}

}  // namespace gw

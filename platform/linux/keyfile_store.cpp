#include "platform/linux/keyfile_store.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace gw {

namespace {

struct KeyFileDeleter {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
using KeyFilePtr = std::unique_ptr<GKeyFile, KeyFileDeleter>;

std::string ReadWholeFile(const std::string& path, bool& exists) {
    gchar* contents = nullptr;
    gsize length = 0;
    exists = g_file_get_contents(path.c_str(), &contents, &length, nullptr);
    std::string text = exists ? std::string(contents, length) : std::string();
    g_free(contents);
    return text;
}

// Keeps the lines a key file may hold (groups, comments, blank lines and
// key=value pairs in valid UTF-8, after the first group) and drops the rest.
// `clean` tells whether nothing had to be dropped.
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
        bool keep = false;
        const bool utf8 = g_utf8_validate(line.data(), static_cast<gssize>(line.size()), nullptr) &&
                          line.find('\0') == std::string::npos;
        if (!utf8) {
            keep = false;
        } else if (line.empty() || line[0] == '#') {
            keep = true;
        } else if (line[0] == '[') {
            keep = line.back() == ']' && line.find_first_of("[]", 1) == line.size() - 1;
            if (keep) inGroup = true;
        } else {
            const std::size_t eq = line.find('=');
            keep = inGroup && eq != std::string::npos && eq > 0 && line.find_first_not_of(" \t") < eq;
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

KeyFilePtr Load(const std::string& path, bool& exists, bool& clean) {
    KeyFilePtr file(g_key_file_new());
    const std::string raw = ReadWholeFile(path, exists);
    clean = true;
    if (!exists) return file;
    const std::string text = Sanitize(raw, clean);
    GError* error = nullptr;
    if (!g_key_file_load_from_data(file.get(), text.data(), text.size(), G_KEY_FILE_KEEP_COMMENTS, &error)) {
        clean = false;
        g_error_free(error);
        file.reset(g_key_file_new());
    }
    return file;
}

}  // namespace

KeyFileStore::KeyFileStore(std::string configHome) : configHome_(std::move(configHome)) {}

std::string KeyFileStore::DefaultConfigHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg) return xdg;
    return std::string(g_get_home_dir()) + "/.config";
}

std::string KeyFileStore::FileOf(const std::string& app) const {
    return configHome_ + "/" + app + "/settings.ini";
}

std::string KeyFileStore::Get(const std::string& app, const std::string& section, const std::string& key,
                              const std::string& def) const {
    bool exists = false;
    bool clean = true;
    KeyFilePtr file = Load(FileOf(app), exists, clean);
    GError* error = nullptr;
    gchar* value = g_key_file_get_string(file.get(), section.c_str(), key.c_str(), &error);
    if (!value) {
        g_error_free(error);
        return def;
    }
    std::string result = value;
    g_free(value);
    return result;
}

bool KeyFileStore::Set(const std::string& app, const std::string& section, const std::string& key,
                       const std::string& value) {
    const std::string path = FileOf(app);
    bool exists = false;
    bool clean = true;
    KeyFilePtr file = Load(path, exists, clean);
    if (exists && !clean) {
        // Keep what could not be read before the file is written anew.
        const std::string damaged = path + ".damaged";
        bool present = false;
        const std::string raw = ReadWholeFile(path, present);
        g_file_set_contents(damaged.c_str(), raw.data(), static_cast<gssize>(raw.size()), nullptr);
        std::fprintf(stderr, "gravewaltz: %s had lines that could not be read; kept as %s\n", path.c_str(),
                     damaged.c_str());
    }
    // GLib escapes line breaks, backslashes and leading blanks; trailing
    // blanks, '=', '#' and ';' survive as they are.
    g_key_file_set_string(file.get(), section.c_str(), key.c_str(), value.c_str());

    gsize length = 0;
    gchar* data = g_key_file_to_data(file.get(), &length, nullptr);
    const std::string folder = configHome_ + "/" + app;
    g_mkdir_with_parents(folder.c_str(), 0700);
    GError* error = nullptr;
    // Written to a temporary file, flushed to disk and renamed over the old
    // one: a reader sees the old or the new file, never a part of one.
    const bool ok = g_file_set_contents(path.c_str(), data, static_cast<gssize>(length), &error);
    if (!ok) {
        std::fprintf(stderr, "gravewaltz: cannot write %s: %s\n", path.c_str(), error->message);
        g_error_free(error);
    }
    g_free(data);
    return ok;
}

}  // namespace gw

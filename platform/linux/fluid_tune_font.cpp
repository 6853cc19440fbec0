// A tune's own font as FluidSynth reads it. See fluid_tune_font.h.

#include "platform/linux/fluid_tune_font.h"

#include <fluidsynth.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace gw {

namespace {

// Failure shows in file staying null with error set. The returned size cannot tell it, since an
// empty file also gives 0.
std::uint64_t OpenSource(const std::string& path, std::FILE*& file, std::string& error) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        error = path + " cannot be read (" + std::strerror(errno) + ")";
        return 0;
    }
    // This has to come before fopen, which would open a directory without complaint and would
    // block on a pipe that has no writer.
    if (!S_ISREG(st.st_mode)) {
        error = path + " is not a file";
        return 0;
    }
    file = std::fopen(path.c_str(), "rb");
    if (!file) error = path + " cannot be read (" + std::strerror(errno) + ")";
    return std::uint64_t(st.st_size);
}

}  // namespace

std::unique_ptr<TuneFontFile> TuneFontFile::Open(const std::string& font, const TuneFontSamples& samples,
                                                 std::string& error) {
    // Held by the smart pointer from the start, so each early return below closes whatever was
    // opened by then.
    std::unique_ptr<TuneFontFile> f(new TuneFontFile);
    f->samples_ = samples;
    const std::uint64_t fontSize = OpenSource(font, f->font_.file, error);
    if (!f->font_.file) return nullptr;
    // With no soundfont the chunk is put at the very end with no length. Every position then lies
    // before chunkAt, and Read takes its first branch only.
    if (samples.soundfont.empty()) {
        f->samples_.chunkAt = fontSize;
        f->samples_.chunkBytes = 0;
        f->samples_.ranges.clear();
    } else {
        const std::uint64_t soundfontSize = OpenSource(samples.soundfont, f->soundfont_.file, error);
        if (!f->soundfont_.file) return nullptr;
        bool inside = samples.chunkAt <= fontSize;
        // r.from is compared first so that the subtraction cannot wrap. With a soundfont of 1000
        // bytes, a range from 900 may have 100 bytes but not 101.
        for (const TuneFontSamples::Range& r : samples.ranges)
            inside = inside && r.from <= soundfontSize && r.bytes <= soundfontSize - r.from;
        if (!inside) {
            error = font + ": its map reads outside " + samples.soundfont;
            return nullptr;
        }
    }
    // The font file lacks the chunk's body, so the size seen by the reader is larger: a font of
    // 1000 bytes with a body of 500 reads as 1500.
    f->size_ = fontSize + f->samples_.chunkBytes;
    return f;
}

TuneFontFile::~TuneFontFile() {
    // Either stream is null when Open gave up early, and fclose must not be given null.
    if (font_.file) std::fclose(font_.file);
    if (soundfont_.file) std::fclose(soundfont_.file);
}

bool TuneFontFile::Seek(std::int64_t offset, int origin) {
    const std::int64_t base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? std::int64_t(pos_) : std::int64_t(size_);
    if (origin != SEEK_SET && origin != SEEK_CUR && origin != SEEK_END) return false;
    const std::int64_t to = base + offset;
    // Standing exactly at the end is allowed. The bound also keeps pos_ <= size_, which Read's
    // subtraction depends on.
    if (to < 0 || std::uint64_t(to) > size_) return false;
    pos_ = std::uint64_t(to);
    return true;
}

bool TuneFontFile::ReadAt(Source& source, std::uint64_t at, unsigned char* out, std::uint64_t count) {
    // Sequential reads skip the seek and go on from the stream's buffer. The first read at 0 needs
    // none either, as a new stream stands there.
    if (source.pos != at) {
        if (fseeko(source.file, off_t(at), SEEK_SET) != 0) return false;
        source.pos = at;
    }
    if (std::fread(out, 1, count, source.file) != count) {
        // Where the stream stands is not known now.
        source.pos = UINT64_MAX;
        return false;
    }
    source.pos += count;
    return true;
}

// The file is the font up to the chunk's body, the body (the ranges from
// the soundfont, zeros between them), then the rest of the font.
bool TuneFontFile::Read(void* buffer, std::uint64_t count) {
    // Compared with what is left, since pos_ + count could overflow for a huge count.
    if (count > size_ - pos_) return false;
    auto* out = static_cast<unsigned char*>(buffer);
    const std::uint64_t chunkEnd = samples_.chunkAt + samples_.chunkBytes;
    std::uint64_t at = pos_;
    // Each pass serves one stretch from a single source, cut at the next boundary, so one call may
    // cross from the font into several ranges and back.
    while (count > 0) {
        std::uint64_t n = count;
        bool ok = true;
        if (at < samples_.chunkAt) {
            n = std::min(count, samples_.chunkAt - at);
            ok = ReadAt(font_, at, out, n);
        } else if (at >= chunkEnd) {
            // Positions after the body are shifted back by its length: with chunkAt 100 and
            // chunkBytes 50, position 160 is byte 110 of the font.
            ok = ReadAt(font_, at - samples_.chunkBytes, out, n);
        } else {
            // The binary search relies on the ranges being in ascending order and not overlapping.
            // Take a range at 10 of 20 bytes, from 1000 in the soundfont: o = 15 reads from 1005,
            // at most 15 bytes, while o = 4 finds the same range still ahead and gives 6 zeros.
            const std::uint64_t o = at - samples_.chunkAt;
            // The first range that ends after o.
            const auto r = std::upper_bound(
                samples_.ranges.begin(), samples_.ranges.end(), o,
                [](std::uint64_t v, const TuneFontSamples::Range& range) { return v < range.at + range.bytes; });
            if (r != samples_.ranges.end() && r->at <= o) {
                n = std::min(count, r->at + r->bytes - o);
                ok = ReadAt(soundfont_, r->from + (o - r->at), out, n);
            } else {
                n = std::min(count, (r != samples_.ranges.end() ? r->at : samples_.chunkBytes) - o);
                std::memset(out, 0, n);
            }
        }
        if (!ok) return false;
        out += n;
        at += n;
        count -= n;
    }
    // Set only after the whole read succeeded: a failed one leaves the position as it was, though
    // part of the buffer may be filled.
    pos_ = at;
    return true;
}

namespace {

std::mutex g_registryMutex;
// Weak pointers, so that a registration ends when its holder drops the handle. A name may have
// several entries at once.
std::multimap<std::string, std::weak_ptr<const TuneFontSamples>> g_registry;

// The map registered for the file, or none.
std::shared_ptr<const TuneFontSamples> Registered(const std::string& name) {
    std::lock_guard lock(g_registryMutex);
    const auto [first, last] = g_registry.equal_range(name);
    for (auto it = first; it != last; ++it) {
        // Locking skips expired entries and keeps the map alive for the caller after the mutex is
        // released.
        if (auto samples = it->second.lock()) return samples;
    }
    return nullptr;
}

// FluidSynth's file callbacks: any thread that loads a soundfont or the
// samples of a preset may call them.
void* OpenFile(const char* name) {
    const std::shared_ptr<const TuneFontSamples> samples = Registered(name);
    std::string error;
    std::unique_ptr<TuneFontFile> file = TuneFontFile::Open(name, samples ? *samples : TuneFontSamples{}, error);
    if (!file) fluid_log(FLUID_ERR, "%s", error.c_str());
    // FluidSynth holds the bare pointer from here until CloseFile deletes it. Null reports the
    // failure.
    return file.release();
}

int ReadFile(void* buffer, fluid_long_long_t count, void* handle) {
    // A negative count is refused before the cast, which would turn it into a huge one.
    return count >= 0 && static_cast<TuneFontFile*>(handle)->Read(buffer, std::uint64_t(count)) ? FLUID_OK
                                                                                                : FLUID_FAILED;
}

int SeekFile(void* handle, fluid_long_long_t offset, int origin) {
    return static_cast<TuneFontFile*>(handle)->Seek(offset, origin) ? FLUID_OK : FLUID_FAILED;
}

fluid_long_long_t TellFile(void* handle) { return fluid_long_long_t(static_cast<TuneFontFile*>(handle)->Tell()); }

int CloseFile(void* handle) {
    delete static_cast<TuneFontFile*>(handle);
    return FLUID_OK;
}

}  // namespace

void AddTuneFontLoader(fluid_settings_t* settings, fluid_synth_t* synth) {
    fluid_sfloader_t* loader = new_fluid_defsfloader(settings);
    // Without the loader the synthesizer is left with the ones it already has.
    if (!loader) return;
    fluid_sfloader_set_callbacks(loader, OpenFile, ReadFile, SeekFile, TellFile, CloseFile);
    // The synthesizer owns it from here, and tries it first.
    fluid_synth_add_sfloader(synth, loader);
}

std::shared_ptr<const TuneFontSamples> RegisterTuneFont(const std::string& font, const TuneFontSamples& samples) {
    auto held = std::make_shared<const TuneFontSamples>(samples);
    std::lock_guard lock(g_registryMutex);
    // Expired entries are swept out at each registration, so the registry does not grow with every
    // font ever registered.
    for (auto it = g_registry.begin(); it != g_registry.end();) it = it->second.expired() ? g_registry.erase(it) : ++it;
    g_registry.emplace(font, held);
    return held;
}

}  // namespace gw

// A tune's own font as FluidSynth reads it (soundfont_search.h): the bytes
// of the font file, with the body of its sample chunk read from the
// soundfont it was made from, as its map says. The engine's synthesizer
// reads every soundfont through the file callbacks of a loader of its own
// (AddTuneFontLoader): a font registered with its map (RegisterTuneFont)
// is read so, any other file as it lies.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/linux/soundfont_search.h"

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;

namespace gw {

class TuneFontFile {
public:
    // The font read through `samples` (a file as it lies when
    // `samples.soundfont` is empty). Null with `error` set when a file
    // cannot be opened, is no file, or the map reaches past one of them.
    static std::unique_ptr<TuneFontFile> Open(const std::string& font, const TuneFontSamples& samples,
                                              std::string& error);
    ~TuneFontFile();
    TuneFontFile(const TuneFontFile&) = delete;
    TuneFontFile& operator=(const TuneFontFile&) = delete;

    std::uint64_t Size() const { return size_; }
    std::uint64_t Tell() const { return pos_; }
    // As fseek, within the file; false (and nothing moved) before its start
    // or past its end.
    bool Seek(std::int64_t offset, int origin);
    // Exactly `count` bytes from where it stands; false when the file ends
    // first or a read fails.
    bool Read(void* buffer, std::uint64_t count);

private:
    struct Source {
        std::FILE* file = nullptr;
        std::uint64_t pos = 0;  // where the stream stands
    };
    TuneFontFile() = default;
    static bool ReadAt(Source& source, std::uint64_t at, unsigned char* out, std::uint64_t count);

    TuneFontSamples samples_;
    Source font_;
    Source soundfont_;
    std::uint64_t size_ = 0;
    std::uint64_t pos_ = 0;
};

// Gives `synth` a SoundFont 2 loader that reads through TuneFontFile,
// tried before its own.
void AddTuneFontLoader(fluid_settings_t* settings, fluid_synth_t* synth);

// The font named `font` is read through `samples` for as long as the
// returned handle is held (by any synthesizer of the process).
std::shared_ptr<const TuneFontSamples> RegisterTuneFont(const std::string& font, const TuneFontSamples& samples);

}  // namespace gw

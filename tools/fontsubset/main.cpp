// gw_fontsubset: for each tune, a soundfont holding only what that tune's
// notes reach in the General MIDI soundfont, so that the player reads and
// keeps far less of it; see README.md.
//
//   gw_fontsubset --soundfont FILE.sf2 --out DIR TUNE.mid...
//
// For each tune TUNE.mid it writes DIR/TUNE.sf2, its map file
// DIR/TUNE.sf2.map and its key file DIR/TUNE.sf2.key (soundfont_search.h).
// What a tune's notes reach is
// asked of FluidSynth itself: the tune is sequenced by FluidSynth's file
// player from the channel state the player's engine gives a tune
// (fluid_engine.cpp: no instrument on any channel, the power-on one on the
// channels that play before choosing), and each note-on is noted with the
// bank and program of the preset the channel holds at that moment, then
// dropped, so that no voice is made. The font is then made with
// libinstpatch from the General MIDI soundfont: of its presets, those that
// a note was played on; of their zones, those whose key and velocity
// ranges hold one of those notes; of the instruments, those that a kept
// zone names, with their zones that hold one of the notes reaching them;
// of the samples, those of the kept instrument zones. Nothing kept is
// changed (generators, modulators, global zones, samples, the order of the
// zones), so FluidSynth makes the same voices from it for every note of
// the tune.
//
// The font written holds no sample data: libinstpatch writes the whole
// font, and tells where each kept sample lies in it and in the General
// MIDI soundfont (the stores of its sample data); the body of the font's
// sample chunk is then cut out, and the map says where each sample's bytes
// lie in the soundfont. Before anything is written the tool checks that
// the font read through the map (the soundfont's bytes for the samples,
// zeros between them) is, byte for byte, the font libinstpatch wrote.
#include <fluidsynth.h>
#include <libinstpatch/libinstpatch.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "components/smf_info.h"
#include "components/whole_file.h"
#include "platform/linux/soundfont_search.h"

namespace {

namespace fs = std::filesystem;

// A note as a zone sees it.
struct Note {
    int key = 0;
    int velocity = 0;
    bool operator<(const Note& o) const { return std::tie(key, velocity) < std::tie(o.key, o.velocity); }
};
using Preset = std::pair<int, int>;  // bank, program
using Reach = std::map<Preset, std::set<Note>>;

int Fail(const std::string& why) {
    std::fprintf(stderr, "gw_fontsubset: %s\n", why.c_str());
    return 1;
}

struct Sequencer {
    fluid_synth_t* synth = nullptr;
    Reach* reach = nullptr;
};

int OnEvent(void* data, fluid_midi_event_t* event) {
    auto* s = static_cast<Sequencer*>(data);
    if (fluid_midi_event_get_type(event) == 0x90 && fluid_midi_event_get_velocity(event) > 0) {
        fluid_preset_t* preset = fluid_synth_get_channel_preset(s->synth, fluid_midi_event_get_channel(event));
        if (preset) {
            (*s->reach)[{fluid_preset_get_banknum(preset), fluid_preset_get_num(preset)}].insert(
                {fluid_midi_event_get_key(event), fluid_midi_event_get_velocity(event)});
        }
        return FLUID_OK;
    }
    return fluid_synth_handle_midi_event(s->synth, event);
}

// The notes of the tune by the preset they are played on, as FluidSynth
// sequences them.
bool TuneReach(fluid_synth_t* synth, const std::vector<std::uint8_t>& tune, Reach& reach) {
    const gw::SmfInfo info = gw::ReadSmfInfo(tune);
    if (!info.ok) return false;
    fluid_synth_system_reset(synth);
    for (int c = 0; c < 16; ++c) fluid_synth_unset_program(synth, c);
    for (int c = 0; c < 16; ++c) {
        if (info.defaultProgramChannels & (1u << c)) fluid_synth_program_change(synth, c, 0);
    }
    fluid_player_t* player = new_fluid_player(synth);
    Sequencer sequencer{synth, &reach};
    fluid_player_set_playback_callback(player, OnEvent, &sequencer);
    bool ok = fluid_player_add_mem(player, tune.data(), tune.size()) == FLUID_OK &&
              fluid_player_play(player) == FLUID_OK;
    std::vector<float> block(2 * 4096);
    while (ok && fluid_player_get_status(player) == FLUID_PLAYER_PLAYING) {
        fluid_synth_write_float(synth, 4096, block.data(), 0, 2, block.data(), 1, 2);
    }
    delete_fluid_player(player);
    return ok;
}

struct Range {
    int low = 0, high = 127;
};

Range ZoneRange(IpatchSF2Zone* zone, guint gen) {
    IpatchSF2GenAmount amount{};
    Range r;
    if (ipatch_sf2_gen_item_get_amount(IPATCH_SF2_GEN_ITEM(zone), gen, &amount)) {
        r.low = amount.range.low;
        r.high = amount.range.high;
    }
    return r;
}

bool Holds(IpatchSF2Zone* zone, const Note& n) {
    const Range keys = ZoneRange(zone, IPATCH_SF2_GEN_NOTE_RANGE);
    const Range velocities = ZoneRange(zone, IPATCH_SF2_GEN_VELOCITY_RANGE);
    return keys.low <= n.key && n.key <= keys.high && velocities.low <= n.velocity && n.velocity <= velocities.high;
}

// The children of a container, held while some of them are removed.
std::vector<IpatchItem*> Children(IpatchContainer* container, GType type) {
    std::vector<IpatchItem*> items;
    IpatchList* list = ipatch_container_get_children(container, type);
    for (GList* p = list->items; p; p = p->next) items.push_back(IPATCH_ITEM(g_object_ref(p->data)));
    g_object_unref(list);
    return items;
}

void Unref(std::vector<IpatchItem*>& items) {
    for (IpatchItem* item : items) g_object_unref(item);
    items.clear();
}

IpatchSF2* LoadSoundfont(const std::string& path, std::string& error) {
    GError* err = nullptr;
    IpatchSF2File* file = ipatch_sf2_file_new();
    IpatchFileHandle* handle = ipatch_file_open(IPATCH_FILE(file), path.c_str(), "r", &err);
    g_object_unref(file);
    if (!handle) {
        error = err ? err->message : "cannot be opened";
        g_clear_error(&err);
        return nullptr;
    }
    IpatchSF2Reader* reader = ipatch_sf2_reader_new(handle);
    IpatchSF2* sf2 = ipatch_sf2_reader_load(reader, &err);
    g_object_unref(reader);
    if (!sf2) {
        error = err ? err->message : "cannot be read";
        g_clear_error(&err);
    }
    return sf2;
}

// Leaves in the soundfont what the notes reach (see the top of the file).
void Prune(IpatchSF2* sf2, const Reach& reach) {
    std::map<IpatchItem*, std::set<Note>> instrumentNotes;
    std::vector<IpatchItem*> presets = Children(IPATCH_CONTAINER(sf2), IPATCH_TYPE_SF2_PRESET);
    for (IpatchItem* preset : presets) {
        int bank = 0, program = 0;
        ipatch_sf2_preset_get_midi_locale(IPATCH_SF2_PRESET(preset), &bank, &program);
        const auto notes = reach.find({bank, program});
        if (notes == reach.end()) {
            ipatch_item_remove(preset);
            continue;
        }
        std::vector<IpatchItem*> zones = Children(IPATCH_CONTAINER(preset), IPATCH_TYPE_SF2_ZONE);
        for (IpatchItem* zone : zones) {
            IpatchItem* instrument = ipatch_sf2_zone_get_link_item(IPATCH_SF2_ZONE(zone));
            bool kept = false;
            for (const Note& n : notes->second) {
                if (!Holds(IPATCH_SF2_ZONE(zone), n)) continue;
                kept = true;
                if (instrument) instrumentNotes[instrument].insert(n);
            }
            if (!kept) ipatch_item_remove(zone);
        }
        Unref(zones);
    }
    Unref(presets);
    std::set<IpatchItem*> samples;
    std::set<IpatchItem*> empty;
    std::vector<IpatchItem*> instruments = Children(IPATCH_CONTAINER(sf2), IPATCH_TYPE_SF2_INST);
    for (IpatchItem* instrument : instruments) {
        const auto notes = instrumentNotes.find(instrument);
        if (notes == instrumentNotes.end()) {
            ipatch_item_remove(instrument);
            continue;
        }
        std::vector<IpatchItem*> zones = Children(IPATCH_CONTAINER(instrument), IPATCH_TYPE_SF2_ZONE);
        std::size_t kept = 0;
        for (IpatchItem* zone : zones) {
            bool holds = false;
            for (const Note& n : notes->second) holds = holds || Holds(IPATCH_SF2_ZONE(zone), n);
            if (holds) {
                samples.insert(ipatch_sf2_zone_get_link_item(IPATCH_SF2_ZONE(zone)));
                ++kept;
            } else {
                ipatch_item_remove(zone);
            }
        }
        Unref(zones);
        // An instrument none of whose zones holds a note makes no voice for
        // any of them, and neither does a preset zone without it: both go
        // (libinstpatch cannot write an instrument without zones that
        // FluidSynth reads).
        if (kept == 0) empty.insert(instrument);
    }
    if (!empty.empty()) {
        presets = Children(IPATCH_CONTAINER(sf2), IPATCH_TYPE_SF2_PRESET);
        for (IpatchItem* preset : presets) {
            std::vector<IpatchItem*> zones = Children(IPATCH_CONTAINER(preset), IPATCH_TYPE_SF2_ZONE);
            for (IpatchItem* zone : zones) {
                if (empty.count(ipatch_sf2_zone_get_link_item(IPATCH_SF2_ZONE(zone)))) ipatch_item_remove(zone);
            }
            Unref(zones);
        }
        Unref(presets);
        for (IpatchItem* instrument : empty) ipatch_item_remove(instrument);
    }
    Unref(instruments);
    std::vector<IpatchItem*> all = Children(IPATCH_CONTAINER(sf2), IPATCH_TYPE_SF2_SAMPLE);
    for (IpatchItem* sample : all) {
        if (!samples.count(sample)) ipatch_item_remove(sample);
    }
    Unref(all);
}

// A kept sample: where its bytes lie in the General MIDI soundfont.
struct Kept {
    IpatchSF2Sample* sample = nullptr;
    std::uint64_t from = 0;
    std::uint64_t bytes = 0;
};

// The samples left in the font, each 16-bit mono and read from the
// soundfont's own file.
bool KeptSamples(IpatchSF2* sf2, const std::string& soundfont, std::vector<Kept>& kept, std::string& error) {
    std::vector<IpatchItem*> samples = Children(IPATCH_CONTAINER(sf2), IPATCH_TYPE_SF2_SAMPLE);
    bool ok = true;
    for (IpatchItem* item : samples) {
        IpatchSampleData* data = ipatch_sf2_sample_get_data(IPATCH_SF2_SAMPLE(item));
        IpatchSampleStore* store = data ? ipatch_sample_data_get_native_sample(data) : nullptr;
        const int format = store ? ipatch_sample_store_get_format(store) : 0;
        char* name = store && IPATCH_IS_SAMPLE_STORE_FILE(store) && IPATCH_SAMPLE_STORE_FILE(store)->file
                         ? ipatch_file_get_name(IPATCH_SAMPLE_STORE_FILE(store)->file)
                         : nullptr;
        const bool inSoundfont = name && soundfont == name;
        g_free(name);
        if (inSoundfont && IPATCH_SAMPLE_FORMAT_GET_WIDTH(format) == IPATCH_SAMPLE_16BIT &&
            IPATCH_SAMPLE_FORMAT_GET_CHANNELS(format) == IPATCH_SAMPLE_MONO) {
            kept.push_back({IPATCH_SF2_SAMPLE(item), IPATCH_SAMPLE_STORE_FILE(store)->location,
                            std::uint64_t(ipatch_sample_store_get_size(store)) * 2});
        } else {
            error = "a sample is not 16-bit mono data of the soundfont's own file";
            ok = false;
        }
        if (store) g_object_unref(store);
        if (data) g_object_unref(data);
    }
    Unref(samples);
    return ok;
}

// Writes the whole font, and tells for each kept sample where it lies in it.
bool Save(IpatchSF2* sf2, const std::string& path, std::vector<Kept>& kept, std::vector<std::uint64_t>& at,
          std::string& error) {
    GError* err = nullptr;
    IpatchSF2File* file = ipatch_sf2_file_new();
    IpatchFileHandle* handle = ipatch_file_open(IPATCH_FILE(file), path.c_str(), "w", &err);
    bool ok = handle != nullptr;
    if (ok) {
        IpatchSF2Writer* writer = ipatch_sf2_writer_new(handle, sf2);
        ok = ipatch_sf2_writer_save(writer, &err);
        // Each sample's data gets a store in the new file, where it was written.
        if (ok) ipatch_sf2_writer_create_stores(writer);
        for (const Kept& k : kept) {
            if (!ok) break;
            IpatchSampleData* data = ipatch_sf2_sample_get_data(k.sample);
            IpatchList* stores = ipatch_sample_data_get_samples(data);
            std::uint64_t location = UINT64_MAX;
            for (GList* p = stores->items; p; p = p->next) {
                if (IPATCH_IS_SAMPLE_STORE_FILE(p->data) &&
                    IPATCH_SAMPLE_STORE_FILE(p->data)->file == IPATCH_FILE(file))
                    location = IPATCH_SAMPLE_STORE_FILE(p->data)->location;
            }
            g_object_unref(stores);
            g_object_unref(data);
            at.push_back(location);
            if (location == UINT64_MAX) {
                error = "libinstpatch tells not where a sample was written";
                ok = false;
            }
        }
        g_object_unref(writer);  // closes the file
    }
    g_object_unref(file);
    if (!ok && error.empty()) error = err ? err->message : "cannot be written";
    g_clear_error(&err);
    return ok;
}

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

// The body of the "smpl" chunk in the "sdta" list of a SoundFont 2 file, by
// its RIFF framing: where it starts and its size. False when there is
// none, or 24-bit sample data ("sm24") goes with it.
bool SampleChunk(const std::vector<std::uint8_t>& font, std::uint64_t& at, std::uint64_t& bytes) {
    auto is = [&](std::size_t p, const char* id) { return std::memcmp(font.data() + p, id, 4) == 0; };
    if (font.size() < 12 || !is(0, "RIFF") || !is(8, "sfbk")) return false;
    bool found = false;
    for (std::size_t p = 12; p + 12 <= font.size();) {
        const std::size_t size = Le32(font, p + 4);
        if (is(p, "LIST") && is(p + 8, "sdta")) {
            const std::size_t end = std::min(font.size(), p + 8 + size);
            for (std::size_t q = p + 12; q + 8 <= end;) {
                const std::size_t sub = Le32(font, q + 4);
                if (is(q, "sm24")) return false;
                if (is(q, "smpl") && q + 8 + sub <= end) {
                    at = q + 8;
                    bytes = sub;
                    found = true;
                }
                q += 8 + sub + (sub & 1);
            }
        }
        p += 8 + size + (size & 1);
    }
    return found;
}

// The map of a font written whole, checked against the soundfont: the font
// read through it must be the very bytes written.
bool MapSamples(const std::vector<std::uint8_t>& font, const std::vector<std::uint8_t>& soundfont,
                const std::vector<Kept>& kept, const std::vector<std::uint64_t>& at, gw::TuneFontSamples& map,
                std::string& error) {
    if (!SampleChunk(font, map.chunkAt, map.chunkBytes)) {
        error = "holds no 16-bit sample chunk";
        return false;
    }
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (at[i] < map.chunkAt || at[i] + kept[i].bytes > map.chunkAt + map.chunkBytes ||
            kept[i].from + kept[i].bytes > soundfont.size()) {
            error = "has a sample outside its sample chunk";
            return false;
        }
        if (kept[i].bytes > 0) map.ranges.push_back({at[i] - map.chunkAt, kept[i].bytes, kept[i].from});
    }
    std::sort(map.ranges.begin(), map.ranges.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
    std::vector<std::uint8_t> body(map.chunkBytes, 0);
    std::uint64_t end = 0;
    for (const auto& r : map.ranges) {
        if (r.at < end) {
            error = "has samples that overlap";
            return false;
        }
        end = r.at + r.bytes;
        std::memcpy(body.data() + r.at, soundfont.data() + r.from, r.bytes);
    }
    if (std::memcmp(body.data(), font.data() + map.chunkAt, body.size()) != 0) {
        error = "would not read its samples from the soundfont as they were written";
        return false;
    }
    return true;
}

bool WriteText(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::string soundfont, out;
    std::vector<std::string> tunes;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--soundfont" || arg == "--out") && i + 1 < argc) {
            (arg == "--out" ? out : soundfont) = argv[++i];
        } else {
            tunes.push_back(arg);
        }
    }
    if (soundfont.empty() || out.empty() || tunes.empty())
        return Fail("usage: gw_fontsubset --soundfont FILE.sf2 --out DIR TUNE.mid...");
    std::string error;
    const std::string source = gw::SoundfontIdentity(soundfont, error);
    if (source.empty()) return Fail(error);

    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    fluid_settings_t* settings = new_fluid_settings();
    // As the player's engine has it, less the effects: no voice is made.
    fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    fluid_settings_setint(settings, "player.reset-synth", 0);
    fluid_settings_setint(settings, "synth.reverb.active", 0);
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (!synth || fluid_synth_sfload(synth, soundfont.c_str(), 0) == FLUID_FAILED)
        return Fail("soundfont " + soundfont + " cannot be loaded");
    // The soundfont's bytes, for the check of each font's map.
    std::vector<std::uint8_t> full;
    if (!gw::ReadWholeFile(soundfont, full, std::size_t(1) << 32))
        return Fail("soundfont " + soundfont + " cannot be read");
    ipatch_init();
    // libinstpatch warns of every odd stereo link it reads in FluidR3 (the
    // samples keep them as they are): not a fault of the tunes' fonts.
    g_log_set_handler(
        nullptr, G_LOG_LEVEL_WARNING, [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    for (const std::string& tunePath : tunes) {
        std::vector<std::uint8_t> tune;
        if (!gw::ReadWholeFile(tunePath, tune, gw::kMaxMidiFileBytes))
            return Fail("tune " + tunePath + " cannot be read");
        Reach reach;
        if (!TuneReach(synth, tune, reach)) return Fail("tune " + tunePath + " cannot be sequenced");
        IpatchSF2* sf2 = LoadSoundfont(soundfont, error);
        if (!sf2) return Fail("soundfont " + soundfont + ": " + error);
        Prune(sf2, reach);
        const std::string stem = (fs::path(out) / fs::path(tunePath).filename()).string();
        const std::string font = gw::TuneFontPath(stem);
        const std::string key = gw::TuneFontKeyPath(stem);
        const std::string mapFile = gw::TuneFontMapPath(stem);
        // The key goes last: a font without its key is never taken for one.
        std::remove(key.c_str());
        std::vector<Kept> kept;
        std::vector<std::uint64_t> at;
        const bool saved = KeptSamples(sf2, soundfont, kept, error) && Save(sf2, font + ".part", kept, at, error);
        g_object_unref(sf2);
        if (!saved) return Fail(font + ": " + error);
        std::vector<std::uint8_t> whole;
        if (!gw::ReadWholeFile(font + ".part", whole, std::size_t(1) << 32)) return Fail(font + " cannot be read back");
        std::remove((font + ".part").c_str());
        gw::TuneFontSamples map;
        if (!MapSamples(whole, full, kept, at, map, error)) return Fail(font + " " + error);
        // The font less the body of its sample chunk.
        std::string headers(whole.begin(), whole.begin() + std::ptrdiff_t(map.chunkAt));
        headers.append(whole.begin() + std::ptrdiff_t(map.chunkAt + map.chunkBytes), whole.end());
        map.soundfont = soundfont;
        const std::string samplesDigest = gw::SampleBytesDigest(map, error);
        if (samplesDigest.empty()) return Fail(error);
        if (!WriteText(font, headers) || !WriteText(mapFile, gw::TuneFontMapText(map)))
            return Fail(font + " cannot be written");
        const std::string fontIdentity = gw::FileIdentity(font, error);
        const std::string mapIdentity = gw::FileIdentity(mapFile, error);
        if (fontIdentity.empty() || mapIdentity.empty()) return Fail(font + " cannot be written");
        if (!WriteText(key, gw::TuneFontKeyText(tune, source, samplesDigest, fontIdentity, mapIdentity)))
            return Fail(key + " cannot be written");
    }
    ipatch_close();
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return 0;
}

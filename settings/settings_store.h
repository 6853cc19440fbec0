// The settings store: the keys under which every choice lives, the values
// written on the first run, and the settings record that the saver reads.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

namespace gw {

class PlatformStore;

// The store address shared by the saver and the settings dialog.
inline constexpr const char* kSettingsApp = "Spookreel";
inline constexpr const char* kSettingsSection = "Settings";

// A stored text that does not read as a 16-bit integer, or a number out of
// range. It ends the program with a message box that names the key.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Text to a signed 16-bit integer: blanks around the number are ignored,
// the number is rounded to the nearest whole number (a half to the even
// neighbour) and must lie in -32768 ... 32767. Throws ConversionError
// naming `what` when the text does not qualify.
std::int16_t ToInteger(const std::string& text, const std::string& what = "a setting");

// Whether the text reads as a number at all (blanks around it allowed), and
// its value; used where only the number's value matters.
bool ReadNumber(const std::string& text, double& value);

// The saver window's copy of the stored settings.
struct SettingsRecord {
    std::int16_t ShowMsg = 0;
    std::string Message;
    std::int16_t Sound = 0;
    std::int16_t SoundOff = 0;
    std::array<std::int16_t, 8> MIDI{};  // entries 1 ... 7 are used
    std::int16_t Calendar = 0;
    std::int16_t MouseSen = 0;
    std::int16_t ShowText = 0;
    std::int16_t ShowSkel1 = 0;
    std::int16_t ShowSkel2 = 0;
    std::int16_t ShowSkel3 = 0;
    std::int16_t ShowGhost1 = 0;
    std::int16_t ShowWitchDance = 0;
    std::int16_t ShowWitchFly = 0;
    std::int16_t ShowCrow = 0;
};

// Reads and writes one key of the program's section. A write returns empty
// when the value was kept, else the store's reason (see PlatformStore::SaveSetting).
std::string ReadSetting(PlatformStore& platform, const std::string& key, const std::string& def);
std::string WriteSetting(PlatformStore& platform, const std::string& key, const std::string& value);

// True when the first-run values must be written (SetReg is not 2).
bool FirstRunPending(PlatformStore& platform);
// Writes every first-run value, SetReg last. Stops at the first write the
// store refuses and returns its reason (empty when all were kept); SetReg is
// then not written, so the next start tries again.
std::string SetRegistry(PlatformStore& platform);
// Texts that stand in for stored values for one run (from the command
// line), by key; the store itself is left as it is.
using SettingsOverrides = std::map<std::string, std::string>;

// How a key missing from the store reads: as its read default, or (where
// the first-run values could not be written) as its first-run value, so
// that the run shows what the first run meant to store.
enum class MissingKeys { ReadDefault, FirstRunValue };

// Fills the record from the store, each key with its read default, or from
// `overrides` where they name the key. soundIsOff runs as soon as Sound has
// been read as 0 (the saver stops its playlist timer there), before the
// keys after it are read.
SettingsRecord GetSettings(PlatformStore& platform, const std::function<void()>& soundIsOff = {},
                           const SettingsOverrides& overrides = {}, MissingKeys missing = MissingKeys::ReadDefault);

}  // namespace gw

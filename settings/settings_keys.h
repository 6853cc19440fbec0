// The keys of the settings store: their names, the values the saver's first
// run writes under them, the default a read names, and the minutes that
// SoundOff takes. The store (settings/settings_store.h), the settings dialog
// and the music all take them from here.
#pragma once

#include <array>
#include <cstdint>

namespace gw {

// The key names, as the store keeps them.
namespace keys {
inline constexpr const char* ShowMsg = "ShowMsg";
inline constexpr const char* Message = "Message";
inline constexpr const char* FontSize = "FontSize";
inline constexpr const char* Sound = "Sound";
inline constexpr const char* SoundOff = "SoundOff";
inline constexpr const char* Calendar = "Calendar";
inline constexpr const char* MouseSen = "MouseSen";
inline constexpr const char* ShowText = "ShowText";
inline constexpr const char* ShowSkel1 = "ShowSkel1";
inline constexpr const char* ShowSkel2 = "ShowSkel2";
inline constexpr const char* ShowSkel3 = "ShowSkel3";
inline constexpr const char* ShowGhost1 = "ShowGhost1";
inline constexpr const char* ShowGhost2 = "ShowGhost2";
inline constexpr const char* ShowWitchDance = "ShowWitchDance";
inline constexpr const char* ShowWitchFly = "ShowWitchFly";
inline constexpr const char* ShowCrow = "ShowCrow";
inline constexpr const char* SetReg = "SetReg";

// The seven playlist switches MIDI1 ... MIDI7, at their number (entry 0 is
// not used, as in the settings record).
inline constexpr std::array<const char*, 8> MIDI = {
    nullptr, "MIDI1", "MIDI2", "MIDI3", "MIDI4", "MIDI5", "MIDI6", "MIDI7",
};
}  // namespace keys

// What every read names as its default: a missing key reads as "1" (for
// the seven MIDI keys the dialog names the number 1, the same text).
inline constexpr const char* kReadDefault = "1";

struct FirstRunValue {
    const char* key;
    const char* value;
};

// Written in this order on the first run; SetReg comes last so that an
// interrupted first run is simply done again at the next start.
// clang-format off
inline constexpr FirstRunValue kFirstRun[] = {
    {keys::Calendar, "1"},   {keys::FontSize, "16"},  {keys::Message, "Happy Halloween"},
    {keys::MIDI[1], "1"},    {keys::MIDI[2], "1"},    {keys::MIDI[3], "1"},
    {keys::MIDI[4], "1"},    {keys::MIDI[5], "1"},    {keys::MIDI[6], "1"},
    {keys::MIDI[7], "1"},    {keys::MouseSen, "10"},  {keys::ShowCrow, "1"},
    {keys::ShowGhost1, "1"}, {keys::ShowGhost2, "1"}, {keys::ShowMsg, "0"},
    {keys::ShowSkel1, "1"},  {keys::ShowSkel2, "1"},  {keys::ShowSkel3, "1"},
    {keys::ShowText, "1"},   {keys::ShowWitchDance, "1"}, {keys::ShowWitchFly, "1"},
    {keys::Sound, "1"},      {keys::SoundOff, "0"},   {keys::SetReg, "2"},
};
// clang-format on

// The sound-off times, in minutes, that the dialog offers and the saver
// converts (to minutes x 60 seconds); no other value is converted. SoundOff
// 0 means never, and the dialog shows it as "Never".
inline constexpr std::array<std::int16_t, 19> kSoundOffMinutes = {
    1, 2, 3, 4, 5, 10, 15, 20, 30, 45, 60, 90, 120, 180, 240, 300, 360, 420, 480,
};
inline constexpr const char* kSoundOffNever = "Never";

}  // namespace gw

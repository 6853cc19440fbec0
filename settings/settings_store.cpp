/*
 * Turns the stored setting texts into a typed record and writes the first-run values. A number
 * travels from ReadSetting through ReadNumber, which checks its shape and parses it, to ToInteger,
 * which rounds it and checks its range. A text that fails to convert leaves as a ConversionError,
 * while a refused write comes back as a returned reason. Nothing is kept between calls; the state
 * lives in the store passed in.
 */
#include "settings/settings_store.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "contract/platform.h"
#include "settings/settings_keys.h"

namespace gw {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A text of blanks alone becomes empty, which IsDecimalNumber then rejects for lack of digits.
std::string Trim(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// A decimal number: optional sign, digits with an optional fraction, an
// optional exponent. At least one digit.
bool IsDecimalNumber(const std::string& s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    // Digits on either side of the point count together, so "5." and ".5" pass but "." does not.
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0) return false;
    }
    // Anything left over, as in "12px", disqualifies the whole text.
    return i == s.size();
}

// Whether a decimal number (as IsDecimalNumber takes it) that a double
// cannot hold is too large rather than too small: whether the power of ten
// of its leading digit is above zero.
bool TooLarge(const std::string& s) {
    // Reading s[0] relies on the caller having passed IsDecimalNumber, which guarantees a digit.
    std::size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    // "1234" gives 3, one for each digit after the 1; "0.005" gives -3, one for each zero after
    // the point and one for the 5.
    std::int64_t magnitude = 0;  // of the leading digit, before the exponent
    bool point = false;
    bool leading = false;        // a nonzero digit was seen
    for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
        if (s[i] == '.') {
            point = true;
        } else if (!leading && s[i] != '0') {
            leading = true;
            if (point) --magnitude;
        } else if (leading && !point) {
            ++magnitude;
        } else if (!leading && point) {
            --magnitude;
        }
    }
    if (!leading) return false;  // zero
    std::int64_t exponent = 0;
    if (i < s.size()) {
        const char* first = s.data() + i + 1;
        if (*first == '+') ++first;
        // An exponent beyond the 64-bit range decides alone.
        if (std::from_chars(first, s.data() + s.size(), exponent).ec != std::errc()) return *first != '-';
    }
    // Same as magnitude + exponent > 0, but without a sum that could overflow. For "0.001e400" it
    // compares 400 with 3 and finds the number too large.
    return exponent > -magnitude;
}

std::int16_t ReadInteger(PlatformStore& platform, const std::string& key, const std::string& def) {
    return ToInteger(ReadSetting(platform, key, def), key);
}

}  // namespace

bool ReadNumber(const std::string& text, double& value) {
    const std::string s = Trim(text);
    // The shape is checked first because from_chars would also take "inf" and "nan".
    if (!IsDecimalNumber(s)) return false;
    const char* first = s.data();
    // from_chars accepts a leading minus but no plus.
    if (*first == '+') ++first;
    double parsed = 0;
    auto [end, ec] = std::from_chars(first, s.data() + s.size(), parsed);
    if (end != s.data() + s.size()) return false;
    if (ec == std::errc::result_out_of_range) {
        // Too large for a double reads as infinite, with its sign; too
        // small as zero.
        parsed = !TooLarge(s) ? 0.0 : (s[0] == '-') ? -HUGE_VAL : HUGE_VAL;
    } else if (ec != std::errc()) {
        return false;
    }
    // Set only on success; a rejected text leaves the caller's value as it was.
    value = parsed;
    return true;
}

std::int16_t ToInteger(const std::string& text, const std::string& what) {
    double value = 0;
    if (!ReadNumber(text, value)) {
        throw ConversionError("The stored value of " + what + " (\"" + text + "\") is not a number.");
    }
    const double rounded = std::nearbyint(value);  // the default mode rounds a half to even
    // Tested after rounding and before the cast, which would be undefined out of range. 32767.4
    // passes as 32767, 32767.5 rounds to 32768 and fails, and "1e999" arrives as infinite and
    // fails here too.
    if (!(rounded >= -32768.0 && rounded <= 32767.0)) {
        throw ConversionError("The stored value of " + what + " (\"" + text +
                              "\") is outside the range -32768 to 32767.");
    }
    return static_cast<std::int16_t>(rounded);
}

std::string ReadSetting(PlatformStore& platform, const std::string& key, const std::string& def) {
    return platform.GetSetting(kSettingsApp, kSettingsSection, key, def);
}

std::string WriteSetting(PlatformStore& platform, const std::string& key, const std::string& value) {
    return platform.SaveSetting(kSettingsApp, kSettingsSection, key, value);
}

// A store without SetReg reads as "1", so a first run is pending; a SetReg that is not a number
// throws.
bool FirstRunPending(PlatformStore& platform) { return ReadInteger(platform, keys::SetReg, kReadDefault) != 2; }

std::string SetRegistry(PlatformStore& platform) {
    for (const auto& entry : kFirstRun) {
        std::string problem = WriteSetting(platform, entry.key, entry.value);
        // Values written before the refusal stay in the store; another call starts again from the
        // top of the table.
        if (!problem.empty()) return problem;
    }
    return {};
}

SettingsRecord GetSettings(PlatformStore& platform, const std::function<void()>& soundIsOff,
                           const SettingsOverrides& overrides, MissingKeys missing) {
    // An override wins over the store. Otherwise def, taken by value so that it can be replaced,
    // decides only what a missing key reads as: with FirstRunValue a missing SoundOff gives "0"
    // instead of "1".
    auto text = [&](const std::string& key, std::string def) {
        const auto given = overrides.find(key);
        if (given != overrides.end()) return given->second;
        if (missing == MissingKeys::FirstRunValue) {
            for (const auto& entry : kFirstRun) {
                if (key == entry.key) def = entry.value;
            }
        }
        return ReadSetting(platform, key, def);
    };
    // Overrides pass through the same conversion, so a bad one throws just as a bad stored text
    // does.
    auto integer = [&](const std::string& key, const std::string& def) { return ToInteger(text(key, def), key); };
    SettingsRecord r;
    r.ShowMsg = integer(keys::ShowMsg, kReadDefault);
    r.Message = text(keys::Message, kReadDefault);
    r.Sound = integer(keys::Sound, kReadDefault);
    if (r.Sound == 0 && soundIsOff) soundIsOff();
    r.SoundOff = integer(keys::SoundOff, kReadDefault);
    // Starts at 1 because keys::MIDI[0] is a null pointer, from which no key string may be built.
    for (std::size_t i = 1; i <= 7; ++i) r.MIDI[i] = integer(keys::MIDI[i], kReadDefault);
    std::pair<std::int16_t*, const char*> rest[] = {
        {&r.Calendar, keys::Calendar},         {&r.MouseSen, keys::MouseSen},
        {&r.ShowText, keys::ShowText},         {&r.ShowSkel1, keys::ShowSkel1},
        {&r.ShowSkel2, keys::ShowSkel2},       {&r.ShowSkel3, keys::ShowSkel3},
        {&r.ShowGhost1, keys::ShowGhost1},     {&r.ShowWitchDance, keys::ShowWitchDance},
        {&r.ShowWitchFly, keys::ShowWitchFly}, {&r.ShowCrow, keys::ShowCrow},
    };
    // The first text that does not convert ends the call by exception, and no partial record is
    // returned; soundIsOff may already have run by then.
    for (auto& [field, key] : rest) *field = integer(key, kReadDefault);
    return r;
}

}  // namespace gw

#include "startup/options.h"

#include "scene/form1.h"
#include "settings/settings_keys.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <utility>

#ifndef GW_VERSION
// A build that defines this must give a string literal, since VersionText joins it to a string.
#define GW_VERSION "0"
#endif

namespace gw {

namespace {

// The kind decides whether an option takes a value and which columns of its row are read. A new
// kind needs a case in ParseOptions and, if it takes a value, a place in TakesValue.
enum class Kind {
    Help,
    Version,
    Root,
    WindowId,
    Window,
    Switch,       // --NAME sets the key to 1, --no-NAME to 0
    Off,          // --NAME sets the key to 0
    Text,         // --NAME TEXT: the key holds TEXT (and `also` is switched on)
    Number,       // --NAME N: a whole number from `low` to `high`
    MessageSize,  // --NAME N: the message's size for this run
};

// Columns a kind does not use are null or 0. Two must be filled: key for the kinds that write an
// override, and argument for those that take a value, because the "needs a value" message appends
// it unchecked.
struct OptionRow {
    const char* name;
    Kind kind;
    const char* key;       // the store key it stands in for
    const char* also;      // a switch key that the option turns on as well
    const char* argument;  // the value's name in the usage, for options with one
    // Both bounds are included; only Number and MessageSize read them.
    int low, high;
    const char* help;
};

// Every option of the program, in the order the usage lists them.
constexpr OptionRow kOptions[] = {
    {"message", Kind::Text, keys::Message, keys::ShowMsg, "TEXT", 0, 0, "show TEXT over the scene"},
    {"no-message", Kind::Off, keys::ShowMsg, nullptr, nullptr, 0, 0, "show no message"},
    {"message-size", Kind::MessageSize, nullptr, nullptr, "POINTS", 8, 200, "the message's size"},
    {"title", Kind::Switch, keys::ShowText, nullptr, nullptr, 0, 0, "the growing \"Happy Halloween\" title"},
    {"calendar", Kind::Switch, keys::Calendar, nullptr, nullptr, 0, 0, "the calendar and the clock"},
    {"skeleton1", Kind::Switch, keys::ShowSkel1, nullptr, nullptr, 0, 0, "the first dancing skeleton"},
    {"skeleton2", Kind::Switch, keys::ShowSkel2, nullptr, nullptr, 0, 0, "the second dancing skeleton"},
    {"skeleton3", Kind::Switch, keys::ShowSkel3, nullptr, nullptr, 0, 0, "the third dancing skeleton"},
    {"dancing-witch", Kind::Switch, keys::ShowWitchDance, nullptr, nullptr, 0, 0, "the dancing witch"},
    {"scarecrow", Kind::Switch, keys::ShowCrow, nullptr, nullptr, 0, 0, "the dancing scarecrow"},
    {"ghost", Kind::Switch, keys::ShowGhost1, nullptr, nullptr, 0, 0, "the drifting ghosts"},
    {"flying-witch", Kind::Switch, keys::ShowWitchFly, nullptr, nullptr, 0, 0, "the witch on her broom"},
    {"sound", Kind::Switch, keys::Sound, nullptr, nullptr, 0, 0, "the music"},
    {"mouse-sensitivity", Kind::Number, keys::MouseSen, nullptr, "MOVES", 0, 32767,
     "mouse moves within ten seconds that end the saver (0: never)"},
    {"root", Kind::Root, nullptr, nullptr, nullptr, 0, 0, "draw into $XSCREENSAVER_WINDOW or the root window"},
    {"window-id", Kind::WindowId, nullptr, nullptr, "ID", 0, 0, "draw into the X11 window ID"},
    {"window", Kind::Window, nullptr, nullptr, nullptr, 0, 0, "run in a window of its own"},
    {"help", Kind::Help, nullptr, nullptr, nullptr, 0, 0, "show this help and exit"},
    {"version", Kind::Version, nullptr, nullptr, nullptr, 0, 0, "show the version and exit"},
};

bool TakesValue(Kind kind) {
    return kind == Kind::Text || kind == Kind::Number || kind == Kind::MessageSize || kind == Kind::WindowId;
}

// Accepts the text only if all of it is a number in range: "12pt" and "" fail. The output may
// already hold an out-of-range number when the result is false, so use it only on true.
bool WholeNumber(const std::string& text, int low, int high, int& value) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars takes a minus but no plus, so one plus is skipped here.
    if (first != last && *first == '+') ++first;
    const auto [end, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && end == last && first != last && value >= low && value <= high;
}

// A text from the command line with each line break, together with the
// blanks around it, made one space: xscreensaver's settings wrap a long
// message inside its quotes with a newline and tabs.
std::string JoinLines(const std::string& text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    const auto lineBreak = [](char c) { return c == '\n' || c == '\r'; };
    std::string joined;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t end = i;
        bool broken = false;
        while (end < text.size() && (blank(text[end]) || lineBreak(text[end]))) broken |= lineBreak(text[end++]);
        if (broken) {
            joined += ' ';
            i = end;
        } else if (end > i) {
            joined.append(text, i, end - i);
            i = end;
        } else {
            joined += text[i++];
        }
    }
    return joined;
}

// A leading sign is refused because strtoul would turn "-1" into a huge unsigned number. Zero is
// refused too, as it names no window.
bool WindowNumber(const std::string& text, unsigned long& value) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    char* end = nullptr;
    // strtoul sets errno on overflow but does not clear it on success, so an old value would look
    // like a failure.
    errno = 0;
    value = std::strtoul(text.c_str(), &end, 0);  // decimal, or 0x... as xscreensaver writes it
    return errno == 0 && end != nullptr && *end == '\0' && value != 0;
}

// An option as it was written: "--NAME", "-NAME" or "--NAME=VALUE".
struct Written {
    std::string name;
    std::string value;
    bool inlineValue = false;  // the value came after '='
    bool negated = false;      // the name begins with "no-"
    std::string Shown() const { return "--" + name; }
};

Written TakeApart(const std::string& argument) {
    Written written;
    written.name = argument.substr(argument[1] == '-' ? 2 : 1);
    if (const std::size_t eq = written.name.find('='); eq != std::string::npos) {
        written.value = written.name.substr(eq + 1);
        written.name.resize(eq);
        written.inlineValue = true;
    }
    written.negated = written.name.rfind("no-", 0) == 0;
    return written;
}

// The row of the option, or null for an unknown one.
const OptionRow* FindRow(const Written& written) {
    for (const OptionRow& r : kOptions) {
        if (written.name == r.name || (written.negated && r.kind == Kind::Switch && written.name.substr(3) == r.name)) {
            return &r;
        }
    }
    return nullptr;
}

// Checks that the option has a value when it takes one, taking the next
// argument when it is not written inline, and none otherwise. False, with
// the reason in `error`, when it does not fit.
bool TakeValue(const OptionRow& row, const std::vector<std::string>& arguments, std::size_t& i, Written& written,
               std::string& error) {
    if (!TakesValue(row.kind)) {
        if (!written.inlineValue) return true;
        error = "option '" + written.Shown() + "' takes no value";
        return false;
    }
    if (written.inlineValue) return true;
    if (i + 1 >= arguments.size()) {
        error = "option '" + written.Shown() + "' needs a value (" + row.argument + ")";
        return false;
    }
    written.value = arguments[++i];
    return true;
}

// The text that stands in for a stored setting this run.
void Override(CommandOptions& options, const char* key, std::string text) { options.overrides[key] = std::move(text); }

// A whole number for a Number or a MessageSize option.
void ApplyNumber(const OptionRow& row, const Written& written, CommandOptions& options) {
    int number = 0;
    if (!WholeNumber(written.value, row.low, row.high, number)) {
        options.error = "option '" + written.Shown() + "' takes a whole number from " + std::to_string(row.low) +
                        " to " + std::to_string(row.high) + ", not '" + written.value + "'";
    } else if (row.kind == Kind::Number) {
        Override(options, row.key, std::to_string(number));
    } else {
        options.messageSize = static_cast<std::int16_t>(number);
    }
}

// What one understood option does.
void Apply(const OptionRow& row, const Written& written, CommandOptions& options) {
    const std::string& value = written.value;
    switch (row.kind) {
    case Kind::Help: options.help = true; break;
    case Kind::Version: options.version = true; break;
    case Kind::Root: options.hackWindow = HackWindow::Root; break;
    case Kind::Window: options.hackWindow = HackWindow::Window; break;
    case Kind::WindowId:
        if (!WindowNumber(value, options.windowId)) {
            options.error = "option '" + written.Shown() + "' takes an X11 window id, not '" + value + "'";
        }
        options.hackWindow = HackWindow::WindowId;
        break;
    case Kind::Switch: Override(options, row.key, written.negated ? "0" : "1"); break;
    case Kind::Off: Override(options, row.key, "0"); break;
    case Kind::Text:
        Override(options, row.key, JoinLines(value));
        if (row.also) Override(options, row.also, "1");
        break;
    case Kind::Number:
    case Kind::MessageSize: ApplyNumber(row, written, options); break;
    }
}

}  // namespace

// A lone "-" is an ordinary argument. The length test also makes it valid for ParseOptions to read
// the second character.
bool IsOption(const std::string& argument) { return argument.size() > 1 && argument[0] == '-'; }

CommandOptions ParseOptions(const std::vector<std::string>& arguments) {
    CommandOptions options;
    for (std::size_t i = 0; i < arguments.size() && options.error.empty(); ++i) {
        const std::string& argument = arguments[i];
        if (!IsOption(argument)) {
            options.rest.push_back(argument);
            continue;
        }
        Written written = TakeApart(argument);
        const OptionRow* row = FindRow(written);
        if (row == nullptr) {
            options.error = "unknown option '" + argument + "'";
        } else if (TakeValue(*row, arguments, i, written, options.error)) {
            Apply(*row, written, options);
        }
    }
    return options;
}

std::string Usage() {
    std::string text =
        "Usage: gravewaltz [OPTION]... [/s | /p WINDOW | /c | /a]\n"
        "A Halloween night that dances, flies and plays music: a screen saver.\n"
        "\n"
        "Modes:\n"
        "  /s or nothing          run full screen\n"
        "  /p WINDOW              show the still preview inside the X11 window WINDOW\n"
        "  /c                     show the settings dialog\n"
        "  /a                     change the password (the system keeps it)\n"
        "\n"
        "Options (each stands in for the stored setting for this run only):\n";
    for (const OptionRow& row : kOptions) {
        std::string left = "  --";
        if (row.kind == Kind::Switch) left += "[no-]";
        left += row.name;
        if (row.argument) left += std::string("=") + row.argument;
        // The headings hang on single rows, so Root must stay the first of the xscreensaver rows
        // in the table.
        if (row.kind == Kind::Root) text += "\nAs an xscreensaver hack:\n";
        if (row.kind == Kind::Help) text += "\n";
        // Pads the left column to 30 characters, or to two blanks after a longer entry.
        // "--mouse-sensitivity=MOVES" with its indent is 27 long and gets three blanks.
        left.resize(std::max<std::size_t>(left.size() + 2, 30), ' ');
        text += left + row.help;
        if (row.kind == Kind::MessageSize) text += " (" + std::to_string(Form1::kMessageSize) + " unless given)";
        text += "\n";
    }
    text +=
        "\nA single dash works as well as two (-root, -no-sound). Q stops the music and S starts it\n"
        "again, except under xscreensaver, which keeps the keyboard: use --no-sound there.\n";
    return text;
}

std::string VersionText() { return std::string("gravewaltz ") + GW_VERSION + "\n"; }

}  // namespace gw

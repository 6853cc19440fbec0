#include "startup/module1.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "settings/settings_store.h"
#include "startup/options.h"

namespace gw {

namespace {
const char* const kDisplayDialogTitle = "Display Properties";
const char* const kProductName = "Gravewaltz";

// ---- the host handle: the longest numeric tail of the command text ----------
// It is found in one pass from the text's end: blanks, a number (a sign,
// digits with a point somewhere, an exponent), blanks. Only that tail is
// then read as a number.

constexpr std::size_t kNone = std::string::npos;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSign(char c) { return c == '+' || c == '-'; }

// Where the run of characters of a kind that ends at `stop` starts.
std::size_t RunBefore(const std::string& t, std::size_t stop, bool (*of)(char)) {
    while (stop > 0 && of(t[stop - 1])) --stop;
    return stop;
}

// Where the longest signed number without exponent that ends at `stop`
// starts; kNone when no digit ends there.
std::size_t MantissaStart(const std::string& t, std::size_t stop) {
    std::size_t i = RunBefore(t, stop, IsDigit);
    std::size_t digits = stop - i;
    if (i > 0 && t[i - 1] == '.') {
        const std::size_t point = i - 1;
        i = RunBefore(t, point, IsDigit);
        digits += point - i;
    }
    if (digits == 0) return kNone;
    return i > 0 && IsSign(t[i - 1]) ? i - 1 : i;
}

// Where the exponent ("e", a sign, digits) that ends at `end` starts; kNone
// without one.
std::size_t ExponentStart(const std::string& t, std::size_t end) {
    std::size_t e = RunBefore(t, end, IsDigit);
    if (e == end) return kNone;
    if (e > 0 && IsSign(t[e - 1])) --e;
    return e > 0 && (t[e - 1] == 'e' || t[e - 1] == 'E') ? e - 1 : kNone;
}

// Where the numeric tail starts, with the blanks before it; kNone without one.
std::size_t NumericTailStart(const std::string& t) {
    const std::size_t end = RunBefore(t, t.size(), IsBlank);
    std::size_t start = kNone;
    if (const std::size_t exponent = ExponentStart(t, end); exponent != kNone) start = MantissaStart(t, exponent);
    if (start == kNone) start = MantissaStart(t, end);
    if (start == kNone) return kNone;
    return RunBefore(t, start, IsBlank);
}

}  // namespace

std::string CommandText(const std::string& arguments) {
    std::size_t begin = arguments.find_first_not_of(' ');
    if (begin == std::string::npos) return "";
    std::size_t end = arguments.find_last_not_of(' ');
    std::string text = arguments.substr(begin, end - begin + 1);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string ModeKey(const std::string& commandText) { return commandText.substr(0, 2); }

std::int32_t HostHandle(const std::string& commandText) {
    const std::size_t start = NumericTailStart(commandText);
    if (start == kNone) return 0;
    const std::string tail = commandText.substr(start);
    double value = 0;
    if (!ReadNumber(tail, value)) return 0;
    const double rounded = std::nearbyint(value);
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) {
        throw OverflowError("The window handle \"" + tail.substr(tail.find_first_not_of(" \t")) +
                            "\" on the command line is out of range.");
    }
    return static_cast<std::int32_t>(rounded);
}

Module1::Module1(Platform& platform, std::vector<std::uint8_t> previewPicture)
    : platform_(platform),
      previewPicture_(std::move(previewPicture)),
      form1_(std::make_unique<Form1>(platform, *this)) {}

Module1::~Module1() = default;

void Module1::Parent(WindowHandle window, std::int32_t host) {
    platform_.SetWindowText(window, "Preview");
    platform_.SetWindowStyle(window, platform_.GetWindowStyle(window) | style::kChild);
    platform_.SetParent(window, host);
    platform_.SetOwner(window, host);
}

bool Module1::ReadOptions(std::string& commandLine) {
    const std::vector<std::string> arguments = platform_.Arguments();
    if (std::none_of(arguments.begin(), arguments.end(), IsOption)) return true;
    const CommandOptions options = ParseOptions(arguments);
    if (!options.error.empty()) {
        std::fprintf(stderr, "gravewaltz: %s\n%s", options.error.c_str(), Usage().c_str());
        exitStatus_ = 1;
        return false;
    }
    if (options.help || options.version) {
        std::fputs((options.help ? Usage() : VersionText()).c_str(), stdout);
        return false;
    }
    form1_->Overrides = options.overrides;
    if (options.messageSize != 0) form1_->MessageSize = options.messageSize;
    commandLine.clear();
    if (options.hackWindow != HackWindow::NoHack) {
        // Run as a hack, the saver starts as with no arguments: full screen
        // in the window it was given, never held back by another instance.
        platform_.UseHackWindow(options.hackWindow, options.windowId);
        return true;
    }
    for (const std::string& argument : options.rest) commandLine += (commandLine.empty() ? "" : " ") + argument;
    return true;
}

void Module1::StartUp() {
    std::string commandLine = platform_.CommandLine();
    if (!ReadOptions(commandLine)) return;
    const std::string text = CommandText(commandLine);
    const std::string key = ModeKey(text);

    // Only the full-screen saver claims the instance lock, so that an open
    // settings dialog or preview never keeps the saver from starting.
    const bool fullScreen = key.empty() || key == "/s";
    // Without a display nothing starts, and no lock is taken.
    if (fullScreen || key == "/p" || key == "/c") {
        const std::string problem = platform_.DisplayProblem(fullScreen    ? DisplayUse::Saver
                                                             : key == "/p" ? DisplayUse::Preview
                                                                           : DisplayUse::Dialog);
        if (!problem.empty()) {
            std::fprintf(stderr, "gravewaltz: cannot open display %s\n", problem.c_str());
            exitStatus_ = 1;
            return;
        }
    }
    const bool displayDialog = platform_.FindWindowByTitle(kDisplayDialogTitle) != 0;
    if (fullScreen) {
        const bool previous = platform_.PreviousInstance();
        if (key == "/s" && !displayDialog && previous) return;
    }

    if (fullScreen || key == "/p") {
        const std::int32_t host = HostHandle(text);
        Rect rect;
        platform_.GetClientRect(host, rect);
        WindowHandle window = 0;
        if (fullScreen) {
            window = form1_->hWnd();
        } else {
            preview_ = platform_.LoadForm(FormKind::Preview, nullptr);
            platform_.SetPreviewPicture(preview_, previewPicture_);
            window = preview_;
        }
        Parent(window, host);
        platform_.SetWindowPos(window, placement::kTop, 0, 0, rect.right, rect.bottom,
                               placement::kNoZOrder | placement::kNoActivate | placement::kShowWindow);
        windowsOpen_ = true;
        if (!fullScreen) return;

        platform_.GetWindowRect(platform_.GetDesktopWindow(), rect);
        form1_->Load();
        platform_.SetWindowPos(window, placement::kTopmost, 0, 0, rect.right, rect.bottom, placement::kShowWindow);
        platform_.SetScreenSaverRunning(true);
        form1_->NoteScreenSaverRunning();
    } else if (key == "/c") {
        ShowSettings();
    } else if (key == "/a") {
        // The password dialog is owned by the desktop rather than by the saver
        // window, so that changing the password does not start the saver.
        platform_.ChangePassword(platform_.GetDesktopWindow());
    }
}

void Module1::UnloadSetup() {}

void Module1::UnloadPreview() {
    if (preview_ != 0) {
        platform_.UnloadForm(preview_);
        preview_ = 0;
    }
}

int Module1::Main() {
    try {
        StartUp();
        if (!windowsOpen_) return exitStatus_;
        return platform_.RunMessageLoop();
    } catch (const ProgramExit& exit) {
        return exit.status;
    } catch (const std::exception& error) {
        // A run-time error: put back what was changed, then say what went wrong.
        form1_->RestoreAfterError();
        platform_.MessageBox(std::string("Run-time error: ") + error.what(), kProductName,
                             msgbox::kOk | msgbox::kIconCritical);
        return 2;
    }
}

}  // namespace gw

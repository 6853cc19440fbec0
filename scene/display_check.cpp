// The display check: the desktop's colour depth decides the depth of the
// 1024 x 768 drawing session; the saver refuses to run when the session
// cannot be opened.
#include <cmath>

#include "scene/form1.h"

namespace gw {

namespace {

// Lists the display modes, selects the one that equals the current desktop, and takes the
// session's colour depth from the end of that entry's text. The same choice picks the message to
// show if the session fails to open. A failure ends in RefuseDisplay, which throws, so the sprites
// are loaded only after the session has opened.
const char* const kRefusalTitle = "Error opening Direct Draw!";

std::string DepthMessage(int bits) {
    const std::string n = std::to_string(bits);
    return "The screensaver stated you were using " + n + "-bit color\r\n\r\n" +
           "However when it attempted to activate, you do not seem to be using " + n + "-bit color\r\n\r\n" +
           "We have added a button SET COLOR HERE on the WATER tab in the screensavers control box\r\n" +
           "Please go to that now and change your color setting";
}

std::string LowColourMessage() {
    return DepthMessage(16) +
           "\r\n\r\nThis screensaver was designed to run at higher color than 16-bit.  We strongly "
           "suggest using your highest color setting";
}

std::string OtherDepthMessage() {
    return "Your color setting is neither 16-bit, 24-bit or 32-bit which is required\r\n\r\n"
           "We STRONGLY suggest using the highest available color setting\r\n"
           "This screensaver will not run unless you do use a higher setting\r\n"
           "Please look in our help file or website if you do not know how to change this setting\r\n\r\n"
           "We have added a button SET COLOR HERE on the WATER tab in the screensavers control box";
}

// The depth must stay last, because OpenDirectDrawSession reads it back from the final two
// characters: 1024x768x32 yields 32, while 800x600x8 yields x8, which counts as no known depth.
std::string ModeText(const DisplayMode& mode) {
    return std::to_string(mode.pelsWidth) + "x" + std::to_string(mode.pelsHeight) + "x" +
           std::to_string(mode.bitsPerPel);
}

}  // namespace

void Form1::OpenDirectDrawSession() {
    const std::int32_t depth = platform_.GetBitsPerPixel(window_);
    const ScreenMetrics screen = platform_.Screen();
    const auto desktopWidth = static_cast<std::int32_t>(std::nearbyint(screen.widthTwips) /
                                                        std::nearbyint(screen.twipsPerPixelX));
    const auto desktopHeight = static_cast<std::int32_t>(std::nearbyint(screen.heightTwips) /
                                                         std::nearbyint(screen.twipsPerPixelY));

    // The capacity is the highest valid index, so the vector holds one element more: 9 elements
    // for indexes 0 to 8.
    DisplayModes.assign(9, DisplayMode{});
    std::int32_t capacity = 8;
    ModeIndex = 0;
    bool more = platform_.EnumDisplayMode(ModeIndex, DisplayModes[static_cast<std::size_t>(ModeIndex)]);
    while (more) {
        const DisplayMode& mode = DisplayModes[static_cast<std::size_t>(ModeIndex)];
        const int added = List1.AddItem(ModeText(mode));
        // When several modes share this size and depth, the last one listed stays selected. With
        // no match nothing is selected and the text read below is empty.
        if (mode.bitsPerPel == depth && mode.pelsWidth == desktopWidth && mode.pelsHeight == desktopHeight) {
            List1.selected = added;
        }
        ++ModeIndex;
        // Room is made before the next mode is written: at index 9 the capacity becomes 16 and the
        // vector 17 elements. Resizing may move the elements, so the mode reference is taken
        // afresh on each pass.
        if (ModeIndex > capacity) {
            capacity += 8;
            DisplayModes.resize(static_cast<std::size_t>(capacity) + 1);
        }
        more = platform_.EnumDisplayMode(ModeIndex, DisplayModes[static_cast<std::size_t>(ModeIndex)]);
    }

    const std::string text = List1.SelectedText();
    const std::string depthText = text.size() >= 2 ? text.substr(text.size() - 2) : text;
    // An empty or unknown depth still tries a 24-bit session; its general message appears only if
    // that fails.
    std::int32_t bits = 24;
    std::string refusal = OtherDepthMessage();
    if (depthText == "32") {
        bits = 32;
        refusal = DepthMessage(32);
    } else if (depthText == "24") {
        bits = 24;
        refusal = DepthMessage(24);
    } else if (depthText == "16") {
        bits = 16;
        refusal = LowColourMessage();
    }

    if (!sprites_->OpenSession(kSessionWidth, kSessionHeight, bits, "")) RefuseDisplay(refusal);
    LoadSprites();
}

// Unload runs first to stop the music and show the cursor, since the Windows UnloadForm sends the
// form no further events. The exception then leaves the load steps with exit value 1, before
// SceneReady is set.
void Form1::RefuseDisplay(const std::string& message) {
    platform_.MessageBox(message, kRefusalTitle, msgbox::kOk | msgbox::kIconCritical);
    Unload();
    platform_.UnloadForm(window_);
    throw ProgramExit{1};
}

}  // namespace gw

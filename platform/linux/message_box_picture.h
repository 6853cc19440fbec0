// The message box as a picture: the text, the icon and the OK button laid
// out for a screen and drawn in true colour, once with the button up and
// once pressed. The X11 box (x11_message_box.cpp) and the SDL one
// (sdl_message_box.cpp) show it.
#pragma once

#include <memory>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace gw {

enum class MessageIcon { Plain, Critical, Information };

inline constexpr int kButtonWidth = 88;
inline constexpr int kButtonHeight = 26;

struct MessageBoxPicture {
    MessageBoxPicture() = default;
    ~MessageBoxPicture();
    MessageBoxPicture(const MessageBoxPicture&) = delete;
    MessageBoxPicture& operator=(const MessageBoxPicture&) = delete;

    // Whether a point of the box lies on its button.
    bool OverButton(int x, int y) const;

    int width = 0;
    int height = 0;
    int textX = 0;
    int textY = 0;
    int buttonX = 0;
    int buttonY = 0;
    // Image surfaces in cairo's RGB24: the button up, the button pressed.
    cairo_surface_t* pictures[2] = {nullptr, nullptr};
};

// The text with every byte that is not UTF-8 replaced.
std::string ValidUtf8(const std::string& text);

// Lays `text` (lines parted by line feeds, any bytes) out for a screen of
// the given size: lines wrap at the widest a box may be, and a text too long
// for the screen ends in an ellipsis. Null when the pictures cannot be made.
std::unique_ptr<MessageBoxPicture> DrawMessageBox(const std::string& text, MessageIcon icon, int screenWidth,
                                                  int screenHeight);

}  // namespace gw

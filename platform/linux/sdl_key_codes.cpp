/*
 * Translates SDL key events into numbers of the Windows kind, without state. VirtualKey shifts
 * whole ranges of keycodes where both sides run in step and looks the rest up in a switch, while
 * ShiftState folds SDL's modifier mask into three bits.
 */
#include "platform/linux/sdl_key_codes.h"

namespace gw {

std::int16_t VirtualKey(const SDL_Keysym& key) {
    const SDL_Keycode k = key.sym;
    // SDL names letter keys by their lower-case character, so 'c' (0x63) becomes 'C' (0x43).
    if (k >= 'a' && k <= 'z') return static_cast<std::int16_t>(k - 'a' + 'A');
    if (k >= '0' && k <= '9') return static_cast<std::int16_t>(k);
    // Relies on SDL numbering F1 to F12 without a gap: F3 gives 0x70 + 2 = 0x72. Later function
    // keys fall through to the default.
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<std::int16_t>(0x70 + (k - SDLK_F1));
    // SDL puts keypad 0 after keypad 9, so it can't join this range and has its own case below.
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return static_cast<std::int16_t>(0x61 + (k - SDLK_KP_1));
    switch (k) {
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 0x0D;
    // Left and right Shift, Ctrl and Alt share one code each, unlike the two GUI keys below.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return 0x10;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return 0x11;
    case SDLK_LALT:
    case SDLK_RALT: return 0x12;
    case SDLK_PAUSE: return 0x13;
    case SDLK_CAPSLOCK: return 0x14;
    case SDLK_ESCAPE: return 0x1B;
    case SDLK_SPACE: return 0x20;
    case SDLK_PAGEUP: return 0x21;
    case SDLK_PAGEDOWN: return 0x22;
    case SDLK_END: return 0x23;
    case SDLK_HOME: return 0x24;
    case SDLK_LEFT: return 0x25;
    case SDLK_UP: return 0x26;
    case SDLK_RIGHT: return 0x27;
    case SDLK_DOWN: return 0x28;
    case SDLK_PRINTSCREEN: return 0x2C;
    case SDLK_INSERT: return 0x2D;
    case SDLK_DELETE: return 0x2E;
    case SDLK_LGUI: return 0x5B;
    case SDLK_RGUI: return 0x5C;
    case SDLK_APPLICATION: return 0x5D;
    case SDLK_KP_0: return 0x60;
    case SDLK_KP_MULTIPLY: return 0x6A;
    case SDLK_KP_PLUS: return 0x6B;
    case SDLK_KP_MINUS: return 0x6D;
    case SDLK_KP_PERIOD: return 0x6E;
    case SDLK_KP_DIVIDE: return 0x6F;
    case SDLK_NUMLOCKCLEAR: return 0x90;
    case SDLK_SCROLLLOCK: return 0x91;
    case SDLK_SEMICOLON: return 0xBA;
    case SDLK_EQUALS: return 0xBB;
    case SDLK_COMMA: return 0xBC;
    case SDLK_MINUS: return 0xBD;
    case SDLK_PERIOD: return 0xBE;
    case SDLK_SLASH: return 0xBF;
    case SDLK_BACKQUOTE: return 0xC0;
    case SDLK_LEFTBRACKET: return 0xDB;
    case SDLK_BACKSLASH: return 0xDC;
    case SDLK_RIGHTBRACKET: return 0xDD;
    case SDLK_QUOTE: return 0xDE;
    default: return static_cast<std::int16_t>(0xFF);  // a key with no code of its own
    }
}

std::int16_t ShiftState(Uint16 mod) {
    // Each KMOD mask covers the left and the right key, so left Ctrl with right Alt gives 2 | 4 =
    // 6. Caps Lock and Num Lock don't count.
    return static_cast<std::int16_t>(((mod & KMOD_SHIFT) ? 1 : 0) | ((mod & KMOD_CTRL) ? 2 : 0) |
                                     ((mod & KMOD_ALT) ? 4 : 0));
}

}  // namespace gw

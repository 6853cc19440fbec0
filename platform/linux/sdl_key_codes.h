// The keys of SDL as the core knows them: Windows virtual-key codes and the
// shift state of WindowEvents::KeyDown.
#pragma once

#include <SDL.h>

#include <bitset>
#include <cstdint>

namespace gw {

// The virtual-key code of an SDL key (letters and digits as upper-case
// ASCII); 0xFF for a key with no code of its own.
std::int16_t VirtualKey(const SDL_Keysym& key);
// Bit 0 shift, bit 1 control, bit 2 alt.
std::int16_t ShiftState(Uint16 mod);

// Which key presses count: only those made while the saver's window has
// the keyboard. A key already held when the keyboard comes to the window
// (say the Shift or Ctrl of the shortcut that started the saver) is
// reported by SDL as pressed then, with nothing pressed; it counts again
// only once it has been let go.
class HeldKeys {
public:
    // The keyboard came to the window (or the loop starts): `state` is SDL's
    // keyboard state, one entry per scancode, as it is now.
    void KeyboardCame(const Uint8* state, int count) {
        for (int i = 0; i < count && i < SDL_NUM_SCANCODES; ++i) {
            if (state[i] != 0) held_.set(static_cast<std::size_t>(i));
        }
    }
    // A key went down: whether that is a press that counts.
    bool Pressed(SDL_Scancode key, bool repeat) const {
        return !repeat && (key < 0 || key >= SDL_NUM_SCANCODES || !held_.test(static_cast<std::size_t>(key)));
    }
    void Released(SDL_Scancode key) {
        if (key >= 0 && key < SDL_NUM_SCANCODES) held_.reset(static_cast<std::size_t>(key));
    }

private:
    std::bitset<SDL_NUM_SCANCODES> held_;
};

}  // namespace gw

// The keys of SDL as the core knows them: Windows virtual-key codes and the
// shift state of WindowEvents::KeyDown.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace gw {

// The virtual-key code of an SDL key (letters and digits as upper-case
// ASCII); 0xFF for a key with no code of its own.
std::int16_t VirtualKey(const SDL_Keysym& key);
// Bit 0 shift, bit 1 control, bit 2 alt.
std::int16_t ShiftState(Uint16 mod);

}  // namespace gw

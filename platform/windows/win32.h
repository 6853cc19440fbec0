// The Win32 headers as the Windows back end includes them. The macros that
// stand for the A/W variants of a few functions share their names with
// members of the portable interfaces (MessageBox, DrawText, SetWindowText):
// they are removed here, and the back end names the variant it calls.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#undef MessageBox
#undef DrawText
#undef SetWindowText
#undef GetWindowStyle
#undef SelectFont

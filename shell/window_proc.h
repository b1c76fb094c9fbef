// The game window's procedure and the input state it keeps.
#pragma once

#include "platform/platform.h"

constexpr int kKeyCount = 256;

extern bool g_keys[kKeyCount];  // key is down, indexed by virtual-key code
extern int g_mouseX;            // cursor in the 800 x 600 menu space, y downward;
extern int g_mouseY;            // set by the menu drawing every menu frame

// The game window's procedure: size changes reach the projection, activation
// sets g_active, close posts the quit, keys fill g_keys, the screen saver and
// monitor power-off are swallowed.
intptr_t GameWindowProc(PlatWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

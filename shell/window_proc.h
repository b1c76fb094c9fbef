// The game window's procedure, the menu cursor and selections it keeps and
// the menu actions it performs. The keys it reports are in game/input.h.
#pragma once

#include "platform/platform.h"

extern int g_mouseX;  // cursor in the 800 x 600 menu space, y downward;
extern int g_mouseY;  // set by the menu drawing every menu frame

extern int g_quickRaceTrack;      // track of the current quick race (1..9)
extern int g_maxCarModel;         // highest car type index the garage can reach (11)
extern int g_optionsResolution;   // window size chosen on the options screen: 1 640x480, 2 800x600, 3 1024x768
extern bool g_shopButtonPressed;  // one of the shop's buttons was clicked

// The race calls of the menu actions. Tests put their own here.
extern bool (*g_loadRaceFunction)(int track);  // false: the race was refused (and said why)
extern void (*g_unloadRaceFunction)();
extern void (*g_stopRaceSoundsFunction)();

// The game window's procedure: size changes reach the projection, activation
// sets g_active, close posts the quit, keys fill g_keys, the screen saver and
// monitor power-off are swallowed; in a menu, mouse movement highlights the
// item under the cursor (with the hover sound once per entry) and a left
// click performs the item's action.
intptr_t GameWindowProc(PlatWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// The hover and click tests of the current menu screen at (g_mouseX,
// g_mouseY); true when an item was hit (and, for a click, acted).
bool MenuHoverTest();
bool MenuClickTest();

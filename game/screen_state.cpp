/*
 * Storage for the current screen, which starts on the main menu.
 */
#include "game/screen_state.h"

int g_gameScreen = ScreenMainMenu;

/*
 * Holds the current game screen, which begins on the main menu.
 */
#include "shell/screen_state.h"

int g_gameScreen = ScreenMainMenu;

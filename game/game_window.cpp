/*
 * Storage for the window and context pointers, both null until the shell creates them.
 */
#include "game/game_window.h"

PlatWindow* g_hWnd = nullptr;
PlatGLContext* g_hRC = nullptr;

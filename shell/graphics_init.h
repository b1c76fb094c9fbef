// Preparing a new window's GL context for the game.
#pragma once

#include "graphics/gl_features.h"  // g_reflectionCubeMap

extern int g_cubeFaceTargets[6];  // the cube-map face targets +X, -X, +Y, -Y, +Z, -Z

// Asks the driver to wait for the display before each swap: adaptive sync
// (-1) where it is offered, else every retrace (1), else none (0). Returns
// the interval in force.
int SyncSwapsToDisplay();
// Sets up a freshly current context: swaps synced to the display, random seed, timer,
// multitexture detection, the thirteen sprites, the fixed GL state, fog,
// light 1, fonts, start values of the menus, the reflection cube map and the
// dust and rain pools. False (with nothing after the sprites done) when a
// sprite does not load.
bool InitGraphics();

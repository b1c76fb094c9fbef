// Making and releasing the game window with its OpenGL context (their
// handles are in game/game_window.h), the projection, and the multitexture
// extension and sphere-map helpers.
#pragma once

#include "platform/platform.h"

#include "graphics/gl_features.h"  // multitexture entry points, sphere-map bracket

constexpr const char* kGameTitle = "Tarnvelo";
constexpr const char* kGameWindowClass = "OpenGL";

extern bool g_fullscreen;  // full screen wanted; cleared for the run when the
                           // player takes a window instead of a missing mode

// Prepares each new context for the game (graphics state, fonts, sprites);
// false makes window creation fail. Null: nothing to prepare. Tests put
// their own here.
extern bool (*g_graphicsInitFunction)();

// Creates the window, its pixel format (colorBits, g_depthBits, 1 stencil
// bit) and context, shows it, sets the projection and prepares the graphics.
// A full-screen mode the display lacks asks whether to go on in a window.
// Every failure shows its box and undoes what was made; false then.
bool CreateGameWindow(const char* title, int width, int height, int colorBits, bool fullscreen);
// Deletes the window's models and fonts while its context is current, then
// releases the context, the window and the class, and gives the display
// back its mode; each failure shows a box and teardown goes on.
void DestroyGameWindow();
// Viewport and perspective projection (80 degrees in a race, 35 elsewhere);
// a height of 0 counts as 1. Leaves the model-view matrix selected, identity.
void ResizeView(int width, int height);
// True when one of the newline-separated entries of the list equals the name.
bool IsInExtensionList(const char* list, const char* name);
// Detects "GL_ARB_multitexture" and "GL_EXT_texture_env_combine" in the
// current context and fetches the six entry points of graphics/gl_features.h;
// true when all is there.
bool InitMultitexture();

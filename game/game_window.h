// The game window and its OpenGL context, for whatever must name them (the
// message boxes over the window, the buffer swap); the shell creates and
// destroys them.
#pragma once

struct PlatWindow;
struct PlatGLContext;

extern PlatWindow* g_hWnd;    // the game window (null when none)
extern PlatGLContext* g_hRC;  // its rendering context (null when none)

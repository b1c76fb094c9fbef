// The player's settings (base/menu.inf) and the window size derived from them.
#pragma once

#include <string>

// Where the settings live, relative to the working folder.
constexpr const char* kMenuSettingsPath = "base/menu.inf";

extern int g_resolutionIndex;  // window size: 0 640x480, 1 800x600, 2 1024x768
extern int g_colorBits;        // 16 or 32: colour bits of the full-screen mode and pixel format
extern int g_depthBits;        // 16 or 24: depth-buffer bits of the pixel format
extern bool g_soundOn;         // sound effects are played
extern bool g_musicOn;         // music is played
extern int g_mouseSteerSign;   // stored and restored; nothing reads it
extern int g_windowWidth;      // the game window's client size: set from the settings at
extern int g_windowHeight;     // start-up and by the options screen

// Reads the six settings; a missing field or one outside its set takes its
// default (1, 32, 24, 1, 1, 0), then sets the window size from the
// resolution index. Returns whether all six fields were present and valid.
bool ReadMenuSettings(const char* path = kMenuSettingsPath);
// Writes the six settings (24 bytes); false when it failed, with why in
// *failure (or on stderr when failure is null).
bool WriteMenuSettings(const char* path = kMenuSettingsPath, std::string* failure = nullptr);

// The client size of a resolution index 0..2; false for any other index.
bool WindowSizeForResolution(int index, int* width, int* height);
// The resolution index of a window width (640, 800 or 1024); -1 for any other.
int ResolutionIndexForWidth(int width);

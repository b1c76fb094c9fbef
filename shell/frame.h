// The frame function: the loading sequence with its splash and loading
// pictures, and the race and menu frames (timed by game/frame_clock.h).
#pragma once

class Model;

extern bool g_loading;        // a loading sequence is pending (true at start and after re-creation)
extern float g_loadingTimer;  // seconds since the loading sequence began
extern Model* g_garageModel;  // the garage behind the menus

// Draws one frame (loading, race or menu; a race frame that ends the race
// starts the menu's slide-in and goes on with the menu frame); always true.
bool RenderFrame();
// Mode 0: the splash picture; mode 1: the loading picture with "Loading...".
void DrawSplash(int mode);
// Loads what the menus and races need for this window: numbered textures, sky
// cube map, garage and car models. Run once by the loading sequence.
void LoadWindowResources();
// Deletes the garage and car models; the window's context must be current.
void ReleaseWindowModels();

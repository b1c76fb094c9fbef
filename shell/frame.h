// The frame function: frame rate and frame step, the loading sequence with
// its splash and loading pictures, and the race and menu frames.
#pragma once

#include <cstdint>

class Model;

// Elapsed-time clock of the current window, started by InitTimer.
struct FrameTimer {
    int64_t ticksPerSecond = 0;  // counter frequency; 1000 for the millisecond clock
    float secondsPerTick = 0;    // 1 / ticksPerSecond
    uint32_t mmStart = 0;        // millisecond clock at the start (when no counter)
    uint32_t mmElapsed = 0;      // set to mmStart; read by nothing
    bool hasPerfCounter = false; // the high-resolution counter is used
    int64_t perfStart = 0;       // counter at the start
    int64_t perfElapsed = 0;     // set to perfStart; read by nothing
};

extern FrameTimer g_frameTimer;
extern float g_frameStep;          // last frame's duration in hundredths of a second, smoothed; may be 0
extern float g_fps;                // frames per second, measured over groups of ten frames
extern bool g_loading;             // a loading sequence is pending (true at start and after re-creation)
extern float g_loadingTimer;       // seconds since the loading sequence began
extern bool g_menuMusicPending;    // the next menu frame above 15 fps starts the menu music
extern Model* g_garageModel;       // the garage behind the menus

// Clears and starts g_frameTimer (every new window).
void InitTimer();
// Milliseconds since InitTimer.
double ElapsedMilliseconds();
// Steps 1 and 2 of a frame: counts g_fps and sets g_frameStep to the measured
// frame time, moving by 0.1 per frame when it differs by 0.1 or more (at once
// when the time is below 0.1).
void UpdateFrameTiming();
// Draws one frame (loading, race or menu); always true.
bool RenderFrame();
// Mode 0: the splash picture; mode 1: the loading picture with "Loading...".
void DrawSplash(int mode);
// Loads what the menus and races need for this window: numbered textures, sky
// cube map, garage and car models. Run once by the loading sequence.
void LoadWindowResources();
// Deletes the garage and car models; the window's context must be current.
void ReleaseWindowModels();

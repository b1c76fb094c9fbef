// The frame clock: the elapsed-time timer of the current window, the frame
// step that every animation and the race scale their per-frame changes by,
// and the measured frame rate.
#pragma once

#include <cstdint>

// Elapsed-time clock of the current window, started by InitTimer.
struct FrameTimer {
    int64_t ticksPerSecond = 0;   // counter frequency; 1000 for the millisecond clock
    float secondsPerTick = 0;     // 1 / ticksPerSecond
    uint32_t mmStart = 0;         // millisecond clock at the start (when no counter)
    uint32_t mmElapsed = 0;       // set to mmStart; read by nothing
    bool hasPerfCounter = false;  // the high-resolution counter is used
    int64_t perfStart = 0;        // counter at the start
    int64_t perfElapsed = 0;      // set to perfStart; read by nothing
};

extern FrameTimer g_frameTimer;
extern float g_frameStep;  // last frame's duration in hundredths of a second, smoothed; may be 0
extern float g_fps;        // frames per second, measured over groups of ten frames

// Clears and starts g_frameTimer (every new window).
void InitTimer();
// Milliseconds since InitTimer.
double ElapsedMilliseconds();
// Steps 1 and 2 of a frame: counts g_fps and sets g_frameStep to the measured
// frame time, moving by 0.1 per frame when it differs by 0.1 or more (at once
// when the time is below 0.1).
void UpdateFrameTiming();

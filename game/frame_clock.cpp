// The frame clock: the window's timer, the frame rate and the frame step.
#include "game/frame_clock.h"

#include "platform/platform.h"

#include <cmath>

FrameTimer g_frameTimer;
float g_frameStep;
float g_fps;

namespace {

int g_fpsFrameCount;      // frames of the current group, 1..10
double g_fpsGroupStart;   // seconds at the group's first frame
double g_previousTenths;  // the previous frame's time in tenths of a second

}  // namespace

void InitTimer() {
    g_frameTimer = FrameTimer{};
    // The frame measurements refer to the timer's start: a new start begins
    // a new group of ten frames and a new previous time.
    g_fpsFrameCount = 0;
    g_fpsGroupStart = 0;
    g_previousTenths = 0;
    int64_t frequency = 0;
    if (PlatQueryPerformanceFrequency(&frequency) && frequency > 0) {
        g_frameTimer.ticksPerSecond = frequency;
        PlatQueryPerformanceCounter(&g_frameTimer.perfStart);
        g_frameTimer.perfElapsed = g_frameTimer.perfStart;
        g_frameTimer.hasPerfCounter = true;
        g_frameTimer.secondsPerTick = float(1.0 / double(frequency));
    } else {
        g_frameTimer.hasPerfCounter = false;
        g_frameTimer.mmStart = g_frameTimer.mmElapsed = PlatTimeMs();
        g_frameTimer.secondsPerTick = 0.001f;
        g_frameTimer.ticksPerSecond = 1000;
    }
}

double ElapsedMilliseconds() {
    int64_t ticks;
    if (g_frameTimer.hasPerfCounter) {
        int64_t now = 0;
        PlatQueryPerformanceCounter(&now);
        ticks = now - g_frameTimer.perfStart;
    } else {
        ticks = int64_t(uint32_t(PlatTimeMs() - g_frameTimer.mmStart));
    }
    return double(ticks) * double(g_frameTimer.secondsPerTick) * 1000.0;
}

void UpdateFrameTiming() {
    // One reading of the clock times the frame for both measurements.
    const double now = ElapsedMilliseconds();

    // Frame rate over groups of ten frames (nine intervals, first to tenth).
    ++g_fpsFrameCount;
    if (g_fpsFrameCount == 1) g_fpsGroupStart = now / 1000.0;
    if (g_fpsFrameCount == 10) {
        const double seconds = now / 1000.0 - g_fpsGroupStart;
        if (seconds > 0) g_fps = float(10.0 / seconds);
        g_fpsFrameCount = 0;
    }

    // Frame step: the measured frame time in hundredths of a second. A change
    // of 0.1 or more moves the step by 0.1 per frame, so one slow frame cannot
    // make one huge step; a smaller change is taken whole, so that in steady
    // running the step equals the frame time and the game keeps the wall
    // clock's pace at any frame rate (a dead band would leave the step up to
    // 0.1 below the frame time, slowing everything it scales). Times are kept
    // in double so the step stays exact however long the window has been open.
    const double tenths = now / 100.0;
    const float target = float(std::fabs(tenths - g_previousTenths) * 10.0);
    g_previousTenths = tenths;
    if (std::fabs(target - g_frameStep) < 0.1f) {
        g_frameStep = target;
    } else {
        g_frameStep += target > g_frameStep ? 0.1f : -0.1f;
    }
    if (target < 0.1f) g_frameStep = target;
}

// Frame rate and frame step with time driven through the platform clock hook.
#include "game/frame_clock.h"

#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

int64_t g_now;  // the driven counter, in ticks of PLAT_CLOCK_FREQUENCY
int64_t DrivenClock() { return g_now; }

class FrameTiming : public ::testing::Test {
protected:
    void SetUp() override {
        PlatSetClockHook(DrivenClock);
        g_now = 1000000;
        InitTimer();
        g_frameStep = 0;
        g_fps = 0;
    }
    void TearDown() override { PlatSetClockHook(nullptr); }
    // One frame that took the given milliseconds.
    void Frame(double ms) {
        int64_t frequency = 0;
        PlatQueryPerformanceFrequency(&frequency);
        g_now += int64_t(std::llround(ms * double(frequency) / 1000.0));
        UpdateFrameTiming();
    }
};

}  // namespace

TEST_F(FrameTiming, ElapsedMillisecondsCountsFromInitTimer) {
    EXPECT_DOUBLE_EQ(ElapsedMilliseconds(), 0.0);
    g_now += 25000;  // 2.5 ms at 10 MHz
    EXPECT_NEAR(ElapsedMilliseconds(), 2.5, 1e-6);
    EXPECT_TRUE(g_frameTimer.hasPerfCounter);
    EXPECT_EQ(g_frameTimer.perfElapsed, g_frameTimer.perfStart);
}

TEST_F(FrameTiming, StepGrowsByATenthPerFrameThenEqualsTheFrameTime) {
    // 60 frames per second: a frame time of 1.667 hundredths.
    for (int frame = 1; frame <= 16; ++frame) {
        Frame(1000.0 / 60.0);
        EXPECT_NEAR(g_frameStep, 0.1 * frame, 1e-4) << frame;
    }
    for (int frame = 17; frame <= 200; ++frame) {
        Frame(1000.0 / 60.0);
        EXPECT_NEAR(g_frameStep, 100.0 / 60.0, 1e-4) << frame;
    }
    EXPECT_NEAR(g_fps, 600.0 / 9.0, 0.01);  // ten frames over nine intervals
}

TEST_F(FrameTiming, StepTakesSmallChangesWholeAndLargeOnesATenthAtATime) {
    const struct {
        float step;
        double frameMs;
        float expected;
    } cases[] = {
        {2.0f, 20.5, 2.05f},    // target 2.05: taken whole
        {2.0f, 20.99, 2.099f},  // just under a tenth above
        {2.0f, 19.01, 1.901f},  // just under a tenth below
        {2.0f, 21.5, 2.1f},     // target 2.15: one tenth up
        {2.0f, 18.5, 1.9f},     // target 1.85: one tenth down
        {1.0f, 1000.0, 1.1f},   // one very slow frame: still one tenth
        {5.0f, 0.5, 0.05f},     // target 0.05, below 0.1: taken at once
        {5.0f, 0.0, 0.0f},      // no time at all: the step is exactly 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frameMs);
        Frame(10);  // a frame to set the previous time
        g_frameStep = c.step;
        Frame(c.frameMs);
        EXPECT_NEAR(g_frameStep, c.expected, 1e-4);
    }
}

TEST_F(FrameTiming, TheGameKeepsTheWallClocksPaceAtEverySteadyFrameRate) {
    for (double fps : {30.0, 60.0, 100.0, 144.0, 250.0, 560.0, 2000.0}) {
        SCOPED_TRACE(fps);
        SetUp();
        const double frameMs = 1000.0 / fps;
        const int framesPerSecond = int(std::lround(fps));
        // The first second and a bit: the step grows toward the frame time
        // (at 30 fps by 0.1 over 34 frames).
        const int rampFrames = int(std::lround(fps * 1.2));
        for (int frame = 0; frame < rampFrames; ++frame) Frame(frameMs);
        // Then eight seconds of steady running, over which each timer the
        // step drives is summed: seconds as the loading timer counts them,
        // hundredths as a race clock counts them, and seconds of physics at
        // 0.024 s per unit of step.
        float loadingSeconds = 0, raceHundredths = 0;
        double physicsSeconds = 0;
        for (int frame = 0; frame < 8 * framesPerSecond; ++frame) {
            Frame(frameMs);
            ASSERT_NEAR(g_frameStep, frameMs / 10.0, 1e-4) << frame;
            loadingSeconds += 0.01f * g_frameStep;
            raceHundredths += g_frameStep;
            physicsSeconds += g_frameStep * 0.024;
        }
        const double drivenSeconds = 8 * framesPerSecond * frameMs / 1000.0;
        EXPECT_NEAR(loadingSeconds / drivenSeconds, 1.0, 0.01);
        EXPECT_NEAR(raceHundredths / 100.0 / drivenSeconds, 1.0, 0.01);
        EXPECT_NEAR(physicsSeconds / drivenSeconds, 2.4, 0.024);  // the world runs 2.4 times the wall clock
    }
}

TEST_F(FrameTiming, OneLongFrameMovesTheStepATenthUpAndBackAgain) {
    for (int frame = 0; frame < 100; ++frame) Frame(10);  // steady 100 fps
    ASSERT_NEAR(g_frameStep, 1.0, 1e-4);
    Frame(200);
    EXPECT_NEAR(g_frameStep, 1.1, 1e-4);
    Frame(10);
    EXPECT_NEAR(g_frameStep, 1.0, 1e-4);
    // Three long frames in a row climb one tenth each.
    for (int frame = 1; frame <= 3; ++frame) {
        Frame(200);
        EXPECT_NEAR(g_frameStep, 1.0 + 0.1 * frame, 1e-4) << frame;
    }
    for (int frame = 1; frame <= 3; ++frame) {
        Frame(10);
        EXPECT_NEAR(g_frameStep, 1.3 - 0.1 * frame, 1e-4) << frame;
    }
}

TEST_F(FrameTiming, FramesPerSecondIsMeasuredOverGroupsOfTenFrames) {
    for (int frame = 1; frame <= 9; ++frame) {
        Frame(20);
        EXPECT_EQ(g_fps, 0.0f) << frame;
    }
    Frame(20);
    // Ten frames, timed from the first to the tenth: nine intervals of 20 ms.
    EXPECT_NEAR(g_fps, 10.0 / 0.18, 1e-3);
    for (int frame = 1; frame <= 9; ++frame) Frame(50);
    EXPECT_NEAR(g_fps, 10.0 / 0.18, 1e-3);  // unchanged until the group ends
    Frame(50);
    EXPECT_NEAR(g_fps, 10.0 / 0.45, 1e-3);
}

TEST_F(FrameTiming, ARestartedTimerStartsANewGroupAndANewPreviousTime) {
    for (int frame = 0; frame < 25; ++frame) Frame(20);  // mid-group
    const float fps = g_fps;
    g_frameStep = 2.0f;
    InitTimer();  // a new window
    Frame(20);
    EXPECT_NEAR(g_frameStep, 2.0f, 1e-4);  // target 2.0: measured from the new start
    for (int frame = 0; frame < 8; ++frame) Frame(20);
    EXPECT_EQ(g_fps, fps);
    Frame(20);
    EXPECT_NEAR(g_fps, 10.0 / 0.18, 1e-3);
}

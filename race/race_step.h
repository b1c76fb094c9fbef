// One frame of a race: clocks, driver updates, steered-wheel directions and
// the physics world's advance in four sub-steps.
#pragma once

#include "race/race_start.h"

constexpr float kRaceStepLimit = 6.5f;            // frame steps at or above this skip the race
constexpr float kPhysicsSecondsPerStep = 0.024f;  // world seconds per unit of frame step
constexpr int kPhysicsSubSteps = 4;

// Advances a race clock by `step` hundredths (the excess over 100 is dropped).
void AdvanceRaceTime(RaceTime* time, float step);
// Sets each car's frontWheelDir from its body rotation and steer.
void UpdateFrontWheelDirections();
// Advances the race by one frame of g_frameStep; the frame function calls it
// only while g_frameStep is below kRaceStepLimit.
void RaceStep();

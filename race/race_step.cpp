// One race frame: the clocks, the drivers, the steered wheels' rolling
// direction and the physics world's four sub-steps.
#include "race/race_step.h"

#include "game/frame_clock.h"
#include "race/car.h"

#include <cmath>

void AdvanceRaceTime(RaceTime* time, float step) {
    time->hundredths += step;
    if (time->hundredths >= 100) {
        time->hundredths = 0;  // the excess is dropped, not carried
        time->seconds += 1;
    }
    if (time->seconds >= 60) {
        time->seconds = 0;
        time->minutes += 1;
    }
}

void UpdateFrontWheelDirections() {
    // The wheel's x axis after turning by steer about the body's y axis;
    // the hub offset and the wheel's roll about x do not change it.
    for (Car& car : g_cars) {
        if (!car.body) continue;
        const neM3 R = car.body->GetRotationM3();
        car.frontWheelDir = R * neMakeV3(std::cos(car.steer), 0, -std::sin(car.steer));
    }
}

void RaceStep() {
    if (!g_simulator) return;  // no race loaded
    if (!g_raceStarting && !g_raceFinished) {
        AdvanceRaceTime(&g_raceTime, g_frameStep);
        AdvanceRaceTime(&g_lapTime, g_frameStep);
    }
    g_cars[0].UpdatePlayer(g_frameStep);
    for (int i = 1; i < kCarCount; ++i) g_cars[i].UpdateAI(g_frameStep);
    UpdateFrontWheelDirections();
    // A frame that took no time moves nothing.
    if (g_frameStep > 0) g_simulator->Step(g_frameStep * kPhysicsSecondsPerStep, kPhysicsSubSteps);
}

// A race scene for the benchmark and the exactness test: track 1 from the
// generator in a scratch folder, the race loaded and released, the four cars
// following the waypoints. Sound and music stay off.
#pragma once

#include "game/frame_clock.h"
#include "game/settings.h"
#include "race/car.h"
#include "race/race_start.h"
#include "race/race_step.h"
#include "race/waypoints.h"
#include "tests/race/core/race_test_support.h"
#include "tools/basegen/tracks.h"

namespace racescene {

constexpr float kFrameStep = 0.04f / kPhysicsSecondsPerStep;  // frames of 0.04 s

class RaceScene {
public:
    // Writes track 1 into a fresh folder, loads the race there and lets the
    // cars go. ok() tells whether it worked.
    RaceScene() {
        g_soundOn = false;
        g_musicOn = false;
        g_frameStep = kFrameStep;
        ok_ = basegen::geo::WriteTrack(".", 1) && Restart();
    }
    // Loads the race again from the start (the cars on the grid, released).
    bool Restart() {
        for (racetest::WaypointDriver& d : drivers_) d = racetest::WaypointDriver();
        const bool loaded = LoadRace(1);
        g_raceStarting = false;
        return loaded;
    }
    ~RaceScene() { UnloadRace(); }
    bool ok() const { return ok_; }
    // One frame: each car's driver, the wheel directions, the world's step.
    void Frame() {
        for (int i = 0; i < kCarCount; ++i) drivers_[i].Update(g_cars[i], kFrameStep);
        UpdateFrontWheelDirections();
        g_simulator->Step(kFrameStep * kPhysicsSecondsPerStep, kPhysicsSubSteps);
    }

    RaceScene(const RaceScene&) = delete;
    RaceScene& operator=(const RaceScene&) = delete;

private:
    testsupport::ScratchFolder folder_;  // the working folder while the scene lives
    racetest::WaypointDriver drivers_[kCarCount];
    bool ok_ = false;
};

}  // namespace racescene

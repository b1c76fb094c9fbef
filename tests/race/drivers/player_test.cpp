// The player's car on flat ground, driven with the arrow keys through the
// game's vehicle model: it pulls away through five gears, brakes to a stop,
// reverses only after stopping and releasing the brake, steers, stands still
// on the grid, and counts its waypoints, laps, best lap, place and finish.
#include "tests/support/flat_ground.h"

#include "race/hud.h"

#include <algorithm>
#include <vector>

namespace {

using drivetest::FlatGround;

class PlayerCar : public FlatGround {
protected:
    void SetUp() override {
        FlatGround::SetUp();
        LayGround();
        car_ = &PlaceCar(0, 200, 2000);
        Drive(1.0f);  // settle on the wheels with nothing held
    }
    // Holds the up arrow until the car is past `speed` (at most 30 s of race clock).
    void SpeedUpTo(float speed) {
        Hold({PLAT_VK_UP});
        ASSERT_TRUE(DriveUntil(30, [&] { return Speed(*car_) > speed; }));
    }
    Car* car_ = nullptr;
};

TEST_F(PlayerCar, PullsAwayAndShiftsUpThroughFiveGears) {
    struct Shift {
        int gear;
        float speed;  // the speed the gear was taken at
        float drive;
    };
    std::vector<Shift> shifts;
    Hold({PLAT_VK_UP});
    DriveUntil(30, [&] {
        if (shifts.empty() || shifts.back().gear != g_currentGear)
            shifts.push_back({g_currentGear, g_playerSpeed, car_->drive});
        return g_currentGear == 5;
    });
    // Each gear is taken just past the top of the one below, with its drive.
    const Shift want[] = {{1, 0.0f, 1.12f}, {2, 9.0f, 0.98f}, {3, 12.9f, 0.84f}, {4, 18.0f, 0.70f}, {5, 22.0f, 0.56f}};
    ASSERT_EQ(shifts.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(shifts[i].gear, want[i].gear);
        EXPECT_NEAR(shifts[i].drive, want[i].drive, 1e-5f) << "gear " << want[i].gear;
        EXPECT_GT(shifts[i].speed, want[i].speed) << "gear " << want[i].gear;
        EXPECT_LT(shifts[i].speed, want[i].speed + 0.5f) << "gear " << want[i].gear;
    }
    EXPECT_GT(ForwardSpeed(*car_), 22.0f) << "the car drives forward";
}

TEST_F(PlayerCar, TheEngineSpeedFollowsTheGearsHeard) {
    // With effects on each gear change is heard and sets the engine speed's
    // gearing: the engine revs up in each gear and drops at each change.
    g_soundOn = true;
    Hold({PLAT_VK_UP});
    float highest = 0;
    int drops = 0;
    float last = car_->rpm;
    DriveUntil(30, [&] {
        highest = std::max(highest, car_->rpm);
        if (car_->rpm < last - 50.0f) ++drops;
        last = car_->rpm;
        return g_previousGear == 5;
    });
    EXPECT_EQ(g_previousGear, 5);
    EXPECT_GT(highest, 7000.0f);  // first gear near its top: 9 * 777.7 + 1000
    EXPECT_GE(drops, 4);
    Drive(0.01f);  // the next frame gears the engine speed to fifth
    EXPECT_NEAR(car_->rpmTarget, g_playerSpeed * 272.7f + 1000.0f, 1.0f);
    // With effects off the gear is never heard and the engine stays at idle.
    TearDown();
    SetUp();
    g_soundOn = false;
    Hold({PLAT_VK_UP});
    Drive(5);
    EXPECT_GT(g_currentGear, 1);
    EXPECT_EQ(g_previousGear, 0);
    EXPECT_FLOAT_EQ(car_->rpm, 1000.0f);
}

TEST_F(PlayerCar, TheDownArrowBrakesToAStopWithoutReversing) {
    SpeedUpTo(20);
    const float startX = car_->body->GetPos().x;
    Hold({PLAT_VK_DOWN});
    Drive(0.05f);
    EXPECT_FLOAT_EQ(car_->drive, -1.0f);
    EXPECT_TRUE(car_->brakeLight == false) << "the brake lights glow only when the drive pushes forward";
    ASSERT_TRUE(DriveUntil(30, [&] { return Speed(*car_) < 0.5f; })) << "the car stops";
    // Held on, the brake keeps the car where it stopped.
    const neV3 stopped = car_->body->GetPos();
    Drive(3);
    EXPECT_LT(VecDistance(stopped, car_->body->GetPos()), 1.0f);
    EXPECT_GT(car_->body->GetPos().x, startX) << "the car never rolled back past where it braked";
    EXPECT_NE(g_currentGear, -1);
}

TEST_F(PlayerCar, ReversesOnlyAfterStoppingReleasingAndPressingAgain) {
    SpeedUpTo(10);
    Hold({PLAT_VK_DOWN});
    ASSERT_TRUE(DriveUntil(30, [&] { return Speed(*car_) < 0.5f; }));
    EXPECT_FALSE(car_->reverseArmed) << "holding the brake through the stop does not reverse";
    Hold({});
    Drive(0.05f);
    EXPECT_TRUE(car_->reverseArmed);
    Hold({PLAT_VK_DOWN});
    Drive(3);
    EXPECT_EQ(g_currentGear, -1);
    EXPECT_LT(ForwardSpeed(*car_), -2.0f) << "the car moves backward";
    EXPECT_LE(Speed(*car_), 9.5f) << "reverse pulls only up to speed 9";
    // The up arrow drives forward again and disarms reverse.
    Hold({PLAT_VK_UP});
    ASSERT_TRUE(DriveUntil(10, [&] { return ForwardSpeed(*car_) > 2.0f; }));
    EXPECT_FALSE(car_->reverseArmed);
}

TEST_F(PlayerCar, TurnsToTheSideOfTheHeldArrow) {
    const struct {
        int key;
        float sign;  // + turns left (toward -z when facing +x)
    } cases[] = {{PLAT_VK_LEFT, 1.0f}, {PLAT_VK_RIGHT, -1.0f}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        SpeedUpTo(8);
        const neV3 nose0 = Nose(*car_), p0 = car_->body->GetPos();
        Hold({PLAT_VK_UP, c.key});
        Drive(1.5f);
        const float turned = HeadingDelta(nose0, Nose(*car_));
        EXPECT_GT(turned * c.sign, 0.5f) << "key " << c.key;
        EXPECT_LT((car_->body->GetPos().z - p0.z) * c.sign, -5.0f) << "key " << c.key;
        EXPECT_NEAR(car_->steer, 0.6f * c.sign, 1e-5f);
        // Let go and the steering centres itself.
        Hold({PLAT_VK_UP});
        Drive(1);
        EXPECT_EQ(car_->steer, 0.0f);
    }
}

TEST_F(PlayerCar, BothPedalsDriveAndBothArrowsSteerLeft) {
    Hold({PLAT_VK_UP, PLAT_VK_DOWN, PLAT_VK_LEFT, PLAT_VK_RIGHT});
    Drive(1);
    EXPECT_GT(car_->drive, 0.0f);
    EXPECT_GT(ForwardSpeed(*car_), 1.0f);
    EXPECT_GT(car_->steer, 0.0f);
}

TEST_F(PlayerCar, StandsStillOnTheGridWhateverIsHeld) {
    g_raceStarting = true;
    const neV3 p0 = car_->body->GetPos();
    for (auto keys : {std::initializer_list<int>{PLAT_VK_UP, PLAT_VK_LEFT}, {PLAT_VK_DOWN, PLAT_VK_RIGHT}, {}}) {
        Hold(keys);
        Drive(2);
        EXPECT_LT(VecDistance(p0, car_->body->GetPos()), 0.05f);
        EXPECT_FLOAT_EQ(car_->drive, 0.01f);
        EXPECT_EQ(car_->steer, 0.0f);
    }
    // Released, it pulls away at once.
    g_raceStarting = false;
    Hold({PLAT_VK_UP});
    Drive(1);
    EXPECT_GT(ForwardSpeed(*car_), 2.0f);
}

TEST_F(PlayerCar, OverTheLineItBrakesToAStopOnFullLeftLock) {
    SpeedUpTo(15);
    g_raceFinished = true;
    Drive(0.05f);
    EXPECT_FLOAT_EQ(car_->drive, -1.0f);
    EXPECT_FLOAT_EQ(car_->steer, 0.6f);
    EXPECT_TRUE(DriveUntil(30, [&] { return Speed(*car_) < 0.5f; }));
}

TEST(BrakeRule, PushesAgainstTheDirectionOfTravel) {
    const struct {
        float speed;
        bool forward;
        float drive;
    } cases[] = {
        {20.0f, true, -1.0f}, {1.0f, true, -1.0f},  {0.25f, true, -0.5f},
        {0.25f, false, 0.5f}, {20.0f, false, 1.0f}, {0.0f, true, 0.0f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(BrakeDrive(c.speed, c.forward), c.drive) << c.speed;
}

TEST(MovingForward, ComparesTheVelocityWithTheNoseAboutTheUpAxis) {
    const neV3 nose = neMakeV3(1, 0, 0);
    EXPECT_TRUE(MovingForward(neMakeV3(5, 0, 0), nose));
    EXPECT_TRUE(MovingForward(neMakeV3(1, 0, 1.5f), nose));
    EXPECT_FALSE(MovingForward(neMakeV3(-5, 0, 0.1f), nose));
    EXPECT_FALSE(MovingForward(neMakeV3(-0.1f, 0, 5), nose));
    EXPECT_TRUE(MovingForward(neMakeV3(0, 0, 0), nose)) << "a car at rest counts as moving forward";
}

// Waypoint bookkeeping: the car is put on each waypoint in turn.
class PlayerLaps : public FlatGround {
protected:
    void SetUp() override {
        FlatGround::SetUp();
        LayGround();
        SetWaypoints({neMakeV3(500, 0, 500), neMakeV3(1500, 0, 500), neMakeV3(1500, 0, 1500)});
        car_ = &PlaceCar(0, 100, 100);
    }
    // Puts car 0 at waypoint i and runs its update once.
    void Pass(int i) {
        const Waypoint& w = g_waypoints[i];
        car_->body->SetPos(neMakeV3(w.x, w.y + 1.0f, w.z));
        car_->UpdatePlayer(1.0f);
    }
    void PassLap() {
        for (int i = 0; i < g_waypointCount; ++i) Pass(i);
    }
    Car* car_ = nullptr;
};

TEST_F(PlayerLaps, TheFifthPassOfTheStartFinishesAFourLapRace) {
    for (int lap = 0; lap < 4; ++lap) {
        PassLap();
        EXPECT_EQ(car_->laps, lap + 1);
        EXPECT_FALSE(g_raceFinished);
    }
    EXPECT_EQ(car_->progress, 12);
    Pass(0);
    EXPECT_TRUE(g_raceFinished);
    EXPECT_EQ(car_->laps, 4) << "the count stays at the race's laps";
    EXPECT_EQ(car_->progress, 13);
}

TEST_F(PlayerLaps, OnlyTheNextWaypointCountsAndTheIndexWraps) {
    Pass(1);  // not the next one
    EXPECT_EQ(car_->progress, 0);
    Pass(0);
    Pass(1);
    Pass(2);
    EXPECT_EQ(car_->nextWaypoint, 0);
    EXPECT_EQ(car_->progress, 3);
    // 15 units away is outside; just inside counts.
    car_->body->SetPos(neMakeV3(500 + 15.01f, 0, 500));
    car_->UpdatePlayer(1.0f);
    EXPECT_EQ(car_->progress, 3);
    car_->body->SetPos(neMakeV3(500 + 14.9f, 0, 500));
    car_->UpdatePlayer(1.0f);
    EXPECT_EQ(car_->progress, 4);
}

TEST_F(PlayerLaps, TheFirstLapIsNeverTheBestAndTheSecondPassAlwaysIs) {
    const struct {
        RaceTime lapClock;  // on the clock when the car passes the start
        RaceTime best;      // best lap after the pass
    } passes[] = {
        {{0, 12, 40}, {0, 0, 0}},    // lap 1 begins: nothing to take
        {{1, 30, 0}, {1, 30, 0}},    // lap 1 ends: always the best so far
        {{1, 40, 0}, {1, 30, 0}},    // slower
        {{1, 29, 99}, {1, 29, 99}},  // faster by a hundredth
        {{1, 29, 99}, {1, 29, 99}},  // a tie takes it too
    };
    for (const auto& p : passes) {
        g_lapTime = p.lapClock;
        PassLap();
        EXPECT_EQ(g_bestLapTime.minutes, p.best.minutes);
        EXPECT_EQ(g_bestLapTime.seconds, p.best.seconds);
        EXPECT_FLOAT_EQ(g_bestLapTime.hundredths, p.best.hundredths);
    }
    EXPECT_EQ(g_lapTime.minutes + g_lapTime.seconds, 0) << "each pass of the start restarts the lap clock";
}

TEST_F(PlayerLaps, AtEachWaypointThePlaceIsTakenFromThePlaceTable) {
    const struct {
        int progress[4];  // car 0 first
        int place;
    } cases[] = {
        {{0, 0, 0, 0}, 1},  // all level: the player counts as ahead
        {{5, 3, 3, 3}, 1}, {{2, 0, 3, 1}, 2},
        {{2, 3, 4, 5}, 4}, {{1, 1, 2, 0}, 3},  // car 2 is swapped into first place and car 0 into third, behind car 1
        {{2, 2, 3, 1}, 3},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 4; ++i) g_cars[i].progress = c.progress[i];
        SortPlaceTable();  // as the HUD does every frame
        car_->nextWaypoint = 1;
        Pass(1);
        EXPECT_EQ(g_playerPlace, c.place) << c.progress[0] << c.progress[1] << c.progress[2] << c.progress[3];
    }
    // Between waypoints the place stays as it was.
    g_cars[3].progress = 100;
    SortPlaceTable();
    car_->body->SetPos(neMakeV3(1000, 1, 1000));
    car_->UpdatePlayer(1.0f);
    EXPECT_EQ(g_playerPlace, 3);
}

}  // namespace

// The computer drivers on flat ground with the game's vehicle model: they
// steer their direction of travel onto the waypoints, slow for targets off to
// the side, follow a course lap after lap, back out from a wall and are put
// back on their wheels when they lie still.
#include "race/drivers.h"

#include "tests/support/flat_ground.h"

#include <cmath>

namespace {

using drivetest::FlatGround;

TEST(TurnToTarget, IsTheSignedTurnFromTheDirectionOfTravel) {
    const neV3 at = neMakeV3(0, 0, 0);
    const struct {
        neV3 velocity, target;
        float turn;
    } cases[] = {
        {neMakeV3(10, 0, 0), neMakeV3(100, 0, 0), 0.0f},
        {neMakeV3(10, 0, 0), neMakeV3(100, 0, -100), 0.785398f},  // left of travel (toward -z)
        {neMakeV3(10, 0, 0), neMakeV3(100, 0, 100), -0.785398f},  // right
        {neMakeV3(0, 0, -3), neMakeV3(-50, 7, 0), 1.570796f},     // heights do not count
        {neMakeV3(0, 0, 0), neMakeV3(100, 0, 100), 0.0f},         // a car at rest
        {neMakeV3(10, 0, 0), neMakeV3(0, 5, 0), 0.0f},            // standing right on the target
    };
    for (const auto& c : cases) {
        const float turn = TurnToTarget(c.velocity, at, c.target);
        EXPECT_TRUE(std::isfinite(turn));
        EXPECT_NEAR(turn, c.turn, 1e-4f);
    }
}

class ComputerCar : public FlatGround {
protected:
    Car& Start(float x, float z) {
        LayGround();
        Car& car = PlaceCar(1, x, z);
        Drive(1.0f);  // settle
        return car;
    }
};

TEST_F(ComputerCar, SlowsForATargetOffToTheSideAndDrivesOnForOneAhead) {
    Car& car = Start(2000, 2000);
    const struct {
        float speed;
        float targetAngle;  // rad to the left of the direction of travel
        float drive;
    } cases[] = {
        {5.0f, 0.6f, -2.0f},                                     // too fast for the turn: full brake
        {3.0f, 0.6f, 0.8f * 1.6f},                               // slow enough: first gear
        {3.0f, -0.6f, 0.8f * 1.6f}, {10.0f, 0.4f, 0.8f * 1.4f},  // within 0.5 rad: no limit below 30
        {25.0f, 0.0f, 0.8f * 0.8f}, {31.0f, 0.0f, -2.0f},        // over the top speed
    };
    for (const auto& c : cases) {
        car.body->SetPos(neMakeV3(2000, 1.0f, 2000));
        car.body->SetVelocity(neMakeV3(c.speed, 0, 0));
        SetWaypoints({neMakeV3(2000 + 100 * std::cos(c.targetAngle), 0, 2000 - 100 * std::sin(c.targetAngle))});
        car.aiTarget = 0;
        car.drive = 0;
        car.UpdateAI(1.0f);
        EXPECT_FLOAT_EQ(car.drive, c.drive) << "speed " << c.speed << " angle " << c.targetAngle;
    }
}

TEST_F(ComputerCar, SteersTowardTheTargetAndCentresWithinTheDeadZone) {
    Car& car = Start(2000, 2000);
    const struct {
        float targetAngle;
        float steerBefore, steerAfter;
    } cases[] = {
        {0.5f, 0.0f, 0.02f},                         // target to the left: steer left
        {-0.5f, 0.0f, -0.02f}, {0.5f, 0.59f, 0.6f},  // up to full lock
        {0.05f, 0.3f, 0.28f},                        // within 0.1 rad: back toward the middle
        {0.05f, 0.01f, 0.01f},                       // a small angle swings past zero and back
    };
    for (const auto& c : cases) {
        car.body->SetPos(neMakeV3(2000, 1.0f, 2000));
        car.body->SetVelocity(neMakeV3(5, 0, 0));
        SetWaypoints({neMakeV3(2000 + 100 * std::cos(c.targetAngle), 0, 2000 - 100 * std::sin(c.targetAngle))});
        car.steer = c.steerBefore;
        car.UpdateAI(1.0f);
        EXPECT_NEAR(car.steer, c.steerAfter, 1e-6f) << c.targetAngle << " from " << c.steerBefore;
    }
}

TEST_F(ComputerCar, FollowsTheWaypointsRoundACourseLapAfterLap) {
    SetWaypoints({neMakeV3(1000, 0, 1000), neMakeV3(3000, 0, 1000), neMakeV3(3000, 0, 3000), neMakeV3(1000, 0, 3000)});
    Car& car = Start(800, 1000);
    ASSERT_TRUE(DriveUntil(400, [&] { return car.laps >= 3; })) << "laps " << car.laps;
    EXPECT_EQ(car.progress, 9);  // the first pass of waypoint 0 counts as lap 1
    EXPECT_EQ(car.aiTarget, car.nextWaypoint);
    EXPECT_FALSE(car.aiReversing);
    EXPECT_GT(car.body->GetRotationM3()[1].y, 0.9f) << "still on its wheels";
}

TEST_F(ComputerCar, BacksOutFromAWallAfterThreeSecondsAndDrivesOn) {
    AddWall(2050);
    SetWaypoints({neMakeV3(2500, 0, 2000)});  // beyond the wall
    Car& car = Start(2000, 2000);
    // Pressed against the wall, the car is slow for 3 s before it reverses.
    ASSERT_TRUE(DriveUntil(20, [&] { return car.aiReversing; }));
    EXPECT_LT(car.body->GetPos().x, 2050.0f);
    const float atWall = car.body->GetPos().x;
    float backOut = 0;  // race seconds spent backing out
    ASSERT_TRUE(DriveUntil(10, [&] {
        backOut += 0.01f * g_frameStep;
        EXPECT_LT(car.drive, 0.0f);
        return !car.aiReversing;
    }));
    EXPECT_NEAR(backOut, 3.0f, 0.1f) << "backs out for as long as it was slow";
    EXPECT_LT(car.body->GetPos().x, atWall - 3.0f) << "the car moved back from the wall";
    // Then it turns its way round to drive forward again.
    EXPECT_TRUE(DriveUntil(5, [&] { return ForwardSpeed(car) > 2.0f && car.drive > 0; }));
}

TEST_F(ComputerCar, LyingStillOnItsRoofItIsPutBackOnItsWheelsAfterFourAndAHalfSeconds) {
    SetWaypoints({neMakeV3(3000, 0, 2000)});
    Car& car = Start(2000, 2000);
    neM3 roof;
    roof.M[0] = neMakeV3(1, 0, 0);
    roof.M[1] = neMakeV3(0, -1, 0);
    roof.M[2] = neMakeV3(0, 0, -1);
    car.body->SetRotation(roof);
    car.body->SetPos(neMakeV3(2000, 2.5f, 2000));
    // It lands on its roof and lies there; after 4.5 s still it is set upright.
    float seconds = 0;
    ASSERT_TRUE(DriveUntil(10, [&] {
        seconds += 0.01f * g_frameStep;
        return car.body->GetRotationM3()[1].y > 0.9f;
    }));
    EXPECT_GT(seconds, 4.5f);
    EXPECT_LT(seconds, 6.0f);
    // Back on its wheels (it may back out first, having been slow so long) it
    // drives on to its target.
    EXPECT_TRUE(DriveUntil(10, [&] { return car.body->GetPos().x > 2050 && ForwardSpeed(car) > 5; }));
    EXPECT_GT(car.body->GetRotationM3()[1].y, 0.9f);
}

TEST_F(ComputerCar, StandsOnTheGridAndBrakesAfterThePlayerFinishes) {
    SetWaypoints({neMakeV3(3000, 0, 2000)});
    Car& car = Start(2000, 2000);
    g_raceStarting = true;
    const neV3 p0 = car.body->GetPos();
    Drive(7);  // longer than the stuck and backing-out times: they do not run while held
    EXPECT_LT(VecDistance(p0, car.body->GetPos()), 0.05f);
    EXPECT_FALSE(car.aiReversing);
    EXPECT_EQ(car.aiStuckTimer, 0.0f);
    g_raceStarting = false;
    ASSERT_TRUE(DriveUntil(20, [&] { return Speed(car) > 15.0f; }));
    g_raceFinished = true;
    EXPECT_TRUE(DriveUntil(30, [&] { return Speed(car) < 0.5f; }));
    EXPECT_EQ(car.steer, 0.0f);
}

}  // namespace

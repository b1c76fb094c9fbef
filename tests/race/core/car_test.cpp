// The car body and its vehicle model on flat ground: it stands on its
// springs, drives, turns, brakes, loses drive in impacts and grip in hard
// cornering, and a stuck car is put back on its wheels.
#include "race_test_support.h"

#include "tests/physics/physics_test_support.h"

namespace {

// A world like the race's with a flat 4000 x 4000 ground at y = 0.
class CarOnFlatGround : public ::testing::Test {
protected:
    void SetUp() override {
        g_frameStep = 1.0f;
        g_soundOn = false;
        world = CreateRaceSimulator();
        ASSERT_NE(world, nullptr);
        ground = physics_test::GridMesh(40, 100.0f, [](float, float) { return 0.0f; });
        ground.SetOn(world);
    }
    void TearDown() override {
        neWorld::DestroyWorld(world);
        for (Car& car : g_cars) car = Car();
    }
    // An empty world again, the ground only.
    void NewWorld() {
        TearDown();
        SetUp();
    }
    // Car i, fresh, with its body at `position`.
    Car& Place(int i, neV3 position) {
        Car& car = g_cars[i];
        car = Car();
        car.index = i;
        car.CreateBody(world, position);
        car.startRotation = car.body->GetRotationM3();
        return car;
    }
    // Frames of the race's physics at the current frame step.
    void Run(float seconds) {
        const float frame = g_frameStep * kPhysicsSecondsPerStep;
        for (float t = 0; t < seconds; t += frame) {
            UpdateFrontWheelDirections();
            world->Step(frame, kPhysicsSubSteps);
        }
    }
    // Runs the vehicle model once inside a sub-step too short to move
    // anything: the wheel sensors are read only during a step.
    void OneModelCall() { world->Step(1e-6f, 1); }
    // A car settled at rest on its wheels near the middle of the ground.
    Car& SettledCar(int i = 1) {
        Car& car = Place(i, neMakeV3(200, 0.9f, 2000 + 10.0f * float(i)));
        Run(6);
        return car;
    }

    neWorld* world = nullptr;
    physics_test::TerrainMesh ground;
};

TEST_F(CarOnFlatGround, StandsOnItsFourSpringsStifferAtTheRear) {
    Car& car = SettledCar();
    // At rest the four springs carry the weight 8 and balance about the
    // centre: 2 (16 df + 18 dr) = 8 and 16 df = 18 dr.
    const float front = 1.0f - 0.125f, rear = 1.0f - 0.125f * 16.0f / 18.0f;
    EXPECT_NEAR(car.suspension[0], front, 0.003f);
    EXPECT_NEAR(car.suspension[1], front, 0.003f);
    EXPECT_NEAR(car.suspension[2], rear, 0.003f);
    EXPECT_NEAR(car.suspension[3], rear, 0.003f);
    EXPECT_LT(car.suspension[0], car.suspension[2]);
    EXPECT_GT(car.body->GetRotationM3()[1].y, 0.999f);
    // The softer front dips the nose by atan(0.0139 / 4), so the springs,
    // which push along the car's up axis, lean forward: with no drive the car
    // rolls on slowly until that lean meets the drag, below 2 units a second.
    const neV3 before = car.body->GetPos();
    Run(40);
    EXPECT_NEAR(car.body->GetPos().y, before.y, 0.001f);
    EXPECT_NEAR(car.body->GetPos().z, before.z, 0.01f);
    EXPECT_GT(car.body->GetVelocity().x, 0.0f);
    EXPECT_LT(car.body->GetVelocity().x, 2.0f);
    EXPECT_GT(car.body->GetRotationM3()[1].y, 0.999f);
    EXPECT_EQ(racetest::WheelsTouching(car), 4);
}

// Two driven wheels push with drive each; drag is 0.0005 V^2 + 0.015 V.
TEST_F(CarOnFlatGround, DriveAcceleratesAlongXAndLevelsOffWhereDragBalancesIt) {
    for (float drive : {0.3f, 0.64f}) {
        SCOPED_TRACE(drive);
        NewWorld();
        const float balance = (-0.015f + std::sqrt(0.015f * 0.015f + 4 * 0.0005f * 2 * drive)) / (2 * 0.0005f);
        Car& car = SettledCar();
        car.drive = drive;
        float previous = 0;
        for (int second = 0; second < 4; ++second) {
            Run(1);
            const neV3 v = car.body->GetVelocity();
            EXPECT_GT(v.x, previous + 0.5f * drive);
            EXPECT_LT(std::fabs(v.z), 0.01f * v.x);
            previous = v.x;
        }
        // From below and from above the balance speed it closes in on it.
        for (float start : {0.9f * balance, 1.1f * balance}) {
            SCOPED_TRACE(start);
            NewWorld();
            Car& fresh = SettledCar();
            fresh.drive = drive;
            fresh.body->SetVelocity(neMakeV3(start, 0, 0));
            Run(40);
            const float settled = fresh.body->GetVelocity().x;
            EXPECT_LT(std::fabs(settled - balance), 0.5f * std::fabs(start - balance));
            EXPECT_NEAR(settled, balance, 0.05f * balance);
            EXPECT_GT(fresh.body->GetRotationM3()[1].y, 0.99f);
        }
    }
}

// Positive steer turns the car toward -z, its left when x is ahead and y up.
TEST_F(CarOnFlatGround, PositiveSteerTurnsLeftAndNegativeRight) {
    for (float steer : {0.3f, -0.3f}) {
        SCOPED_TRACE(steer);
        Car& car = SettledCar();
        car.body->SetVelocity(neMakeV3(10, 0, 0));
        car.drive = 0.5f;
        car.steer = steer;
        Run(2);
        const float side = steer > 0 ? -1.0f : 1.0f;
        EXPECT_GT(side * car.body->GetRotationM3()[0].z, 0.2f);
        EXPECT_GT(side * car.body->GetVelocity().z, 1.0f);
        EXPECT_GT(side * -car.body->GetAngularVelocity().y, 0.0f);
        EXPECT_GT(car.body->GetRotationM3()[1].y, 0.95f);
        NewWorld();
    }
}

TEST_F(CarOnFlatGround, BrakingBringsTheCarToAStopWithoutReversing) {
    Car& car = SettledCar();
    car.body->SetVelocity(neMakeV3(15, 0, 0));
    const float frame = g_frameStep * kPhysicsSecondsPerStep;
    float lowest = 15;
    for (float t = 0; t < 15; t += frame) {
        const float speed = VecLength(car.body->GetVelocity());
        const float brake = speed >= 1.0f ? 1.0f : std::sqrt(speed);
        car.drive = car.body->GetVelocity().x > 0 ? -brake : brake;
        UpdateFrontWheelDirections();
        world->Step(frame, kPhysicsSubSteps);
        lowest = std::fmin(lowest, car.body->GetVelocity().x);
    }
    EXPECT_LT(VecLength(car.body->GetVelocity()), 0.05f);
    EXPECT_GT(lowest, -0.2f);
}

// With all four wheels in the air only the drag acts; the suspension shows
// full extension and the grip factors keep their values.
TEST_F(CarOnFlatGround, AWheelInTheAirGivesNoForce) {
    Car& car = Place(1, neMakeV3(200, 50, 2000));
    car.body->SetVelocity(neMakeV3(10, 0, 0));
    car.drive = 1.0f;
    car.steer = 0.5f;
    car.frontGrip = car.rearGrip = 0.77f;
    neBodyController* controller = racetest::ControllerOf(car.body);
    car.ControllerStep(controller);
    for (float s : car.suspension) EXPECT_EQ(s, 0.9f);
    EXPECT_EQ(car.frontGrip, 0.77f);
    EXPECT_EQ(car.drive, 1.0f);
    const neV3 force = controller->GetControllerForce();
    EXPECT_NEAR(force.x, -(0.0005f * 100 + 0.015f * 10), 1e-6f);
    EXPECT_EQ(force.y, 0.0f);
    EXPECT_EQ(VecLength(controller->GetControllerTorque()), 0.0f);
}

// Hard cornering above drive 1.0 bleeds drive away on every touching wheel;
// grip falls with speed and steering to its floors; only the player's car
// loses side force.
TEST_F(CarOnFlatGround, GripAndDriveFallInHardCorneringOnlyForThePlayer) {
    Car& car = SettledCar(1);
    neBodyController* controller = racetest::ControllerOf(car.body);
    ASSERT_EQ(racetest::WheelsTouching(car), 4);
    struct Case {
        float speed, steer, drive;
        float frontGrip, rearGrip, driveAfter;
    } cases[] = {
        {25, 0, 1.6f, 1, 1, 1.6f},
        {25, 0.6f, 1.6f, 0.6f, 0.4f, 1.6f - 4 * 625 * 0.6f * 7e-05f},
        {20, 0.6f, 1.6f, 0.6f, 0.4f, 1.6f - 4 * 400 * 0.6f * 7e-05f},
        {20, -0.6f, 1.0f, 0.6f, 0.4f, 1.0f},
        {4, 0.2f, 1.12f, 1 - 0.18f * 4 * 0.2f, 1 - 0.18f * 4 * 0.2f, 1.12f - 4 * 16 * 0.2f * 7e-05f},
        {20, 0.6f, 1.02f, 0.6f, 0.4f, 1.02f - 2 * 400 * 0.6f * 7e-05f},  // the bleed stops below 1.0
        {200, 0.6f, 1.5f, 0.6f, 0.4f, 0.0f},                             // and never makes the drive negative
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " " << c.steer << " " << c.drive);
        car.body->SetVelocity(neMakeV3(c.speed, 0, 0));
        car.steer = c.steer;
        car.drive = c.drive;
        OneModelCall();
        EXPECT_NEAR(car.frontGrip, c.frontGrip, 1e-5f);
        EXPECT_NEAR(car.rearGrip, c.rearGrip, 1e-5f);
        EXPECT_EQ(car.grip, car.rearGrip);
        EXPECT_NEAR(car.drive, c.driveAfter, 1e-5f);
    }

    // Sliding sideways at 25 with full lock: the computer car keeps the full
    // side force 1.5 per wheel, the player's car 1.5 times its grip factors.
    car.body->SetVelocity(neMakeV3(0, 0, 25));
    car.frontWheelDir = car.body->GetRotationM3()[0];
    car.steer = 0.6f;
    car.drive = 0;
    OneModelCall();
    const float computer = controller->GetControllerForce().z;
    car.index = 0;
    OneModelCall();
    const float player = controller->GetControllerForce().z;
    EXPECT_NEAR(computer - player, -3.0f, 1e-3f);
}

// Angular momentum above 4.5 spends a crash token; within a band and past
// the impact cooldown it moves drive toward zero (or takes it all).
TEST_F(CarOnFlatGround, ImpactBandsTakeDriveAway) {
    struct Case {
        float momentum, drive, crashCooldown, impactCooldown;
        float driveAfter, crashAfter, impactAfter;
    } cases[] = {
        {4.0f, 1.0f, 2, 2, 1.0f, 2.05f, 2.01f},                                           // no impact
        {5.5f, 1.0f, 2, 2, 1.0f, 1.05f, 2.01f},                                           // a token only
        {8, 0.5f, 2, 2, 0, 1.05f, 0.01f},                                                 // band 1 takes 1.0
        {8, -1.26f, 2, 2, -0.26f, 1.05f, 0.01f}, {12, -2.5f, 2, 2, -0.5f, 1.05f, 0.01f},  // band 2 takes 2.0
        {12, 1.6f, 2, 2, 0, 1.05f, 0.01f},       {15, -4.0f, 2, 2, -0.5f, 1.05f, 0.01f},  // band 3 takes 3.5
        {25, 1.12f, 2, 2, 0, 1.05f, 0.01f},                                               // band 4 takes it all
        {400, 1.0f, 2, 2, 1.0f, 1.05f, 2.01f},   // beyond the bands: a token only
        {8, 1.0f, 2, 0.5f, 1.0f, 1.05f, 0.51f},  // the bands are cooling down
        {8, 1.0f, 0.9f, 2, 1.0f, 0.95f, 2.01f},  // no token left
    };
    Car& car = Place(1, neMakeV3(200, 50, 2000));
    neBodyController* controller = racetest::ControllerOf(car.body);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.momentum << " " << c.drive);
        car.body->SetVelocity(neMakeV3(0, 0, 0));
        car.body->SetAngularMomentum(neMakeV3(0, c.momentum, 0));
        car.drive = c.drive;
        car.crashCooldown = c.crashCooldown;
        car.impactCooldown = c.impactCooldown;
        car.ControllerStep(controller);
        EXPECT_NEAR(car.drive, c.driveAfter, 1e-5f);
        EXPECT_NEAR(car.crashCooldown, c.crashAfter, 1e-5f);
        EXPECT_NEAR(car.impactCooldown, c.impactAfter, 1e-5f);
    }
}

TEST_F(CarOnFlatGround, AStuckCarIsPutBackUprightTwoHigher) {
    struct Case {
        float speed, frameStep;
        bool reset;
    } cases[] = {{0.1f, 1, true}, {0.19f, 9.4f, true}, {0.2f, 1, false}, {0.1f, 9.5f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " " << c.frameStep);
        NewWorld();
        Car& car = Place(2, neMakeV3(300, 5, 1000));
        neM3 tipped;
        tipped.SetIdentity();
        tipped[0] = neMakeV3(0, 1, 0);
        tipped[1] = neMakeV3(-1, 0, 0);
        car.body->SetRotation(tipped);
        car.body->SetVelocity(neMakeV3(0, 0, c.speed));
        car.drive = 1.2f;
        g_frameStep = c.frameStep;
        car.ResetIfStuck();
        const neV3 p = car.body->GetPos();
        EXPECT_EQ(p.x, 300.0f);
        EXPECT_EQ(p.y, c.reset ? 7.0f : 5.0f);
        EXPECT_EQ(car.body->GetRotationM3()[1].y, c.reset ? 1.0f : 0.0f);
        EXPECT_EQ(car.drive, c.reset ? 0.0f : 1.2f);
        EXPECT_EQ(car.body->GetVelocity().z, c.speed);  // the velocity is kept
    }
    Car idle;
    idle.ResetIfStuck();  // no body: nothing to do
}

// The callback finds the car through the body, whichever car it is.
TEST_F(CarOnFlatGround, TheCallbackReachesTheCarOfTheBody) {
    for (int i = 0; i < kCarCount; ++i) Place(i, neMakeV3(100, 0.9f, 100 + 20.0f * float(i)));
    for (int target = 0; target < kCarCount; ++target) {
        for (Car& car : g_cars) car.crashCooldown = 0;
        g_carCallback.OnControllerStep(racetest::ControllerOf(g_cars[target].body));
        for (int i = 0; i < kCarCount; ++i) EXPECT_EQ(g_cars[i].crashCooldown, i == target ? 0.05f : 0.0f);
    }
}

}  // namespace

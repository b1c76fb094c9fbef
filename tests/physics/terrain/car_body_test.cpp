// The game's car body, built and driven only through the public interface:
// two boxes, four line sensors straight down as wheels and a controller,
// over a flat terrain of two triangles. Each wheel reads its suspension
// depth in the controller callback, which runs once per sub-step.
#include <gtest/gtest.h>

#include <cmath>

#include "ne_physics.h"
#include "tests/physics/physics_test_support.h"

namespace {

using physics_test::kCarWheelOffsets;

struct TestCar {
    neRigidBody* body = nullptr;
    int calls = 0;
    float depth[4] = {};
    neV3 normal[4] = {};
    neV3 point[4] = {};
};

class CarCallback : public neControllerCallback {
public:
    void OnControllerStep(neBodyController* controller) override {
        neRigidBody* body = controller->GetRigidBody();
        TestCar* car = reinterpret_cast<TestCar*>(body->GetUserData());
        ++car->calls;
        body->BeginIterateSensor();
        int i = 0;
        while (neSensor* s = body->GetNextSensor()) {
            car->depth[i] = s->GetDetectDepth();
            car->normal[i] = s->GetDetectNormal();
            car->point[i] = s->GetDetectContactPoint();
            ++i;
        }
        controller->SetControllerForce(neMakeV3(0, 0, 0));
    }
};

CarCallback g_callback;

// The car body as the race builds it, placed and hanging still.
void CreateCarBody(neWorld* world, TestCar* car, const neV3& position, const neM3& rotation) {
    neRigidBody* body = physics_test::CreateCarBody(world, &g_callback, reinterpret_cast<uintptr_t>(car));
    ASSERT_NE(body, nullptr);
    car->body = body;
    body->SetPos(position);
    body->SetRotation(rotation);
    body->EnableGravity(false);  // the car hangs still, so every sub-step reads the same depths
}

class CarBody : public ::testing::Test {
protected:
    void SetUp() override {
        neWorldLimits limits = physics_test::BodyLimits(16, 1, 0);
        limits.terrainNodesInitialCount = 400;
        const neV3 gravity = neMakeV3(0, -8, 0);
        world = neWorld::CreateWorld(&limits, nullptr, &gravity);
        ASSERT_NE(world, nullptr);
        physics_test::TerrainMesh square;
        square.AddVertex(-50, 0, -50);
        square.AddVertex(50, 0, -50);
        square.AddVertex(50, 0, 50);
        square.AddVertex(-50, 0, 50);
        square.AddTriangle(0, 2, 1);
        square.AddTriangle(0, 3, 2, 2);
        square.SetOn(world);  // the world keeps its own copy
    }
    void TearDown() override { neWorld::DestroyWorld(world); }

    neWorld* world = nullptr;
};

TEST_F(CarBody, EachWheelReportsItsDepthOncePerSubStep) {
    neM3 level;
    level.SetIdentity();
    neM3 rolled;
    const float roll = 0.1f;
    rolled.RotateXYZ(neMakeV3(roll, 0, 0));
    TestCar flat, tilted;
    CreateCarBody(world, &flat, neMakeV3(0, 0.6f, 0), level);
    CreateCarBody(world, &tilted, neMakeV3(10, 0.6f, 10), rolled);

    for (int frame = 1; frame <= 3; ++frame) {
        world->Step(0.04f, 4);
        EXPECT_EQ(flat.calls, 4 * frame);
        EXPECT_EQ(tilted.calls, 4 * frame);
    }

    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(flat.depth[i], 0.4f, 1e-5f) << "wheel " << i;
        EXPECT_NEAR(flat.normal[i].y, 1.0f, 1e-6f);
        EXPECT_NEAR(flat.point[i].x, kCarWheelOffsets[i].x, 1e-5f);
        EXPECT_NEAR(flat.point[i].y, 0.0f, 1e-5f);
        EXPECT_NEAR(flat.point[i].z, kCarWheelOffsets[i].z, 1e-5f);

        // Rolled about the car's x axis: the wheel starts at
        // 0.6 - z sin(roll) and its line runs down at cos(roll).
        const float startY = 0.6f - kCarWheelOffsets[i].z * std::sin(roll);
        const float expected = 1.0f - startY / std::cos(roll);
        EXPECT_NEAR(tilted.depth[i], expected, 1e-5f) << "wheel " << i;
        EXPECT_NEAR(tilted.normal[i].y, 1.0f, 1e-6f);
    }
    EXPECT_GT(tilted.depth[0], tilted.depth[1]) << "the +z side hangs lower";

    // Between steps the sensors have been reset; the body has not moved.
    flat.body->BeginIterateSensor();
    EXPECT_EQ(flat.body->GetNextSensor()->GetDetectDepth(), 0.0f);
    EXPECT_NEAR(flat.body->GetPos().y, 0.6f, 1e-6f);
}

TEST_F(CarBody, AWheelBeyondItsReachReportsNothing) {
    neM3 level;
    level.SetIdentity();
    TestCar high;
    CreateCarBody(world, &high, neMakeV3(0, 1.2f, 0), level);  // lines end at 0.2
    world->Step(0.04f, 4);
    EXPECT_EQ(high.calls, 4);
    for (float d : high.depth) EXPECT_EQ(d, 0.0f);
}

TEST_F(CarBody, TheWorldCountsWhatTheCarTakes) {
    neM3 level;
    level.SetIdentity();
    TestCar car;
    CreateCarBody(world, &car, neMakeV3(0, 0.6f, 0), level);
    const neWorldLimits used = world->GetCurrentSizeInfo();
    EXPECT_EQ(used.rigidBodiesCount, 1);
    EXPECT_EQ(used.geometriesCount, 2);
    EXPECT_EQ(used.sensorsCount, 4);
    EXPECT_EQ(used.controllersCount, 1);
    EXPECT_EQ(used.reservedCount, 2000);
    EXPECT_EQ(used.terrainNodesGrowBy, -1);
    EXPECT_EQ(car.body->GetGeometryCount(), 2);
    EXPECT_FLOAT_EQ(car.body->GetMass(), 1.0f);
    world->FreeRigidBody(car.body);
    const neWorldLimits freed = world->GetCurrentSizeInfo();
    EXPECT_EQ(freed.rigidBodiesCount, 0);
    EXPECT_EQ(freed.geometriesCount, 0);
    EXPECT_EQ(freed.sensorsCount, 0);
    EXPECT_EQ(freed.controllersCount, 0);
}

}  // namespace

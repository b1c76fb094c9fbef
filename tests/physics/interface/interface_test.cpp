// The public interface's own decisions: checks, conversions, waking and
// defaults, seen through ne_physics.h.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ne_physics.h"

namespace {

// Small limits make the pools easy to exhaust: 4 rigid bodies, 1 animated body, 2 particles and 2
// constraints. terrainNodesGrowBy is 50, so it can be told apart in the size reports.
class Interface : public ::testing::Test {
protected:
    void SetUp() override {
        limits.rigidBodiesCount = 4;
        limits.animatedBodiesCount = 1;
        limits.rigidParticleCount = 2;
        limits.constraintsCount = 2;
        limits.terrainNodesGrowBy = 50;
        world = neWorld::CreateWorld(&limits);
        ASSERT_NE(world, nullptr);
    }
    void TearDown() override { neWorld::DestroyWorld(world); }

    neWorldLimits limits;
    neWorld* world = nullptr;
};

// A unit cube on a flat square of ground in a world with gravity, stepped
// as the game steps (frames of 0.04 s in four sub-steps) until the rest
// tests put it to sleep.
class SleepingCube {
public:
    // The world holds a single rigid body and no animated bodies or particles. The ground is two
    // triangles over a 20 by 20 square at y = 0. The unit cube has mass 1 and box inertia, and is
    // placed at y = 0.5 so its bottom face rests on the ground.
    SleepingCube() {
        neWorldLimits limits;
        limits.rigidBodiesCount = 1;
        limits.animatedBodiesCount = 0;
        limits.rigidParticleCount = 0;
        const neV3 gravity = neMakeV3(0, -10, 0);
        world = neWorld::CreateWorld(&limits, nullptr, &gravity);
        neV3 corners[4] = {neMakeV3(-10, 0, -10), neMakeV3(10, 0, -10), neMakeV3(-10, 0, 10), neMakeV3(10, 0, 10)};
        neTerrainTriangle triangles[2];
        const int32_t indices[2][3] = {{0, 2, 1}, {1, 2, 3}};  // wound with their normals up
        for (int t = 0; t < 2; ++t)
            for (int k = 0; k < 3; ++k) triangles[t].indices[k] = indices[t][k];
        neTerrainMesh ground;
        ground.vertices = corners;
        ground.vertexCount = 4;
        ground.triangles = triangles;
        ground.triangleCount = 2;
        world->SetTerrain(&ground);
        body = world->CreateRigidBody();
        body->AddGeometry()->SetBoxSize(1, 1, 1);
        body->UpdateBoundingInfo();
        body->SetMass(1);
        body->SetInertiaTensor(neBoxInertiaTensor(1, 1, 1, 1));
        body->SetPos(neMakeV3(0, 0.5f, 0));
    }
    ~SleepingCube() { neWorld::DestroyWorld(world); }
    SleepingCube(const SleepingCube&) = delete;
    SleepingCube& operator=(const SleepingCube&) = delete;

    // Clears the cube's force and torque and steps until it sleeps (at most
    // ten seconds); false when it never does.
    bool Settle() {
        body->SetForce(neMakeV3(0, 0, 0));
        body->SetTorque(neMakeV3(0, 0, 0));
        // 250 frames of 0.04 s bound the wait at 10 s.
        for (int frame = 0; frame < 250 && !body->IsIdle(); ++frame) world->Step(0.04f, 4);
        return body->IsIdle();
    }

    neWorld* world = nullptr;
    neRigidBody* body = nullptr;
};

// The current size reports each pool's use, and all of them read 0 here. reservedCount comes back
// as its default of 2000, and terrainNodesGrowBy as the 50 the world was given. The start size
// reports the limits passed to CreateWorld.
TEST_F(Interface, AFreshWorldCountsNothingInUse) {
    const neWorldLimits used = world->GetCurrentSizeInfo();
    const int32_t fields[12] = {used.rigidBodiesCount, used.animatedBodiesCount,      used.rigidParticleCount,
                                used.controllersCount, used.overlapPairsCount,        used.geometriesCount,
                                used.constraintsCount, used.constraintSetsCount,      used.reservedCount,
                                used.sensorsCount,     used.terrainNodesInitialCount, used.terrainNodesGrowBy};
    const int32_t expected[12] = {0, 0, 0, 0, 0, 0, 0, 0, 2000, 0, 0, 50};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(fields[i], expected[i]) << "field " << i;
    EXPECT_EQ(world->GetStartSizeInfo().terrainNodesGrowBy, 50);
    EXPECT_EQ(world->GetStartSizeInfo().rigidBodiesCount, 4);
    int32_t bytes = 0;
    world->GetMemoryAllocated(bytes);
    EXPECT_GT(bytes, 0);
}

// Each case first lets the cube settle, which also clears force and torque. The force or torque is
// then applied and the cube checked for waking. 1e-7 and zero leave it asleep, while 1e-5 and
// -2e-6 wake it. GetForce returns the force even when the body stays idle.
TEST_F(Interface, ForcesBelowTheThresholdLeaveAnIdleBodyIdle) {
    struct Case {
        const char* name;
        neV3 force;
        bool wakes;
    } cases[] = {{"1e-7 along z", {0, 0, 1e-7f, 0}, false},
                 {"1e-5 along z", {0, 0, 1e-5f, 0}, true},
                 {"-2e-6 along x", {-2e-6f, 0, 0, 0}, true},
                 {"none", {0, 0, 0, 0}, false}};
    SleepingCube cube;
    neRigidBody* body = cube.body;
    for (const Case& c : cases) {
        ASSERT_TRUE(cube.Settle()) << c.name;
        body->SetForce(c.force);
        EXPECT_EQ(body->GetForce().z, c.force.z) << c.name;
        EXPECT_EQ(!body->IsIdle(), c.wakes) << c.name;
        ASSERT_TRUE(cube.Settle()) << c.name << " as a torque";
        body->SetTorque(c.force);
        EXPECT_EQ(!body->IsIdle(), c.wakes) << c.name << " as a torque";
    }
}

// Negative damping is stored as its absolute value. A mass of 0 is ignored, and collision ID 64 is
// refused.
TEST_F(Interface, SettersConvertAndClamp) {
    neRigidBody* body = world->CreateRigidBody();
    body->SetLinearDamping(-0.1f);
    EXPECT_FLOAT_EQ(body->GetLinearDamping(), 0.1f);
    body->SetAngularDamping(-0.25f);
    EXPECT_FLOAT_EQ(body->GetAngularDamping(), 0.25f);
    EXPECT_FLOAT_EQ(body->GetSleepingThreshold(), 0.2f);
    body->SetMass(4.0f);
    body->SetMass(0.0f);  // ignored
    EXPECT_FLOAT_EQ(body->GetMass(), 4.0f);
    body->SetCollisionID(12);
    body->SetCollisionID(64);  // refused
    EXPECT_EQ(body->GetCollisionID(), 12);

    // A quarter turn about y gives w = y = sqrt(0.5) and turns the x axis into -z.
    neM3 turn;
    turn.RotateXYZ(neMakeV3(0, 1.5707964f, 0));
    body->SetRotation(turn);
    const neQuaternion q = body->GetRotationQ();
    EXPECT_NEAR(q.w, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(q.y, std::sqrt(0.5f), 1e-5f);
    body->SetPos(neMakeV3(1, 2, 3));
    const neTransform t = body->GetTransform();
    EXPECT_EQ(t.pos.z, 3.0f);
    EXPECT_NEAR(t.rot.M[0].z, -1.0f, 1e-6f) << "X turned into -Z";

    // The force (0, 0, 2) acts at (2, 2, 3) with the body at (1, 2, 3). The arm (1, 0, 0) crossed
    // with the force gives a torque of (0, -2, 0). An impulse of 8 on mass 4 gives a velocity of
    // 2.
    body->SetVelocity(neMakeV3(0, 0, 0));
    body->SetAngularMomentum(neMakeV3(0, 0, 0));
    body->SetForceAtPoint(neMakeV3(0, 0, 2), neMakeV3(2, 2, 3));  // arm (1, 0, 0)
    EXPECT_NEAR(body->GetTorque().y, -2.0f, 1e-6f);
    body->ApplyImpulse(neMakeV3(8, 0, 0));
    EXPECT_FLOAT_EQ(body->GetVelocity().x, 2.0f);
}

// The two-value material calls follow the same 0..255 range as above. The table reports 64 as its
// maximum ID, reads 0 outside the range and 1 by default, and Set(3, 5) leaves (5, 3) alone.
TEST_F(Interface, MaterialsAndTheResponseTable) {
    EXPECT_TRUE(world->SetMaterial(255, 0.2f, 0.1f));
    float f = 0, r = 0;
    EXPECT_TRUE(world->GetMaterial(255, f, r));
    EXPECT_FLOAT_EQ(f, 0.2f);
    EXPECT_FLOAT_EQ(r, 0.1f);
    EXPECT_FALSE(world->SetMaterial(256, 1, 1));
    EXPECT_FALSE(world->SetMaterial(-1, 1, 1));
    f = r = 7;
    EXPECT_FALSE(world->GetMaterial(256, f, r));
    EXPECT_EQ(f, 7);

    neResponseTable* table = world->GetCollisionTable();
    EXPECT_EQ(table->GetMaxCollisionID(), 64);
    EXPECT_EQ(table->Get(64, 0), 0);
    EXPECT_EQ(table->Get(0, -5), 0);
    EXPECT_EQ(table->Get(3, 5), 1);
    table->Set(3, 5, 2);
    EXPECT_EQ(table->Get(3, 5), 2);
    EXPECT_EQ(table->Get(5, 3), 1);
}

TEST_F(Interface, InertiaHelpers) {
    const neV3 box = neBoxInertiaTensor(neMakeV3(1, 2, 3), 3.0f);
    EXPECT_NEAR(box.x, 18.0f, 1e-5f);
    EXPECT_NEAR(box.y, 18.0f, 1e-5f);
    EXPECT_NEAR(box.z, 18.0f, 1e-5f);
    const neV3 sphere = neSphereInertiaTensor(2.0f, 5.0f);
    EXPECT_NEAR(sphere.y, 2.0f, 1e-6f);
    // With radius 1, height 2 and mass 12, m·r²/2 = 6 about the cylinder's axis and m(3r² + h²)/12
    // = 7 across it.
    const neV3 cylinder = neCylinderInertiaTensor(1.0f, 2.0f, 12.0f);
    EXPECT_NEAR(cylinder.x, 7.0f, 1e-5f);
    EXPECT_NEAR(cylinder.y, 6.0f, 1e-5f);
    EXPECT_NEAR(cylinder.z, 7.0f, 1e-5f);
}

// Mass and inertia from the geometries come from boxes only: a body whose
// one geometry is a sphere or a capsule keeps what the caller gave it, and a
// lone box weighs its own volume, not that of its bounding box (which holds
// the body's sensor lines too).
TEST_F(Interface, OnlyBoxesGiveMassAndNeverTheBoundingBox) {
    struct Case {
        const char* what;
        int shape;  // 0 box, 1 sphere, 2 capsule
        float mass, inertia;
    } cases[] = {
        {"a lone box with a long sensor", 0, 1.0f, 1.0f / 6},
        {"a lone sphere", 1, 4.0f, 0.5f},
        {"a lone capsule", 2, 4.0f, 0.5f},
    };
    // A unit box of density 1 replaces the given mass of 4 with 1 and the inertia with 1·(1 +
    // 1)/12 = 1/6, while a sphere or a capsule keeps 4 and 0.5. One second of unit torque then
    // gives ω = 1/I: 6 for the box and 2 for the others, within 0.1%.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        neRigidBody* body = world->CreateRigidBody();
        neGeometry* g = body->AddGeometry();  // a unit box, material 0 of density 1
        if (c.shape == 1)
            g->SetSphere(1.0f);
        else if (c.shape == 2)
            g->SetCapsule(1.0f, 2.0f);
        body->AddSensor()->SetLineSensor(neMakeV3(0, 0, 0), neMakeV3(0, -3, 0));
        body->UpdateBoundingInfo();
        body->SetMass(4.0f);
        body->SetInertiaTensor(neMakeV3(0.5f, 0.5f, 0.5f));
        // Runs after SetMass and SetInertiaTensor, so for a box it overwrites both.
        body->UpdateInertiaTensor();
        EXPECT_FLOAT_EQ(body->GetMass(), c.mass);
        // A unit torque about x for one second of free spin.
        body->SetTorque(neMakeV3(1, 0, 0));
        world->Step(1.0f, 1);
        EXPECT_NEAR(body->GetAngularVelocity().x, 1.0f / c.inertia, 1e-3f * (1.0f / c.inertia));
        // Freed so that each case's world holds only its own body.
        world->FreeRigidBody(body);
    }
}

// A geometry, sensor or controller of a is refused by b, and the pools stay as they were. A
// controller with a null callback is still taken. Once a removes its parts, every pool is back at
// 0 and a second removal fails.
TEST_F(Interface, PartsThatAreNotTheBodysAreRefused) {
    neRigidBody* a = world->CreateRigidBody();
    neRigidBody* b = world->CreateRigidBody();
    neGeometry* g = a->AddGeometry();
    neSensor* s = a->AddSensor();
    neBodyController* c = a->AddController(nullptr, 0);
    EXPECT_FALSE(b->RemoveGeometry(g));
    EXPECT_FALSE(b->DetachSensor(s));
    EXPECT_FALSE(b->DetachController(c));
    EXPECT_EQ(world->GetCurrentSizeInfo().geometriesCount, 1);

    EXPECT_TRUE(a->RemoveGeometry(g));
    EXPECT_TRUE(a->DetachSensor(s));
    EXPECT_TRUE(a->DetachController(c));
    EXPECT_FALSE(a->RemoveGeometry(g));
    const neWorldLimits used = world->GetCurrentSizeInfo();
    EXPECT_EQ(used.geometriesCount, 0);
    EXPECT_EQ(used.sensorsCount, 0);
    EXPECT_EQ(used.controllersCount, 0);
    EXPECT_EQ(a->GetGeometryCount(), 0);
    a->BeginIterateSensor();
    EXPECT_EQ(a->GetNextSensor(), nullptr);
}

// Two unit boxes with centres 0.5 apart overlap, which gives one pair after a step. Removing b's
// last geometry drops the pair at once, without waiting for a step.
TEST_F(Interface, RemovingTheLastGeometryTakesTheBodyOutOfTheBroadPhase) {
    neRigidBody* a = world->CreateRigidBody();
    neRigidBody* b = world->CreateRigidBody();
    a->AddGeometry();
    neGeometry* bg = b->AddGeometry();
    a->UpdateBoundingInfo();
    b->UpdateBoundingInfo();
    b->SetPos(neMakeV3(0.5f, 0, 0));
    world->Step(0.01f, 1);
    EXPECT_EQ(world->GetCurrentSizeInfo().overlapPairsCount, 1);
    EXPECT_TRUE(b->RemoveGeometry(bg));
    EXPECT_EQ(world->GetCurrentSizeInfo().overlapPairsCount, 0);
    world->Step(0.01f, 1);  // nothing left of b to sort
    EXPECT_EQ(world->GetCurrentSizeInfo().overlapPairsCount, 0);
}

// A null on either side is refused without using a constraint record. A joint may join two rigid
// bodies or a rigid body and an animated body.
TEST_F(Interface, JointsNeedTwoBodiesAndAFreeRecord) {
    neRigidBody* a = world->CreateRigidBody();
    neRigidBody* b = world->CreateRigidBody();
    neAnimatedBody* wall = world->CreateAnimatedBody();
    EXPECT_EQ(world->CreateJoint(a, static_cast<neRigidBody*>(nullptr)), nullptr);
    EXPECT_EQ(world->CreateJoint(nullptr, b), nullptr);
    EXPECT_EQ(world->GetCurrentSizeInfo().constraintsCount, 0);

    // The log callback is a captureless lambda, so it writes to a static vector.
    static std::vector<std::string> messages;
    messages.clear();
    world->SetLogOutputCallback([](char* m) { messages.push_back(m); });
    world->SetLogOutputLevel(1);
    neConstraint* j1 = world->CreateJoint(a, b);
    neConstraint* j2 = world->CreateJoint(a, wall);
    ASSERT_NE(j1, nullptr);
    ASSERT_NE(j2, nullptr);
    EXPECT_EQ(world->CreateJoint(b, a), nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Run out of Constraints. Increase 'constraintsCount'.\n");
    world->FreeJoint(j1);
    EXPECT_EQ(world->GetCurrentSizeInfo().constraintsCount, 1);
    EXPECT_EQ(world->CreateJoint(b, a), j1) << "the freed joint is handed out next";
    // Freeing a body frees its joints.
    world->FreeRigidBody(a);
    EXPECT_EQ(world->GetCurrentSizeInfo().constraintsCount, 0);
}

}  // namespace

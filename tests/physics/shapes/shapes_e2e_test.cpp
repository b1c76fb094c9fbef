// Spheres and capsules in a world, driven through the public interface: a
// ball rolls down a slope that a box holds on, a capsule laid on its side
// settles on the ground, and balls and capsules dropped onto a pile of boxes
// in a hollow all come to rest above the ground.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ne_physics.h"
#include "physics/world/world.h"
#include "tests/physics/physics_test_support.h"

namespace {

using physics_test::V;

using physics_test::Scene;

float Length(const neV3& v) { return std::sqrt(v.Dot(v)); }

neRigidBody* AddBody(neWorld* world, const neV3& pos, const neV3& inertia) {
    neRigidBody* b = world->CreateRigidBody();
    b->SetMass(1.0f);
    b->SetInertiaTensor(inertia);
    b->SetPos(pos);
    return b;
}

neRigidBody* AddBall(neWorld* world, const neV3& pos, float diameter = 1.0f) {
    neRigidBody* b = AddBody(world, pos, neSphereInertiaTensor(diameter, 1.0f));
    b->AddGeometry()->SetSphere(diameter);
    b->UpdateBoundingInfo();
    return b;
}

// A capsule of diameter 1 and axis length 2 whose axis lies along x.
neRigidBody* AddCapsule(neWorld* world, const neV3& pos) {
    neRigidBody* b = AddBody(world, pos, neBoxInertiaTensor(1.0f, 3.0f, 1.0f, 1.0f));
    neGeometry* g = b->AddGeometry();
    g->SetCapsule(1.0f, 2.0f);
    neTransform t;
    t.SetIdentity();
    t.rot.RotateXYZ(V(0, 0, 1.57079633f));
    g->SetTransform(t);
    b->UpdateBoundingInfo();
    return b;
}

}  // namespace

TEST(ShapesEndToEnd, ABallRollsDownASlopeAndKeepsGainingSpeedWhileABoxHolds) {
    Scene s;
    s.world->SetMaterial(0, 0.5f, 0.0f);
    const float gradient = 0.3f;
    s.SetGround(physics_test::GridMesh(8, 10.0f, [&](float x, float) { return -gradient * x; }));
    const float angle = -std::atan(gradient);
    const neV3 normal = V(-std::sin(angle), std::cos(angle), 0);

    neRigidBody* box = physics_test::AddCube(s.world, V(0, 0, 0));
    neM3 r;
    r.RotateXYZ(V(0, 0, angle));
    box->SetRotation(r);
    const neV3 boxStart = V(15, -gradient * 15, 20) + normal * 0.5f;
    box->SetPos(boxStart);
    neRigidBody* ball = AddBall(s.world, V(15, -gradient * 15, 40) + normal * 0.5f);

    float speeds[3];
    for (float& speed : speeds) {
        s.Run(1.0f);
        speed = Length(ball->GetVelocity());
    }
    EXPECT_GT(speeds[0], 0.5f);
    EXPECT_GT(speeds[1], speeds[0] + 0.5f);
    EXPECT_GT(speeds[2], speeds[1] + 0.5f);
    // Down the slope (+x), still on it: its centre a radius above the plane.
    neV3 p = ball->GetPos();
    EXPECT_GT(p.x, 20.0f);
    EXPECT_NEAR((p.y + gradient * p.x) * std::cos(angle), 0.5f, 0.05f);
    EXPECT_LT(Length(box->GetPos() - boxStart), 0.01f);
}

TEST(ShapesEndToEnd, ACapsuleLaidOnItsSideComesToRestOnTheGround) {
    Scene s;
    s.SetGround(physics_test::GridMesh(4, 10.0f, [](float, float) { return 0.0f; }));
    // Dropped from 1 above the ground, turned a little about y so that its
    // axis crosses the grid's edges.
    neRigidBody* capsule = AddCapsule(s.world, V(20, 1.5f, 20));
    neM3 r;
    r.RotateXYZ(V(0, 0.3f, 0));
    capsule->SetRotation(r);
    s.Run(8.0f);
    neV3 p = capsule->GetPos();
    EXPECT_NEAR(p.y, 0.5f, 0.03f);
    EXPECT_LT(Length(capsule->GetVelocity()), 0.05f);
    // Still on its side: the axis (the geometry's local y, the body's x) level.
    neV3 axis = capsule->GetRotationM3()[0];
    EXPECT_LT(std::fabs(axis.y), 0.05f);
    EXPECT_EQ(static_cast<TRigidBody*>(capsule)->restState, 1);  // asleep
}

TEST(ShapesEndToEnd, BallsAndCapsulesDroppedOnAPileOfBoxesInAHollowAllComeToRestAboveTheGround) {
    Scene s;
    s.world->SetMaterial(0, 0.5f, 0.0f);
    auto hollow = [](float x, float z) { return 0.02f * ((x - 20) * (x - 20) + (z - 20) * (z - 20)); };
    s.SetGround(physics_test::GridMesh(16, 2.5f, hollow));
    std::vector<neRigidBody*> bodies;
    // Sixteen boxes with gaps a little narrower than a ball between them.
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 4; ++x) {
            float px = 18.0f + 1.6f * x, pz = 18.0f + 1.6f * z;
            bodies.push_back(physics_test::AddCube(s.world, V(px, hollow(px, pz) + 0.5f, pz)));
        }
    // Balls over the gaps and capsules across the rows, dropped one after another.
    for (int k = 0; k < 6; ++k)
        bodies.push_back(AddBall(
            s.world, V(18.8f + 1.6f * (k % 3) + 0.1f * k, 3.0f + 1.2f * k, 18.8f + 1.6f * (k / 3) - 0.07f * k)));
    for (int k = 0; k < 3; ++k) {
        neRigidBody* capsule = AddCapsule(s.world, V(20.4f + 0.2f * k, 4.0f + 1.5f * k, 18.0f + 1.6f * (k + 0.5f)));
        neM3 r;
        r.RotateXYZ(V(0, 0.4f * k, 0));
        capsule->SetRotation(r);
        bodies.push_back(capsule);
    }
    s.Run(15.0f);
    for (size_t k = 0; k < bodies.size(); ++k) {
        neV3 p = bodies[k]->GetPos();
        // Every body is at least half a unit thick under its centre.
        EXPECT_GT(p.y - hollow(p.x, p.z), 0.45f) << k;
        EXPECT_LT(Length(bodies[k]->GetVelocity()), 0.05f) << k;
        EXPECT_EQ(static_cast<TRigidBody*>(bodies[k])->restState, 1) << k;  // asleep
    }
}

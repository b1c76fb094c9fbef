// A world for the joint tests, stepped as the game steps it (frames of
// 0.04 s in four sub-steps) with gravity (0, -10, 0), and the bodies the
// tests hang from joints: boxes of unit mass built through the public
// interface.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "ne_physics.h"
#include "physics/solver/contact_record.h"
#include "physics/world/world.h"
#include "tests/physics/physics_expect.h"
#include "tests/physics/physics_test_support.h"

namespace joint_test {

using physics_test::V;

struct JointWorld : ::testing::Test {
    static constexpr float kFrame = 0.04f;
    static constexpr int kSubSteps = 4;
    neWorld* world = nullptr;

    void SetUp() override { Create(neWorldLimits(), V(0, -10, 0)); }
    void TearDown() override { neWorld::DestroyWorld(world); }

    void Create(const neWorldLimits& limits, const neV3& gravity, neAllocator* allocator = nullptr) {
        if (world) neWorld::DestroyWorld(world);
        world = neWorld::CreateWorld(&limits, allocator, &gravity);
        ASSERT_NE(world, nullptr);
    }
    TWorld* Engine() { return static_cast<TWorld*>(world); }
    static TConstraint* Record(neConstraint* j) { return static_cast<TConstraint*>(j); }
    static TRigidBody* Record(neRigidBody* b) { return static_cast<TRigidBody*>(b); }

    // A box of unit mass with the given sides at p.
    neRigidBody* Box(const neV3& p, const neV3& sides = V(1, 1, 1)) {
        neRigidBody* b = world->CreateRigidBody();
        b->AddGeometry()->SetBoxSize(sides);
        b->UpdateBoundingInfo();
        b->SetMass(1.0f);
        b->SetInertiaTensor(neBoxInertiaTensor(sides, 1.0f));
        b->SetPos(p);
        return b;
    }
    // A frame at p with the given rotation angles (x, y, z).
    static neTransform Frame(const neV3& p, const neV3& angles = V(0, 0, 0)) {
        neTransform t;
        t.SetIdentity();
        t.rot.RotateXYZ(angles);
        t.pos = p;
        return t;
    }
    // A joint of the type between a and the world (b null) or b, placed by
    // one world frame and enabled.
    neConstraint* Join(neRigidBody* a, neRigidBody* b, const neTransform& frame, int32_t type = neConstraint::BALL) {
        neConstraint* j = b ? world->CreateJoint(a, b) : world->CreateJoint(a);
        if (!j) return nullptr;
        j->SetType(type);
        j->SetWorldFrame(frame);
        j->Enable(true);
        return j;
    }
    void Run(float seconds) {
        for (int s = 0; s < int(seconds / kFrame + 0.5f); ++s) world->Step(kFrame, kSubSteps);
    }
    // Kinetic plus potential energy of a body (gravity 10 along -y).
    static float Energy(neRigidBody* b) {
        const neV3 v = b->GetVelocity();
        return 0.5f * b->GetMass() * v.Dot(v) + 0.5f * b->GetAngularVelocity().Dot(b->GetAngularMomentum()) +
               b->GetMass() * 10.0f * b->GetPos().y;
    }
};

}  // namespace joint_test

/*
 * Checks how the world advances one rigid body: free fall under gravity, torque and damping, when
 * controller callbacks run and when their force takes effect, going idle and waking, gathered
 * versus immediate impulses, mass and inertia built from box geometries, and the slots of the
 * resting-contact cache. The fixture makes a world with the race limits and one rigid body, and
 * Run steps it one sub-step at a time while counting in subStep. ScriptedCallback reads that
 * counter through its clock pointer, so calledAt lists the 1-based sub-steps in which the engine
 * invoked it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core_test_util.h"

namespace {

class RigidDynamics : public testing::Test {
protected:
    WorldPtr world;
    TRigidBody* body = nullptr;
    // Advanced only by Run, not by direct world->Step calls; it is incremented before each step,
    // so a callback reading it sees 1 during the first sub-step.
    int subStep = 0;  // sub-steps run so far

    // Reassigning world destroys any previous world through WorldDeleter, so a test may call Make
    // again, as the idle-wake test does for each case, and gets a fresh body each time.
    void Make(neV3 gravity) {
        world = MakeWorld(RaceLimits(), gravity);
        body = world->CreateRigidBody(0);
    }
    // n single-sub-step world steps of dt each.
    void Run(int n, float dt) {
        for (int i = 0; i < n; ++i) {
            ++subStep;
            world->Step(dt, 1, nullptr);
        }
    }
};

// Bitwise comparison: unlike ==, it fails on any drift of even one unit in the last place and
// tells +0 from -0.
bool SameBits(const neV3& a, const neV3& b) {
    return std::memcmp(&a.x, &b.x, sizeof(float)) == 0 && std::memcmp(&a.y, &b.y, sizeof(float)) == 0 &&
           std::memcmp(&a.z, &b.z, sizeof(float)) == 0;
}

}  // namespace

// Worked case n = 3: M = 2, so y = -8 * (1/64)^2 * (2 + 2) = -0.0078125 and v = -8 * 2 / 64 =
// -0.25.
TEST_F(RigidDynamics, AFreeBodyFallsByTheIntegratorsExactFormula) {
    // No gravity acts in the very first sub-step (it is prepared at the end
    // of each advance); after N sub-steps with M = N - 1 of them under
    // gravity the body has fallen g dt^2 (M^2 / 2 + M) and moves at g M dt.
    const double g = 8.0, dt = 1.0 / 64;
    Make(neMakeV3(0, -8, 0));
    const int checkpoints[] = {1, 2, 3, 10, 50};
    int done = 0;
    // The checkpoints are cumulative, so only the sub-steps still missing are run.
    for (int n : checkpoints) {
        Run(n - done, float(dt));
        done = n;
        double M = n - 1;
        EXPECT_NEAR(body->Position().y, -g * dt * dt * (M * M / 2 + M), 1e-5) << n;
        EXPECT_NEAR(body->velocity.y, -g * M * dt, 1e-5) << n;
        EXPECT_EQ(body->Position().x, 0.0f);
    }
}

TEST_F(RigidDynamics, OneSubStepUnderGravityMovesByTheMidpointDistance) {
    Make(neMakeV3(0, -8, 0));
    Run(1, 0.01f);  // the body now carries its gravity force
    float y0 = body->Position().y;
    Run(1, 0.01f);
    EXPECT_FLOAT_EQ(body->acceleration.y, -8.0f);
    EXPECT_FLOAT_EQ(body->velocity.y, -0.08f);
    EXPECT_NEAR(body->Position().y - y0, -0.0012f, 1e-7f);
}

// The inertia is diagonal (1, 2.5, 4) and L lies along no principal axis, yet with no torque the
// momentum must match bit for bit after 10000 sub-steps while the orientation stays a unit
// quaternion.
TEST_F(RigidDynamics, TorqueFreeSpinKeepsItsAngularMomentumExactly) {
    Make(neMakeV3(0, 0, 0));
    neM3 I;
    I.SetZero();
    I.M[0].x = 1.0f;
    I.M[1].y = 2.5f;
    I.M[2].z = 4.0f;
    body->SetInertiaTensor(I);
    body->UpdateDerived();
    const neV3 L = neMakeV3(0.3f, 1.7f, -0.4f);
    body->SetAngularMomentum(L);
    for (int i = 0; i < 10000; ++i) world->Step(0.01f, 1, nullptr);
    EXPECT_TRUE(SameBits(body->state.angularMomentum, L));
    const neQuaternion& q = body->state.orientation;
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-6f);
    EXPECT_GT(std::fabs(q.w - 1.0f), 1e-3f);  // it did turn
}

// Unlike gravity, the torque acts from the first sub-step: 16 * (1/32) = 0.5 s gives Lx = 0.5 * 2
// = 1.0 and Lz = 0.5 * -0.5 = -0.25.
TEST_F(RigidDynamics, AConstantTorqueAddsToTheMomentumEverySubStep) {
    Make(neMakeV3(0, 0, 0));
    body->userTorque = neMakeV3(2.0f, 0, -0.5f);
    const float dt = 1.0f / 32;
    Run(16, dt);
    EXPECT_FLOAT_EQ(body->state.angularMomentum.x, 16 * dt * 2.0f);
    EXPECT_FLOAT_EQ(body->state.angularMomentum.z, 16 * dt * -0.5f);
    EXPECT_EQ(body->state.angularMomentum.y, 0.0f);
}

// The factors apply per sub-step and do not depend on dt: linear 0.1 keeps 0.9 of the speed and
// angular 0.25 keeps 0.75 of the momentum, so after two sub-steps the speed is 2 * 0.81 = 1.62 and
// the spin 0.5625.
TEST_F(RigidDynamics, DampingShrinksVelocityAndMomentumByItsFactorEachSubStep) {
    Make(neMakeV3(0, 0, 0));
    body->linearDamping = 0.1f;
    body->angularDamping = 0.25f;
    body->velocity = neMakeV3(2, 0, 0);
    body->UpdateDerived();
    body->SetAngularMomentum(neMakeV3(0, 1, 0));
    float speed = 2.0f, spin = 1.0f;
    for (int i = 0; i < 5; ++i) {
        Run(1, 0.01f);
        speed *= 0.9f;
        spin *= 0.75f;
        EXPECT_FLOAT_EQ(body->velocity.x, speed) << i;
        EXPECT_FLOAT_EQ(body->state.angularMomentum.y, spin) << i;
    }
}

// A period p makes the callback run in each sub-step that is a multiple of p + 1, counting from 1;
// p = 0 means every sub-step, and p = 5 over 12 sub-steps gives 6 and 12.
TEST_F(RigidDynamics, ControllersFireEveryPeriodPlusOneSubSteps) {
    Make(neMakeV3(0, 0, 0));
    struct Case {
        int period;
        std::vector<int> calls;  // the sub-steps (1-based) in which the callback runs
    } cases[] = {
        {0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {1, {2, 4, 6, 8, 10, 12}},
        {2, {3, 6, 9, 12}},
        {5, {6, 12}},
    };
    // Sized once, so the callbacks' addresses handed to AddController do not move.
    std::vector<ScriptedCallback> callbacks(4);
    for (size_t i = 0; i < 4; ++i) {
        callbacks[i].clock = &subStep;
        ASSERT_NE(body->AddController(&callbacks[i], cases[i].period), nullptr);
    }
    Run(12, 0.01f);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(callbacks[i].calledAt, cases[i].calls) << "period " << cases[i].period;
}

// A force a callback sets in sub-step 1 is stored in controllerForce but first changes the motion
// in sub-step 2: with the unit mass the expected values imply, v = 4 * 0.5 = 2 and Lx = 1 * 0.5 =
// 0.5.
TEST_F(RigidDynamics, ACallbacksForceActsFromTheNextSubStep) {
    Make(neMakeV3(0, 0, 0));
    ScriptedCallback cb;
    cb.force = neMakeV3(0, 0, 4.0f);
    cb.torque = neMakeV3(1.0f, 0, 0);
    body->AddController(&cb, 0);
    Run(1, 0.5f);
    EXPECT_EQ(cb.calls, 1);
    EXPECT_EQ(body->velocity.z, 0.0f);
    EXPECT_EQ(body->state.angularMomentum.x, 0.0f);
    EXPECT_EQ(body->controllerForce.z, 4.0f);
    Run(1, 0.5f);
    EXPECT_FLOAT_EQ(body->velocity.z, 2.0f);
    EXPECT_FLOAT_EQ(body->state.angularMomentum.x, 0.5f);
}

// AddController accepts a null callback and still returns the controller, whose force the test
// sets directly; two sub-steps of 0.5 give v = 1 * 0.5, one sub-step's worth, matching the delay
// shown above.
TEST_F(RigidDynamics, ANullCallbackIsSkippedButItsForceStillActs) {
    Make(neMakeV3(0, 0, 0));
    TController* c = body->AddController(nullptr, 0);
    ASSERT_NE(c, nullptr);
    c->force = neMakeV3(1, 0, 0);
    Run(2, 0.5f);
    EXPECT_FLOAT_EQ(body->velocity.x, 0.5f);
}

// Both +1e-6 and -1e-6 wake the body while 9e-7 does not, for force and for torque alike; neIsZero
// in the math tests shows the same boundary.
TEST_F(RigidDynamics, AnIdleBodyWakesOnlyForAControllerForceOfAMillionthOrMore) {
    struct Case {
        float force;
        bool wakes;
    } cases[] = {{1e-7f, false}, {9e-7f, false}, {1e-6f, true}, {-1e-6f, true}, {0.5f, true}};
    for (const Case& c : cases) {
        for (int torque = 0; torque < 2; ++torque) {
            Make(neMakeV3(0, -8, 0));
            ScriptedCallback cb;
            (torque ? cb.torque : cb.force) = neMakeV3(c.force, c.force, c.force);
            body->AddController(&cb, 0);
            body->BecomeIdle();
            const neV3 start = body->Position();
            Run(5, 0.01f);
            // Five sub-steps but only four calls are required, so one sub-step may pass without
            // the callback.
            EXPECT_GE(cb.calls, 4) << "the idle body's controller still runs";
            // restState reads 1 for an idle body and 0 for an awake one.
            EXPECT_EQ(body->restState, c.wakes ? 0 : 1) << c.force << (torque ? " torque" : " force");
            // A body that stays idle is not moved, gets no gravity force prepared and is counted
            // once in the world's lowEnergyCount.
            if (!c.wakes) {
                EXPECT_EQ(body->Position().y, start.y);
                EXPECT_EQ(body->gravityForce.y, 0.0f);
                EXPECT_EQ(world->lowEnergyCount, 1);
            }
        }
    }
}

// BecomeIdle zeroes the velocity gained while falling; a position written afterwards is kept
// exactly through three sub-steps under gravity.
TEST_F(RigidDynamics, AnIdleBodyIsNotAdvancedAndWakesWhenItMovesFastEnough) {
    Make(neMakeV3(0, -8, 0));
    Run(3, 0.01f);
    body->BecomeIdle();
    EXPECT_EQ(body->velocity.y, 0.0f);
    // Position() returns a reference, so Set writes the stored position.
    body->Position().Set(1, 2, 3);
    Run(3, 0.01f);
    EXPECT_EQ(body->Position().y, 2.0f);
    EXPECT_EQ(body->restState, 1);
    // A velocity whose energy reaches the rest threshold wakes it.
    body->velocity = neMakeV3(1.0f, 0, 0);
    Run(1, 0.01f);
    EXPECT_EQ(body->restState, 0);
    EXPECT_GT(body->Position().x, 1.0f);
}

// stillCount grows by one per quiet sub-step (5 after 5) and returns to 0 once the current speed
// and the history mean are too high.
TEST_F(RigidDynamics, AnAwakeSlowBodyCountsItsQuietSubSteps) {
    Make(neMakeV3(0, 0, 0));
    Run(5, 0.01f);
    EXPECT_EQ(body->stillCount, 5);
    body->velocity = neMakeV3(3, 0, 0);  // too fast, and its ten-step mean too
    for (auto& v : body->restingCache.velocityHistory) v = neMakeV3(5, 0, 0);
    Run(1, 0.01f);
    EXPECT_EQ(body->stillCount, 0);
    // A body without stacking support never goes idle by itself.
    body->velocity.SetZero();
    for (auto& v : body->restingCache.velocityHistory) v.SetZero();
    Run(200, 0.01f);
    EXPECT_EQ(body->restState, 0);
    EXPECT_GT(body->stillCount, 100);
}

// With mass 2, the impulse (0,4,0) at r = (1,0,0) gives dv = 4 / 2 = 2 and r x J = (0,0,4);
// angularVelocity.z = 4 then implies a unit inverse inertia about z.
TEST_F(RigidDynamics, ImpulsesChangeVelocityAndMomentumOrAreGatheredDuringThePushPass) {
    Make(neMakeV3(0, 0, 0));
    body->SetMass(2.0f);
    body->UpdateDerived();
    body->ApplyCollisionImpulse(neMakeV3(0, 4, 0), neMakeV3(1, 0, 0), 1);
    EXPECT_FLOAT_EQ(body->velocity.y, 2.0f);
    EXPECT_FLOAT_EQ(body->state.angularMomentum.z, 4.0f);
    EXPECT_FLOAT_EQ(body->angularVelocity.z, 4.0f);

    // With the world's solverPass at 1, impulses are not applied at once: they are summed with a
    // count, and the two averaged calls add the mean and reset the count.
    world->solverPass = 1;
    body->ApplyCollisionImpulse(neMakeV3(0, 4, 0), neMakeV3(1, 0, 0), 2);
    body->ApplyCollisionImpulse(neMakeV3(0, 8, 0), neMakeV3(0, 0, 0), 2);
    EXPECT_FLOAT_EQ(body->velocity.y, 2.0f);
    EXPECT_EQ(body->linearImpulseCount, 2);
    body->ApplyAveragedLinearImpulse();
    body->ApplyAveragedAngularImpulse();
    EXPECT_FLOAT_EQ(body->velocity.y, 2.0f + 3.0f);        // mean of 2 and 4
    EXPECT_FLOAT_EQ(body->state.angularMomentum.z, 6.0f);  // mean of 4 and 0
    EXPECT_EQ(body->linearImpulseCount, 0);

    // Omega is now (0,0,6) and the linear velocity (0,5,0) has no x part, so v.x comes from omega
    // x r alone.
    neV3 v;
    body->VelocityAtPoint(v, neMakeV3(0, 1, 0));
    EXPECT_FLOAT_EQ(v.x, -6.0f);  // omega x r
    TAnimatedBody* a = world->CreateAnimatedBody();
    VelocityAtPoint(a, v, neMakeV3(1, 1, 1));
    EXPECT_EQ(v.x, 0.0f);
}

// A unit box has mass 1 at the default density and Ixx = (1 + 1) / 12 = 1/6, hence an inverse of
// 6.
TEST_F(RigidDynamics, MassAndInertiaComeFromTheBoxGeometries) {
    Make(neMakeV3(0, 0, 0));
    body->AddGeometry();  // a unit box
    body->UpdateMassAndInertia();
    EXPECT_FLOAT_EQ(body->mass, 1.0f);
    EXPECT_NEAR(body->inertiaBody.M[0].x, 1.0f / 6, 1e-6f);
    EXPECT_NEAR(body->inverseInertiaBody.M[2].z, 6.0f, 1e-4f);

    // Two unit boxes at x = +-1: mass 2, centre at the origin, Iyy and Izz
    // carry the parallel-axis terms.
    TRigidBody* pair = world->CreateRigidBody(0);
    neTransform t;
    t.SetIdentity();
    for (float x : {-1.0f, 1.0f}) {
        t.pos.x = x;
        pair->AddGeometry()->SetTransform(t);
    }
    pair->UpdateMassAndInertia();
    EXPECT_FLOAT_EQ(pair->mass, 2.0f);
    EXPECT_FLOAT_EQ(pair->inverseMass, 0.5f);
    EXPECT_NEAR(pair->inertiaBody.M[0].x, 2.0f / 6, 1e-5f);
    EXPECT_NEAR(pair->inertiaBody.M[1].y, 2.0f / 6 + 2, 1e-5f);
    EXPECT_NEAR(pair->inertiaBody.M[2].z, 2.0f / 6 + 2, 1e-5f);

    // One box offset alone: the tensor is moved back to its centre of mass.
    TRigidBody* off = world->CreateRigidBody(0);
    // Both boxes sit at (1,2,0), so the centre of mass is there too: about it the product term Ixy
    // is zero and Ixx stays 2/6, without the 2 * 2^2 = 8 a y offset would add.
    t.pos.Set(1, 2, 0);
    off->AddGeometry()->SetTransform(t);
    off->AddGeometry()->SetTransform(t);
    off->UpdateMassAndInertia();
    EXPECT_NEAR(off->inertiaBody.M[1].x, 0.0f, 1e-5f);
    EXPECT_NEAR(off->inertiaBody.M[0].x, 2.0f / 6, 1e-5f);

    // Density comes from each geometry's material.
    world->SetMaterial(7, 0.5f, 0.4f, 3.0f);
    TRigidBody* dense = world->CreateRigidBody(0);
    dense->AddGeometry()->SetMaterialIndex(7);
    dense->UpdateMassAndInertia();
    EXPECT_FLOAT_EQ(dense->mass, 3.0f);
}

// Zero, negative, infinite and NaN masses leave both mass and inverseMass as they were, 4 and
// 0.25.
TEST_F(RigidDynamics, MassesThatAreNotPositiveAndFiniteAreIgnored) {
    Make(neMakeV3(0, 0, 0));
    body->SetMass(4.0f);
    for (float bad : {0.0f, -1.0f, INFINITY, NAN}) {
        body->SetMass(bad);
        EXPECT_EQ(body->mass, 4.0f);
        EXPECT_EQ(body->inverseMass, 0.25f);
    }
    // A body whose geometries have no mass keeps its mass and inertia.
    body->AddGeometry()->SetSphere(1.0f);
    neM3 before = body->inverseInertiaBody;
    body->UpdateMassAndInertia();
    EXPECT_EQ(body->mass, 4.0f);
    EXPECT_EQ(body->inverseInertiaBody.M[0].x, before.M[0].x);
    // A singular tensor keeps the previous inverse.
    neM3 flat;
    flat.SetZero();
    flat.M[0].x = 1.0f;
    body->SetInertiaTensor(flat);
    EXPECT_EQ(body->inverseInertiaBody.M[1].y, before.M[1].y);
}

// The third argument is the axis used when the vectors are opposite: x to -x becomes a half turn
// about y, q = (0,1,0,0).
TEST_F(RigidDynamics, RotationBetweenTwoVectors) {
    neQuaternion q;
    neRotationBetween(q, neMakeV3(1, 0, 0), neMakeV3(1, 0, 0), neMakeV3(0, 1, 0));
    EXPECT_EQ(q.w, 1.0f);
    neRotationBetween(q, neMakeV3(1, 0, 0), neMakeV3(-1, 0, 0), neMakeV3(0, 1, 0));
    EXPECT_NEAR(q.y, 1.0f, 1e-6f);
    EXPECT_NEAR(q.w, 0.0f, 1e-6f);
    neRotationBetween(q, neMakeV3(1, 0, 0), neMakeV3(0, 1, 0), neMakeV3(0, 0, 1));
    neV3 turned = q.ToMatrix() * neMakeV3(1, 0, 0);
    EXPECT_NEAR(turned.y, 1.0f, 1e-6f);
}

// Slots fill from the last free one down; a later contact replaces a slot whose point lies within
// 0.05, otherwise the one with the smallest linkDepth.
TEST_F(RigidDynamics, RestingSupportsReplaceTheCloseOrTheShallowestSlot) {
    Make(neMakeV3(0, -8, 0));
    // Value-initialised, so partner stays null for the first five contacts.
    TRestingContact s{};
    auto add = [&](float x, float depth) {
        s.localPoint = neMakeV3(x, 0, 0);
        s.linkDepth = depth;
        body->AddRestingContact(s);
    };
    add(0.0f, 0.3f);
    add(1.0f, 0.1f);
    add(2.0f, 0.2f);
    const TRestingContact* slots = body->restingCache.slots;
    EXPECT_EQ(slots[0].localPoint.x, 2.0f);  // the last free slot is taken first
    EXPECT_EQ(slots[2].localPoint.x, 0.0f);
    add(1.04f, 0.5f);  // within 0.05 of the point at 1
    EXPECT_EQ(slots[1].localPoint.x, 1.04f);
    EXPECT_EQ(slots[1].linkDepth, 0.5f);
    add(5.0f, 0.9f);  // no close point: the smallest depth (0.2, slot 0) goes
    EXPECT_EQ(slots[0].localPoint.x, 5.0f);
    EXPECT_EQ(slots[0].inUse, 1);
    s.partner = &world->staticBody;
    // The depths are now 0.9, 0.5 and 0.3, so slot 2 is replaced; a partner of the world's
    // staticBody marks the slot with inUse 2 instead of 1.
    add(7.0f, 0.9f);
    EXPECT_EQ(slots[2].inUse, 2);  // replaced 0.3; partner animated
}

// Rest tests: when a moving body counts as still, the sub-step at which a
// still body on its supports goes idle, the balance over the supports, the
// rest pose that must hold for a stack to sleep, and what wakes a sleeper.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "physics/world/rigid_body.h"
#include "physics/world/world.h"
#include "tests/physics/physics_expect.h"
#include "tests/physics/rest/rest_fixture.h"

namespace {

using namespace rest_test;
using physics_test::ExpectNear;

struct RestTests : RestWorld {
    // A box resting on the static ground on three supports, with gravity's
    // force on it as the step would have it.
    TRigidBody* RestingBox(int supports = 3) {
        TRigidBody* box = Box(V(0, 0.5f, 0));
        box->LinkStack(Support(box, kFeet[0], 0.0f));
        for (int i = 0; i < supports; ++i) Put(box, i, Support(box, kFeet[i], 0.0f));
        box->BuildRestingContactRecords(1);
        world->contactRows.Clear();
        box->totalForce = V(0, -10, 0);
        return box;
    }
};

}  // namespace

TEST_F(RestTests, StillnessWeighsSpeedsThenTenStepAveragesAcrossGravity) {
    struct Case {
        const char* what;
        neV3 velocity, angular;          // now
        neV3 meanVelocity, meanAngular;  // every history slot
        bool still;
    } cases[] = {
        {"slow now", V(0.5f, 0.5f, 0), V(0.5f, 0.5f, 0), V(9, 9, 9), V(9, 9, 9), true},
        {"fast but falling straight on average", V(0, -3, 0), V(0, 0, 0), V(std::sqrt(1.5f), -4, 0), V(0, 0, 0), true},
        {"drifting sideways on average", V(0, -3, 0), V(0, 0, 0), V(std::sqrt(2.5f), -4, 0), V(0, 0, 0), false},
        {"rising on average", V(0, 3, 0), V(0, 0, 0), V(0, 1.5f, 0), V(0, 0, 0), false},
        {"spinning on average", V(0, -3, 0), V(0, 0, 0), V(0, 0, 0), V(1.1f, 0, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TRigidBody* box = Box(V(0, 5, 0));
        box->velocity = c.velocity;
        box->angularVelocity = c.angular;
        for (int i = 0; i < 10; ++i) {
            box->restingCache.velocityHistory[i] = c.meanVelocity;
            box->restingCache.angularVelocityHistory[i] = c.meanAngular;
        }
        box->stillCount = 5;
        box->CheckRest();
        EXPECT_EQ(box->stillCount, c.still ? 6 : 0);
        EXPECT_EQ(box->restState, 0) << "no supports: never idle here";
        world->FreeBody(box);
    }
}

TEST_F(RestTests, AStillBodyGoesIdleAfterElevenQuietStepsOnThreeSupportsAndAHundredAndOneOnAnEdge) {
    struct Case {
        int supports;
        int idleAt;
    } cases[] = {{3, 11}, {2, 101}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.supports);
        TRigidBody* box = RestingBox(c.supports);
        if (c.supports == 2) {
            // Balanced on an edge straight under the centre.
            box->ClearRestingContacts();
            Put(box, 0, Support(box, V(-0.4f, -0.5f, 0), 0.0f));
            Put(box, 1, Support(box, V(0.4f, -0.5f, 0.003f), 0.0f));
            box->BuildRestingContactRecords(1);
            world->contactRows.Clear();
        }
        int idleAt = 0;
        for (int step = 1; step <= 120 && !idleAt; ++step) {
            box->CheckRest();
            if (box->restState == 1) idleAt = step;
        }
        EXPECT_EQ(idleAt, c.idleAt);
        world->FreeBody(box);
    }
}

TEST_F(RestTests, BalanceOverTheSupportsGrownByATenth) {
    struct Case {
        const char* what;
        neV3 force;
        neV3 shift;  // of the supports under the centre
        int balance;
    } cases[] = {
        {"centre over the feet", V(0, -10, 0), V(0, 0, 0), 3},
        // The feet's edge at z = -0.4 lies at -0.4267 once the triangle is
        // grown by a tenth about its centroid (z = -0.1333).
        {"just inside the grown triangle", V(0, -10, 0), V(0, 0, 0.42f), 3},
        {"just outside the grown triangle", V(0, -10, 0), V(0, 0, 0.43f), 0},
        {"no force at all", V(0, 0, 0), V(0, 0, 5), 3},
        // A slanted force, the feet moved under where its line meets the
        // ground: the resting friction of 0.6 holds 0.5 and not 0.7.
        {"pushed sideways within friction", V(5, -10, 0), V(0.25f, 0, 0), 3},
        {"pushed sideways beyond friction", V(7, -10, 0), V(0.35f, 0, 0), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TRigidBody* box = RestingBox();
        for (TRestingContact& slot : box->restingCache.slots) slot.worldPoint += c.shift;
        box->totalForce = c.force;
        EXPECT_EQ(box->TestBalance(), c.balance);
        world->FreeBody(box);
    }
}

TEST_F(RestTests, TheRestPoseHoldsAfterSixtyStepsWithinItsRates) {
    // dt 0.01: the rates are over 0.6 s.
    struct Case {
        const char* what;
        int steps;
        neV3 moved;
        float turned;  // about y, radians
        bool sameTurnNegated;
        bool holds;
    } cases[] = {
        {"too soon", 59, V(0, 0, 0), 0.0f, false, false},
        {"still", 60, V(0, 0, 0), 0.0f, false, true},
        {"drifted 0.1", 60, V(0.1f, 0, 0), 0.0f, false, true},
        {"drifted 0.15", 60, V(0.15f, 0, 0), 0.0f, false, false},
        {"turned 0.1 rad", 60, V(0, 0, 0), 0.1f, false, true},
        {"the same orientation with the opposite sign", 60, V(0, 0, 0), 0.0f, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TRigidBody* box = Box(V(0, 0.5f, 0));
        box->stepsSinceRestPose = c.steps;
        box->Position() += c.moved;
        float h = c.turned * 0.5f;
        box->state.orientation = neMakeQuaternion(0, std::sin(h), 0, std::cos(h));
        if (c.sameTurnNegated) box->state.orientation = -1.0f * box->state.orientation;
        box->UpdateDerived();
        EXPECT_EQ(box->CheckRestPoseHolds(), c.holds ? 1 : 0);
        if (!c.holds && c.steps >= 60) {
            EXPECT_EQ(box->stepsSinceRestPose, 0) << "the pose is recorded again";
        }
        world->FreeBody(box);
    }
}

TEST_F(RestTests, ASleepingBoxStaysBitIdenticalAndOnlyAForceOfAtLeastOneMillionthWakesIt) {
    physics_test::TerrainMesh ground = physics_test::GridMesh(2, 10.0f, [](float, float) { return 0.0f; });
    neTerrainMesh mesh = ground.Describe();
    static_cast<neWorld*>(world)->SetTerrain(&mesh);
    struct Push : neControllerCallback {
        float force = 0.0f;
        void OnControllerStep(neBodyController* c) override { c->SetControllerForce(V(force, 0, 0)); }
    } push;
    TRigidBody* box = Box(V(10, 0.5f, 10));
    box->AddGeometry()->SetBoxSize(1, 1, 1);
    box->UpdateBoundingInfo();
    box->AddController(&push, 0);
    for (int s = 0; s < 100 && box->restState != 1; ++s) world->Step(0.04f, 4, nullptr);
    ASSERT_EQ(box->restState, 1);

    TRigidBodyState before = box->state;
    neV3 velocityBefore = box->velocity;
    for (int s = 0; s < 20; ++s) world->Step(0.04f, 4, nullptr);
    EXPECT_EQ(std::memcmp(&before, &box->state, sizeof before), 0);
    EXPECT_EQ(std::memcmp(&velocityBefore, &box->velocity, sizeof velocityBefore), 0);

    // An idle body keeps the controller sums it fell asleep with, so the
    // callback's new force is seen only once the body runs its controllers:
    // give the sums directly, as a controller that fired would leave them.
    box->controllerForce = V(1e-7f, 1e-7f, 1e-7f);
    world->Step(0.04f, 4, nullptr);
    EXPECT_EQ(box->restState, 1) << "1e-7 does not wake";
    box->controllerForce = V(1e-5f, 0, 0);
    world->Step(0.04f, 1, nullptr);
    EXPECT_EQ(box->restState, 0) << "1e-5 wakes";
}

TEST_F(RestTests, MotionEnergyCountsFromTheRestThresholdOn) {
    // The world's threshold is 1 (squared speeds).
    struct Case {
        neV3 velocity, angular;
        int energy;
    } cases[] = {
        {V(0, 0, 0), V(0, 0, 0), 0},
        {V(0.5f, 0.5f, 0), V(0.2f, 0, 0.2f), 0},  // 0.5 + 0.08
        {V(0.5f, 0.5f, 0), V(0.5f, 0.5f, 0), 1},  // exactly 1
        {V(0, -3, 0), V(0, 0, 0), 1},
        {V(0, 0, 0), V(0, 2, 0), 1},
    };
    TRigidBody* box = Box(V(0, 5, 0));
    for (const Case& c : cases) {
        box->velocity = c.velocity;
        box->angularVelocity = c.angular;
        EXPECT_EQ(box->HasMotionEnergy(), c.energy) << c.velocity.x << " " << c.angular.x;
    }
}

TEST_F(RestTests, TheSimpleTestSleepsABodySlowForFiftyOneStepsThatNoForceKeepsAccelerating) {
    // Speed = |v| + |w| * bounding radius (0.5 here), against the sleeping
    // threshold 0.2; the velocity changes are those the force preparation
    // writes, one per step.
    struct Case {
        const char* what;
        neV3 velocity, angular;
        bool gravity;
        int idleAt;  // 0: never within 60 checks
    } cases[] = {
        {"floating still", V(0, 0, 0), V(0, 0, 0), false, 51},
        {"drifting slowly", V(0.19f, 0, 0), V(0, 0, 0), false, 51},
        {"drifting and spinning", V(0.1f, 0, 0), V(0, 0.25f, 0), false, 0},  // 0.1 + 0.125
        {"spinning too slowly to count", V(0, 0, 0), V(0, 0.0009f, 0), false, 51},
        {"still under gravity's pull", V(0, 0, 0), V(0, 0, 0), true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TRigidBody* box = Box(V(0, 5, 0));
        box->boundingRadius = 0.5f;
        box->GravityEnable(c.gravity ? 1 : 0);
        box->ApplyGravityAndControllers();
        for (int step = 0; step < 10; ++step) {
            world->stepCount = step;
            box->totalForce = box->totalTorque = V(0, 0, 0);
            box->PrepareStep(world->subStepTime);
        }
        int idleAt = 0;
        for (int check = 1; check <= 60 && !idleAt; ++check) {
            box->velocity = c.velocity;
            box->angularVelocity = c.angular;
            box->CheckRestSimple();
            if (box->restState == 1) idleAt = check;
        }
        EXPECT_EQ(idleAt, c.idleAt);
        if (idleAt) ExpectNear(box->velocity, V(0, 0, 0), 0.0f);
        if (c.gravity) {
            EXPECT_GT(box->stillCount, 51) << "still, only held awake by the pull";
        }
        world->FreeBody(box);
    }
}

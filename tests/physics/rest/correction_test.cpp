// Position correction of resting contacts: how deep an overlap must be to
// be corrected, how the correction is shared between a body and its rigid
// support and between shifting and turning, and the cases that must move
// nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "physics/world/rigid_body.h"
#include "physics/world/world.h"
#include "tests/physics/physics_expect.h"
#include "tests/physics/rest/rest_fixture.h"

namespace {

using namespace rest_test;
using physics_test::ExpectNear;

struct Correction : RestWorld {
    bool Unturned(TRigidBody* b) { return std::fabs(b->state.orientation.w) > 1.0f - 1e-7f; }
};

}  // namespace

TEST_F(Correction, AnOverlapUnderTheCentreLiftsTheBodyByEightyPercentFromFiveThousandthsOn) {
    struct Case {
        float overlap;
        float lift;
    } cases[] = {{0.0049f, 0.0f}, {0.005f, 0.004f}, {0.01f, 0.008f}, {0.1f, 0.08f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overlap);
        TRigidBody* box = Box(V(0, 0.5f, 0));
        Put(box, 0, Support(box, V(0, -0.5f, 0), -c.overlap));
        box->DepenetrateRestingContacts();
        EXPECT_NEAR(box->Position().y - 0.5f, c.lift, 1e-6f);
        ExpectNear(V(box->Position().x, 0, box->Position().z), V(0, 0, 0), 0.0f);
        EXPECT_TRUE(Unturned(box));
        world->FreeBody(box);
    }
}

TEST_F(Correction, EqualBoxesShareTheOverlapTheUpperRisingFortyPercentTheLowerSinkingFive) {
    TRigidBody* lower = Box(V(0, 0.5f, 0));
    TRigidBody* upper = Box(V(0, 1.49f, 0));
    TRestingContact s = Support(upper, V(0, -0.5f, 0), -0.01f, lower);
    s.partnerLocalPoint = V(0, 0.5f, 0);
    Put(upper, 0, s);
    upper->DepenetrateRestingContacts();
    EXPECT_NEAR(upper->Position().y, 1.49f + 0.004f, 1e-6f);
    EXPECT_NEAR(lower->Position().y, 0.5f - 0.0005f, 1e-6f);
    EXPECT_TRUE(Unturned(upper));
    EXPECT_TRUE(Unturned(lower));
}

TEST_F(Correction, AnOffCentreOverlapTurnsAndShiftsTheBodyOutOfIt) {
    TRigidBody* box = Box(V(0, 0.5f, 0));
    const neV3 corner = V(0.5f, -0.5f, 0.5f);
    Put(box, 0, Support(box, corner, -0.02f));
    box->DepenetrateRestingContacts();
    EXPECT_FALSE(Unturned(box));
    box->restingCache.slots[0].Update();
    EXPECT_GT(box->restingCache.slots[0].separation, -0.02f * 0.5f) << "most of the overlap is gone";
    EXPECT_LT(box->restingCache.slots[0].separation, 0.0f) << "and no more than the overlap";
}

TEST_F(Correction, NothingMovesWithoutMobilityOrWhenTheSupportIsGone) {
    // Neither side can move (no inverse mass, no inverse inertia): no share
    // for anyone, and no division by zero.
    TRigidBody* stuck = Box(V(0, 0.5f, 0));
    stuck->inverseMass = 0.0f;
    stuck->inverseInertiaBody.SetZero();
    stuck->UpdateDerived();
    Put(stuck, 0, Support(stuck, V(0, -0.5f, 0), -0.05f));
    stuck->DepenetrateRestingContacts();
    ExpectNear(stuck->Position(), V(0, 0.5f, 0), 0.0f);
    EXPECT_TRUE(Unturned(stuck));

    // A support whose partner was freed is cleared, not corrected.
    TRigidBody* lower = Box(V(5, 0.5f, 0));
    TRigidBody* upper = Box(V(5, 1.45f, 0));
    Put(upper, 0, Support(upper, V(0, -0.5f, 0), -0.05f, lower));
    world->FreeBody(lower);
    upper->DepenetrateRestingContacts();
    EXPECT_EQ(upper->restingCache.slots[0].inUse, 0);
    EXPECT_EQ(upper->restingCache.slots[0].partner, nullptr);
    ExpectNear(upper->Position(), V(5, 1.45f, 0), 0.0f);
}

TEST_F(Correction, TurningAPointTowardAnotherTurnsAboutTheCentre) {
    TRigidBody* box = Box(V(1, 2, 3));
    // On the same ray from the centre: nothing to turn.
    box->RotatePointToward(V(2, 2, 3), V(3, 2, 3));
    EXPECT_TRUE(Unturned(box));
    // A quarter turn carries +x to +y.
    box->RotatePointToward(V(2, 2, 3), V(1, 3, 3));
    ExpectNear(box->Rotation() * V(1, 0, 0), V(0, 1, 0), 1e-5f);
    ExpectNear(box->Position(), V(1, 2, 3), 0.0f);
}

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
    box->RotatePointToward(V(2, 2, 3), V(3, 2, 3), 1, 0);
    EXPECT_TRUE(Unturned(box));
    // A quarter turn carries +x to +y.
    box->RotatePointToward(V(2, 2, 3), V(1, 3, 3), 1, 0);
    ExpectNear(box->Rotation() * V(1, 0, 0), V(0, 1, 0), 1e-5f);
    ExpectNear(box->Position(), V(1, 2, 3), 0.0f);
}

TEST_F(Correction, GatheredCorrectionsMoveNothingAndHoldWhatApplyingWouldHaveDone) {
    // Equal boxes, overlap 0.01 on the line through both centres: the shares
    // of the applied case (up 40 %, down 5 %) go into the accumulators.
    TRigidBody* lower = Box(V(0, 0.5f, 0));
    TRigidBody* upper = Box(V(0, 1.49f, 0));
    TRestingContact s = Support(upper, V(0, -0.5f, 0), -0.01f, lower);
    Put(upper, 0, s);
    upper->restingCache.slots[0].Update();
    upper->ResolveRestingPenetration(0, 1, 0);
    ExpectNear(upper->Position(), V(0, 1.49f, 0), 0.0f);
    ExpectNear(lower->Position(), V(0, 0.5f, 0), 0.0f);
    ExpectNear(upper->correction.shift, V(0, 0.004f, 0), 1e-6f);
    ExpectNear(lower->correction.shift, V(0, -0.0005f, 0), 1e-6f);
    EXPECT_EQ(upper->correction.shiftCount, 1);
    EXPECT_EQ(lower->correction.shiftCount, 1);
    EXPECT_EQ(upper->correction.turnCount, 0) << "nothing to turn on the line through the centre";
    EXPECT_EQ(upper->secondCorrection.shiftCount, 0);

    // Off centre: the gathered turn is the turn the applied correction makes.
    TRigidBody* gathered = Box(V(5, 0.5f, 0));
    TRigidBody* applied = Box(V(5, 0.5f, 0));
    const neV3 corner = V(0.5f, -0.5f, 0.5f);
    for (TRigidBody* b : {gathered, applied}) {
        Put(b, 0, Support(b, corner, -0.02f));
        b->restingCache.slots[0].Update();
    }
    const neQuaternion before = gathered->state.orientation;
    gathered->ResolveRestingPenetration(0, 1, 0);
    applied->ResolveRestingPenetration(0, 1, 1);
    EXPECT_TRUE(Unturned(gathered));
    ExpectNear(gathered->Position(), V(5, 0.5f, 0), 0.0f);
    ASSERT_EQ(gathered->correction.turnCount, 1);
    neQuaternion turned = gathered->correction.turn * before;
    EXPECT_NEAR(turned.x, applied->state.orientation.x, 1e-6f);
    EXPECT_NEAR(turned.y, applied->state.orientation.y, 1e-6f);
    EXPECT_NEAR(turned.z, applied->state.orientation.z, 1e-6f);
    EXPECT_NEAR(turned.w, applied->state.orientation.w, 1e-6f);
    EXPECT_EQ(gathered->correction.shiftCount, 1);
    EXPECT_GT(gathered->correction.shift.y, 0.0f) << "the shift lifts it out";
}

TEST_F(Correction, ShiftsAndTurnsGoToTheBodyAtOnceOrIntoTheAccumulatorsAsAsked) {
    TRigidBody* box = Box(V(1, 2, 3));
    box->ShiftPosition(V(0, 0, 0), V(0.5f, 0, 0), 1, nullptr);
    ExpectNear(box->Position(), V(1.5f, 2, 3), 0.0f);
    box->Translate(-0.5f, 1.0f, 0.25f);
    ExpectNear(box->Position(), V(1, 3, 3.25f), 0.0f);
    EXPECT_EQ(box->correction.shiftCount, 0);

    TCorrectionAccumulator elsewhere;
    elsewhere.Clear();
    box->ShiftPosition(V(1, 1, 1), V(1, 1.25f, 1), 0, nullptr);
    box->ShiftPosition(V(0, 0, 0), V(0.5f, 0, 0), 0, &elsewhere);
    ExpectNear(box->Position(), V(1, 3, 3.25f), 0.0f);
    ExpectNear(box->correction.shift, V(0.5f, 0.25f, 0), 1e-7f);
    EXPECT_EQ(box->correction.shiftCount, 2);
    ExpectNear(elsewhere.shift, V(0.5f, 0, 0), 0.0f);
    EXPECT_EQ(elsewhere.shiftCount, 1);

    // Two quarter turns gathered about z, one of them also into the second
    // accumulator: a half turn and a quarter turn, the body unturned.
    const neV3 centre = box->Position();
    box->RotatePointToward(centre + V(1, 0, 0), centre + V(0, 1, 0), 0, 0);
    box->RotatePointToward(centre + V(0, 1, 0), centre + V(-1, 0, 0), 0, 1);
    EXPECT_TRUE(Unturned(box));
    EXPECT_EQ(box->correction.turnCount, 2);
    EXPECT_EQ(box->secondCorrection.turnCount, 1);
    ExpectNear(box->correction.turn.ToMatrix() * V(1, 0, 0), V(-1, 0, 0), 1e-5f);
    ExpectNear(box->secondCorrection.turn.ToMatrix() * V(0, 1, 0), V(-1, 0, 0), 1e-5f);

    // A freshly reset body has gathered nothing.
    world->FreeBody(box);
    TRigidBody* fresh = Box(V(0, 0, 0));
    EXPECT_EQ(fresh->correction.shiftCount + fresh->correction.turnCount, 0);
    EXPECT_EQ(fresh->correction.turn.w, 1.0f);
}

TEST_F(Correction, TheBoundedCorrectionTakesStackedOverlapsUpToTwoDeepAndSlidingToo) {
    struct Case {
        float overlap;
        bool stacked;
        float lift;
    } cases[] = {
        {0.004f, true, 0.0f}, {0.01f, true, 0.008f}, {2.0f, true, 1.6f}, {2.1f, true, 0.0f}, {0.01f, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.overlap << (c.stacked ? " stacked" : " alone"));
        TRigidBody* box = Box(V(0, 0.5f, 0));
        if (c.stacked) {
            ASSERT_EQ(box->CreateStackElementIn(&world->groundIsland), 1);
        }
        Put(box, 0, Support(box, V(0, -0.5f, 0), -c.overlap));
        box->DepenetrateRestingContactsBounded();
        EXPECT_NEAR(box->Position().y - 0.5f, c.lift, 1e-5f);
        EXPECT_TRUE(Unturned(box));
        world->FreeBody(box);
    }

    // A sunk foot that also slid 0.02 off its point of support is pulled
    // back by 80 % of the slide too, where the plain correction only lifts.
    TRigidBody* bounded = Box(V(0, 0.5f, 0));
    TRigidBody* plain = Box(V(4, 0.5f, 0));
    ASSERT_EQ(bounded->CreateStackElementIn(&world->groundIsland), 1);
    for (TRigidBody* b : {bounded, plain}) {
        TRestingContact s = Support(b, V(0, -0.5f, 0), -0.01f);
        s.partnerLocalPoint -= V(0.02f, 0, 0);
        Put(b, 0, s);
    }
    bounded->DepenetrateRestingContactsBounded();
    plain->DepenetrateRestingContacts();
    ExpectNear(bounded->Position(), V(-0.016f, 0.508f, 0), 1e-6f);
    ExpectNear(plain->Position(), V(4, 0.508f, 0), 1e-6f);

    // A support whose partner was freed is cleared, not corrected.
    TRigidBody* lower = Box(V(8, 0.5f, 0));
    TRigidBody* upper = Box(V(8, 1.45f, 0));
    ASSERT_EQ(upper->CreateStackElementIn(&world->groundIsland), 1);
    Put(upper, 0, Support(upper, V(0, -0.5f, 0), -0.05f, lower));
    world->FreeBody(lower);
    upper->DepenetrateRestingContactsBounded();
    EXPECT_EQ(upper->restingCache.slots[0].inUse, 0);
    ExpectNear(upper->Position(), V(8, 1.45f, 0), 0.0f);
}

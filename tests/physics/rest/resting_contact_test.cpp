// A body's supports: the rows built from them by separation, the refresh
// that drops supports that lifted, slid or turned over, supports that still
// touch, and supports whose partner is gone.
#include <gtest/gtest.h>

#include "physics/solver/contact_record.h"
#include "physics/world/rigid_body.h"
#include "physics/world/world.h"
#include "tests/physics/rest/rest_fixture.h"

namespace {

using namespace rest_test;

// A fixture that adds nothing to RestWorld, so each test here starts from the contact tests' world
// with unit boxes and supports written straight into their caches.
struct RestingRows : RestWorld {};

}  // namespace

// Every support in a case shares one separation. The cases show the builder keeps rows at full
// scale while touching or interpenetrating, scales them down as the gap opens (three supports at
// 0.005 give 0.125, one at 0.001 gives 0.729), and drops them all once the gap passes 0.01. The
// support configuration it counts is the number of supports less one.
TEST_F(RestingRows, SeparationDecidesTheRowsScaleAndTheSupportConfiguration) {
    struct Case {
        int slots;         // supports written, at kFeet[0..slots)
        float separation;  // of every support
        int supports;      // the builder's result
        int config;        // support configuration after it
        int rows;          // rows pushed
        float scale;       // of every row
    } cases[] = {
        {3, 0.0f, 3, 2, 3, 1.0f},     {3, -0.003f, 3, 2, 3, 1.0f}, {3, 0.005f, 3, 2, 3, 0.125f},
        {3, 0.0101f, 0, 0, 0, 0.0f},  {2, 0.0f, 2, 1, 2, 1.0f},    {1, -0.001f, 1, 0, 1, 1.0f},
        {1, 0.001f, 1, 0, 1, 0.729f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.slots << " supports at " << c.separation);
        TRigidBody* box = Box(V(0, 0.5f, 0));
        // Slots 0 to slots-1 are filled in order, so row r below lines up with foot kFeet[r].
        for (int i = 0; i < c.slots; ++i) Put(box, i, Support(box, kFeet[i], c.separation));
        world->contactRows.Clear();
        // The argument 1 asks for rows even when both sides are idle.
        EXPECT_EQ(box->BuildRestingContactRecords(1), c.supports);
        EXPECT_EQ(box->restingCache.supportConfig, c.config);
        ASSERT_EQ(world->contactRows.count, c.rows);
        for (int r = 0; r < c.rows; ++r) {
            const TContactRecord& row = world->contactRows[r];
            EXPECT_EQ(row.kind, kRecordResting);
            EXPECT_EQ(row.bodyA, box);
            EXPECT_EQ(row.bodyB, &world->staticBody);
            EXPECT_NEAR(row.scale, c.scale, 1e-4f);
            // A row's depth is the separation negated, so a gap of 0.005 gives depth -0.005.
            EXPECT_NEAR(row.depth, -c.separation, 1e-6f);
            EXPECT_NEAR(row.Normal().y, 1.0f, 1e-6f);
            // With mass 1, the normal entry of the response matrix is 1 for the linear part plus
            // the squared horizontal arm times the inverse inertia. For foot 0 the squared arm is
            // 0.16 + 0.16 = 0.32.
            EXPECT_NEAR(row.responseMatrix[2][2],
                        1.0f + (kFeet[r].x * kFeet[r].x + kFeet[r].z * kFeet[r].z) * box->inverseInertiaBody[0].x,
                        1e-3f)
                << "arm from the centre to the foot";
        }
        world->FreeBody(box);
    }
}

TEST_F(RestingRows, RowsOfQuietSidesAreLeftOutUnlessPushedAlways) {
    // An idle box on an idle box: nothing to solve. On a support that moves
    // fast the row keeps both sides, whatever their rest states.
    TRigidBody* lower = Box(V(0, 0.5f, 0));
    TRigidBody* upper = Box(V(0, 1.5f, 0));
    for (int i = 0; i < 3; ++i) Put(upper, i, Support(upper, kFeet[i], 0.0f, lower));
    // Both sides idle is the condition under which an unforced build pushes no rows.
    lower->restState = upper->restState = 1;
    world->contactRows.Clear();
    // The build still counts all three supports even though it writes no rows for them.
    EXPECT_EQ(upper->BuildRestingContactRecords(0), 3);
    EXPECT_EQ(world->contactRows.count, 0);
    EXPECT_EQ(upper->BuildRestingContactRecords(1), 3);
    EXPECT_EQ(world->contactRows.count, 3);

    world->contactRows.Clear();
    // Only the lower box's speed changes, and both stay marked idle. The row's speed of 2 shows
    // that a fast partner alone brings the rows back.
    lower->velocity = V(2, 0, 0);
    upper->BuildRestingContactRecords(0);
    ASSERT_EQ(world->contactRows.count, 3);
    EXPECT_EQ(world->contactRows[0].bodyA, upper);
    EXPECT_EQ(world->contactRows[0].bodyB, lower);
    EXPECT_NEAR(world->contactRows[0].speed, 2.0f, 1e-5f);
}

TEST_F(RestingRows, TheRefreshDropsSupportsThatLiftedSlidOrTurnedOver) {
    TRigidBody* box = Box(V(0, 0.5f, 0));
    TRestingContact s = {};
    s.partner = &world->staticBody;
    s.localPoint = kFeet[0];
    // The refresh reports through the stack element, so it must exist before the cases run.
    box->LinkStack(s);
    ASSERT_NE(box->stackElement, nullptr);
    struct Case {
        const char* what;
        float separation;
        neV3 slide;
        neV3 normal;
        int holding;
    } cases[] = {
        {"touching", 0.0f, V(0, 0, 0), V(0, 1, 0), 1},       {"a little apart", 0.009f, V(0, 0, 0), V(0, 1, 0), 1},
        {"lifted", 0.011f, V(0, 0, 0), V(0, 1, 0), 0},       {"slid", 0.0f, V(0.04f, 0, 0), V(0, 1, 0), 0},
        {"partner above", 0.0f, V(0, 0, 0), V(0, -1, 0), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box->ClearRestingContacts();
        TRestingContact t = Support(box, kFeet[0], c.separation, nullptr, c.normal);
        // For the downward normal, the partner's point is put at the foot's own world point. With
        // a separation of 0, only the normal's direction differs from the touching case.
        if (c.normal.y < 0) t.partnerLocalPoint = box->state.transform * kFeet[0];
        t.partnerLocalPoint += c.slide;
        Put(box, 0, t);
        // A nonzero configuration is set first, so that the reset to 0 on a dropped support can be
        // seen.
        box->restingCache.supportConfig = 2;
        EXPECT_EQ(box->RefreshRestingContacts(), c.holding);
        EXPECT_EQ(box->restingCache.slots[0].inUse != 0, c.holding == 1);
        // noSupport on the stack element is the flag the refresh raises when its one support is
        // lost.
        EXPECT_EQ(box->stackElement->noSupport, c.holding == 0 ? 1 : 0);
        if (!c.holding) {
            EXPECT_EQ(box->restingCache.supportConfig, 0);
        }
    }
}

TEST_F(RestingRows, SupportsHoldWhileTheyTouchAndNotOnceASlotWasDroppedOrItsPartnerFreed) {
    TRigidBody* lower = Box(V(0, 0.5f, 0));
    TRigidBody* box = Box(V(0, 1.5f, 0));
    box->LinkStack(Support(box, kFeet[0], 0.0f, lower));
    for (int i = 0; i < 3; ++i) Put(box, i, Support(box, kFeet[i], 0.0f, lower));
    // All three supports touch the lower box's top at a separation of 0, so the check that follows
    // holds.
    ASSERT_EQ(box->BuildRestingContactRecords(1), 3);
    EXPECT_EQ(box->CheckSupportsHold(), 1);

    // Dropped since the configuration was counted: it holds nothing.
    box->restingCache.slots[1].inUse = 0;
    // Clearing one slot after the count also resets the counted configuration to 0, as the next
    // line checks.
    EXPECT_EQ(box->CheckSupportsHold(), 0);
    EXPECT_EQ(box->restingCache.supportConfig, 0);

    // Moved 0.05 away from a support: no longer touching.
    for (int i = 0; i < 3; ++i) Put(box, i, Support(box, kFeet[i], 0.0f, lower));
    box->BuildRestingContactRecords(1);
    // A sideways shift of 0.05 is enough to break the touch, even though the separation along the
    // normal is unchanged.
    box->Position() += V(0.05f, 0, 0);
    EXPECT_EQ(box->CheckSupportsHold(), 0);

    // The partner freed: the builder clears every slot without a row.
    box->Position() -= V(0.05f, 0, 0);
    for (int i = 0; i < 3; ++i) Put(box, i, Support(box, kFeet[i], 0.0f, lower));
    box->BuildRestingContactRecords(1);
    world->FreeBody(lower);
    EXPECT_EQ(box->CheckSupportsHold(), 0);
    world->contactRows.Clear();
    // Once the partner is freed, the builder returns 0 supports as well as writing no rows.
    EXPECT_EQ(box->BuildRestingContactRecords(1), 0);
    EXPECT_EQ(world->contactRows.count, 0);
    for (const TRestingContact& slot : box->restingCache.slots) EXPECT_EQ(slot.inUse, 0);
}

// Each case differs only in where the smallest linkDepth lies among the three held supports.
TEST_F(RestingRows, ANewSupportFarFromTheOthersReplacesTheShallowestEvenAtDepthZero) {
    // Three supports held at these depths, and a fourth far from all of them.
    struct Case {
        float depths[3];
        int replaced;
    } cases[] = {
        {{0.0f, 0.5f, 0.3f}, 0}, {{0.5f, 0.0f, 0.3f}, 1}, {{0.5f, 0.3f, 0.0f}, 2},
        {{0.5f, 0.3f, 0.4f}, 1}, {{0.2f, 0.2f, 0.3f}, 0},  // the first of equals
        {{0.0f, 0.0f, 0.0f}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depths[0] << " " << c.depths[1] << " " << c.depths[2]);
        TRigidBody* box = Box(V(0, 0.5f, 0));
        for (int i = 0; i < 3; ++i) {
            TRestingContact s = Support(box, kFeet[i], 0.0f);
            s.linkDepth = c.depths[i];
            Put(box, i, s);
        }
        // A separation of -0.2 gives this support a linkDepth of 0.2, and its point at x = 0.5 is
        // what marks the slot that took it.
        TRestingContact far = Support(box, V(0.5f, -0.5f, 0.5f), -0.2f);
        box->AddRestingContact(far);
        for (int i = 0; i < 3; ++i) {
            const TRestingContact& slot = box->restingCache.slots[i];
            // Every slot other than the replaced one keeps both its depth and its point.
            EXPECT_EQ(slot.linkDepth, i == c.replaced ? 0.2f : c.depths[i]) << "slot " << i;
            EXPECT_EQ(slot.localPoint.x, i == c.replaced ? 0.5f : kFeet[i].x) << "slot " << i;
        }
        world->FreeBody(box);
    }
}

// The box has one support on a live partner and one on a partner that is freed before any update.
TEST_F(RestingRows, TheUpdateFollowsTheBodiesAndClearsSupportsWhosePartnerIsGone) {
    TRigidBody* lower = Box(V(0, 0.5f, 0));
    TRigidBody* gone = Box(V(3, 0.5f, 0));
    TRigidBody* box = Box(V(0, 1.5f, 0));
    Put(box, 0, Support(box, kFeet[0], 0.0f, lower));
    Put(box, 1, Support(box, kFeet[1], 0.0f, gone));
    box->restingCache.supportConfig = 1;
    // This fixes slot 0's separation at 0 before the box is lifted, so the check below shows that
    // the update outside a stack never recomputed it.
    box->restingCache.slots[0].Update();
    world->FreeBody(gone);
    box->Position() += V(0, 0.02f, 0);

    // Outside a stack the supports are left as they were.
    box->UpdateRestingContacts();
    EXPECT_NEAR(box->restingCache.slots[0].separation, 0.0f, 1e-6f);
    EXPECT_NE(box->restingCache.slots[1].inUse, 0);

    // Only once the box is in a stack element does the update do its work.
    ASSERT_EQ(box->CreateStackElementIn(&world->groundIsland), 1);
    Put(box, 0, Support(box, kFeet[0], 0.02f, lower));  // the lower box's top, 0.02 below the lifted box
    Put(box, 1, Support(box, kFeet[1], 0.0f, gone));
    box->UpdateRestingContacts();
    const TRestingContact& kept = box->restingCache.slots[0];
    EXPECT_NE(kept.inUse, 0);
    // The lower box's top rises to 1.005 while the box's foot stays at 1.02, so the gap is 1.02 -
    // 1.005 = 0.015.
    lower->Position() += V(0, 0.005f, 0);
    box->UpdateRestingContacts();
    EXPECT_NEAR(kept.separation, 0.015f, 1e-6f) << "the support rose with the lower box";
    EXPECT_NEAR(kept.worldPoint.y, 1.02f, 1e-6f);
    EXPECT_NEAR(kept.partnerWorldPoint.y, 1.005f, 1e-6f);
    // The slot whose partner was freed is emptied by the update, and its partner pointer is
    // cleared with it.
    EXPECT_EQ(box->restingCache.slots[1].inUse, 0);
    EXPECT_EQ(box->restingCache.slots[1].partner, nullptr);
    EXPECT_EQ(box->restingCache.supportConfig, 1) << "the configuration is the row builder's to recount";
}

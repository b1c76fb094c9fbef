// Stack islands: which island a body joins as its supports arrive, merging
// and regrouping islands, dissolving an island of one, and the stacking
// buffer holding exactly one element per stacked body.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "physics/solver/contact_record.h"
#include "physics/world/rigid_body.h"
#include "physics/world/step_phases.h"
#include "physics/world/world.h"
#include "tests/physics/rest/rest_fixture.h"

namespace {

using namespace rest_test;

struct Stacks : RestWorld {
    TStackIsland* IslandOf(TRigidBody* b) { return b->stackElement ? b->stackElement->island : nullptr; }
    TStackIsland* Ground() { return &world->groundIsland; }
    int IslandsInUse() { return world->islandPool.usedCount; }
    // b rests on partner (the ground when null).
    void Rest(TRigidBody* b, TBodyBase* partner = nullptr) {
        ASSERT_EQ(b->LinkStack(Support(b, kFeet[0], 0.0f, partner)), 1);
    }
    // The chain of an island agrees with its count and its elements' links.
    void ExpectConsistent(TStackIsland* island) {
        int n = 0;
        for (TStackElement* e = island->first; e; e = e->next, ++n) {
            EXPECT_EQ(e->island, island);
            EXPECT_EQ(e->body->stackElement, e);
            if (!e->next) {
                EXPECT_EQ(island->last, e);
            }
        }
        EXPECT_EQ(n, island->count);
    }
};

}  // namespace

TEST_F(Stacks, ABoxOnTheGroundJoinsTheGroundIslandAndABoxOnItMakesAnIslandOfTwo) {
    TRigidBody* lower = Box(V(0, 0.5f, 0));
    Rest(lower);
    EXPECT_EQ(IslandOf(lower), Ground());
    EXPECT_EQ(lower->stackElement->unsettled, 0);

    TRigidBody* upper = Box(V(0, 1.5f, 0));
    Rest(upper, lower);
    TStackIsland* island = IslandOf(upper);
    ASSERT_NE(island, nullptr);
    EXPECT_NE(island, Ground());
    EXPECT_EQ(IslandOf(lower), island);
    EXPECT_EQ(island->count, 2);
    EXPECT_EQ(upper->stackElement->unsettled, 0);
    EXPECT_EQ(lower->stackElement->unsettled, 0);
    EXPECT_EQ(Ground()->count, 0);
    ExpectConsistent(island);
}

TEST_F(Stacks, ABodyFirstMetAsASupportIsUnsettledUntilItRestsItself) {
    TRigidBody* floating = Box(V(0, 0.5f, 0));
    TRigidBody* upper = Box(V(0, 1.5f, 0));
    Rest(upper, floating);
    ASSERT_NE(floating->stackElement, nullptr);
    EXPECT_EQ(floating->stackElement->unsettled, 1);
    Put(floating, 2, Support(floating, kFeet[2], 0.0f));  // stale: dropped on settling
    Rest(floating);
    EXPECT_EQ(floating->stackElement->unsettled, 0);
    int inUse = 0;
    for (const TRestingContact& slot : floating->restingCache.slots) inUse += slot.inUse != 0;
    EXPECT_EQ(inUse, 1) << "only its own support";
    EXPECT_EQ(IslandOf(floating), IslandOf(upper));
}

TEST_F(Stacks, ABodyJoiningAGroundBodysStackTakesOnlyThatBodyFromTheGround) {
    // a rests on b, both once on the ground; c stays on the ground.
    TRigidBody* b = Box(V(0, 0.5f, 0));
    TRigidBody* c = Box(V(5, 0.5f, 0));
    TRigidBody* d = Box(V(0, 0.5f, 5));
    TRigidBody* a = Box(V(0, 1.5f, 0));
    for (TRigidBody* x : {b, c, d, a}) Rest(x);
    Rest(a, b);
    ASSERT_NE(IslandOf(a), Ground());
    EXPECT_EQ(IslandOf(b), IslandOf(a));
    EXPECT_EQ(Ground()->count, 2);
    // a now also rests on d, which is on the ground: only d moves.
    Rest(a, d);
    EXPECT_EQ(IslandOf(d), IslandOf(a));
    EXPECT_EQ(IslandOf(c), Ground());
    EXPECT_EQ(Ground()->count, 1);
    ExpectConsistent(Ground());
    ExpectConsistent(IslandOf(a));
}

TEST_F(Stacks, JoiningTwoIslandsReturnsTheEmptiedOneToThePool) {
    TRigidBody* a = Box(V(0, 1.5f, 0));
    TRigidBody* b = Box(V(0, 0.5f, 0));
    TRigidBody* c = Box(V(5, 1.5f, 0));
    TRigidBody* d = Box(V(5, 0.5f, 0));
    Rest(a, b);
    Rest(c, d);
    ASSERT_EQ(IslandsInUse(), 2);
    ASSERT_NE(IslandOf(a), IslandOf(c));
    Rest(a, c);
    EXPECT_EQ(IslandsInUse(), 1);
    TStackIsland* island = IslandOf(a);
    for (TRigidBody* x : {b, c, d}) EXPECT_EQ(IslandOf(x), island);
    EXPECT_EQ(island->count, 4);
    ExpectConsistent(island);
}

TEST_F(Stacks, AnIslandOfOneDissolvesIntoTheGroundOrIsFreedWhenUnsettled) {
    struct Case {
        bool settled;
    } cases[] = {{true}, {false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settled ? "settled" : "unsettled");
        TRigidBody* lower = Box(V(0, 0.5f, 0));
        TRigidBody* upper = Box(V(0, 1.5f, 0));
        if (c.settled) Rest(lower);
        Rest(upper, lower);
        TStackIsland* island = IslandOf(upper);
        world->FreeBody(upper);  // leaves lower alone in the island
        ASSERT_EQ(island->count, 1);
        ResolveStacks(world);
        EXPECT_EQ(IslandsInUse(), 0);
        if (c.settled) {
            EXPECT_EQ(IslandOf(lower), Ground());
        } else {
            EXPECT_EQ(lower->stackElement, nullptr);
        }
        EXPECT_EQ(world->stackingBuffer.usedCount, c.settled ? 1 : 0);
        world->FreeBody(lower);
    }
}

TEST_F(Stacks, TheRebuildSplitsAnIslandByItsSupportsAndSkipsAFreedPartner) {
    // Two stacks of two that one island holds after a shared contact ended,
    // and a body resting on a partner freed this sub-step.
    TRigidBody* a = Box(V(0, 1.5f, 0));
    TRigidBody* b = Box(V(0, 0.5f, 0));
    TRigidBody* c = Box(V(5, 1.5f, 0));
    TRigidBody* d = Box(V(5, 0.5f, 0));
    TRigidBody* e = Box(V(9, 1.5f, 0));
    TRigidBody* gone = Box(V(9, 0.5f, 0));
    Rest(a, b);
    Rest(c, d);
    Rest(e, gone);
    Rest(a, c);
    Rest(a, e);
    TStackIsland* island = IslandOf(a);
    ASSERT_EQ(island->count, 6);
    // The contact of a on c and on e ended.
    a->ClearRestingContacts();
    Put(a, 0, Support(a, kFeet[0], 0.0f, b));
    world->FreeBody(gone);

    island->Rebuild();
    ReturnStackIsland(*world, island);
    ASSERT_NE(IslandOf(a), nullptr);
    EXPECT_EQ(IslandOf(a), IslandOf(b));
    EXPECT_EQ(IslandOf(c), IslandOf(d));
    EXPECT_NE(IslandOf(a), IslandOf(c));
    EXPECT_EQ(e->stackElement, nullptr) << "resting only on a freed body";
    EXPECT_EQ(IslandsInUse(), 2);
    ExpectConsistent(IslandOf(a));
    ExpectConsistent(IslandOf(c));
}

TEST_F(Stacks, SixteenPiledBoxesHoldOneElementEachAndNoMessageIsLogged) {
    TWorld::Destroy(world);
    neWorldLimits limits = physics_test::BodyLimits(16, 0, 0);
    limits.geometriesCount = 16;
    neV3 gravity = V(0, -10, 0);
    world = TWorld::Create(limits, nullptr, &gravity);
    ASSERT_NE(world, nullptr);
    static std::vector<std::string> messages;
    messages.clear();
    world->SetLogOutputCallback([](char* m) { messages.push_back(m); });
    world->SetLogOutputLevel(1);
    physics_test::TerrainMesh ground = physics_test::GridMesh(2, 10.0f, [](float, float) { return 0.0f; });
    neTerrainMesh mesh = ground.Describe();
    static_cast<neWorld*>(world)->SetTerrain(&mesh);
    std::vector<TRigidBody*> boxes;
    for (int k = 0; k < 16; ++k) {
        TRigidBody* b = Box(V(10 + 0.05f * (k % 3), 0.5f + k * 1.01f, 10));
        b->AddGeometry()->SetBoxSize(1, 1, 1);
        b->UpdateBoundingInfo();
        boxes.push_back(b);
    }
    for (int s = 0; s < 150; ++s) {
        world->Step(0.04f, 4, nullptr);
        int stacked = 0;
        for (TRigidBody* b : boxes) stacked += b->stackElement != nullptr;
        ASSERT_EQ(world->stackingBuffer.usedCount, stacked) << "step " << s;
    }
    for (TRigidBody* b : boxes) EXPECT_NE(b->stackElement, nullptr);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

namespace {

// A pile of three: a on the ground, b on a, c on b, all in one island.
struct Pile : Stacks {
    TRigidBody *a = nullptr, *b = nullptr, *c = nullptr;
    TStackIsland* island = nullptr;

    void SetUp() override {
        Stacks::SetUp();
        a = Box(V(0, 0.5f, 0));
        b = Box(V(0, 1.5f, 0));
        c = Box(V(0, 2.5f, 0));
        Rest(a);
        Rest(b, a);
        Rest(c, b);
        island = IslandOf(c);
        ASSERT_NE(island, Ground());
        ASSERT_EQ(island->count, 3);
    }
    // The supports of x, written anew: one on `partner` (the ground when null).
    void RestsOnlyOn(TRigidBody* x, TBodyBase* partner, float separation = 0.0f) {
        x->ClearRestingContacts();
        Put(x, 0, Support(x, V(0, -0.5f, 0), separation, partner));
    }
    // Takes every element out of island, as the rebuild does before it regroups.
    void Detach(TStackIsland* from) {
        while (TStackElement* e = from->first) {
            from->Remove(e);
            e->visitStamp = 0;
        }
    }
};

}  // namespace

TEST_F(Stacks, ABodyGivenAnElementInAnIslandRestsThereAsAnUnsettledSupportAndKeepsOnlyOne) {
    TRigidBody* lower = Box(V(0, 0.5f, 0));
    TRigidBody* upper = Box(V(0, 1.5f, 0));
    Rest(upper, lower);
    TStackIsland* island = IslandOf(upper);
    TRigidBody* extra = Box(V(1, 0.5f, 0));
    Put(extra, 1, Support(extra, kFeet[1], 0.0f));
    ASSERT_EQ(extra->CreateStackElementIn(island), 1);
    EXPECT_EQ(IslandOf(extra), island);
    EXPECT_EQ(island->count, 3);
    EXPECT_EQ(extra->stackElement->body, extra);
    EXPECT_EQ(extra->stackElement->unsettled, 1);
    EXPECT_EQ(extra->restingCache.slots[1].inUse, 0) << "its old supports are cleared";

    // A body that has an element keeps it: no second one, no move.
    EXPECT_EQ(extra->CreateStackElementIn(Ground()), 0);
    EXPECT_EQ(IslandOf(extra), island);
    EXPECT_EQ(world->stackingBuffer.usedCount, 3);
    ExpectConsistent(island);

    // With the buffer used up the body stays out of the stacks, and says so.
    static std::vector<std::string> messages;
    messages.clear();
    world->SetLogOutputCallback([](char* m) { messages.push_back(m); });
    world->SetLogOutputLevel(1);
    while (world->stackingBuffer.Take()) {
    }
    TRigidBody* late = Box(V(3, 0.5f, 0));
    EXPECT_EQ(late->CreateStackElementIn(Ground()), 0);
    EXPECT_EQ(late->stackElement, nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Stacking Buffer full Error. Please contact techincal support\n");
}

TEST_F(Pile, MovingABodyTakesItsSettledSupportsAlongButNotAnUnsettledOne) {
    TStackIsland* fresh = world->NewStackIsland(nullptr);
    c->MoveToIsland(fresh);
    for (TRigidBody* x : {a, b, c}) EXPECT_EQ(IslandOf(x), fresh);
    EXPECT_EQ(island->count, 0);
    ExpectConsistent(fresh);

    // e rests on d, which rests on nothing: d is unsettled and stays.
    TRigidBody* d = Box(V(5, 0.5f, 0));
    TRigidBody* e = Box(V(5, 1.5f, 0));
    Rest(e, d);
    TStackIsland* home = IslandOf(e);
    e->MoveToIsland(Ground());
    EXPECT_EQ(IslandOf(e), Ground());
    EXPECT_EQ(IslandOf(d), home);
}

TEST_F(Pile, ABodyLeavingItsStackLeavesItsSupportsAStackOfTheirOwn) {
    // b leaves from the middle: a moves to an island of its own, b stays an
    // unsettled support of c.
    b->stackElement->LeaveIsland();
    EXPECT_NE(IslandOf(a), island);
    EXPECT_NE(IslandOf(a), nullptr);
    EXPECT_EQ(IslandOf(b), island);
    EXPECT_EQ(IslandOf(c), island);
    EXPECT_EQ(b->stackElement->unsettled, 1);
    for (const TRestingContact& slot : b->restingCache.slots) EXPECT_FALSE(slot.inUse && slot.partner == a);
    EXPECT_EQ(IslandsInUse(), 2);
    ExpectConsistent(island);
    ExpectConsistent(IslandOf(a));

    // The stack resolution then dissolves the islands of one settled body.
    world->FreeBody(c);
    ResolveStacks(world);
    EXPECT_EQ(IslandOf(a), Ground());
    EXPECT_EQ(b->stackElement, nullptr) << "alone and unsettled";
    EXPECT_EQ(IslandsInUse(), 0);
}

TEST_F(Pile, TheTopBodyLeavingFreesItsElementAndIslandAndItsSupportsStayTogether) {
    c->stackElement->LeaveIsland();
    EXPECT_EQ(c->stackElement, nullptr);
    TStackIsland* rest = IslandOf(b);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(IslandOf(a), rest);
    EXPECT_EQ(rest->count, 2);
    EXPECT_EQ(IslandsInUse(), 1);
    EXPECT_EQ(world->stackingBuffer.usedCount, 2);
    ExpectConsistent(rest);

    // Ground-island bodies simply leave.
    TRigidBody* g = Box(V(4, 0.5f, 0));
    Rest(g);
    g->stackElement->LeaveIsland();
    EXPECT_EQ(g->stackElement, nullptr);
    EXPECT_EQ(Ground()->count, 0);
}

TEST_F(Stacks, ABodyLeavingAnUnsettledSupportFreesItAndTheWholeStack) {
    TRigidBody* d = Box(V(0, 0.5f, 0));
    TRigidBody* e = Box(V(0, 1.5f, 0));
    Rest(e, d);
    e->stackElement->LeaveIsland();
    EXPECT_EQ(d->stackElement, nullptr);
    EXPECT_EQ(e->stackElement, nullptr);
    for (const TRestingContact& slot : d->restingCache.slots) EXPECT_EQ(slot.inUse, 0);
    EXPECT_EQ(IslandsInUse(), 0);
    EXPECT_EQ(world->stackingBuffer.usedCount, 0);
}

TEST_F(Pile, TheSupportWalkReachesEverySettledSupportBelowAndEndsOnACycle) {
    EXPECT_EQ(c->stackElement->VisitPartners(), 2);
    EXPECT_EQ(b->stackElement->VisitPartners(), 1);
    EXPECT_EQ(a->stackElement->VisitPartners(), 0);
    // A support met on two paths is reached twice: d rests on b and on c.
    TRigidBody* d = Box(V(0, 3.5f, 0));
    Rest(d, c);
    Put(d, 1, Support(d, kFeet[1], 0.0f, b));
    EXPECT_EQ(d->stackElement->VisitPartners(), 3 + 2);
    // Unsettled supports are not entered.
    TRigidBody* floating = Box(V(5, 0.5f, 0));
    TRigidBody* onIt = Box(V(5, 1.5f, 0));
    Rest(onIt, floating);
    EXPECT_EQ(onIt->stackElement->VisitPartners(), 0);
    // a and b each rest on the other (a cache gone stale): the walk ends.
    Put(a, 1, Support(a, kFeet[1], 0.0f, b));
    EXPECT_EQ(c->stackElement->VisitPartners(), 2);
    EXPECT_EQ(a->stackElement->VisitPartners(), 1);
    ExpectConsistent(island);
}

TEST_F(Pile, FreeingAnIslandsElementsEmptiesItAndTheGroundIslandStaysTheGround) {
    island->queued = 1;
    island->FreeElements();
    EXPECT_EQ(island->first, nullptr);
    EXPECT_EQ(island->last, nullptr);
    EXPECT_EQ(island->count, 0);
    EXPECT_EQ(island->queued, 0);
    for (TRigidBody* x : {a, b, c}) EXPECT_EQ(x->stackElement, nullptr);
    EXPECT_EQ(world->stackingBuffer.usedCount, 0);

    TRigidBody* g = Box(V(4, 0.5f, 0));
    Rest(g);
    Ground()->FreeElements();
    EXPECT_EQ(g->stackElement, nullptr);
    EXPECT_EQ(Ground()->ground, 1);
    Rest(g);
    EXPECT_EQ(IslandOf(g), Ground()) << "a box landing afterwards still joins the ground";
}

TEST_F(Pile, AnIslandsRestingRowsComeSupportsFirstWithoutTouchingConstraintSets) {
    RestsOnlyOn(a, nullptr);
    RestsOnlyOn(b, a);
    RestsOnlyOn(c, b);
    world->contactRows.Clear();
    island->BuildRestingRecords();
    ASSERT_EQ(world->contactRows.count, 3);
    EXPECT_EQ(world->contactRows[0].bodyA, a);
    EXPECT_EQ(world->contactRows[1].bodyA, b);
    EXPECT_EQ(world->contactRows[2].bodyA, c);
    for (TRigidBody* x : {a, b, c}) EXPECT_EQ(x->constraintSet, nullptr);

    // Gathering the same island puts the bodies into the default set.
    world->contactRows.Clear();
    island->GatherBodies();
    EXPECT_EQ(world->contactRows.count, 3);
    for (TRigidBody* x : {a, b, c}) EXPECT_EQ(x->constraintSet, &world->defaultConstraintSet);
    world->defaultConstraintSet.ReleaseAll();
    world->contactRows.Clear();
}

TEST_F(Pile, AnIslandsPenetrationsAreCorrectedSupportsFirst) {
    // a sunk 0.01 into the ground, b sunk 0.01 into a, c just touching b.
    a->Position() = V(0, 0.49f, 0);
    b->Position() = V(0, 1.48f, 0);
    c->Position() = V(0, 2.48f, 0);
    RestsOnlyOn(a, nullptr, -0.01f);
    RestsOnlyOn(b, a, -0.01f);
    RestsOnlyOn(c, b, 0.0f);
    island->ResolvePenetrations();
    // a rises 0.008 first; b then meets 0.018 of overlap and shares it
    // equally with a: b rises 0.0072, a sinks 0.0009; c, touching before,
    // now overlaps b by 0.0072 and shares it with b likewise.
    EXPECT_NEAR(a->Position().y, 0.49f + 0.008f - 0.0009f, 1e-5f);
    const float bRaised = 1.48f + 0.0072f;
    EXPECT_NEAR(c->Position().y, 2.48f + 0.4f * 0.0072f, 1e-5f);
    EXPECT_NEAR(b->Position().y, bRaised - 0.05f * 0.0072f, 1e-5f);
}

TEST_F(Pile, RegroupingAfterARebuildJoinsTheIslandTheSupportsReportOrTheGivenOne) {
    // Detached, the pile regroups into the given island, supports first:
    // each element is stamped as the walk enters it.
    Detach(island);
    TStackIsland* given = world->NewStackIsland(nullptr);
    const int32_t before = g_islandVisitStamp;
    EXPECT_EQ(c->stackElement->AssignIsland(given), nullptr);
    for (TRigidBody* x : {a, b, c}) EXPECT_EQ(IslandOf(x), given);
    EXPECT_EQ(c->stackElement->visitStamp, before + 1);
    EXPECT_EQ(b->stackElement->visitStamp, before + 2);
    EXPECT_EQ(a->stackElement->visitStamp, before + 3);
    // Entered again, a visited element joins nothing twice.
    EXPECT_EQ(c->stackElement->AssignIsland(given), nullptr);
    EXPECT_EQ(given->count, 3);
    ExpectConsistent(given);

    // b and c detached while a already sits in another island: they follow a.
    for (TRigidBody* x : {b, c}) {
        given->Remove(x->stackElement);
        x->stackElement->visitStamp = 0;
    }
    TStackIsland* other = world->NewStackIsland(nullptr);
    MoveStackElement(a->stackElement, other);
    a->stackElement->visitStamp = 0;
    EXPECT_EQ(c->stackElement->AssignIsland(given), other) << "reports the island it joined";
    for (TRigidBody* x : {a, b, c}) EXPECT_EQ(IslandOf(x), other);
    EXPECT_EQ(given->count, 0);
    ExpectConsistent(other);
}

TEST_F(Pile, RegroupingPutsAnElementWithoutSupportIntoTheGivenIslandAsUnsettled) {
    Detach(island);
    b->stackElement->noSupport = 1;
    TStackIsland* given = world->NewStackIsland(nullptr);
    c->stackElement->AssignIsland(given);
    EXPECT_EQ(IslandOf(b), given);
    EXPECT_EQ(b->stackElement->unsettled, 1);
    EXPECT_EQ(a->stackElement->visitStamp, 0) << "not entered through an unsettled element";
    EXPECT_EQ(IslandOf(a), nullptr);

    // Supports resting on each other end the regrouping too.
    Detach(given);
    b->stackElement->noSupport = 0;
    b->stackElement->unsettled = 0;
    for (TRigidBody* x : {a, b, c}) x->stackElement->visitStamp = 0;
    Put(a, 1, Support(a, kFeet[1], 0.0f, b));
    c->stackElement->AssignIsland(given);
    for (TRigidBody* x : {a, b, c}) EXPECT_EQ(IslandOf(x), given);
    ExpectConsistent(given);
}

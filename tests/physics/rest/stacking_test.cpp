// Stack islands: which island a body joins as its supports arrive, merging
// and regrouping islands, dissolving an island of one, and the stacking
// buffer holding exactly one element per stacked body.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
            if (!e->next) EXPECT_EQ(island->last, e);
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

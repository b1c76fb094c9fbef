/*
 * Checks creating a world and keeping its books: the default limits and their validation, the pool
 * sizes, cleanup when an allocation fails, body numbering, messages when a pool runs out, freeing
 * bodies and everything they hold, the response table, gravity, materials, constraint sets and
 * stack islands. WorldMessages clears the shared log before each test, so message counts belong to
 * that test alone. PoolUse takes a snapshot of six pools' used counts, so a test can compare the
 * world before and after an operation.
 */
#include <gtest/gtest.h>

#include "core_test_util.h"

namespace {

class WorldMessages : public testing::Test {
protected:
    // LoggedMessages outlives each test, so it must be emptied here.
    void SetUp() override { LoggedMessages().clear(); }
};

// Pool counts of everything a body can hold.
struct PoolUse {
    int32_t bodies, particles, animated, geometries, sensors, controllers;
    // All six counts must match. PoolUse{} is all zeros, which means a world with nothing in use.
    bool operator==(const PoolUse& o) const {
        return bodies == o.bodies && particles == o.particles && animated == o.animated && geometries == o.geometries &&
               sensors == o.sensors && controllers == o.controllers;
    }
};
// Takes only the used counts of the six pools, not their capacities or free lists.
PoolUse Use(const TWorld& w) {
    return PoolUse{w.rigidBodies.usedCount, w.particles.usedCount, w.animatedBodies.usedCount,
                   w.geometries.usedCount,  w.sensors.usedCount,   w.controllers.usedCount};
}

}  // namespace

// The twelve counts are compared in declaration order. The static_assert pins the struct to twelve
// 32-bit words with no padding, which NegativeLimitsAreRefused relies on when it indexes fields as
// words.
TEST(WorldLimits, DefaultsAreTheEnginesPoolSizes) {
    neWorldLimits l;
    const int32_t expected[] = {50, 50, 50, 50, 1225, 50, 100, 100, 2000, 100, 200, -1};
    const int32_t actual[] = {l.rigidBodiesCount, l.animatedBodiesCount,      l.rigidParticleCount,
                              l.controllersCount, l.overlapPairsCount,        l.geometriesCount,
                              l.constraintsCount, l.constraintSetsCount,      l.reservedCount,
                              l.sensorsCount,     l.terrainNodesInitialCount, l.terrainNodesGrowBy};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(actual[i], expected[i]) << "field " << i;
    static_assert(sizeof(neWorldLimits) == 12 * sizeof(int32_t), "twelve 32-bit counts");
}

// Default limits give 50 rigid bodies and 100 sensors, and the other pools listed here get the
// capacities shown. The static body has ID -1 and is active, and the ground island belongs to this
// world.
TEST(WorldCreation, PoolsAreSizedFromTheLimits) {
    WorldPtr w = MakeWorld();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->rigidBodies.capacity, 50);
    EXPECT_EQ(w->stackingBuffer.capacity, 100);
    EXPECT_EQ(w->islandPool.capacity, 200);
    EXPECT_EQ(w->sensors.capacity, 100);
    EXPECT_EQ(w->terrainCandidates.capacity, 200);
    EXPECT_EQ(w->gatheredSets.capacity, 1000);
    EXPECT_EQ(w->logLevel, 0);
    EXPECT_EQ(w->restThreshold, 1.0f);
    EXPECT_EQ(w->staticBody.bodyID, -1);
    EXPECT_EQ(w->staticBody.active, 1);
    EXPECT_EQ(w->groundIsland.ground, 1);
    EXPECT_EQ(w->groundIsland.world, w.get());
    int32_t bytes = 0;
    w->GetMemoryAllocated(bytes);
    // Only a lower bound, because other pools count toward the total as well.
    EXPECT_GE(bytes, int32_t(50 * sizeof(TRigidBody) + 100 * sizeof(TSensor)));
}

// Each field in turn is made negative by treating the limits as an array of words, and Create must
// then refuse. terrainNodesGrowBy, at index 11, is -1 by default, so it needs -2 to be refused.
TEST(WorldCreation, NegativeLimitsAreRefused) {
    for (int field = 0; field < 12; ++field) {
        if (field == 8) continue;  // reservedCount is not read
        neWorldLimits l;
        int32_t* words = reinterpret_cast<int32_t*>(&l);
        words[field] = field == 11 ? -2 : -1;
        EXPECT_EQ(TWorld::Create(l, nullptr, nullptr), nullptr) << "field " << field;
    }
}

// The first run counts the allocations of a successful creation and checks that destroying the
// world frees them all. Then, for each of those allocations, the allocator fails from that one
// onward. Create must return null and free everything it took before the failure.
TEST(WorldCreation, AFailedAllocationGivesNoWorldAndLeaksNothing) {
    CountingAllocator probe;
    // The temporary WorldPtr destroys the world at once.
    WorldPtr(TWorld::Create(neWorldLimits(), &probe, nullptr)).reset();
    ASSERT_GT(probe.allocs, 5);
    EXPECT_EQ(probe.frees, probe.allocs);
    for (int failAt = 0; failAt < probe.allocs; ++failAt) {
        CountingAllocator alloc;
        alloc.failFrom = failAt;
        EXPECT_EQ(TWorld::Create(neWorldLimits(), &alloc, nullptr), nullptr) << failAt;
        EXPECT_EQ(alloc.frees, alloc.allocs) << failAt;
    }
}

// Rigid bodies are numbered 0 to 15 and the one animated body gets 16. A second animated body
// fails without a message. A rigid body and a particle each fail with a message naming the limit
// to raise, and the active list still holds 16 bodies.
TEST_F(WorldMessages, RaceLimitsNumberBodiesDenselyAndRefuseTheSeventeenth) {
    WorldPtr w = MakeWorld(RaceLimits(), neMakeV3(0, -8, 0));
    ASSERT_TRUE(w);
    w->SetLogOutputCallback(RecordMessage);
    w->SetLogOutputLevel(1);
    for (int i = 0; i < 16; ++i) {
        TRigidBody* b = w->CreateRigidBody(0);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->bodyID, i);
        EXPECT_EQ(b->world, w.get());
        EXPECT_EQ(b->particle, 0);
    }
    TAnimatedBody* a = w->CreateAnimatedBody();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->bodyID, 16);
    EXPECT_EQ(w->CreateAnimatedBody(), nullptr);  // no message for animated bodies
    EXPECT_TRUE(LoggedMessages().empty());

    EXPECT_EQ(w->CreateRigidBody(0), nullptr);
    EXPECT_EQ(w->CreateRigidBody(1), nullptr);
    ASSERT_EQ(LoggedMessages().size(), 2u);
    EXPECT_EQ(LoggedMessages()[0], "Run out of RigidBodies. Increase 'rigidBodiesCount'.\n");
    EXPECT_EQ(LoggedMessages()[1], "Run out of RigidBodies. Increase 'rigidParticleCount'.\n");
    EXPECT_EQ(w->activeRigidBodies.count, 16);
}

// Below level 1 the callback gets nothing, but the text is still written to g_engineMessage.
// SetLogOutputCallback returns the callback it replaces.
TEST_F(WorldMessages, MessagesReachTheCallbackOnlyFromLevelOne) {
    WorldPtr w = MakeWorld(RaceLimits());
    w->SetLogOutputCallback(RecordMessage);
    EXPECT_EQ(w->CreateRigidBody(1), nullptr);
    EXPECT_TRUE(LoggedMessages().empty());
    EXPECT_STREQ(g_engineMessage, "Run out of RigidBodies. Increase 'rigidParticleCount'.\n");
    w->SetLogOutputLevel(1);
    EXPECT_EQ(w->CreateRigidBody(1), nullptr);
    EXPECT_EQ(LoggedMessages().size(), 1u);
    EXPECT_EQ(w->SetLogOutputCallback(nullptr), &RecordMessage);
}

// IDs run through rigid bodies, then animated bodies, then particles. With 3 rigid and 2 animated,
// the first particle is ID 5 = 3 + 2 and the first animated body is ID 3. The particle goes on the
// active particle list.
TEST_F(WorldMessages, ParticlesAreNumberedAfterRigidAndAnimatedBodies) {
    neWorldLimits l;
    l.rigidBodiesCount = 3;
    l.animatedBodiesCount = 2;
    l.rigidParticleCount = 4;
    WorldPtr w = MakeWorld(l);
    TRigidBody* p = w->CreateRigidBody(1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->particle, 1);
    EXPECT_EQ(p->bodyID, 5);
    EXPECT_EQ(w->activeParticles.head, p);
    EXPECT_EQ(w->CreateAnimatedBody()->bodyID, 3);
}

// Each round, a body holds 3 geometries, 4 sensors and 2 controllers, and an animated body holds 1
// geometry and 1 sensor; the geometry pool is shared, so it shows 4. Freeing both bodies returns
// every pool to the empty snapshot. Repeating the round shows that reused slots free just as
// cleanly.
TEST_F(WorldMessages, FreeingABodyReturnsEverythingItHeld) {
    WorldPtr w = MakeWorld(RaceLimits());
    const PoolUse empty = Use(*w);
    ScriptedCallback cb;
    for (int round = 0; round < 3; ++round) {
        TRigidBody* b = w->CreateRigidBody(0);
        ASSERT_NE(b, nullptr);
        for (int i = 0; i < 3; ++i) ASSERT_NE(b->AddGeometry(), nullptr);
        for (int i = 0; i < 4; ++i) ASSERT_NE(b->AddSensor(), nullptr);
        ASSERT_NE(b->AddController(&cb, 0), nullptr);
        ASSERT_NE(b->AddController(&cb, 2), nullptr);
        TAnimatedBody* a = w->CreateAnimatedBody();
        ASSERT_NE(a, nullptr);
        ASSERT_NE(a->AddGeometry(), nullptr);
        ASSERT_NE(a->AddSensor(), nullptr);
        EXPECT_EQ(w->geometries.usedCount, 4);
        w->FreeBody(b);
        w->FreeBody(a);
        EXPECT_TRUE(Use(*w) == empty) << "round " << round;
        EXPECT_EQ(w->activeRigidBodies.count, 0);
        EXPECT_EQ(w->activeAnimatedBodies.count, 0);
    }
}

// The pool hands out the most recently freed body first. userData is reset, and the ID stays 0
// because it is the same slot. q moves to the head of the active list and the reused body goes to
// the tail.
TEST_F(WorldMessages, TheLastFreedBodyIsTheNextCreated) {
    WorldPtr w = MakeWorld(RaceLimits());
    TRigidBody* p = w->CreateRigidBody(0);
    TRigidBody* q = w->CreateRigidBody(0);
    ASSERT_TRUE(p && q);
    p->userData = 77;
    w->FreeBody(p);
    TRigidBody* s = w->CreateRigidBody(0);
    EXPECT_EQ(s, p);
    EXPECT_EQ(s->userData, 0u);  // reset when taken again
    EXPECT_EQ(s->bodyID, 0);
    EXPECT_EQ(w->activeRigidBodies.head, q);
    EXPECT_EQ(w->activeRigidBodies.tail, s);
}

// There are four refusals, each logged and each leaving the pools as they were. A second free of b
// does not push it again, so it is still the free list's head. A body from another world keeps its
// geometry. A second free of the animated body and of the particle each report their own kind. The
// first message is b's double free and the second is the foreign body.
TEST_F(WorldMessages, FreeingAnInvalidBodyOnlyReportsIt) {
    WorldPtr w = MakeWorld(RaceLimits());
    WorldPtr other = MakeWorld(RaceLimits());
    ScriptedCallback cb;
    w->SetLogOutputCallback(RecordMessage);
    w->SetLogOutputLevel(1);
    TRigidBody* b = w->CreateRigidBody(0);
    TRigidBody* keep = w->CreateRigidBody(0);
    ASSERT_NE(keep->AddGeometry(), nullptr);
    w->FreeBody(b);
    const PoolUse before = Use(*w);
    w->FreeBody(b);  // already freed
    EXPECT_TRUE(Use(*w) == before);
    EXPECT_EQ(w->rigidBodies.freeHead, b);

    TRigidBody* foreign = other->CreateRigidBody(0);
    ASSERT_NE(foreign->AddGeometry(), nullptr);
    w->FreeBody(foreign);  // belongs to another world: nothing of it is released
    EXPECT_EQ(foreign->geometryCount, 1);
    EXPECT_EQ(other->geometries.usedCount, 1);

    TAnimatedBody* a = w->CreateAnimatedBody();
    w->FreeBody(a);
    w->FreeBody(a);

    neWorldLimits withParticles = RaceLimits();
    withParticles.rigidParticleCount = 2;
    WorldPtr pw = MakeWorld(withParticles);
    pw->SetLogOutputCallback(RecordMessage);
    pw->SetLogOutputLevel(1);
    TRigidBody* p = pw->CreateRigidBody(1);
    ASSERT_NE(p->AddController(&cb, 0), nullptr);
    pw->FreeBody(p);
    pw->FreeBody(p);  // already freed: its controller pool stays as it is
    EXPECT_EQ(pw->controllers.usedCount, 0);
    EXPECT_EQ(pw->particles.usedCount, 0);

    ASSERT_EQ(LoggedMessages().size(), 4u);
    EXPECT_EQ(LoggedMessages()[0], "Trying to Free invalid RigidBody.\n");
    EXPECT_EQ(LoggedMessages()[1], "Trying to Free invalid RigidBody.\n");
    EXPECT_EQ(LoggedMessages()[2], "Trying to Free invalid AnimatedBody.\n");
    EXPECT_EQ(LoggedMessages()[3], "Trying to Free invalid RigidParticle.\n");
    EXPECT_TRUE(Use(*w) == before);
}

// With pools of one, the second add of each kind returns null and logs the pool and the limit to
// raise. The body keeps the geometry and controller it already had.
TEST_F(WorldMessages, ExhaustedGeometrySensorAndControllerPoolsReportThemselves) {
    neWorldLimits l = RaceLimits();
    l.geometriesCount = 1;
    l.sensorsCount = 1;
    l.controllersCount = 1;
    WorldPtr w = MakeWorld(l);
    w->SetLogOutputCallback(RecordMessage);
    w->SetLogOutputLevel(1);
    TRigidBody* b = w->CreateRigidBody(0);
    ScriptedCallback cb;
    ASSERT_NE(b->AddGeometry(), nullptr);
    ASSERT_NE(b->AddSensor(), nullptr);
    ASSERT_NE(b->AddController(&cb, 0), nullptr);
    EXPECT_EQ(b->AddGeometry(), nullptr);
    EXPECT_EQ(b->AddSensor(), nullptr);
    EXPECT_EQ(b->AddController(&cb, 0), nullptr);
    ASSERT_EQ(LoggedMessages().size(), 3u);
    EXPECT_EQ(LoggedMessages()[0], "Run out of Geometries. Increase 'geometriesCount'.\n");
    EXPECT_EQ(LoggedMessages()[1], "Run out of Sensors. Increase 'sensorsCount'.\n");
    EXPECT_EQ(LoggedMessages()[2], "Run out of Controllers. Increase 'controllersCount'.\n");
    EXPECT_EQ(b->geometryCount, 1);
    EXPECT_NE(b->controllerList, nullptr);
}

// Covers rigid bodies with geometry, particles with controllers, an animated body with a sensor,
// and a body made inactive. FreeAllBodies empties every pool as well as the inactive and particle
// lists.
TEST_F(WorldMessages, FreeAllBodiesEmptiesEveryList) {
    WorldPtr w = MakeWorld();
    ScriptedCallback cb;
    for (int i = 0; i < 5; ++i) w->CreateRigidBody(0)->AddGeometry();
    for (int i = 0; i < 3; ++i) w->CreateRigidBody(1)->AddController(&cb, 1);
    w->CreateAnimatedBody()->AddSensor();
    w->CreateRigidBody(0)->Active(0, nullptr);
    w->FreeAllBodies();
    EXPECT_TRUE(Use(*w) == PoolUse{});
    EXPECT_EQ(w->inactiveRigidBodies.count, 0);
    EXPECT_EQ(w->activeParticles.head, nullptr);
}

// Every pair of IDs in 0..63 starts at 1. Set writes one direction only, so (3, 5) does not change
// (5, 3). When one side is -1, the entry is kept by the other ID, so it reads the same from either
// order. (-1, -1) reads 0.
TEST(ResponseTableEntries, EntriesAreSetOneWayAndTheTerrainByTheOtherID) {
    TResponseTable t;
    EXPECT_EQ(t.Get(0, 0), 1);
    EXPECT_EQ(t.Get(63, 5), 1);
    t.Set(3, 5, 0);
    EXPECT_EQ(t.Get(3, 5), 0);
    EXPECT_EQ(t.Get(5, 3), 1);
    t.Set(-1, 7, 2);
    EXPECT_EQ(t.Get(7, -1), 2);
    EXPECT_EQ(t.Get(-1, 7), 2);
    EXPECT_EQ(t.Get(7, 7), 1);
    EXPECT_EQ(t.Get(-1, -1), 0);
    t.Set(9, -1, 3);
    EXPECT_EQ(t.Get(-1, 9), 3);
    // IDs outside -1..63 are never indexed.
    t.Set(64, 0, 0);
    t.Set(0, -2, 0);
    EXPECT_EQ(t.Get(64, 0), 0);
    EXPECT_EQ(t.Get(0, 1000), 0);
    EXPECT_EQ(t.Get(0, 0), 1);
}

// gravityDirection is gravity scaled to unit length: (0, -8, 0) gives y = -1. A zero vector and
// one of length 0.0001 both give a zero direction.
TEST(WorldSettings, GravityDirectionAndMaterials) {
    WorldPtr w = MakeWorld(RaceLimits(), neMakeV3(0, -8, 0));
    EXPECT_EQ(w->gravity.y, -8.0f);
    EXPECT_FLOAT_EQ(w->gravityDirection.y, -1.0f);
    w->SetGravity(neMakeV3(0, 0, 0));
    EXPECT_EQ(w->gravityDirection.y, 0.0f);
    w->SetGravity(neMakeV3(0.0001f, 0, 0));  // too short to have a direction
    EXPECT_EQ(w->gravityDirection.x, 0.0f);

    // Material indices run 0..255. Outside that range Set returns false, and Get returns false and
    // leaves its outputs untouched, which is why f is still -7.
    float f = 0, r = 0, d = 0;
    ASSERT_TRUE(w->GetMaterial(255, f, r, d));
    EXPECT_EQ(f, 0.5f);
    EXPECT_EQ(r, 0.4f);
    EXPECT_EQ(d, 1.0f);
    EXPECT_FALSE(w->SetMaterial(256, 1, 1, 1));
    EXPECT_FALSE(w->SetMaterial(-1, 1, 1, 1));
    f = -7;
    EXPECT_FALSE(w->GetMaterial(256, f, r, d));
    EXPECT_EQ(f, -7.0f);
    EXPECT_TRUE(w->SetMaterial(3, 0.2f, 0.1f, 2.0f));
    ASSERT_TRUE(w->GetMaterial(3, f, r, d));
    EXPECT_EQ(d, 2.0f);
}

// With a pool of two, the third constraint set is refused. A new set starts with changes at 1, and
// the used list keeps creation order.
TEST(WorldSets, ConstraintSetsAndIslandsComeFromTheirPools) {
    neWorldLimits l = RaceLimits();
    l.constraintSetsCount = 2;
    WorldPtr w = MakeWorld(l);
    TConstraintSet* a = w->NewConstraintSet();
    TConstraintSet* b = w->NewConstraintSet();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(w->NewConstraintSet(), nullptr);
    EXPECT_EQ(a->changes, 1);
    EXPECT_EQ(w->constraintSets.usedHead, a);
    EXPECT_EQ(w->constraintSets.usedTail, b);

    // NewStackIsland links the element and the island both ways and counts it. With null it makes
    // an empty island, which is still added at the pool's used tail.
    TStackElement* e = w->stackingBuffer.Take();
    ASSERT_NE(e, nullptr);
    TStackIsland* i = w->NewStackIsland(e);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->first, e);
    EXPECT_EQ(i->count, 1);
    EXPECT_EQ(e->island, i);
    EXPECT_EQ(i->world, w.get());
    TStackIsland* empty = w->NewStackIsland(nullptr);
    EXPECT_EQ(empty->count, 0);
    EXPECT_EQ(w->islandPool.usedTail, empty);
}

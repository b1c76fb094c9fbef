// The broad phase: after every update its overlap pairs are exactly the
// pairs of present bodies whose boxes overlap strictly (touching boxes do
// not), whatever moves, insertions, hints and removals came before.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "physics/collision/broad_phase.h"
#include "physics/world/world.h"
#include "tests/physics/physics_test_support.h"

namespace {

struct WorldDeleter {
    void operator()(TWorld* w) const { TWorld::Destroy(w); }
};
using WorldPtr = std::unique_ptr<TWorld, WorldDeleter>;

WorldPtr MakeWorld(int32_t rigid, int32_t animated, int32_t particles) {
    neWorldLimits limits = physics_test::BodyLimits(rigid, animated, particles);
    const int32_t n = rigid + animated;
    limits.overlapPairsCount = n * (n - 1) / 2 + n * particles;
    limits.geometriesCount = n + particles;
    return WorldPtr(TWorld::Create(limits, nullptr, nullptr));
}

// Gives a body one box of full sizes `size` (if it has none) and puts its
// origin at `pos`; the world box is refreshed as the step's bounds phase does.
void Place(TBodyBase* body, const neV3& pos, const neV3& size) {
    if (body->geometryCount == 0) body->AddGeometry();
    body->geometryList->SetBoxSize(size.x, size.y, size.z);
    body->UpdateBoundingInfo();
    if (body->kind == BodyRigid) {
        auto* r = static_cast<TRigidBody*>(body);
        r->state.transform.pos = pos;
        r->UpdateAABB();
    } else {
        auto* a = static_cast<TAnimatedBody*>(body);
        a->transform.pos = pos;
        a->UpdateAABB();
    }
}

// Moves a body's unit box to `pos`, runs the broad phase's update and
// returns how many pairs it reports.
int32_t PairsAfterMove(TWorld& w, TBodyBase* body, const neV3& pos) {
    Place(body, pos, neMakeV3(1, 1, 1));
    w.broadPhase.Update();
    return w.broadPhase.overlapPairs.usedCount;
}

using PairSet = std::set<std::pair<const TBodyBase*, const TBodyBase*>>;

std::pair<const TBodyBase*, const TBodyBase*> Key(const TBodyBase* a, const TBodyBase* b) {
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}

PairSet ReportedPairs(TBroadPhase& bp) {
    PairSet pairs;
    for (TOverlapPair* p = bp.overlapPairs.usedHead; p; p = p->next) {
        EXPECT_TRUE(pairs.insert(Key(p->bodyA, p->bodyB)).second) << "a pair is listed twice";
    }
    return pairs;
}

PairSet OverlappingPairs(TBroadPhase& bp) {
    std::vector<const TBodyBase*> present;
    for (TBroadPhaseEntry* e = bp.entries.usedHead; e; e = e->next) present.push_back(e->body);
    PairSet pairs;
    for (size_t i = 0; i < present.size(); ++i)
        for (size_t j = i + 1; j < present.size(); ++j) {
            const TBodyBase* a = present[i];
            const TBodyBase* b = present[j];
            if (a->bodyID >= bp.bodyCount && b->bodyID >= bp.bodyCount) continue;  // two particles never pair
            if (a->kind == BodyAnimated && b->kind == BodyAnimated) continue;      // nor do two animated bodies
            bool overlap = true;
            for (int k = 0; k < 3; ++k)
                overlap = overlap && a->aabbMin[k] < b->aabbMax[k] && b->aabbMin[k] < a->aabbMax[k];
            if (overlap) pairs.insert(Key(a, b));
        }
    return pairs;
}

// The sorted lists stay sorted, with a maximum before another body's equal minimum.
void ExpectListsSorted(TBroadPhase& bp) {
    for (const TAxisList& list : bp.axes) {
        int32_t count = 0;
        for (const TEndpoint* e = list.endpoints.usedHead; e; e = e->next) {
            ++count;
            if (!e->next) continue;
            ASSERT_LE(e->value, e->next->value);
            if (e->value == e->next->value && e->body != e->next->body) {
                ASSERT_FALSE(!e->isMax && e->next->isMax) << "a minimum before another body's equal maximum";
            }
        }
        EXPECT_EQ(count, list.endpoints.usedCount);
    }
}

float Grid(std::mt19937& rng, int lo, int hi) { return 0.25f * float(std::uniform_int_distribution<int>(lo, hi)(rng)); }

// Rigid, animated and particle bodies placed on a coarse grid (so that
// bounds meet exactly), then 150 rounds of small moves, jumps, deactivations
// and activations beside random hints, each round ended by an update (or,
// with `rebuildEvery`, by a full rebuild every that many rounds); after each
// the pairs are those of brute force.
void CheckRandomRounds(int rebuildEvery) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        WorldPtr w = MakeWorld(14, 4, 6);
        ASSERT_TRUE(w);
        std::mt19937 rng(seed);
        std::vector<TBodyBase*> bodies;
        for (int i = 0; i < 14; ++i) bodies.push_back(w->CreateRigidBody(0));
        for (int i = 0; i < 4; ++i) bodies.push_back(w->CreateAnimatedBody());
        for (int i = 0; i < 6; ++i) bodies.push_back(w->CreateRigidBody(1));
        auto randomPlace = [&](TBodyBase* b) {
            Place(b, neMakeV3(Grid(rng, 0, 12), Grid(rng, 0, 4), Grid(rng, 0, 12)),
                  neMakeV3(Grid(rng, 1, 6) * 2.0f, Grid(rng, 1, 4) * 2.0f, Grid(rng, 1, 6) * 2.0f));
        };
        for (TBodyBase* b : bodies) randomPlace(b);
        w->broadPhase.Update();

        for (int round = 0; round < 150; ++round) {
            for (TBodyBase* b : bodies) {
                const int op = std::uniform_int_distribution<int>(0, 19)(rng);
                if (op < 6) {
                    // A small move, so that end points meet and pass each other.
                    neV3 p = b->kind == BodyRigid ? static_cast<TRigidBody*>(b)->state.transform.pos
                                                  : static_cast<TAnimatedBody*>(b)->transform.pos;
                    p.x += Grid(rng, -2, 2);
                    p.y += Grid(rng, -1, 1);
                    p.z += Grid(rng, -2, 2);
                    Place(b, p, b->geometryList->boxHalf * 2.0f);
                } else if (op == 6) {
                    randomPlace(b);
                } else if (op == 7) {
                    b->Active(0, nullptr);
                } else if (op == 8) {
                    TBodyBase* hint = bodies[rng() % bodies.size()];
                    b->Active(1, hint == b ? nullptr : hint);
                }
            }
            if (rebuildEvery > 0 && round % rebuildEvery == rebuildEvery - 1)
                w->broadPhase.Rebuild();
            else
                w->broadPhase.Update();
            ASSERT_EQ(ReportedPairs(w->broadPhase), OverlappingPairs(w->broadPhase))
                << "seed " << seed << " round " << round;
            ExpectListsSorted(w->broadPhase);
        }
    }
}

TEST(BroadPhase, PairsEqualTheStrictlyOverlappingBoxesOnACoarseGrid) { CheckRandomRounds(0); }

// A rebuild pairs what brute force pairs (rigid with rigid, with particles
// and with animated bodies, never two animated bodies or two particles), and
// leaves every pair's bits right for the updates after it.
TEST(BroadPhase, ARebuildPairsWhatBruteForcePairsAndTheUpdatesAfterItStayRight) { CheckRandomRounds(3); }

// A broad phase that sorts on x and z only: each body inserted, beside a
// hint or not, gets its end points in their sorted places on those two axes,
// holding its box's bounds, and none on y.
TEST(BroadPhase, ABodysEndPointsGoInTheirSortedPlacesOnTheAxesInUseOnly) {
    WorldPtr w = MakeWorld(8, 0, 0);
    TBroadPhase flat;
    ASSERT_TRUE(flat.Initialise(w.get(), 5));
    std::mt19937 rng(7);
    std::vector<TBodyBase*> inserted;
    for (int i = 0; i < 8; ++i) {
        TRigidBody* b = w->CreateRigidBody(0);
        Place(b, neMakeV3(Grid(rng, 0, 12), Grid(rng, 0, 4), Grid(rng, 0, 12)), neMakeV3(1, 1, 1));
        TBodyBase* hint = i % 2 == 1 ? inserted.back() : nullptr;
        flat.InsertBodyEndpoints(b, hint);
        inserted.push_back(b);
        for (int axis : {0, 2}) {
            ASSERT_NE(b->minEndpoints[axis], nullptr);
            EXPECT_EQ(b->minEndpoints[axis]->value, b->aabbMin[axis]);
            EXPECT_EQ(b->maxEndpoints[axis]->value, b->aabbMax[axis]);
            EXPECT_EQ(flat.axes[axis].endpoints.usedCount, 2 * int32_t(inserted.size()));
        }
        EXPECT_EQ(b->minEndpoints[1], nullptr);
        EXPECT_EQ(b->maxEndpoints[1], nullptr);
        ExpectListsSorted(flat);
    }
    EXPECT_EQ(flat.axes[1].endpoints.usedCount, 0);
}

TEST(BroadPhase, TwoBoxesPairWhileTheyOverlapAndPartWhenTheyTouch) {
    WorldPtr w = MakeWorld(4, 1, 0);
    TRigidBody* a = w->CreateRigidBody(0);
    TRigidBody* b = w->CreateRigidBody(0);
    Place(a, neMakeV3(0, 0, 0), neMakeV3(1, 1, 1));
    EXPECT_EQ(PairsAfterMove(*w, b, neMakeV3(0.5f, 0, 0)), 1);
    EXPECT_EQ(PairsAfterMove(*w, b, neMakeV3(2, 0, 0)), 0);
    EXPECT_EQ(PairsAfterMove(*w, b, neMakeV3(1, 0, 0)), 0);  // faces touch at x = 0.5
    EXPECT_EQ(PairsAfterMove(*w, b, neMakeV3(0.75f, 0, 0)), 1);
    EXPECT_EQ(PairsAfterMove(*w, b, neMakeV3(1, 0, 0)), 0);  // back to touching
}

TEST(BroadPhase, ABodyInsertedBesideItsHintAtATouchingBoundStaysApart) {
    // X spans x 1..2; Y is inserted below it with its maximum exactly on X's
    // minimum, placed from X as the hint. Moving Y into X must pair them.
    WorldPtr w = MakeWorld(4, 0, 0);
    TRigidBody* x = w->CreateRigidBody(0);
    TRigidBody* far = w->CreateRigidBody(0);
    TRigidBody* y = w->CreateRigidBody(0);
    Place(x, neMakeV3(1.5f, 0.5f, 0.5f), neMakeV3(1, 1, 1));
    Place(far, neMakeV3(9, 0.5f, 0.5f), neMakeV3(1, 1, 1));
    w->broadPhase.Update();

    y->Active(0, nullptr);
    Place(y, neMakeV3(0.5f, 0.5f, 0.5f), neMakeV3(1, 1, 1));
    y->Active(1, x);
    w->broadPhase.Update();
    EXPECT_EQ(w->broadPhase.overlapPairs.usedCount, 0);

    ASSERT_EQ(PairsAfterMove(*w, y, neMakeV3(0.75f, 0.5f, 0.5f)), 1);
    EXPECT_EQ(PairsAfterMove(*w, y, neMakeV3(-3.0f, 0.5f, 0.5f)), 0);
}

TEST(BroadPhase, RemovingAQueuedBodyDropsItFromTheQueue) {
    WorldPtr w = MakeWorld(4, 0, 0);
    TRigidBody* a = w->CreateRigidBody(0);
    TRigidBody* b = w->CreateRigidBody(0);
    Place(a, neMakeV3(0, 0, 0), neMakeV3(1, 1, 1));
    Place(b, neMakeV3(0.5f, 0, 0), neMakeV3(1, 1, 1));  // queued with its first geometry
    EXPECT_TRUE(w->broadPhase.IsQueued(b));
    b->AddGeometry();       // a second geometry queues nothing
    b->Active(0, nullptr);  // leaves before it was ever inserted
    EXPECT_FALSE(w->broadPhase.IsQueued(b));
    EXPECT_EQ(w->broadPhase.pendingBodies.count, 1);
    w->broadPhase.Update();
    EXPECT_EQ(w->broadPhase.axes[0].endpoints.usedCount, 2);
    EXPECT_EQ(w->broadPhase.overlapPairs.usedCount, 0);
    EXPECT_EQ(b->broadPhaseEntry, nullptr);

    b->Active(1, nullptr);
    b->Active(1, nullptr);
    w->broadPhase.AddBody(b, nullptr);  // already queued: no second insertion
    EXPECT_EQ(w->broadPhase.pendingBodies.count, 1);
    w->broadPhase.Update();
    EXPECT_EQ(w->broadPhase.axes[0].endpoints.usedCount, 4);
    EXPECT_EQ(w->broadPhase.overlapPairs.usedCount, 1);

    // Freeing a body takes its end points and its pairs with it.
    w->FreeBody(b);
    EXPECT_EQ(w->broadPhase.axes[0].endpoints.usedCount, 2);
    EXPECT_EQ(w->broadPhase.overlapPairs.usedCount, 0);
    EXPECT_EQ(w->broadPhase.entries.usedCount, 1);
}

TEST(BroadPhase, PairRecordsFollowTheResponseTableOnlyWhenFormedBySorting) {
    WorldPtr w = MakeWorld(4, 0, 0);
    TRigidBody* a = w->CreateRigidBody(0);
    TRigidBody* b = w->CreateRigidBody(0);
    a->SetCollisionID(3);
    b->SetCollisionID(5);
    w->responseTable.Set(5, 3, 0);
    w->responseTable.Set(3, 5, 0);
    // Inserted overlapping: the new pair gets a record whatever its response.
    Place(a, neMakeV3(0, 0, 0), neMakeV3(1, 1, 1));
    EXPECT_EQ(PairsAfterMove(*w, b, neMakeV3(0.5f, 0, 0)), 1);
    // Parted and met again through the sort: response 0 gives no record.
    Place(b, neMakeV3(3, 0, 0), neMakeV3(1, 1, 1));
    w->broadPhase.Update();
    EXPECT_EQ(PairsAfterMove(*w, b, neMakeV3(0.5f, 0, 0)), 0);
    EXPECT_EQ(w->broadPhase.PairSlot(a, b)->axisBits, 7);
}

TEST(BroadPhase, ParticlesNeverPairWithEachOther) {
    WorldPtr w = MakeWorld(2, 1, 3);
    TRigidBody* p = w->CreateRigidBody(1);
    TRigidBody* q = w->CreateRigidBody(1);
    TRigidBody* r = w->CreateRigidBody(0);
    TAnimatedBody* an = w->CreateAnimatedBody();
    Place(p, neMakeV3(0, 0, 0), neMakeV3(1, 1, 1));
    EXPECT_EQ(PairsAfterMove(*w, q, neMakeV3(0.2f, 0, 0)), 0);
    Place(q, neMakeV3(5, 0, 0), neMakeV3(1, 1, 1));
    w->broadPhase.Update();
    EXPECT_EQ(PairsAfterMove(*w, q, neMakeV3(0.1f, 0, 0)), 0);

    // A particle with a rigid body, and with an animated body: pairs, with
    // the rigid body first and the animated body second.
    Place(r, neMakeV3(0.3f, 0, 0), neMakeV3(1, 1, 1));
    Place(an, neMakeV3(-0.3f, 0, 0), neMakeV3(1, 1, 1));
    w->broadPhase.Update();
    int withRigid = 0, withAnimated = 0;
    for (TOverlapPair* pair = w->broadPhase.overlapPairs.usedHead; pair; pair = pair->next) {
        if (pair->bodyA == r || pair->bodyB == r) continue;
        if (pair->bodyB == an) ++withAnimated;
        if (pair->bodyA == r) ++withRigid;
    }
    EXPECT_EQ(withAnimated, 2);                          // p and q each with the animated body
    EXPECT_EQ(w->broadPhase.overlapPairs.usedCount, 5);  // p-r, q-r, p-an, q-an, r-an
}

TEST(BroadPhase, TheRaceWorldHasOneSlotPerPairOfBodies) {
    neWorldLimits limits = physics_test::BodyLimits(16, 1, 0);
    limits.overlapPairsCount = 136;
    WorldPtr w(TWorld::Create(limits, nullptr, nullptr));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->broadPhase.pairSlots.capacity, 136);
    EXPECT_EQ(w->broadPhase.particleSlots.capacity, 0);
    EXPECT_EQ(w->broadPhase.overlapPairs.capacity, 136);
}

TEST(BroadPhase, AFullPairPoolReportsAndKeepsGoing) {
    neWorldLimits limits = physics_test::BodyLimits(3, 0, 0);
    limits.overlapPairsCount = 1;
    WorldPtr w(TWorld::Create(limits, nullptr, nullptr));
    static std::vector<std::string> messages;
    messages.clear();
    w->SetLogOutputCallback([](char* m) { messages.push_back(m); });
    w->SetLogOutputLevel(1);
    for (int i = 0; i < 3; ++i) Place(w->CreateRigidBody(0), neMakeV3(0.1f * float(i), 0, 0), neMakeV3(1, 1, 1));
    w->broadPhase.Update();
    EXPECT_EQ(w->broadPhase.overlapPairs.usedCount, 1);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0], "Overlap Pair buffer full. Increase buffer size.\n");
}

}  // namespace

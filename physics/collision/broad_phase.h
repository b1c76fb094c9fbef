// The broad phase: finds the pairs of bodies whose world boxes overlap, so
// that the pair stage runs the narrow phase only on those. For every axis in
// use it keeps the end points of all body boxes in one list sorted by value,
// and for every pair of bodies one bit per axis telling whether the two
// intervals overlap on it. A pair whose bits are all set owns a TOverlapPair
// in the list that the pair stage walks. Each sub-step re-sorts the lists by
// insertion sort (nearly sorted, so only crossings cost work) and flips the
// pair bits at every crossing. Boxes that only touch do not overlap.
#pragma once

#include <cstdint>

#include "ne_physics.h"
#include "physics/collision/terrain_tree.h"
#include "physics/core/pool.h"

struct TWorld;
struct TBodyBase;
class TBroadPhase;

// One end of one body's box on one axis. In the sorted list `next` points
// towards larger values; at equal values a maximum lies before the minimum
// of another body.
struct TEndpoint {
    uint8_t isMax;    // 0 minimum, 1 maximum
    float value;      // the box bound
    TBodyBase* body;  // whose box
    TEndpoint* next;  // sorted list / pool free list
    TEndpoint* prev;
    uint8_t inUse;  // taken from the pool
};

// A pair of bodies whose boxes overlap on every axis in use.
struct TOverlapPair {
    TBodyBase* bodyA;  // a rigid body before an animated one; see TBroadPhase::TestPair
    TBodyBase* bodyB;
    TOverlapPair* next;  // used list of the pool = the overlap list
    TOverlapPair* prev;
    uint8_t inUse;
};

// The state of one pair of bodies.
struct TPairSlot {
    uint8_t axisBits;    // bit i set when the two intervals overlap on axis i
    TOverlapPair* pair;  // the pair's record while all bits are set (and it got one)
};

// Membership of one body in the broad phase.
struct TBroadPhaseEntry {
    TBodyBase* body;
    TBroadPhaseEntry* next;  // used list = the present bodies in insertion order
    TBroadPhaseEntry* prev;
    uint8_t inUse;
};

// A body waiting for the next update to be inserted.
struct TPendingBody {
    TBodyBase* body;
    TBodyBase* hint;  // a body near which its end points are placed, or null
};

// The sorted end points of one axis.
struct TAxisList {
    TPool<TEndpoint> endpoints;  // used list sorted by value, head the smallest
    int32_t axis = 0;            // 0 x, 1 y, 2 z
    uint8_t bit = 0;             // 1 << axis
    TBroadPhase* owner = nullptr;
};

class TBroadPhase {
public:
    uint32_t axisMask = 0;  // bit i set when axis i is in use; the world uses 7
    TWorld* world = nullptr;
    int32_t rigidCount = 0;                      // R: rigid bodies (IDs 0..R-1)
    int32_t animatedCount = 0;                   // A: animated bodies (IDs R..N-1)
    int32_t bodyCount = 0;                       // N = R + A
    int32_t particleCount = 0;                   // P: rigid particles (IDs N..N+P-1); two particles never pair
    TGrowableArray<TPairSlot> pairSlots;         // N(N-1)/2 slots, for bodies with IDs below N
    TGrowableArray<TPairSlot> particleSlots;     // N * P slots, a body with a particle
    TGrowableArray<TPendingBody> pendingBodies;  // N + P entries: bodies queued for insertion
    TPool<TBroadPhaseEntry> entries;             // N + P; used list = present bodies
    TPool<TOverlapPair> overlapPairs;            // overlapPairsCount; used list = overlapping pairs
    TOverlapPair* walkNext = nullptr;            // the next pair of the pair stage's walk; a pair given
                                                 // back during the walk moves it on past that pair
    TAxisList axes[3];

    TBroadPhase() = default;
    TBroadPhase(const TBroadPhase&) = delete;
    TBroadPhase& operator=(const TBroadPhase&) = delete;

    // Sizes every table from the world's capacities and gives the world to
    // its terrain tree. False when an allocation fails.
    bool Initialise(TWorld* owner, int32_t mask);
    // Releases the terrain tree and every block.
    void Destroy();
    // Queues a body for insertion at the next update. A body already queued
    // or already present is left as it is.
    void AddBody(TBodyBase* body, TBodyBase* hint);
    // Takes a body out at once: its end points, its entry and every pair that
    // names it. A body that is only queued is dropped from the queue.
    void RemoveBody(TBodyBase* body);
    // Once per sub-step after the bounds were refreshed: re-sorts every axis,
    // flipping pair bits at crossings, then inserts the queued bodies.
    void Update();
    // Sorts without flipping, drops every pair and tests every two present
    // bodies again (rigid with rigid and with animated; never two animated
    // bodies or two particles).
    void Rebuild();
    // The slot of two distinct bodies (not two particles).
    TPairSlot* PairSlot(const TBodyBase* a, const TBodyBase* b);
    // Flips one axis bit of a pair, making or dropping its overlap record.
    void ToggleOverlap(TBodyBase* a, TBodyBase* b, uint8_t bit);
    // Sets a new pair's bits from the boxes and gives it a record when they overlap.
    void TestPair(TBodyBase* a, TBodyBase* b);
    // True for two bodies whose overlap the pair stage looks at: not two
    // animated bodies (neither moves the other) and not two particles. The
    // slots of other pairs are never tested and their bits mean nothing.
    bool Collides(const TBodyBase* a, const TBodyBase* b) const;
    // Builds the world's terrain tree from the mesh.
    void SetTerrain(const neTerrainMesh& mesh);
    // Places a body's end points on every axis in use (near the hint's when
    // given) and clears its end-point pointers on the others.
    void InsertBodyEndpoints(TBodyBase* body, TBodyBase* hint);
    // Places a body's two end points of one axis into the sorted list.
    void InsertEndpoints(TBodyBase* body, TBodyBase* hint, int32_t axis);
    // Insertion sort of one axis; noToggle 1 leaves the pair bits alone.
    void SortAxis(TAxisList& list, uint8_t noToggle);
    // Copies a body's world box into its end points.
    static void WriteEndpointValues(TBodyBase* body);
    // True when the body is queued for insertion.
    bool IsQueued(const TBodyBase* body) const;
    // Bytes held by the tables and pools.
    size_t Bytes() const;

private:
    bool IsParticle(const TBodyBase* body) const;
    void Report(const char* message);
    void LinkAfter(TAxisList& list, TEndpoint* e, TEndpoint* after);
    void LinkBefore(TAxisList& list, TEndpoint* e, TEndpoint* before);
    void Unlink(TAxisList& list, TEndpoint* e);
    void ReleasePair(TOverlapPair* pair);
    // Takes an overlap record for the slot's pair (bodies in the given
    // order); reports a full buffer and leaves the slot without one.
    void GivePair(TPairSlot* slot, TBodyBase* first, TBodyBase* second);
};

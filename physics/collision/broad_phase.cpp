/*
 * Keeps a sweep-and-prune broad phase: each enabled axis holds a linked list of the minimum and
 * maximum end points of every member, sorted by value. Each update first re-sorts these lists by
 * insertion sort, and every time a minimum and a maximum of two colliding bodies pass each other
 * the pair's bit for that axis flips in its pair slot. A pair whose bits equal the axis mask gets
 * an overlap pair from the pool, provided the response table allows it; losing a bit releases the
 * pair. Bodies queued by AddBody take their end points only during Update, after the sort, and are
 * tested against every present entry directly. Rebuild re-sorts without flipping bits and
 * recomputes every pair from scratch.
 */
#include "physics/collision/broad_phase.h"

#include <cstring>

#include "physics/world/animated_body.h"
#include "physics/world/body_base.h"
#include "physics/world/rigid_body.h"
#include "physics/world/world.h"

namespace {

// The order of two end points at equal values: a maximum lies before the
// minimum of another body, so that touching boxes read as apart.
inline bool GoesAfter(const TEndpoint* e, const TEndpoint* c) {
    // Returns whether e belongs after c; the insertion sort walks e backwards until this holds, so
    // true stops the walk and leaves e in place.
    if (e->value != c->value) return e->value > c->value;
    if (c->body == e->body) return e->isMax;  // a body's minimum before its own maximum
    if (e->isMax && !c->isMax) return false;  // a maximum before another body's equal minimum
    return true;                              // otherwise equal values keep their order
}

}  // namespace

// ---- Set-up ----------------------------------------------------------------------

bool TBroadPhase::Initialise(TWorld* owner, int32_t mask) {
    world = owner;
    rigidCount = owner->rigidBodyCapacity;
    animatedCount = owner->animatedBodyCapacity;
    bodyCount = rigidCount + animatedCount;
    particleCount = owner->particleCapacity;
    neAllocator* alloc = owner->allocator;

    // One slot per unordered pair of bodies, for example 4 bodies give 4 * 3 / 2 = 6 slots;
    // body-particle pairs get a separate rectangular table.
    const int64_t slots = int64_t(bodyCount) * (bodyCount - 1) / 2;
    const int64_t particleSlotCount = int64_t(bodyCount) * particleCount;
    const int32_t members = bodyCount + particleCount;
    // The sizes are worked out in 64 bits so that a capacity whose slot count, or whose two end
    // points per member, would not fit an int32_t is refused rather than wrapped.
    if (slots > INT32_MAX || particleSlotCount > INT32_MAX || int64_t(members) * 2 > INT32_MAX) return false;
    bool ok = pairSlots.Reserve(int32_t(slots), alloc, 0) &&
              particleSlots.Reserve(int32_t(particleSlotCount), alloc, 0) && pendingBodies.Reserve(members, alloc, 0) &&
              entries.Initialise(members, alloc) && overlapPairs.Initialise(owner->limits.overlapPairsCount, alloc);
    if (!ok) return false;
    // Zeroing leaves every slot with no axis bits and no pair, which is what ToggleOverlap expects
    // before the first crossing.
    if (pairSlots.base) std::memset(static_cast<void*>(pairSlots.base), 0, pairSlots.Bytes());
    if (particleSlots.base) std::memset(static_cast<void*>(particleSlots.base), 0, particleSlots.Bytes());

    // Only the low three bits count; with mask 5, axes 0 and 2 are kept and a pair overlaps when
    // its bits reach 5, while axis 1 is ignored.
    axisMask = uint32_t(mask) & 7u;
    for (int32_t i = 0; i < 3; ++i) {
        axes[i].axis = i;
        axes[i].bit = uint8_t(1u << i);
        axes[i].owner = this;
        // An axis outside the mask gets no end point pool; its members get null end points and
        // TestPair skips it.
        if ((axisMask & axes[i].bit) && !axes[i].endpoints.Initialise(members * 2, alloc)) return false;
    }
    owner->terrainTree.world = owner;
    owner->terrainTree.nodesInitialCount = owner->limits.terrainNodesInitialCount;
    owner->terrainTree.nodesGrowBy = owner->limits.terrainNodesGrowBy;
    return true;
}

void TBroadPhase::Destroy() {
    // The terrain tree is reached through world, so it is released only once Initialise has set
    // it.
    if (world) world->terrainTree.Release();
    for (TAxisList& a : axes) a.endpoints.Destroy();
    overlapPairs.Destroy();
    entries.Destroy();
    pendingBodies.Free();
    particleSlots.Free();
    pairSlots.Free();
}

size_t TBroadPhase::Bytes() const {
    size_t bytes =
        pairSlots.Bytes() + particleSlots.Bytes() + pendingBodies.Bytes() + entries.Bytes() + overlapPairs.Bytes();
    for (const TAxisList& a : axes) bytes += a.endpoints.Bytes();
    return bytes;
}

void TBroadPhase::SetTerrain(const neTerrainMesh& mesh) {
    world->terrainTree.Build(mesh.vertices, mesh.vertexCount, mesh.triangles, mesh.triangleCount, world->allocator);
}

void TBroadPhase::Report(const char* message) {
    if (world) world->Report(message);
}

// Body ids below bodyCount are rigid or animated bodies; ids from bodyCount upwards are particles,
// which PairSlot relies on.
bool TBroadPhase::IsParticle(const TBodyBase* body) const { return body->bodyID >= bodyCount; }

bool TBroadPhase::Collides(const TBodyBase* a, const TBodyBase* b) const {
    // Two animated bodies never collide, nor do two particles; every other combination does.
    if (a->kind == BodyAnimated && b->kind == BodyAnimated) return false;
    return !(IsParticle(a) && IsParticle(b));
}

// ---- Sorted lists ----------------------------------------------------------------

void TBroadPhase::LinkAfter(TAxisList& list, TEndpoint* e, TEndpoint* after) {
    TPool<TEndpoint>& p = list.endpoints;
    // A null anchor puts e at the head of the list.
    if (!after) {
        e->prev = nullptr;
        e->next = p.usedHead;
        if (p.usedHead)
            p.usedHead->prev = e;
        else
            p.usedTail = e;
        p.usedHead = e;
        return;
    }
    e->prev = after;
    e->next = after->next;
    if (after->next)
        after->next->prev = e;
    else
        p.usedTail = e;
    after->next = e;
}

void TBroadPhase::LinkBefore(TAxisList& list, TEndpoint* e, TEndpoint* before) {
    // A null anchor appends at the tail; an anchor at the head has a null prev, so e then becomes
    // the new head.
    if (!before)
        LinkAfter(list, e, list.endpoints.usedTail);
    else
        LinkAfter(list, e, before->prev);
}

void TBroadPhase::Unlink(TAxisList& list, TEndpoint* e) {
    TPool<TEndpoint>& p = list.endpoints;
    if (e->prev)
        e->prev->next = e->next;
    else
        p.usedHead = e->next;
    if (e->next)
        e->next->prev = e->prev;
    else
        p.usedTail = e->prev;
    e->next = e->prev = nullptr;
}

void TBroadPhase::WriteEndpointValues(TBodyBase* body) {
    for (int32_t i = 0; i < 3; ++i) {
        // Only the values change here; any order this breaks is restored by the next SortAxis.
        if (body->minEndpoints[i]) body->minEndpoints[i]->value = body->aabbMin[i];
        if (body->maxEndpoints[i]) body->maxEndpoints[i]->value = body->aabbMax[i];
    }
}

void TBroadPhase::SortAxis(TAxisList& list, uint8_t noToggle) {
    TPool<TEndpoint>& p = list.endpoints;
    TEndpoint* e = p.usedHead;
    if (!e) return;
    // The list is cut down to its first end point and the rest re-linked one by one, each walked
    // back from the tail to its place.
    TEndpoint* rest = e->next;
    p.usedHead = p.usedTail = e;
    e->next = e->prev = nullptr;

    while (rest) {
        e = rest;
        rest = rest->next;
        TEndpoint* c = p.usedTail;
        while (c && !GoesAfter(e, c)) {
            // e passes c: a minimum below another body's maximum, or a
            // maximum below another body's minimum, flips the pair's bit.
            if (!noToggle && c->isMax != e->isMax && c->body != e->body && Collides(c->body, e->body))
                ToggleOverlap(c->body, e->body, list.bit);
            c = c->prev;
        }
        // When c runs off the head, LinkAfter with null makes e the new head.
        LinkAfter(list, e, c);
    }
}

void TBroadPhase::InsertBodyEndpoints(TBodyBase* body, TBodyBase* hint) {
    // A hint that is not (or no longer) here has no end points to start from.
    if (hint && !hint->broadPhaseEntry) hint = nullptr;
    for (int32_t i = 0; i < 3; ++i) {
        if (axisMask & axes[i].bit)
            InsertEndpoints(body, hint, i);
        else
            body->minEndpoints[i] = body->maxEndpoints[i] = nullptr;
    }
}

void TBroadPhase::InsertEndpoints(TBodyBase* body, TBodyBase* hint, int32_t axis) {
    TAxisList& list = axes[axis];
    TPool<TEndpoint>& p = list.endpoints;
    TEndpoint* oldTail = p.usedTail;

    TEndpoint* lo = p.Take();
    TEndpoint* hi = p.Take();
    if (!lo || !hi) {  // cannot happen: the pool holds two end points per body
        if (lo) p.Give(lo);
        if (hi) p.Give(hi);
        body->minEndpoints[axis] = body->maxEndpoints[axis] = nullptr;
        return;
    }
    lo->isMax = 0;
    hi->isMax = 1;
    lo->body = hi->body = body;
    // Both end points are appended before the AABB is known; once its values are written they are
    // moved only if the minimum lies below the old tail.
    LinkAfter(list, lo, p.usedTail);
    LinkAfter(list, hi, lo);
    body->minEndpoints[axis] = lo;
    body->maxEndpoints[axis] = hi;

    if (body->kind == BodyRigid)
        static_cast<TRigidBody*>(body)->UpdateAABB();
    else
        static_cast<TAnimatedBody*>(body)->UpdateAABB();
    WriteEndpointValues(body);

    if (!oldTail || !(lo->value < oldTail->value)) return;  // both stay at the tail
    Unlink(list, hi);
    Unlink(list, lo);

    // A hint whose minimum on this axis is exactly zero is not used as a starting point.
    TEndpoint* start = hint && hint->aabbMin[axis] != 0.0f ? hint->minEndpoints[axis] : nullptr;
    if (!start) {
        // From the tail: the minimum goes after the last end point not above
        // it, the maximum after the last one below it (so before equal
        // minima of other bodies), never before its own minimum.
        TEndpoint* c = p.usedTail;
        while (c && c->value > lo->value) c = c->prev;
        LinkAfter(list, lo, c);
        c = p.usedTail;
        while (c && c != lo && !(c->value < hi->value)) c = c->prev;
        LinkAfter(list, hi, c);
        return;
    }
    // From the hint's minimum.
    if (start->value <= lo->value) {
        TEndpoint* c = start;
        while (c && !(c->value > lo->value)) c = c->next;
        LinkBefore(list, lo, c);
    } else {
        TEndpoint* c = start;
        while (c && c->value > lo->value) c = c->prev;
        LinkAfter(list, lo, c);
    }
    // The maximum goes before the first end point not below it.
    TEndpoint* c = lo->next;
    while (c && c->value < hi->value) c = c->next;
    // A null c appends the maximum at the tail.
    LinkBefore(list, hi, c);
}

// ---- Pairs -------------------------------------------------------------------------

TPairSlot* TBroadPhase::PairSlot(const TBodyBase* a, const TBodyBase* b) {
    // The smaller id is taken as lo so that (a, b) and (b, a) share one slot.
    uint32_t lo = uint32_t(a->bodyID), hi = uint32_t(b->bodyID);
    if (lo > hi) {
        const uint32_t t = lo;
        lo = hi;
        hi = t;
    }
    // Triangular index: ids 1 and 3 give 3 * 2 / 2 + 1 = 4.
    if (hi < uint32_t(bodyCount)) return &pairSlots[int32_t(uint64_t(hi) * (hi - 1) / 2 + lo)];
    // Here hi is a particle and lo must be a body; with bodyCount 4 and particleCount 5, ids 2 and
    // 6 give 5 * 2 + 2 = 12.
    return &particleSlots[int32_t(uint64_t(particleCount) * lo + (hi - uint32_t(bodyCount)))];
}

void TBroadPhase::ReleasePair(TOverlapPair* pair) {
    // A walk holding walkNext on this pair moves on to the following one instead of following a
    // released pair.
    if (walkNext == pair) walkNext = pair->next;
    overlapPairs.GiveUsed(pair);
}

void TBroadPhase::GivePair(TPairSlot* slot, TBodyBase* first, TBodyBase* second) {
    TOverlapPair* pair = overlapPairs.TakeUsed();
    // With the pool exhausted the slot keeps no pair, so the overlap is not reported until the
    // bits drop and rise again.
    if (!pair) {
        Report("Overlap Pair buffer full. Increase buffer size.\n");
        return;
    }
    slot->pair = pair;
    pair->bodyA = first;
    pair->bodyB = second;
}

void TBroadPhase::ToggleOverlap(TBodyBase* a, TBodyBase* b, uint8_t bit) {
    TPairSlot* s = PairSlot(a, b);
    const uint8_t old = s->axisBits;
    s->axisBits = uint8_t(old ^ bit);
    // Losing a bit from a full set releases the pair; any other flip from a full set cannot occur,
    // since each flipped bit belongs to an enabled axis.
    if (old == axisMask) {
        if (s->axisBits != axisMask && s->pair) {
            ReleasePair(s->pair);
            s->pair = nullptr;
        }
        return;
    }
    // The response table can veto a pair even though all enabled axes overlap.
    if (s->axisBits != axisMask || world->responseTable.Get(a->collisionID, b->collisionID) == 0) return;
    // The body whose end point was passed comes first.
    GivePair(s, a, b);
}

void TBroadPhase::TestPair(TBodyBase* a, TBodyBase* b) {
    // Strict comparisons make boxes that only touch read as apart, matching GoesAfter.
    uint8_t bits = 0;
    for (int32_t i = 0; i < 3; ++i) {
        if (!a->minEndpoints[i] || !b->minEndpoints[i]) continue;
        if (a->minEndpoints[i]->value < b->maxEndpoints[i]->value &&
            a->maxEndpoints[i]->value > b->minEndpoints[i]->value)
            bits |= uint8_t(1u << i);
    }
    TPairSlot* s = PairSlot(a, b);
    s->axisBits = bits;
    // The bits are set outright rather than toggled, and any earlier pair pointer is dropped.
    s->pair = nullptr;
    if (bits != axisMask) return;
    // A rigid body (not a particle) first; a particle before an animated body.
    const bool aFirst = a->kind == BodyRigid && (!IsParticle(a) || b->kind == BodyAnimated);
    GivePair(s, aFirst ? a : b, aFirst ? b : a);
}

// ---- Membership ----------------------------------------------------------------------

bool TBroadPhase::IsQueued(const TBodyBase* body) const {
    // A linear scan of the queue.
    for (int32_t i = 0; i < pendingBodies.count; ++i)
        if (pendingBodies[i].body == body) return true;
    return false;
}

void TBroadPhase::AddBody(TBodyBase* body, TBodyBase* hint) {
    // Null bodies, bodies already present and bodies already queued are ignored, so a body is
    // queued at most once.
    if (!body || body->broadPhaseEntry || IsQueued(body)) return;
    pendingBodies.Append(TPendingBody{body, hint});
}

void TBroadPhase::RemoveBody(TBodyBase* body) {
    if (!body) return;
    if (!body->broadPhaseEntry) {
        // Only queued (or not here at all): it took no end points.
        for (int32_t i = 0; i < pendingBodies.count; ++i) {
            if (pendingBodies[i].body != body) continue;
            // Later entries shift down one place to keep the queue in order.
            for (int32_t k = i + 1; k < pendingBodies.count; ++k) pendingBodies[k - 1] = pendingBodies[k];
            --pendingBodies.count;
            pendingBodies.end = pendingBodies.base + pendingBodies.count;
            break;
        }
        // A queued body named as a hint must not be followed any more.
        for (int32_t i = 0; i < pendingBodies.count; ++i)
            if (pendingBodies[i].hint == body) pendingBodies[i].hint = nullptr;
        return;
    }
    // The slot axis bits are left as they are; TestPair overwrites them if the body comes back.
    for (int32_t i = 0; i < 3; ++i) {
        TAxisList& list = axes[i];
        if (body->minEndpoints[i]) {
            list.endpoints.GiveUsed(body->minEndpoints[i]);
            list.endpoints.GiveUsed(body->maxEndpoints[i]);
        }
        body->minEndpoints[i] = body->maxEndpoints[i] = nullptr;
    }
    entries.GiveUsed(body->broadPhaseEntry);
    body->broadPhaseEntry = nullptr;
    for (TOverlapPair* pair = overlapPairs.usedHead; pair;) {
        // The next pointer is read first because releasing moves the pair out of the used list.
        TOverlapPair* next = pair->next;
        if (pair->bodyA == body || pair->bodyB == body) {
            PairSlot(pair->bodyA, pair->bodyB)->pair = nullptr;
            ReleasePair(pair);
        }
        pair = next;
    }
    for (int32_t i = 0; i < pendingBodies.count; ++i)
        if (pendingBodies[i].hint == body) pendingBodies[i].hint = nullptr;
}

// Existing members are sorted first, so their crossings are counted before any queued body takes
// end points.
void TBroadPhase::Update() {
    for (TAxisList& list : axes)
        if (axisMask & list.bit) SortAxis(list, 0);

    for (int32_t q = 0; q < pendingBodies.count; ++q) {
        TBodyBase* body = pendingBodies[q].body;
        InsertBodyEndpoints(body, pendingBodies[q].hint);
        // Each queued body is tested against every present entry, including bodies inserted
        // earlier in this loop, before it takes its own entry, so it is never paired with itself.
        for (TBroadPhaseEntry* e = entries.usedHead; e; e = e->next)
            if (Collides(body, e->body)) TestPair(body, e->body);
        TBroadPhaseEntry* entry = entries.TakeUsed();
        entry->body = body;
        body->broadPhaseEntry = entry;
    }
    // The queue is emptied only after every queued body has been inserted.
    pendingBodies.Clear();
}

// Sorting without toggling avoids bit flips against stale slots; all pairs are then dropped and
// every colliding pair of entries is tested afresh, while queued bodies wait for Update.
void TBroadPhase::Rebuild() {
    for (TAxisList& list : axes)
        if (axisMask & list.bit) SortAxis(list, 1);
    while (overlapPairs.usedHead) {
        TOverlapPair* pair = overlapPairs.usedHead;
        PairSlot(pair->bodyA, pair->bodyB)->pair = nullptr;
        ReleasePair(pair);
    }
    for (TBroadPhaseEntry* a = entries.usedHead; a; a = a->next)
        for (TBroadPhaseEntry* b = a->next; b; b = b->next)
            if (Collides(a->body, b->body)) TestPair(a->body, b->body);
}

// The broad-phase phase of a world sub-step.
void BroadPhaseUpdate(TWorld* world) { world->broadPhase.Update(); }

// Stacking records: one element per stacked body, grouped into islands of
// bodies that rest on one another (or on static geometry: the ground island).
#pragma once

#include <cstdint>

struct TRigidBody;
struct TStackIsland;
struct TWorld;

struct TStackElement {
    int32_t visitMark;     // supporters-first walks
    int32_t unsettled;     // in a stack only as another body's support
    int32_t noSupport;     // the last refresh found no support holding
    TStackIsland* island;  // the island, or null
    TRigidBody* body;      // the body (whose stackElement points back)
    int32_t visitStamp;    // stamp of the unreferenced island walk
    TStackElement* next;   // island chain / pool free list
    TStackElement* prev;
    uint8_t inUse;  // taken from the pool

    // Marks the element, recurses into the settled rigid supports not yet
    // marked (placing them in the world's default set when addToSet and they
    // have none), then builds the body's resting rows (pushed always when
    // addToSet): supports' rows enter the row array before their loads'.
    void GatherSupportsFirst(int32_t addToSet);
    // Marks the element and, when settled, corrects the penetrations of its
    // unmarked rigid supports first, then its own body's.
    void ResolveSupportsFirst();
    // Counts the settled rigid supports reachable from the element, support
    // after support (a support met again on another path counts again),
    // changing nothing; a support already on the walk's own path is not
    // entered again, so a cycle of supports ends the walk.
    int32_t VisitPartners() const;
    // Takes the body out of its stack: an element of the ground island (or
    // of none) is freed; otherwise the body's settled rigid supports move,
    // with their own supports, into a fresh island (the body's slots to them
    // cleared), its unsettled supports are freed with their caches emptied,
    // and the element stays as an unsettled support of the bodies left on it,
    // or is freed with its island when it was alone there.
    void LeaveIsland();
    // Regroups the element after a rebuild detached it: on the first visit
    // (visitStamp 0) it takes the next stamp; an element without an island
    // then joins the first island its rigid supports report, or `given`
    // when none does; an unsettled element, or one whose supports all
    // failed (it becomes unsettled), joins `given` at once. Reports the
    // element's island when it differs from `given`, else null.
    TStackIsland* AssignIsland(TStackIsland* given);
};

struct TStackIsland {
    TWorld* world;         // the owning world
    TStackElement* first;  // first element
    TStackElement* last;   // last element
    int32_t count;         // elements in the chain
    int32_t ground;        // 1 only for the world's ground island
    int32_t allResting;    // no body awake or pushed at the last upkeep
    int32_t queued;        // queued in this sub-step
    TStackIsland* next;    // world's islands in use (pool used list) / free list
    TStackIsland* prev;
    uint8_t inUse;  // taken from the pool

    // Links e after the last element.
    void Append(TStackElement* e);
    // Unlinks e.
    void Remove(TStackElement* e);
    // Moves every element of this island after the last element of dest
    // (which must not be empty); this island is left for the caller to free.
    void MergeInto(TStackIsland* dest);
    // Regroups the island's elements by their rigid supports into fresh
    // islands; elements left without one are freed. The island ends empty
    // and is freed by the caller. Returns 1.
    int32_t Rebuild();
    // Places the island's bodies without a constraint set into the world's
    // default set and pushes their resting rows, supporters first.
    void GatherBodies();
    // Pushes the island's resting rows, supporters first, leaving the
    // bodies' constraint sets alone.
    void BuildRestingRecords();
    // Corrects the penetrations of every settled element, supports before
    // the bodies resting on them.
    void ResolvePenetrations();
    // Gives every element back to the stacking buffer (their bodies' element
    // pointers cleared) and leaves the island empty and neither resting nor
    // queued.
    void FreeElements();
};

// The last stamp handed out by TStackElement::AssignIsland; it rises by one
// per element visited, across all worlds, and never hands out 0.
extern int32_t g_islandVisitStamp;

// Takes a fresh element from the world's stacking buffer (unsettled, in no
// island, no body); null with a message when the buffer is exhausted.
TStackElement* TakeStackElement(TWorld& world);
// Unlinks the body's element from its island, gives it back and clears the
// body's pointer.
void FreeStackElement(TRigidBody* body);
// Moves e from its island (if any) to the end of dest.
void MoveStackElement(TStackElement* e, TStackIsland* dest);
// Gives an island of the pool back with its chain cleared; the world's
// ground island and islands not in use are left alone.
void ReturnStackIsland(TWorld& world, TStackIsland* island);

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
    uint8_t inUse;         // taken from the pool
};

struct TStackIsland {
    TWorld* world;          // the owning world
    TStackElement* first;   // first element
    TStackElement* last;    // last element
    int32_t count;          // elements in the chain
    int32_t ground;         // 1 only for the world's ground island
    int32_t allResting;     // no body awake or pushed at the last upkeep
    int32_t queued;         // queued in this sub-step
    TStackIsland* next;     // world's islands in use (pool used list) / free list
    TStackIsland* prev;
    uint8_t inUse;          // taken from the pool

    // Links e after the last element.
    void Append(TStackElement* e);
    // Unlinks e.
    void Remove(TStackElement* e);
};

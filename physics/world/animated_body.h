// TAnimatedBody: a body that the caller places directly; it moves nothing by
// itself and other bodies collide with it as with an immovable object.
#pragma once

#include <cstdint>

#include "physics/world/body_base.h"

struct TAnimatedBody : public neAnimatedBody, public TBodyBase {
    neTransform transform;    // the body's frame in the world
    int32_t moved;            // placed by the caller during this step
    TAnimatedBody* next;      // world body list / pool free list
    TAnimatedBody* prev;
    uint8_t inUse;            // taken from the pool

    // The animated reset (kind 0, identity transform, not moved).
    void Reset();
    // World box from the transform (with at least one geometry).
    void UpdateAABB();
};

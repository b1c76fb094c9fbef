// TAnimatedBody: a body that the caller places directly; it moves nothing by
// itself and other bodies collide with it as with an immovable object.
#pragma once

#include <cstdint>

#include "physics/world/body_base.h"

struct TAnimatedBody : public neAnimatedBody, public TBodyBase {
    // The body operations, not the public handle's forwarders of the same names.
    using TBodyBase::Active;
    using TBodyBase::AddGeometry;
    using TBodyBase::AddSensor;
    using TBodyBase::BeginIterateGeometry;
    using TBodyBase::BeginIterateSensor;
    using TBodyBase::GetCollideConnected;
    using TBodyBase::GetNextGeometry;
    using TBodyBase::GetNextSensor;
    using TBodyBase::SetCollideConnected;
    using TBodyBase::SetCollisionID;
    using TBodyBase::UpdateBoundingInfo;

    neTransform transform;  // the body's frame in the world
    int32_t moved;          // placed by the caller during this step
    TAnimatedBody* next;    // world body list / pool free list
    TAnimatedBody* prev;
    uint8_t inUse;  // taken from the pool

    // The animated reset (kind 0, identity transform, not moved).
    void Reset();
    // World box from the transform (with at least one geometry).
    void UpdateAABB();
};

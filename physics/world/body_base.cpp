/*
 * Implements the operations that rigid and animated bodies share: geometries and sensors come from
 * the world's pools, and joints link through a per-body chain. Broad-phase membership follows
 * "active with geometries": the first geometry, activation, deactivation and release each add or
 * remove the body. UpdateBoundingInfo derives the body-frame half-axes and centre, which
 * ComputeAABB later turns into a world box. Kind-specific data is reached by casting on kind.
 */
#include "physics/world/body_base.h"

#include "physics/world/world.h"

void TBodyBase::ResetBase(int32_t bodyKind) {
    // The node's owner is this body, and it starts outside any set's list.
    setNode = TBodyNode{this, nullptr, nullptr, 0};
    jointHead = jointTail = nullptr;
    jointCount = 0;
    geometryCursor = nullptr;
    sensorCursor = nullptr;
    userData = 0;
    bounding.SetBoxSize(1.0f, 1.0f, 1.0f);
    bounding.Reset();
    bounding.next = bounding.prev = nullptr;
    bounding.inUse = 0;
    geometryList = nullptr;
    geometryCount = 0;
    boundingRadius = 0.0f;
    bodyID = 0;
    collisionID = 0;
    constraintSet = nullptr;
    kind = bodyKind;
    active = 1;
    collideConnected = 0;
    sensorList = nullptr;
    broadPhaseEntry = nullptr;
    world = nullptr;
    for (int i = 0; i < 3; ++i) {
        boundingAxes[i].SetZero();
        maxEndpoints[i] = minEndpoints[i] = nullptr;
    }
    // Half-axes of 0.5 match the unit box given to the bounding primitive, so ComputeAABB yields a
    // 1x1x1 box before any UpdateBoundingInfo.
    boundingAxes[0].x = boundingAxes[1].y = boundingAxes[2].z = 0.5f;
    boundingCentre = neMakeV3(0.0f, 0.0f, 0.0f);
    aabbMin = aabbMax = neMakeV3(0.0f, 0.0f, 0.0f);
}

TConvex* TBodyBase::AddGeometry() {
    TConvex* g = world->geometries.Take();
    if (!g) {
        world->Report("Run out of Geometries. Increase 'geometriesCount'.\n");
        return nullptr;
    }
    g->Reset();
    // Tested before the append, which makes the list non-null.
    const bool first = !geometryList;
    TChainAppend(geometryList, g);
    // An active body enters the broad phase with its first geometry.
    if (first && active) world->broadPhase.AddBody(this, nullptr);
    ++geometryCount;
    return g;
}

TConvex* TBodyBase::GetNextGeometry() { return TCursorNext(geometryCursor); }

TConvex* TBodyBase::GetGeometry(int32_t index) {
    if (!geometryList) return nullptr;
    // With one geometry, index 0 returns the bounding primitive, not the geometry record itself.
    if (index == -1 || (index == 0 && geometryCount == 1)) return &bounding;
    if (index < 0) return nullptr;
    TConvex* g = geometryList;
    // Follows index links: index 2 of three geometries gives the third, and index 5 runs off the
    // end to null.
    for (int32_t i = 0; g && i < index; ++i) g = g->next;
    return g;
}

TSensor* TBodyBase::AddSensor() {
    TSensor* s = world->sensors.Take();
    if (!s) {
        world->Report("Run out of Sensors. Increase 'sensorsCount'.\n");
        return nullptr;
    }
    TChainAppend(sensorList, s);
    return s;
}

bool TBodyBase::SetCollisionID(int32_t id) {
    // An ID that IsCollisionID rejects leaves collisionID as it was.
    if (!IsCollisionID(id)) return false;
    collisionID = id;
    return true;
}

TSensor* TBodyBase::GetNextSensor() { return TCursorNext(sensorCursor); }

void TBodyBase::ResetSensors() {
    for (TSensor* s = sensorList; s; s = s->next) {
        s->detectDepth = 0.0f;
        s->detectBody = nullptr;
    }
}

void TBodyBase::UpdateBoundingInfo() {
    boundingRadius = bounding.BuildBodyBoundingBox(geometryList, geometryCount);
    neM3& R = bounding.localTransform.rot;
    // An exact comparison: any rotation other than the identity counts as turned.
    bool turned = !(R.M[0].x == 1.0f && R.M[0].y == 0.0f && R.M[0].z == 0.0f && R.M[1].x == 0.0f && R.M[1].y == 1.0f &&
                    R.M[1].z == 0.0f && R.M[2].x == 0.0f && R.M[2].y == 0.0f && R.M[2].z == 1.0f);
    // A turned box (a single box geometry) already bounds the body exactly;
    // only sensors make it grow, and then the bounding box becomes the
    // axis-aligned box around the box and the sensor lines (keeping the
    // turn with axis-aligned extents would cut corners off the geometry).
    if (!turned || sensorList) {
        neV3 lo, hi;
        bounding.GetLocalBox(lo, hi);
        for (TSensor* s = sensorList; s; s = s->next) {
            neV3 ends[2] = {s->linePos, s->linePos + s->lineVector};
            for (const neV3& e : ends)
                for (int i = 0; i < 3; ++i) {
                    if (e[i] < lo[i]) lo[i] = e[i];
                    if (e[i] > hi[i]) hi[i] = e[i];
                }
        }
        // R is a reference, so clearing the turn here also feeds the half-axis rows computed
        // below.
        if (turned) R.SetIdentity();
        // For example, lo (-1,0,0) and hi (3,2,2) give half (2,1,1) and centre (1,1,1).
        bounding.boxHalf = (hi - lo) * 0.5f;
        bounding.localTransform.pos = lo + (hi - lo) * 0.5f;
        bounding.localTransform.SetHomogeneous();
    }
    // Each half-axis is a rotation row scaled by its half extent; unturned, this gives (hx,0,0),
    // (0,hy,0), (0,0,hz).
    boundingAxes[0] = R.M[0] * bounding.boxHalf.x;
    boundingAxes[1] = R.M[1] * bounding.boxHalf.y;
    boundingAxes[2] = R.M[2] * bounding.boxHalf.z;
    boundingCentre = bounding.localTransform.pos;
}

void AppendJointNode(TBodyBase* body, TJointNode* node) {
    node->next = nullptr;
    // The node's old links are overwritten, and it becomes the new tail.
    node->prev = body->jointTail;
    if (body->jointTail)
        body->jointTail->next = node;
    else
        body->jointHead = node;
    body->jointTail = node;
    ++body->jointCount;
}

void UnlinkJointNode(TBodyBase* body, TJointNode* node) {
    if (!body) return;
    // A node with no prev that is not the head is left alone, and the count is unchanged.
    if (node->prev)
        node->prev->next = node->next;
    else if (body->jointHead == node)
        body->jointHead = node->next;
    else
        return;  // not on this body's list
    if (node->next)
        node->next->prev = node->prev;
    else
        body->jointTail = node->prev;
    // Cleared links make a repeated unlink a no-op, because the node is then neither linked nor
    // the head.
    node->next = node->prev = nullptr;
    --body->jointCount;
}

void TBodyBase::ReleaseAll() {
    world->sensors.GiveChain(sensorList);
    // Cursors are cleared so that a later GetNext does not walk records given back to the pool.
    sensorList = sensorCursor = nullptr;

    // An active body with geometries leaves the broad phase here.
    if (active && geometryList) world->broadPhase.RemoveBody(this);

    // The broad-phase removal above must come first, since its test reads geometryList.
    world->geometries.GiveChain(geometryList);
    geometryList = geometryCursor = nullptr;
    geometryCount = 0;

    while (jointHead) {
        TConstraint* joint = jointHead->joint;
        joint->Release();
        // If Release left the same joint at the head, unlinking it here lets the loop advance
        // instead of repeating forever.
        if (jointHead && jointHead->joint == joint) UnlinkJointNode(this, jointHead);  // a stray node
    }
}

void TBodyBase::LeaveConstraintSet() {
    TConstraintSet* set = constraintSet;
    if (!set) return;
    // The node is only unlinked when listed; the set is still marked changed and offered to
    // ReleaseJointlessSet either way.
    if (setNode.inList) set->RemoveBody(&setNode);
    set->changes = 2;
    constraintSet = nullptr;
    world->ReleaseJointlessSet(set);
}

void TBodyBase::DetachFromConstraintSet() {
    ReleaseAll();
    LeaveConstraintSet();
}

uint8_t TBodyBase::IsValid() const {
    if (kind == BodyAnimated) return static_cast<const TAnimatedBody*>(this)->inUse;
    return static_cast<const TRigidBody*>(this)->inUse;
}

neTransform* TBodyBase::GetBodyToWorld() {
    if (kind == BodyAnimated) return &static_cast<TAnimatedBody*>(this)->transform;
    return &static_cast<TRigidBody*>(this)->state.transform;
}

void TBodyBase::Active(int32_t on, TBodyBase* hint) {
    // Already in the requested state: returns early, so no list gets a second append or removal.
    if ((active != 0) == (on != 0)) return;
    if (kind == BodyAnimated) {
        auto* b = static_cast<TAnimatedBody*>(this);
        if (on) {
            world->inactiveAnimatedBodies.Remove(b);
            world->activeAnimatedBodies.Append(b);
        } else {
            world->activeAnimatedBodies.Remove(b);
            world->inactiveAnimatedBodies.Append(b);
        }
    } else {
        auto* b = static_cast<TRigidBody*>(this);
        // Particles keep active and inactive lists separate from other rigid bodies.
        TBodyList<TRigidBody>& act = b->particle ? world->activeParticles : world->activeRigidBodies;
        TBodyList<TRigidBody>& inact = b->particle ? world->inactiveParticles : world->inactiveRigidBodies;
        if (on) {
            inact.Remove(b);
            act.Append(b);
        } else {
            act.Remove(b);
            inact.Append(b);
        }
    }
    // A body with geometries enters (on) or leaves the broad phase here.
    if (geometryList) {
        if (on)
            world->broadPhase.AddBody(this, hint);
        else
            world->broadPhase.RemoveBody(this);
    }
    active = on ? 1 : 0;
}

void TBodyBase::ComputeAABB(const neTransform& bodyToWorld) {
    const neM3& R = bodyToWorld.rot;
    // The centre is mapped as a point, while the half-axes below are only rotated.
    neV3 centre = bodyToWorld * boundingCentre;
    neV3 a0 = R * boundingAxes[0], a1 = R * boundingAxes[1], a2 = R * boundingAxes[2];
    neV3 extent;
    // Extent sums the absolute components of the rotated half-axes: an unrotated unit box gives
    // 0.5 per axis, and one turned 45 degrees about z gives about 0.707 on x and y.
    for (int k = 0; k < 3; ++k) extent[k] = neAbs(a0[k]) + neAbs(a1[k]) + neAbs(a2[k]);
    aabbMin = centre - extent;
    aabbMax = centre + extent;
    // The broad phase's end points take these values where the body has them.
    TBroadPhase::WriteEndpointValues(this);
}

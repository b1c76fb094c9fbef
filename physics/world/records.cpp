// Construction and list upkeep of the small engine records.
#include <cstring>

#include "physics/collision/sensor.h"
#include "physics/core/pool.h"
#include "physics/solver/constraint_set.h"
#include "physics/solver/joint.h"
#include "physics/solver/resting_contact.h"
#include "physics/solver/stacking.h"
#include "physics/world/controller.h"

// Resets the line, its unit vector and length, clears the last detection (depth, material, body),
// unlinks the record and marks it free.
void TSensor::Clear() {
    linePos = lineVector = lineUnitVector = neMakeV3(0.0f, 0.0f, 0.0f);
    lineLength = 0.0f;
    userData = 0;
    detectNormal = detectPoint = neMakeV3(0.0f, 0.0f, 0.0f);
    detectDepth = 0.0f;
    detectMaterial = 0;
    detectBody = nullptr;
    next = prev = nullptr;
    inUse = 0;
}

void TController::Clear() {
    period = countdown = 0;
    callback = jointCallback = nullptr;
    ownerJoint = nullptr;
    ownerBody = nullptr;
    force = torque = forceB = torqueB = neMakeV3(0.0f, 0.0f, 0.0f);
    next = prev = nullptr;
    inUse = 0;
}

void TConstraintSet::Clear() {
    firstJoint = lastJoint = nullptr;
    visited = 0;
    changes = 1;
    firstBody = lastBody = nullptr;
    bodyCount = 0;
}

// The node must be in this set's body chain. It is unlinked, marked as out of any list and taken
// off the count.
void TConstraintSet::RemoveBody(TBodyNode* node) {
    TChainUnlink(firstBody, lastBody, node);
    node->inList = 0;
    --bodyCount;
}

// Only the joint chain changes; the joint's back-pointer is cleared and the set's bodies stay
// where they are.
void TConstraintSet::RemoveJoint(TConstraint* joint) {
    TChainUnlink(firstJoint, lastJoint, joint);
    joint->constraintSet = nullptr;
}

// Links at the tail and keeps count and the element's island back-pointer in step with the chain;
// Remove undoes all three.
void TStackIsland::Append(TStackElement* e) {
    TChainAppendTail(first, last, e);
    ++count;
    e->island = this;
}

void TStackIsland::Remove(TStackElement* e) {
    TChainUnlink(first, last, e);
    --count;
    e->island = nullptr;
}

// Zeroes every byte of the cache, so every slot reads as free (inUse 0) and both velocity
// histories are zero.
void TRestingContactCache::Clear() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }

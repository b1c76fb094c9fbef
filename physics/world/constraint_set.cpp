// Operations on a constraint set's bodies: the solver applies their
// averaged impulses, and the set sleeps, wakes and is released as one.
#include "physics/world/constraint_set.h"

#include "physics/world/rigid_body.h"
#include "physics/world/world.h"

namespace {

// Calls f on every rigid body of the set, in list order.
template <class F>
void ForEachRigid(TConstraintSet& set, F f) {
    for (TBodyNode* node = set.firstBody; node; node = node->next)
        if (node->owner && node->owner->kind == BodyRigid) f(static_cast<TRigidBody*>(node->owner));
}

void QueueStackOf(TBodyBase* body) {
    if (body && body->kind == BodyRigid) static_cast<TRigidBody*>(body)->QueueStack();
}

}  // namespace

void TConstraintSet::AppendBody(TBodyBase* body) {
    TBodyNode* node = &body->setNode;
    node->owner = body;
    node->next = nullptr;
    node->prev = lastBody;
    if (lastBody) lastBody->next = node;
    else firstBody = node;
    lastBody = node;
    node->inList = 1;
    ++bodyCount;
    body->constraintSet = this;
}

void TConstraintSet::UpdateJoints(float& timeStep, int32_t& iterations) {
    (void)timeStep;
    (void)iterations;
    for (TConstraint* joint = firstJoint; joint; joint = joint->next) {
        if (!joint->enabled) continue;
        // The stacks the joined bodies rest in are solved with the set.
        QueueStackOf(joint->bodyA);
        QueueStackOf(joint->bodyB);
    }
    visited = 1;
}

void TConstraintSet::ApplyAveragedImpulses() {
    ForEachRigid(*this, [](TRigidBody* b) {
        if (b->linearImpulseCount > 0) b->ApplyAveragedLinearImpulse();
        if (b->angularImpulseCount > 0) b->ApplyAveragedAngularImpulse();
    });
}

int32_t TConstraintSet::AllAtRest() {
    int32_t all = 1;
    ForEachRigid(*this, [&](TRigidBody* b) {
        if (!b->CheckRestPoseHolds()) all = 0;
    });
    return all;
}

void TConstraintSet::SetAllIdle(int32_t checkSupports) {
    ForEachRigid(*this, [&](TRigidBody* b) {
        if (!checkSupports || b->CheckSupportsHold()) b->BecomeIdle();
    });
}

void TConstraintSet::WakeAll() {
    ForEachRigid(*this, [](TRigidBody* b) { b->restState = 0; });
}

void TConstraintSet::ReleaseAll() {
    for (TBodyNode* node = firstBody; node;) {
        TBodyNode* next = node->next;
        if (node->owner) node->owner->constraintSet = nullptr;
        node->next = node->prev = nullptr;
        node->inList = 0;
        node = next;
    }
    Clear();
}

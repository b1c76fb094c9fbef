// Operations on a constraint set's bodies: the solver applies their
// averaged impulses, and the set sleeps, wakes and is released as one.
#include "physics/solver/constraint_set.h"

#include "physics/solver/joint.h"
#include "physics/world/rigid_body.h"
#include "physics/world/world.h"

namespace {

// Calls f on every rigid body of the set, in list order.
template <class F>
void ForEachRigid(TConstraintSet& set, F f) {
    for (TBodyNode* node = set.firstBody; node; node = node->next)
        if (node->owner && node->owner->kind == BodyRigid) f(static_cast<TRigidBody*>(node->owner));
}

}  // namespace

void TConstraintSet::AppendBody(TBodyBase* body) {
    TBodyNode* node = &body->setNode;
    node->owner = body;
    TChainAppendTail(firstBody, lastBody, node);
    node->inList = 1;
    ++bodyCount;
    body->constraintSet = this;
}

void TConstraintSet::AppendJoint(TConstraint* joint) {
    TChainAppendTail(firstJoint, lastJoint, joint);
    joint->constraintSet = this;
}

void TConstraintSet::TakeOver(TConstraintSet& other) {
    while (TConstraint* j = other.firstJoint) {
        other.RemoveJoint(j);
        AppendJoint(j);
    }
    while (TBodyNode* node = other.firstBody) {
        other.RemoveBody(node);
        AppendBody(node->owner);
    }
    changes |= 1;
}

void TConstraintSet::UpdateJoints(float& timeStep, int32_t& iterations) {
    for (TConstraint* joint = firstJoint; joint; joint = joint->next) {
        if (!joint->enabled) continue;
        joint->UpdateWorldAnchors();
        joint->BuildRecords();
        joint->ComputeAngles();
        joint->UpdateLimits();
        // The group runs on the smallest positive time step its joints ask
        // for, and on the most iterations.
        if (timeStep == -1.0f)
            timeStep = joint->timeStep;
        else if (joint->timeStep > 0.0f && joint->timeStep < timeStep)
            timeStep = joint->timeStep;
        if (joint->iterationCount > iterations) iterations = joint->iterationCount;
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
    // A running motor keeps its set turning: asleep, nothing would drive it.
    for (TConstraint* j = firstJoint; j && all; j = j->next)
        if (j->enabled && j->type == JointHinge && j->motor.enabled && j->motor.targetSpeed != 0.0f) all = 0;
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

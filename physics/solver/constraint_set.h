// Constraint sets: a set groups the bodies that joints tie together, which
// are solved and put to sleep together. A joint (physics/solver/joint.h)
// links two bodies through one list node in each body's joint list and
// belongs to one set.
#pragma once

#include <cstdint>

#include "ne_physics.h"

struct TBodyBase;
struct TRigidBody;
struct TController;
struct TConstraint;
struct TWorld;

// A joint's node in one body's joint list.
struct TJointNode {
    TConstraint* joint;  // the joint this node belongs to
    TJointNode* next;    // next node of the body's joint list
    TJointNode* prev;
    int32_t spare;  // unused
};

// A body's node in its constraint set's body list (the body is the owner).
struct TBodyNode {
    TBodyBase* owner;
    TBodyNode* next;
    TBodyNode* prev;
    uint8_t inList;  // 1 while linked into a set
};

struct TConstraintSet {
    TConstraint* firstJoint;  // the set's joints, linked through next/prev
    TConstraint* lastJoint;
    int32_t visited;       // joints updated in this sub-step
    int32_t changes;       // 1 fresh or released; bit 0 on a joint joining; 2 after a body left
    TBodyNode* firstBody;  // the set's bodies
    TBodyNode* lastBody;
    int32_t bodyCount;     // bodies in the list
    TConstraintSet* next;  // world's active sets (pool used list) / free list
    TConstraintSet* prev;
    uint8_t inUse;  // taken from the pool

    // Empty joint and body lists, state word 1.
    void Clear();
    // Unlinks a body's node, linked into this set, from the body list.
    void RemoveBody(TBodyNode* node);
    // Unlinks a joint of this set from the joint list.
    void RemoveJoint(TConstraint* joint);
    // Links the body's node at the end of the body list and points the
    // body at this set.
    void AppendBody(TBodyBase* body);
    // Links a joint at the end of the joint list and points it at this set.
    void AppendJoint(TConstraint* joint);
    // Moves every joint and body of `other` to the end of this set's lists;
    // `other` is left empty.
    void TakeOver(TConstraintSet& other);

    // Per-sub-step update of the enabled joints: queues the stacks their
    // bodies rest in, gathers the group's time step and iteration count,
    // and marks the set visited.
    void UpdateJoints(float& timeStep, int32_t& iterations);
    // The averaged push-pass impulses of every rigid body with any gathered.
    void ApplyAveragedImpulses();
    // 1 when every rigid body still holds its rest pose (each is tested).
    int32_t AllAtRest();
    // Idles every rigid body (with checkSupports, only those whose supports
    // still hold).
    void SetAllIdle(int32_t checkSupports);
    // Every rigid body awake; nothing else is reset.
    void WakeAll();
    // Every body leaves the set; the set is reset to empty.
    void ReleaseAll();
};

// TController: a body controller (or joint controller) whose callback the
// world runs on a fixed cadence; the force and torque it holds are added to
// its body in every following sub-step.
#pragma once

#include <cstdint>

#include "ne_physics.h"

struct TRigidBody;
struct TConstraint;

struct TController : public neBodyController, public neConstraintController {
    int32_t period;                       // sub-steps between calls minus one; 0 every sub-step
    int32_t countdown;                    // calls left before the next callback
    neControllerCallback* callback;       // body controllers; null is skipped
    neControllerCallback* jointCallback;  // joint controllers
    TConstraint* ownerJoint;              // joint controllers
    TRigidBody* ownerBody;                // body controllers
    neV3 force;                           // added to the body every sub-step
    neV3 torque;
    neV3 forceB;  // joint controllers: on body B
    neV3 torqueB;
    TController* next;  // owner's controller list / pool free list
    TController* prev;
    uint8_t inUse;  // taken from the pool

    // Period, countdown, callbacks, owners and links cleared.
    void Clear();
};

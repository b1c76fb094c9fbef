// The world step: `seconds` cut into equal sub-steps, each running the
// same twelve phases in order, so that contacts are found on the positions
// the previous sub-step left, velocities are predicted from the forces
// before the solvers change them, and positions move only after them.
#include <initializer_list>
#include <cmath>

#include "physics/world/step_phases.h"
#include "physics/world/world.h"

void TWorld::UpdateAllAABBs() {
    for (TRigidBody* b = activeRigidBodies.head; b; b = b->next) b->UpdateAABB();
    for (TRigidBody* b = activeParticles.head; b; b = b->next) b->UpdateAABB();
    for (TAnimatedBody* b = activeAnimatedBodies.head; b; b = b->next)
        if (b->moved) b->UpdateAABB();
}

void TWorld::ResetAnimatedSensors() {
    for (TAnimatedBody* b = activeAnimatedBodies.head; b; b = b->next)
        if (b->sensorList) b->ResetSensors();
}

void TWorld::ClearForceAccumulators() {
    for (TBodyList<TRigidBody>* list : {&activeRigidBodies, &activeParticles})
        for (TRigidBody* b = list->head; b; b = b->next) {
            b->totalTorque.SetZero();
            b->totalForce.SetZero();
        }
}

void TWorld::PrepareRigidBodies() {
    lowEnergyCount = 0;
    for (TRigidBody* b = activeRigidBodies.head; b; b = b->next) b->PrepareStep(subStepTime);
}

void TWorld::PrepareParticles() {
    for (TRigidBody* b = activeParticles.head; b; b = b->next) b->PrepareStep(subStepTime);
}

void TWorld::ClearIslandQueuedFlags() {
    for (TStackIsland* i = islandPool.usedHead; i; i = i->next) i->queued = 0;
}

// The advance runs the bodies' controller callbacks, which may free or
// deactivate bodies: the list is walked so that none of them is followed.
static void AdvanceList(TBodyList<TRigidBody>& list, float dt) {
    list.Walk([dt](TRigidBody* b) {
        b->stackQueueArmed = 1;
        if (b->restState != 0) return;
        if (!b->constraintSet) b->CheckRest();
        if (b->restState == 0) b->AdvancePosition(dt);
    });
}

void TWorld::AdvanceRigidBodies() { AdvanceList(activeRigidBodies, subStepTime); }

void TWorld::AdvanceParticles() { AdvanceList(activeParticles, subStepTime); }

int32_t TWorld::Step(float seconds, int32_t subSteps, neStepTimes* times) {
    stepTimes = times;
    subStepTime = subSteps > 0 ? seconds / float(subSteps) : 0.0f;
    TPerformanceTimer* t = times ? timer : nullptr;
    if (times) {
        times->result = 0.0f;
        for (float& w : times->cleared) w = 0.0f;
        if (t) t->Start();
    }

    // A sub-step of zero, negative or broken length would move nothing and
    // divide by zero in the solvers: such a step runs no sub-step.
    const bool usable = std::isfinite(subStepTime) && subStepTime > 0.0f;
    for (int32_t i = 0; usable && i < subSteps; ++i) {
        UpdateAllAABBs();
        BroadPhaseUpdate(this);
        if (t) t->LapBroadPhase();
        CheckCollisions(this);
        if (t) t->LapBodyCollisions();
        CheckTerrainCollisions(this);
        if (t) t->LapTerrainCollisions();
        ResetAnimatedSensors();
        ClearForceAccumulators();
        UpdateJoints(this);
        PrepareRigidBodies();
        PrepareParticles();
        if (t) t->LapDynamics();
        ClearIslandQueuedFlags();
        SolveConstraintSets(this);
        if (t) t->LapConstraintSets();
        MaintainStackIslands(this);
        ResolveStacks(this);
        if (t) t->LapStacks();
        AdvanceRigidBodies();
        AdvanceParticles();
        if (t) t->LapIntegration();
        ApplyJointControllers(this);
        if (t) t->LapJointPost();
    }

    for (TAnimatedBody* b = activeAnimatedBodies.head; b; b = b->next) b->moved = 0;

    if (times) {
        float total = t ? t->Total() : 0.0f;
        if (times->mode == 1) {
            times->result = total;
        } else if (total < 100.0f) {
            times->count += 1;
            times->runningSum += total;
            times->result = times->runningSum / float(times->count);
        }
    }
    stepCount += 1;
    stepTimes = nullptr;
    return stepCount;
}

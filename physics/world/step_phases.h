// The phases of a world sub-step that live outside the world's own code:
// the broad phase, the body-pair and terrain collision stages, the joint
// updates and controllers, and the constraint and stack solvers. The step
// loop (step.cpp) calls each of them once it is built.
#pragma once

struct TWorld;

// Sorts the end points of every body and updates the overlap pairs.
void BroadPhaseUpdate(TWorld* world);
// Tests every overlapping body pair and responds to the contacts.
void CheckCollisions(TWorld* world);
// Tests every awake body and its sensors against the terrain.
void CheckTerrainCollisions(TWorld* world);
// Per-step update of the enabled joints of every active constraint set.
void UpdateJoints(TWorld* world);
// Solves the active constraint sets.
void SolveConstraintSets(TWorld* world);
// Keeps the stack islands current, then resolves the stacks.
void MaintainStackIslands(TWorld* world);
void ResolveStacks(TWorld* world);
// Runs the joint controllers of the enabled joints.
void ApplyJointControllers(TWorld* world);

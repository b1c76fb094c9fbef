// The impulse solver: the collision response of one contact record, the
// per-kind row solvers and the two-pass iteration over the world's joint
// and contact rows.
#pragma once

#include <cstdint>

#include "math/ne_math.h"

struct TWorld;
struct TBodyBase;
struct TContactRecord;

// Reserves the world's two row arrays (100 records each, growth 100).
bool ReserveSolverRows(TWorld& world);
// Appends a copy of the record to the world's contact rows.
void PushContactRecord(TWorld& world, const TContactRecord& rec);
// Collision response of one prepared record between bodies a and b: mode 1
// a new collision (restitution and friction of the materials), mode 2 a
// resting row (no restitution; in the push pass it pushes the depth out).
// The impulse, scaled, goes to A at pointA and its negation to B.
void ResolveContact(TWorld& world, TBodyBase* a, TBodyBase* b, TContactRecord& rec, int32_t mode, float scale);
// Refreshes a row's relative velocity and runs the row solver of its kind.
void SolveRecord(TWorld& world, TContactRecord& rec);
// Two passes (velocity, then push) of `iterations` sweeps (-1: 4) over the
// joint rows (first to last) and the contact rows (last to first), applying
// the averaged impulses after each sweep; empties both arrays.
void IterateRecords(TWorld& world, float timeStep, int32_t iterations);
// Walks the queued stack islands of the current solve group (the queue
// grows during the walk): gathers their bodies and resting rows and takes
// along every unvisited constraint set they reach.
void GatherConnectedSets(TWorld& world, float& timeStep, int32_t& iterations);
// Idles every gathered set and the default set when all hold their rest
// poses, else wakes them all.
void SleepConstraintSets(TWorld& world);

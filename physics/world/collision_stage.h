// The body-pair collision stage and the impulse response to a contact:
// which body rests on which, pushing a body out of an immovable one, and
// breaking geometries off under an impact.
#pragma once

#include <cstdint>

#include "ne_physics.h"

struct TWorld;
struct TBodyBase;
struct TRigidBody;
struct TConvex;
struct TContactRecord;

// The report of the last body-pair contact handed to the contact callback.
extern neContactReport g_pairCollisionInfo;

// Responds to a touching contact record (kind 1, bodies set) between A and
// B with the collision impulse; a rigid body under an immovable one is first
// pushed out of it.
void RegisterCollision(TWorld* world, TBodyBase* a, TBodyBase* b, TContactRecord& rec);
// Moves the rigid sides of the record apart by its depth along the normal,
// shared by the inverse of their masses.
void SeparatePenetration(TWorld* world, TContactRecord& rec);
// Offers an impact J (world, in and out) at a world point to a breakable
// geometry of the body; 1 when a piece broke off.
int32_t CheckBreakage(TWorld& world, TBodyBase* body, TConvex* geometry, const neV3& point, neV3& impulse);
// Turns one geometry of a body of several into a new rigid body at rest in
// the geometry's world frame; null for a single or foreign geometry, or when
// the rigid-body pool is exhausted.
TRigidBody* SplitGeometry(TWorld& world, TConvex* geometry, TBodyBase* body);
// Fills a contact report from the two bodies and the record.
void FillContactReport(neContactReport& report, TBodyBase* a, TBodyBase* b, const TContactRecord& rec);

// The terrain stage of a world sub-step: every awake rigid body and particle
// meets the terrain. The triangles under a body's world box come from the
// terrain tree (or from the caller's query hook); the body's geometries and
// line sensors are tested against them, and a contact is answered as the
// response table's terrain entry for the body's collision ID says: an impulse
// against the static world, the collision callback, or both.
#pragma once

#include "ne_physics.h"

struct TWorld;

// The report handed to the collision callback for terrain contacts.
extern neContactReport g_terrainCollisionInfo;

// Tests every awake (or just pushed) body against the terrain, then rolls
// the bodies' pushed flags over to the next sub-step.
void CheckTerrainCollisions(TWorld* world);

// Line sensors against their targets: every sensor of a body is carried into
// the frame of each target primitive and tested there (a slab test against a
// box, a segment-plane test against each candidate terrain triangle); each
// sensor keeps the deepest hit found since its last reset.
#pragma once

#include <cstdint>

#include "math/ne_math.h"

struct TBodyBase;
struct TConvex;
struct TSensor;
struct TCollisionSide;

// One hit of a segment against one primitive, in the primitive's frame
// (except the normal, which is in world axes).
struct TSensorHit {
    float depth = 0.0f;    // (1 - t) * length: the part of the segment beyond the hit; 0 = none
    neV3 normal;           // world normal of the surface, facing the segment's start
    neV3 point;            // hit point, primitive frame (world for a triangle list)
    int32_t material = 0;  // material index of what was hit
};

// Tests every sensor of the list starting at `first` (its body placed by
// `sensorBody`) against the target side: its bounding primitive when it has
// one geometry, else each of its geometries. A sensor takes a hit that is
// deeper than the one it holds; `targetBody` is recorded with it (null for
// the terrain).
void TestSensors(TSensor* first, const neTransform& sensorBody, const TCollisionSide& target, TBodyBase* targetBody);

// Tests the segment from `start` along `vector` (of length `length`), both
// in the primitive's frame, against a box or a triangle list; `primitiveToWorld`
// turns box face normals into world axes. Other kinds never hit. Returns
// true with `hit` filled when the segment enters the primitive.
bool TestSensorPrimitive(const neV3& start, const neV3& vector, float length, const TConvex& primitive,
                         const neTransform& primitiveToWorld, TSensorHit& hit);

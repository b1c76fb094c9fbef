// TConvex: the engine's collision primitive (box, sphere, capsule, one
// terrain triangle or a list of terrain triangles) placed in its body's
// frame. Bodies carry their geometries as TConvex records from the world's
// geometry pool, and every body embeds one more as its bounding box.
#pragma once

#include <cstdint>

#include "ne_physics.h"
#include "physics/core/pool.h"

// Kinds of primitive.
enum : int32_t {
    PrimitiveTriangle = 2,
    PrimitiveBox = 3,
    PrimitiveSphere = 4,
    PrimitiveCapsule = 5,
    PrimitiveTriangleList = 6,
};

struct TConvex : public neGeometry {
    // Shape, read by kind.
    neV3 boxHalf;                                      // box: half extents x, y, z
    float radius;                                      // sphere and capsule
    float radiusSq;                                    // radius squared
    float halfLength;                                  // capsule: half the length of its axis (local Y)
    int32_t triangleIndex[3];                          // triangle: vertex indices into `vertices`
    TGrowableArray<int32_t>* listCandidates;           // triangle list: candidate triangle indices
    TGrowableArray<neTerrainTriangle>* listTriangles;  // triangle list: the triangles they index

    neTransform localTransform;  // the primitive's frame in its body's frame
    int32_t kind;                // Primitive*; anything else is unrecognised
    int32_t materialIndex;       // 0..255 into the world's materials
    uintptr_t userData;          // the caller's value

    neV3 breakInertia;           // diagonal inertia of the piece when it breaks off
    neV3 breakPlane;             // splitting direction in the geometry's frame
    float breakMass;             // mass of the piece when it breaks off
    float breakMagnitude;        // impact below which it does not break
    float breakAbsorption;       // fraction applied to the breaking impact
    float breakNeighbourRadius;  // kept for the caller
    int32_t breakFlag;           // breakage mode; 0 never breaks

    neV3* vertices;  // terrain vertex array (triangle kinds)

    TConvex* next;  // body's geometry list / pool free list
    TConvex* prev;
    uint8_t inUse;  // taken from the pool

    // A unit box at the body origin, material 0, user data 0, breakage defaults.
    void Reset();
    // Box of full sizes x, y, z.
    void SetBoxSize(float x, float y, float z);
    // Sphere of the given radius.
    void SetSphere(float r);
    // Capsule of radius r and half axis length h.
    void SetCapsule(float r, float h);
    // One terrain triangle.
    void SetTriangle(int32_t i0, int32_t i1, int32_t i2, neV3* vertexArray);
    // A list of terrain triangles.
    void SetTriangleList(TGrowableArray<int32_t>* candidates, TGrowableArray<neTerrainTriangle>* triangles,
                         neV3* vertexArray);
    void SetMaterialIndex(int32_t index) { materialIndex = index; }
    int32_t GetMaterialIndex() const { return materialIndex; }
    int32_t GetKind() const { return kind; }
    // Copies the placement.
    void SetTransform(const neTransform& t) { localTransform = t; }
    // The placement of a box, sphere or capsule; the identity for other kinds.
    neTransform GetTransform() const;
    // The primitive's axis-aligned box in the body frame (untouched for
    // kinds other than box, sphere and capsule).
    void GetLocalBox(neV3& boxMin, neV3& boxMax) const;
    // Reach of the primitive from the body origin; 0 with a message on
    // stderr for an unrecognised kind.
    float GetExtend() const;
    // On a body's embedded record: becomes the bounding box of the
    // `count` geometries listed from `first` (the single box itself, or
    // the axis-aligned box around them all). Returns the bounding radius.
    float BuildBodyBoundingBox(const TConvex* first, int32_t count);
    // Mass and inertia about the body origin for the given density. Only a
    // box has mass: it writes `mass`; other kinds leave it and give zero
    // local inertia.
    neM3 CalcMassAndInertia(float density, float& mass) const;
};

// Parallel-axis theorem: moves tensor I by offset r for mass m, scaled by s
// (s = -1 moves it back towards the centre of mass).
void AddParallelAxisInertia(neM3& I, const neV3& r, float m, float s);

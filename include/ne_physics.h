// The physics engine's public interface: the types a caller hands to the
// engine and the handle classes through which it drives the engine's
// objects. A handle is a pointer to an engine record; the classes hold no
// data of their own and no virtual operations.
#pragma once

#include <cstddef>
#include <cstdint>

#include "math/ne_math.h"

// ---- Allocation -------------------------------------------------------------

// Where a world takes all of its storage from (once, at creation).
class neAllocator {
public:
    // A block of `size` bytes, or null. The engine passes flags 0.
    virtual void* Alloc(size_t size, int32_t flags) = 0;
    // Gives a block from Alloc back (null is ignored).
    virtual void Free(void* block) = 0;

protected:
    ~neAllocator() = default;
};

// ---- World set-up -------------------------------------------------------------

// Pool sizes of a world, fixed at its creation. Negative counts are refused.
struct neWorldLimits {
    int32_t rigidBodiesCount = 50;          // rigid-body pool
    int32_t animatedBodiesCount = 50;       // animated-body pool
    int32_t rigidParticleCount = 50;        // rigid-particle pool
    int32_t controllersCount = 50;          // body and joint controllers
    int32_t overlapPairsCount = 1225;       // broad-phase overlap pairs (50 * 49 / 2)
    int32_t geometriesCount = 50;           // geometry pool
    int32_t constraintsCount = 100;         // joint pool
    int32_t constraintSetsCount = 100;      // constraint-set pool
    int32_t reservedCount = 2000;           // not read by the world
    int32_t sensorsCount = 100;             // sensor pool
    int32_t terrainNodesInitialCount = 200; // initial capacity of the terrain tree's nodes
    int32_t terrainNodesGrowBy = -1;        // growth of that array (-1 doubles it)
};

// Optional timing record of a step.
struct neStepTimes {
    float result;         // measured seconds: this call (mode 1) or the running average
    float cleared[9];     // set to 0 by every step, not otherwise used
    float runningSum;     // sum of the accepted step times (mode other than 1)
    float unused[9];      // not used by the world
    int32_t mode;         // 1: result is this call's time; otherwise the running average
    int32_t count;        // accepted step times (mode other than 1)
};

// ---- Terrain --------------------------------------------------------------------

// One triangle of the terrain mesh (24 bytes; the caller's array and the
// world's copy share this layout).
struct neTerrainTriangle {
    int32_t indices[3] = {-1, -1, -1};  // vertex indices, in winding order
    int32_t materialID = 0;             // material index 0..255 of the surface
    int32_t flag = 0;                   // 0 ordinary; 1 met by boxes only, from above; other values ignored
    int32_t userData = 0;               // carried along with the triangle
};

// The static terrain handed to a world once: world-space vertices and the
// triangles over them. The world copies both arrays.
struct neTerrainMesh {
    neV3* vertices = nullptr;                 // x, y, z of each vertex are read
    int32_t vertexCount = 0;
    neTerrainTriangle* triangles = nullptr;
    int32_t triangleCount = 0;
};

// ---- Callbacks ------------------------------------------------------------------

class neGeometry;

// A contact handed to the collision callback; valid only during the call.
// A body is an neRigidBody* (type 1) or an neAnimatedBody* (type 2); for a
// terrain contact body B is the terrain (type 0) and geometry B is null.
struct neContactReport {
    void* bodyA;              // the first body of the pair
    void* bodyB;              // the second body, or the terrain
    int32_t typeA;            // 1 rigid, 2 animated
    int32_t typeB;            // 1 rigid, 2 animated, 0 the terrain
    neGeometry* geometryA;    // A's geometry that touched
    neGeometry* geometryB;    // B's geometry (null for the terrain)
    int32_t materialA;        // material index of A's geometry
    int32_t materialB;        // material index of B's geometry (the triangle's for the terrain)
    neV3 localPointA;         // contact point in A's frame
    neV3 localPointB;         // contact point in B's frame
    neV3 worldPointA;         // contact point on A, world
    neV3 worldPointB;         // contact point on B, world
    neV3 relativeVelocity;    // velocity of A minus velocity of B at the contact, world
    neV3 normal;              // unit, from B towards A
};
struct neTerrainTriangle;
class neRigidBody;
class neGeometry;
class neBodyController;

// Receives every engine message (a zero-terminated text ending in "\n").
using neLogCallback = void (*)(char* message);
// Called for contacts whose response asks for the callback.
using neContactCallback = void (*)(neContactReport* report);
// Called when a geometry breaks off: the body (kind 1 rigid, 2 animated),
// the geometry and the new rigid body that now carries it.
using neBreakOffCallback = void (*)(void* body, int32_t bodyKind, neGeometry* geometry, neRigidBody* newBody);

// Replaces the terrain tree as the source of a body's terrain triangles:
// given the body's world box it returns candidate triangle indices, the
// triangles they refer to, the vertices those refer to and both counts. The
// hook keeps the arrays; they stay valid until the stage is done with the body.
using neTerrainQueryHook = int32_t (*)(const neV3* boxMin, const neV3* boxMax, int32_t** indices,
                                       neTerrainTriangle** triangles, neV3** vertices, int32_t* indexCount,
                                       int32_t* triangleCount);

// The caller's controller object: the world calls OnControllerStep with the
// controller whenever the controller's countdown runs out.
class neControllerCallback {
public:
    virtual void OnControllerStep(neBodyController* controller) { (void)controller; }

protected:
    ~neControllerCallback() = default;
};

// ---- Handles ----------------------------------------------------------------------

class neWorld {};
class neRigidBody {};
class neAnimatedBody {};
// A collision primitive carried by a body: box, sphere or capsule placed in
// the body's frame.
class neGeometry {
public:
    // Box of full sizes x, y, z.
    void SetBoxSize(float x, float y, float z);
    void SetBoxSize(const neV3& size);
    // False unless a box; else the full sizes.
    bool GetBoxSize(neV3& size);
    // Sphere of the given diameter.
    void SetSphere(float diameter);
    // False unless a sphere; else its diameter.
    bool GetSphere(float& diameter);
    // Capsule along the local Y axis; height is the distance between the
    // centres of its rounded ends.
    void SetCapsule(float diameter, float height);
    // False unless a capsule; else its diameter and height.
    bool GetCapsule(float& diameter, float& height);
    // Placement in the body's frame.
    void SetTransform(neTransform& t);
    neTransform GetTransform();
    // Material index 0..255 into the world's materials.
    void SetMaterialIndex(int32_t index);
    int32_t GetMaterialIndex();
    // The caller's value.
    void SetUserData(uintptr_t userData);
    uintptr_t GetUserData();
    // Breakage parameters (mode, mass, inertia, magnitude, absorption,
    // splitting plane, neighbour radius).
    void SetBreakFlag(int32_t flag);
    int32_t GetBreakFlag();
    void SetBreakMass(float mass);
    float GetBreakMass();
    void SetBreakInertia(const neV3& inertia);
    void SetBreakMagnitude(float magnitude);
    float GetBreakMagnitude();
    void SetBreakAbsorption(float absorption);
    float GetBreakAbsorption();
    void SetBreakPlane(const neV3& plane);
    void SetBreakNeighbourRadius(float radius);
    float GetBreakNeighbourRadius();
};
class neSensor {};
class neBodyController {};
class neConstraint {};
class neConstraintController {};
class neResponseTable {};

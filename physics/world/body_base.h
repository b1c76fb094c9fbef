// TBodyBase: what rigid and animated bodies share — geometries, line
// sensors, joints, the bounding box, the place in the broad phase and the
// activation — and TBodyList, the world's lists of bodies of one kind.
#pragma once

#include <cstdint>

#include "ne_physics.h"
#include "physics/collision/convex.h"
#include "physics/collision/sensor.h"
#include "physics/core/pool.h"
#include "physics/solver/constraint_set.h"

struct TWorld;
struct TBroadPhaseEntry;
struct TEndpoint;

// Body kinds.
enum : int32_t {
    BodyAnimated = 0,
    BodyRigid = 1,  // rigid bodies and rigid particles
};

struct TBodyBase {
    TBodyNode setNode;      // node in the constraint set's body list (owner = this)
    TJointNode* jointHead;  // the body's joint list
    TJointNode* jointTail;
    int32_t jointCount;
    TConvex* geometryCursor;            // geometry iteration
    TSensor* sensorCursor;              // sensor iteration
    uintptr_t userData;                 // the caller's value
    TConvex bounding;                   // bounding primitive, always a box, body frame
    TConvex* geometryList;              // first geometry (insertion order)
    int32_t geometryCount;              // geometries in the list
    float boundingRadius;               // largest reach of a geometry from the body origin
    int32_t bodyID;                     // dense number over the three body pools; -1 static
    int32_t collisionID;                // response table row 0..63; -1 the terrain side
    TConstraintSet* constraintSet;      // the set the body is in, or null
    int32_t kind;                       // BodyAnimated or BodyRigid
    int32_t active;                     // in the world's active list (and the broad phase)
    int32_t collideConnected;           // contacts with joined bodies of the set are kept when both set it
    TSensor* sensorList;                // first sensor
    TBroadPhaseEntry* broadPhaseEntry;  // member record in the broad phase
    TWorld* world;                      // the owning world
    neV3 boundingAxes[3];               // half-axis vectors of the bounding box, body axes
    neV3 boundingCentre;                // its centre, body axes
    neV3 aabbMin, aabbMax;              // world box of the last bounds update
    TEndpoint* maxEndpoints[3];         // broad-phase maximum end points on x, y, z
    TEndpoint* minEndpoints[3];         // minimum end points

    // The shared part of a body reset: kind, active, collision ID 0, no
    // geometry, sensor or joint, bounding primitive a unit box.
    void ResetBase(int32_t bodyKind);

    // A new unit-box geometry at the end of the list (the first one queues
    // an active body for the broad phase); null with a message when the
    // geometry pool is exhausted.
    TConvex* AddGeometry();
    void BeginIterateGeometry() { geometryCursor = geometryList; }
    TConvex* GetNextGeometry();
    // -1 (or 0 with a single geometry): the bounding primitive; else the
    // index-th geometry; null past the end or without geometries.
    TConvex* GetGeometry(int32_t index);
    // A new sensor at the end of the list; null with a message when the
    // sensor pool is exhausted.
    TSensor* AddSensor();
    void BeginIterateSensor() { sensorCursor = sensorList; }
    TSensor* GetNextSensor();
    // Clears every sensor's detected depth and body.
    void ResetSensors();
    // Recomputes the bounding box from the geometries and sensor lines.
    void UpdateBoundingInfo();
    // Sets the collision ID; false (and no change) outside -1..63.
    bool SetCollisionID(int32_t id);
    void SetCollideConnected(int32_t flag) { collideConnected = flag; }
    int32_t GetCollideConnected() const { return collideConnected; }
    // Returns sensors, geometries and joints (with their controllers) to
    // their pools and takes the body out of the broad phase.
    void ReleaseAll();
    // ReleaseAll, then leaves the constraint set.
    void DetachFromConstraintSet();
    // Leaves the constraint set (set state 2).
    void LeaveConstraintSet();
    // The pool's in-use mark of the record.
    uint8_t IsValid() const;
    // The body's frame in the world.
    neTransform* GetBodyToWorld();
    // Moves the body between its world's active and inactive lists.
    void Active(int32_t on, TBodyBase* hint);
    // Computes the world box from a body-to-world transform.
    void ComputeAABB(const neTransform& bodyToWorld);
};

// Adds a joint's node at the end of the body's joint list.
void AppendJointNode(TBodyBase* body, TJointNode* node);
// Takes a joint's node off the body's joint list; a node that is not on the
// list (or a null body) is left alone.
void UnlinkJointNode(TBodyBase* body, TJointNode* node);

// A world list of bodies of one record type, chained through the records'
// own next/prev links.
template <class T>
struct TBodyList {
    T* head = nullptr;
    T* tail = nullptr;
    int32_t count = 0;
    T* walkNext = nullptr;  // the next body of a Walk in progress; Remove moves it past the body removed

    void Append(T* b) {
        TChainAppendTail(head, tail, b);
        ++count;
    }
    void Remove(T* b) {
        if (walkNext == b) walkNext = b->next;
        TChainUnlink(head, tail, b);
        --count;
    }
    void Clear() {
        head = tail = nullptr;
        count = 0;
        walkNext = nullptr;
    }
    // Calls f on every body of the list in order, where f may call back into
    // the caller's code: a body it frees or deactivates (itself or any other)
    // is never followed, and the walk goes on with the bodies still listed.
    // A body appended meanwhile is reached when the walk has not ended yet.
    template <class F>
    void Walk(F f) {
        for (T* b = head; b; b = walkNext) {
            walkNext = b->next;
            f(b);
        }
        walkNext = nullptr;
    }
};

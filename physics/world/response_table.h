// Materials and the collision-response table. A response is a bit set:
// 1 asks for the impulse response of a contact, 2 for the contact callback.
#pragma once

#include <cstdint>

#include "ne_physics.h"

enum : int32_t {
    ResponseImpulse = 1,
    ResponseCallback = 2,
    MaxCollisionIDs = 64,
    MaxMaterials = 256,
};

struct neMaterial {
    float friction;     // 0.5 by default
    float restitution;  // 0.4 by default
    float density;      // 1.0 by default
};

// Responses by the two bodies' collision IDs (0..63); ID -1 is the terrain
// side and selects the other ID's terrain entry.
struct TResponseTable : public neResponseTable {
    int32_t pairs[MaxCollisionIDs][MaxCollisionIDs];  // [ID of A][ID of B]
    int32_t terrain[MaxCollisionIDs];                 // [ID of the body meeting the terrain]

    // Every entry 1 (impulse, no callback).
    TResponseTable();
    // Sets one entry (pairs[a][b] only, not [b][a]); IDs outside -1..63 and
    // both -1 are ignored.
    void Set(int32_t a, int32_t b, int32_t response);
    // The entry for a and b; 0 for both -1 or an ID outside -1..63.
    int32_t Get(int32_t a, int32_t b) const;
};

// True when id is a valid collision ID (-1..63).
inline bool IsCollisionID(int32_t id) { return id >= -1 && id < MaxCollisionIDs; }

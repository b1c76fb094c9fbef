// TSensor: a line segment fixed in a body's frame that reports the deepest
// point at which it pierces another body's box or the terrain.
#pragma once

#include <cstdint>

#include "ne_physics.h"

struct TBodyBase;

struct TSensor : public neSensor {
    neV3 linePos;            // start of the segment, body frame
    neV3 lineVector;         // start to end, body frame
    neV3 lineUnitVector;     // lineVector made unit; zero when shorter than 1e-3
    float lineLength;        // length of lineVector; 0 when shorter than 1e-3
    uintptr_t userData;      // the caller's value
    neV3 detectNormal;       // normal of the surface hit, world axes
    neV3 detectPoint;        // hit point, world coordinates
    float detectDepth;       // part of the segment beyond the hit; 0 = nothing detected
    int32_t detectMaterial;  // material index of what was hit
    TBodyBase* detectBody;   // body hit; null for the terrain
    TSensor* next;           // body's sensor list / pool free list
    TSensor* prev;
    uint8_t inUse;  // taken from the pool

    // Clears the line, the results and the links (pool construction).
    void Clear();
};

// A rigid body's cache of up to three supports (points where it rests on
// something below it) and its ten-step velocity histories.
#pragma once

#include <cstdint>

#include "ne_physics.h"

struct TBodyBase;
struct TWorld;

struct TRestingContact {
    int32_t inUse;            // 0 free; 1 partner rigid; 2 partner animated (or static)
    neV3 localPoint;          // contact point, own body frame
    neV3 partnerLocalPoint;   // contact point, partner frame
    neV3 worldPoint;          // localPoint in the world
    neV3 partnerWorldPoint;   // partnerLocalPoint in the world
    neV3 difference;          // worldPoint - partnerWorldPoint
    neV3 partnerLocalNormal;  // normal in the partner frame, partner towards own body
    neV3 normal;              // that normal in world axes
    TBodyBase* body;          // the own body
    TBodyBase* partner;       // the supporting body
    float linkDepth;          // penetration depth when recorded
    float separation;         // difference . normal
    float drift;              // squared sliding across the normal
    int32_t materialOwn;      // own geometry's material
    int32_t materialPartner;  // partner geometry's material
    int32_t recordedStep;     // the world's step number when recorded

    // Carries both points and the normal into the world with the two
    // bodies' current transforms; difference, separation and drift follow.
    void Update();
    // Frees the slot: inUse, body and partner zeroed.
    void Clear();
};

struct TRestingContactCache {
    TRestingContact slots[3];  // the supports
    neV3 velocityHistory[10];  // velocity at slot (stepCount mod 10)
    neV3 angularVelocityHistory[10];
    int32_t supportConfig;    // 0 none, 1 an edge (two supports), 2 three supports
    int32_t supportSlots[3];  // slots counted in supportConfig, in order found

    // All slots free, histories zero, configuration 0.
    void Clear();
};

// A support's partner counts while it is the world's static body, or a body
// still taken from its pool and active.
bool SupportPartnerValid(const TWorld& world, const TBodyBase* partner);

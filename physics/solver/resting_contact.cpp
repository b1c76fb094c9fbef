// A rigid body's supports: keeping them current as the bodies move,
// dropping those that no longer hold, and turning them into resting rows
// for the solver.
#include "physics/solver/resting_contact.h"

#include "physics/solver/contact_record.h"
#include "physics/solver/impulse_solver.h"
#include "physics/world/rigid_body.h"
#include "physics/world/world.h"

namespace {

// Tolerances of the supports.
constexpr float kLiftedGap = 0.01f;       // a support farther apart than this no longer holds
constexpr float kRefreshDrift = 0.001f;   // squared sliding across the normal the refresh allows
constexpr float kRowDrift = 0.025f;       // squared sliding the row builder allows
constexpr float kTouchingDrift = 0.002f;  // squared distance of a support's two points that still touches

}  // namespace

void TRestingContact::Update() {
    const neTransform& own = *body->GetBodyToWorld();
    const neTransform& other = *partner->GetBodyToWorld();
    worldPoint = own * localPoint;
    partnerWorldPoint = other * partnerLocalPoint;
    normal = other.rot * partnerLocalNormal;
    difference = worldPoint - partnerWorldPoint;
    separation = difference.Dot(normal);
    neV3 across = difference - normal * separation;
    drift = across.Dot(across);
}

void TRestingContact::Clear() {
    inUse = 0;
    body = nullptr;
    partner = nullptr;
}

bool SupportPartnerValid(const TWorld& world, const TBodyBase* partner) {
    if (!partner) return false;
    if (partner == &world.staticBody) return true;
    return partner->IsValid() && partner->active;
}

void TRigidBody::ClearRestingContacts() {
    for (TRestingContact& slot : restingCache.slots) slot.Clear();
}

int32_t TRigidBody::RefreshRestingContacts() {
    if (!stackElement) return 0;
    TRestingContactCache& cache = restingCache;

    // A quiet body on quiet supports keeps its supports as they are.
    if (restState == 1 && !pushedLastStep) {
        int32_t count = 0;
        bool quiet = true;
        for (TRestingContact& slot : cache.slots) {
            if (!slot.inUse) continue;
            TRigidBody* rigid = RigidSide(slot.partner);
            if (rigid) {
                if (rigid->restState != 1 || rigid->pushedLastStep) {
                    quiet = false;
                    break;
                }
                ++count;
            } else if (!static_cast<TAnimatedBody*>(slot.partner)->moved) {
                ++count;
            }
        }
        if (quiet) return count;
    }

    int32_t count = 0;
    for (TRestingContact& slot : cache.slots) {
        if (!slot.inUse) continue;
        if (!SupportPartnerValid(*world, slot.partner)) {
            // A support whose partner was freed holds nothing.
            slot.Clear();
            cache.supportConfig = 0;
            continue;
        }
        slot.Update();
        if (slot.normal.Dot(world->gravityDirection) > 0.0f || slot.separation > kLiftedGap ||
            slot.drift > kRefreshDrift) {
            slot.inUse = 0;
            cache.supportConfig = 0;
            continue;
        }
        ++count;
    }
    stackElement->noSupport = count == 0 ? 1 : 0;
    return count;
}

void TRigidBody::UpdateRestingContacts() {
    if (!stackElement) return;
    for (TRestingContact& slot : restingCache.slots) {
        if (!slot.inUse) continue;
        if (SupportPartnerValid(*world, slot.partner)) {
            slot.Update();
        } else {
            slot.inUse = 0;
            slot.partner = nullptr;
        }
    }
}

int32_t TRigidBody::CheckSupportsHold() {
    if (!stackElement || stackElement->unsettled) return 0;
    TRestingContactCache& cache = restingCache;
    int32_t n = cache.supportConfig == 1 ? 2 : cache.supportConfig == 2 ? 3 : 0;
    if (n == 0) return 0;
    for (int32_t k = 0; k < n; ++k) {
        TRestingContact& slot = cache.slots[cache.supportSlots[k]];
        // A slot dropped since the configuration was counted holds nothing.
        if (!slot.inUse || !SupportPartnerValid(*world, slot.partner)) {
            cache.supportConfig = 0;
            return 0;
        }
        neV3 d = state.transform * slot.localPoint - *slot.partner->GetBodyToWorld() * slot.partnerLocalPoint;
        if (d.Dot(d) > kTouchingDrift) {
            slot.inUse = 0;
            cache.supportConfig = 0;
            return 0;
        }
    }
    return 1;
}

int32_t TRigidBody::BuildRestingContactRecords(int32_t pushAlways) {
    TRestingContactCache& cache = restingCache;
    int32_t valid[3];
    int32_t validCount = 0;
    int32_t highest = -1;  // the valid slot of largest separation (first of equals)
    for (int32_t i = 0; i < 3; ++i) {
        TRestingContact& slot = cache.slots[i];
        if (!slot.inUse) continue;
        if (!SupportPartnerValid(*world, slot.partner)) {
            slot.inUse = 0;
            slot.partner = nullptr;
            continue;
        }
        slot.Update();
        if (slot.drift > kRowDrift) {
            slot.inUse = 0;
            cache.supportConfig = 0;
            continue;
        }
        valid[validCount++] = i;
        if (highest < 0 || slot.separation > cache.slots[highest].separation) highest = i;
    }
    if (validCount == 0) {
        cache.supportConfig = 0;
        return 0;
    }

    auto build = [&](int32_t i, float scale) {
        const TRestingContact& slot = cache.slots[i];
        TContactRecord rec = {};
        rec.kind = kRecordResting;
        rec.bodyA = this;
        rec.bodyB = slot.partner;
        rec.pointA = slot.worldPoint - Position();
        rec.pointB = slot.partnerWorldPoint - slot.partner->GetBodyToWorld()->pos;
        rec.Normal() = slot.normal;
        rec.depth = -slot.separation;
        rec.materialA = slot.materialOwn;
        rec.materialB = slot.materialPartner;
        rec.scale = scale;
        rec.PrepareForSolver(0, 0);
        // The idle-side test reads how fast the two sides move at the contact.
        rec.relVelocity = PointVelocity(rec.bodyA, rec.pointA) - PointVelocity(rec.bodyB, rec.pointB);
        rec.speed = rec.relVelocity.Length();
        if (pushAlways || rec.CheckIdleSides() == 0) PushContactRecord(*world, rec);
    };

    // A particle is held by its highest support alone.
    if (particle) build(highest, 1.0f);

    if (validCount == 1 && cache.slots[valid[0]].separation < 0.0f) {
        if (!particle) build(valid[0], 1.0f);
        cache.supportConfig = 0;
        return 1;
    }

    int32_t counted = 0;
    for (int32_t k = 0; k < validCount; ++k) {
        const int32_t i = valid[k];
        const float s = cache.slots[i].separation;
        float scale;
        if (s <= 0.0f) {
            scale = 1.0f;
        } else if (s <= kLiftedGap) {
            // From 1 at contact down to 0 at the largest gap.
            float t = (kLiftedGap - s) * 100.0f;
            scale = t * t * t;
        } else {
            continue;
        }
        if (!particle) build(i, scale);
        cache.supportSlots[counted++] = i;
    }
    cache.supportConfig = counted == 2 ? 1 : counted == 3 ? 2 : 0;
    return counted;
}

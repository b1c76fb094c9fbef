// Rest tests the world step runs: when an awake body counts as still, when
// an idle body stays idle, and whether a body is balanced on its supports.
#include <initializer_list>
#include <cmath>

#include "physics/world/rigid_body.h"
#include "physics/world/world.h"

namespace {

// Two unit vectors perpendicular to unit f and to each other.
void PerpendicularBasis(const neV3& f, neV3& u, neV3& v) {
    neV3 helper = neAbs(f.x) < 0.57f ? neMakeV3(1.0f, 0.0f, 0.0f) : neMakeV3(0.0f, 1.0f, 0.0f);
    u = f.Cross(helper);
    u.Normalize();
    v = f.Cross(u);
}

// The origin lies inside the triangle a, b, c (x and z only) grown by 10 %
// about its centroid; either winding.
int PointInExpandedTriangleXZ(neV3 a, neV3 b, neV3 c) {
    float mx = (a.x + b.x + c.x) * 0.33333334f;
    float mz = (a.z + b.z + c.z) * 0.33333334f;
    for (neV3* p : {&a, &b, &c}) {
        p->x = (p->x - mx) * 1.1f + mx;
        p->z = (p->z - mz) * 1.1f + mz;
    }
    float s1 = a.z * b.x - b.z * a.x;
    float s2 = b.z * c.x - c.z * b.x;
    float s3 = c.z * a.x - a.z * c.x;
    return (s1 > 0 && s2 > 0 && s3 > 0) || (s1 < 0 && s2 < 0 && s3 < 0) ? 1 : 0;
}

bool AwakeRigidPartner(const TBodyBase* partner) {
    return partner && partner->kind == BodyRigid && static_cast<const TRigidBody*>(partner)->restState != 1;
}

}  // namespace

void TRigidBody::CheckRest() {
    const float threshold = world->restThreshold;
    bool slow = velocity.Dot(velocity) < threshold && angularVelocity.Dot(angularVelocity) < threshold;
    if (!slow) {
        neV3 a = neMakeV3(0.0f, 0.0f, 0.0f), b = a;
        for (int i = 0; i < 10; ++i) {
            a += restingCache.velocityHistory[i];
            b += restingCache.angularVelocityHistory[i];
        }
        a *= 0.1f;
        b *= 0.1f;
        const neV3& g = world->gravityDirection;
        float along = a.Dot(g);
        if (along > 0.0f) a -= g * along;
        if (a.Dot(a) > 2.0f || b.Dot(b) > 1.0f) {
            stillCount = 0;
            return;
        }
    }
    if (++stillCount <= 10) return;
    // Only a body held in a stack by supports can go idle here; the stacking
    // code decides whether its supports still hold.
    if (!stackElement) return;
}

int32_t TRigidBody::CheckLowEnergyRest() {
    float energy = velocity.Dot(velocity) + angularVelocity.Dot(angularVelocity);
    if (energy < world->restThreshold) {
        if (particle == 0 && TestBalance() == 0) return 0;
        ZeroMotion();
        ApplyGravityAndControllers();
        ++world->lowEnergyCount;
        return 1;
    }
    WakeUp();
    return 0;
}

int32_t TRigidBody::TestBalance() {
    neV3 F = totalForce;
    if (neAllBelow(F, 1.0e-6f)) return 3;
    neV3 f = F;
    f.Normalize();
    neV3 u, v;
    PerpendicularBasis(f, u, v);
    auto expressed = [&](const TRestingContact& c) {
        neV3 d = c.worldPoint - Position();
        return neMakeV3(u.Dot(d), f.Dot(d), v.Dot(d));
    };
    const TRestingContactCache& cache = restingCache;
    if (cache.supportConfig == 2) {
        for (int i = 0; i < 3; ++i)
            if (AwakeRigidPartner(cache.slots[i].partner)) return 0;
        if (PointInExpandedTriangleXZ(expressed(cache.slots[0]), expressed(cache.slots[1]),
                                      expressed(cache.slots[2])))
            return 3;
    } else if (cache.supportConfig == 1) {
        const TRestingContact& s0 = cache.slots[cache.supportSlots[0]];
        const TRestingContact& s1 = cache.slots[cache.supportSlots[1]];
        if (AwakeRigidPartner(s0.partner) || AwakeRigidPartner(s1.partner)) return 0;
        neV3 p = expressed(s0), q = expressed(s1);
        p.y = q.y = 0.0f;
        neV3 e = q - p;
        e.Normalize();
        neV3 mp = -p;
        neV3 off = mp - e * mp.Dot(e);
        if (std::sqrt(off.Dot(off)) < 0.005f) return 2;
    }
    return 0;
}

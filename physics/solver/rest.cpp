// Rest tests the world step runs: when an awake body counts as still, when
// an idle body stays idle, and whether a body is balanced on its supports.
#include <initializer_list>
#include <cmath>

#include "physics/solver/contact_record.h"
#include "physics/world/rigid_body.h"
#include "physics/world/world.h"

namespace {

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

// The force direction f can be held at the support: its part across the
// support's normal stays within the resting friction times its part
// against the normal. The balance test asks this of every support, so that a
// body poised over its supports on a slope too steep for its friction
// slides on instead of going to sleep on the slope.
bool HeldByFriction(const TWorld& world, const TRestingContact& c, const neV3& f) {
    float against = -f.Dot(c.normal);
    if (against <= 0.0f) return false;
    neV3 across = f + c.normal * against;
    float fa = 0.5f, fb = 0.5f, r, d;
    world.GetMaterial(c.materialOwn, fa, r, d);
    world.GetMaterial(c.materialPartner, fb, r, d);
    float mu = (fa + fb) * 0.5f * 1.2f;
    if (mu > 1.0f) mu = 1.0f;
    return across.Dot(across) <= mu * mu * against * against;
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
    // Only a body held by supports that still touch, and balanced on them,
    // goes idle; on an edge it must stay quiet ten times as long.
    if (!stackElement || !CheckSupportsHold()) return;
    int32_t balance = TestBalance();
    if (balance == 0) return;
    if (balance == 2 && stillCount <= 100) return;
    BecomeIdle();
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
    MakePerpendicularBasis(u, v, f);
    auto expressed = [&](const TRestingContact& c) {
        neV3 d = c.worldPoint - Position();
        return neMakeV3(u.Dot(d), f.Dot(d), v.Dot(d));
    };
    const TRestingContactCache& cache = restingCache;
    if (cache.supportConfig == 2) {
        for (int i = 0; i < 3; ++i)
            if (AwakeRigidPartner(cache.slots[i].partner)) return 0;
        if (PointInExpandedTriangleXZ(expressed(cache.slots[0]), expressed(cache.slots[1]),
                                      expressed(cache.slots[2])) &&
            HeldByFriction(*world, cache.slots[0], f) && HeldByFriction(*world, cache.slots[1], f) &&
            HeldByFriction(*world, cache.slots[2], f))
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
        if (std::sqrt(off.Dot(off)) < 0.005f && HeldByFriction(*world, s0, f) && HeldByFriction(*world, s1, f))
            return 2;
    }
    return 0;
}

int32_t TRigidBody::CheckRestPoseHolds() {
    if (stepsSinceRestPose < 60) return 0;
    // Rates over the 60 sub-steps since the pose was recorded.
    const float k = 1.0f / (60.0f * world->subStepTime);
    auto again = [this] {
        RecordRestPose();
        return 0;
    };

    neV3 moved = Position() - restPosePosition;
    if (moved.Length() * k > sleepingThreshold) return again();

    neV3 dv = velocity - restPoseVelocity;
    float dvSq = dv.Dot(dv);
    if (dvSq >= 1.0e-6f && std::sqrt(dvSq) * k > 5.0f) return again();

    // The angle turned since the recorded orientation q0: q * q0^-1 has the
    // scalar part q . q0; |w| picks the shorter of the two equal turns.
    const neQuaternion& q = state.orientation;
    const neQuaternion& q0 = restPoseOrientation;
    neQuaternion q0Inverse = neMakeQuaternion(-q0.x, -q0.y, -q0.z, q0.w);
    neQuaternion turn = q * q0Inverse;
    float vectorSq = turn.x * turn.x + turn.y * turn.y + turn.z * turn.z;
    float w = neAbs(turn.w);
    float angle = 0.0f;
    if (vectorSq >= 1.0e-6f && neAbs(w - 1.0f) >= 1.0e-6f) angle = 2.0f * std::acos(w > 1.0f ? 1.0f : w);
    if (angle * k > 10.0f) return again();

    if ((angularVelocity - restPoseAngularVelocity).Length() * k > 10.5f) return again();
    return 1;
}

int32_t TRigidBody::HasMotionEnergy() const {
    return velocity.Dot(velocity) + angularVelocity.Dot(angularVelocity) >= world->restThreshold ? 1 : 0;
}

void TRigidBody::CheckRestSimple() {
    // A length whose square is below 1e-6 counts as none.
    auto length = [](const neV3& v) {
        float sq = v.Dot(v);
        return sq < 1.0e-6f ? 0.0f : std::sqrt(sq);
    };
    float speed = length(velocity) + length(angularVelocity) * boundingRadius;
    if (speed < sleepingThreshold)
        ++stillCount;
    else
        stillCount = 0;
    if (stillCount < 51) return;
    // Still for long enough: idle unless the forces of the last ten steps
    // keep changing its velocity.
    neV3 change = neMakeV3(0.0f, 0.0f, 0.0f);
    for (const neV3& dv : velocityChangeHistory) change += dv;
    if (length(change) < sleepingThreshold) BecomeIdle();
}

// Position correction of resting contacts: a body whose surface sinks into
// a support is turned and shifted out of it directly (80 % of the overlap
// per pass), and a rigid support a little (10 %), split between turning and
// shifting by each body's angular and linear mobility at the contact. The
// corrections can also be gathered in the bodies' correction accumulators
// instead of applied (apply now = 0), to be applied by whoever gathers them.
#include <cmath>

#include "physics/solver/contact_record.h"
#include "physics/world/rigid_body.h"
#include "physics/world/world.h"

namespace {

constexpr float kSmallestCorrected = 0.005f;  // shallower overlaps are left to the solver
constexpr float kOwnShare = 0.8f;             // share of the overlap the resting body takes
constexpr float kSupportShare = 0.1f;         // share a rigid support takes
constexpr float kDeepestBounded = 2.0f;       // the bounded correction leaves deeper overlaps alone

// The difference of the two points that a correction removes: its part
// along the normal, or all of it.
neV3 Overlap(const neV3& p, const neV3& q, const neV3& n, int32_t normalOnly) {
    return normalOnly ? n * (p - q).Dot(n) : p - q;
}

}  // namespace

void TCorrectionAccumulator::Clear() {
    shift = neMakeV3(0.0f, 0.0f, 0.0f);
    shiftCount = 0;
    turn.SetIdentity();
    turnCount = 0;
}

void TCorrectionAccumulator::AddShift(const neV3& s) {
    shift += s;
    ++shiftCount;
}

void TCorrectionAccumulator::AddTurn(const neQuaternion& q) {
    turn = q * turn;
    ++turnCount;
}

namespace {

// Corrects every in-use support of the body whose separation `deep`
// accepts (clearing those whose partner is gone), at once.
template <class Deep>
void DepenetrateWhere(TRigidBody& body, Deep deep, int32_t normalOnly) {
    for (int32_t i = 0; i < 3; ++i) {
        TRestingContact& slot = body.restingCache.slots[i];
        if (!slot.inUse) continue;
        if (!SupportPartnerValid(*body.world, slot.partner)) {
            slot.Clear();
            continue;
        }
        slot.Update();
        if (deep(slot.separation)) body.ResolveRestingPenetration(i, normalOnly, 1);
    }
}

}  // namespace

void TRigidBody::DepenetrateRestingContacts() {
    DepenetrateWhere(
        *this, [](float s) { return s < 0.0f && -s >= kSmallestCorrected; }, 1);
}

void TRigidBody::DepenetrateRestingContactsBounded() {
    if (!stackElement) return;
    // An overlap deeper than the bound is no resting overlap to correct.
    DepenetrateWhere(
        *this, [](float s) { return s >= -kDeepestBounded && s < -kSmallestCorrected; }, 0);
}

float TRigidBody::MobilityAlong(const neV3& n, const neV3& p, float& linearShare, float& angularShare) const {
    neV3 r = p - state.transform.pos;
    float linear = (n * inverseMass).Length();
    float angular = (worldInverseInertia * r.Cross(n)).Cross(r).Length();
    float total = linear + angular;
    if (!std::isfinite(total) || total <= 0.0f) {
        linearShare = angularShare = 0.0f;
        return 0.0f;
    }
    linearShare = linear / total;
    angularShare = angular / total;
    return total;
}

void TRigidBody::RotatePointToward(const neV3& from, const neV3& to, int32_t applyNow, int32_t alsoSecond) {
    neV3 a = from - Position();
    neV3 b = to - Position();
    float la = a.Length(), lb = b.Length();
    if (!(la >= 1.0e-6f) || !(lb >= 1.0e-6f) || !std::isfinite(la) || !std::isfinite(lb)) return;
    a *= 1.0f / la;
    b *= 1.0f / lb;
    float c = a.Dot(b);
    if (neAbs(neAbs(c) - 1.0f) < 1.0e-6f) return;  // on one line through the centre
    neV3 axis = a.Cross(b);
    if (axis.Dot(axis) < 1.0e-6f) return;  // too small a turn to matter
    axis.Normalize();
    float theta = std::acos(c > 1.0f ? 1.0f : c < -1.0f ? -1.0f : c);
    float s = std::sin(theta * 0.5f);
    neQuaternion q = neMakeQuaternion(axis.x * s, axis.y * s, axis.z * s, std::cos(theta * 0.5f));
    q.Normalize();
    if (!applyNow) {
        correction.AddTurn(q);
        if (alsoSecond) secondCorrection.AddTurn(q);
        return;
    }
    state.orientation = q * state.orientation;
    UpdateDerived();
}

void TRigidBody::ShiftPosition(const neV3& from, const neV3& to, int32_t applyNow, TCorrectionAccumulator* second) {
    MoveBy(to - from, applyNow, second);
}

void TRigidBody::MoveBy(const neV3& shift, int32_t applyNow, TCorrectionAccumulator* second) {
    if (applyNow) {
        Position() += shift;
        return;
    }
    correction.AddShift(shift);
    if (second) second->AddShift(shift);
}

void TRigidBody::Translate(float dx, float dy, float dz) { Position() += neMakeV3(dx, dy, dz); }

void TRigidBody::ResolveRestingPenetration(int32_t slotIndex, int32_t normalOnly, int32_t applyNow) {
    TRestingContact& slot = restingCache.slots[slotIndex];
    const neV3 n = slot.normal;
    const neV3 p = slot.worldPoint;
    const neV3 q = slot.partnerWorldPoint;

    float linearA = 0.0f, angularA = 0.0f, linearB = 0.0f, angularB = 0.0f;
    float mobilityA = MobilityAlong(n, p, linearA, angularA);
    TRigidBody* partner = RigidSide(slot.partner);
    float mobilityB = partner ? partner->MobilityAlong(-n, q, linearB, angularB) : 0.0f;
    // With no mobility on either side neither body moves.
    float total = mobilityA + mobilityB;
    float shareA = total > 0.0f ? mobilityA / total : 0.0f;
    float shareB = total > 0.0f ? mobilityB / total : 0.0f;

    neV3 d = Overlap(p, q, n, normalOnly);  // points into the partner
    RotatePointToward(p, p - d * (kOwnShare * angularA * shareA), applyNow, 0);
    if (partner) partner->RotatePointToward(q, q + d * (kSupportShare * angularB * shareB), applyNow, 0);

    // The rest of the overlap, measured again after the turns, is shifted out.
    neV3 p2 = state.transform * slot.localPoint;
    neV3 q2 = *slot.partner->GetBodyToWorld() * slot.partnerLocalPoint;
    neV3 d2 = Overlap(p2, q2, n, normalOnly);
    MoveBy(-(d2 * (kOwnShare * linearA * shareA)), applyNow, nullptr);
    if (partner) partner->MoveBy(d2 * (kSupportShare * linearB * shareB), applyNow, nullptr);
}

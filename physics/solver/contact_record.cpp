// Preparation of contact and joint records: the contact frame, the
// impulse-response matrix K (change of relative point velocity per unit
// impulse) and its inverse.
#include "physics/solver/contact_record.h"

#include "physics/world/rigid_body.h"
#include "physics/world/world.h"

TRigidBody* RigidSide(TBodyBase* body) {
    if (!body || body->kind != BodyRigid) return nullptr;
    return static_cast<TRigidBody*>(body);
}

void MakePerpendicularBasis(neV3& u, neV3& v, const neV3& n) {
    float ax = neAbs(n.x), ay = neAbs(n.y), az = neAbs(n.z);
    // Divides by the component of n with the largest magnitude, so the divisor is never the
    // smallest component, and u . n = 0 by construction. For n = (1,0,0): u = (0,1,1)/√2 and v =
    // (0,-1,1)/√2.
    if (ax > ay && az < ax)
        u.Set(-(n.y + n.z) / n.x, 1.0f, 1.0f);
    else if (ax <= ay && az < ay)
        u.Set(1.0f, -(n.x + n.z) / n.y, 1.0f);
    else
        u.Set(1.0f, 1.0f, -(n.x + n.y) / n.z);
    u.Normalize();
    // n and u are unit and perpendicular, so v is unit as well.
    v = n.Cross(u);
}

namespace {

// -[r]x I [r]x w  =  -(r x (I (r x w))): the angular part of a side's
// response to a unit impulse along w.
neV3 AngularResponse(const neM3& inverseInertia, const neV3& r, const neV3& w) {
    return -(r.Cross(inverseInertia * r.Cross(w)));
}

// K^-1, or the zero matrix when K cannot be inverted.
void InvertOrZero(neM3& out, const neM3& k) {
    if (!out.Inverse(k)) out.SetZero();
}

}  // namespace

void TContactRecord::CalcCollisionMatrix(const TRigidBody* a, const TRigidBody* b, int32_t pointVariant) {
    // An absent side adds no inverse mass, so it acts as immovable.
    float mass = (a ? a->inverseMass : 0.0f) + (b ? b->inverseMass : 0.0f);
    neM3 k;
    for (int j = 0; j < 3; ++j) {
        // Column j is K applied to the unit impulse e_j: the linear part plus each present side's
        // angular part.
        neV3 w = neMakeV3(j == 0, j == 1, j == 2);
        neV3 col = w * mass;
        if (a) col += AngularResponse(a->worldInverseInertia, pointA, w);
        if (b) col += AngularResponse(b->worldInverseInertia, pointB, w);
        k[j] = col;
    }
    if (pointVariant == 0) k = frameT * k * frame;  // entry (i, j) = e_i . (K e_j)
    responseMatrix = k;
    InvertOrZero(responseInverse, k);
}

void TContactRecord::SumInverseInertia(const TRigidBody* a, const TRigidBody* b) {
    responseMatrix.SetZero();
    if (a) responseMatrix += a->worldInverseInertia;
    if (b) responseMatrix += b->worldInverseInertia;
    InvertOrZero(responseInverse, responseMatrix);
}

void TContactRecord::PrepareForSolver(int32_t ignoreA, int32_t ignoreB) {
    // A set ignore flag nulls that side. IterateRecords passes (0, 1) to treat a resting row's B
    // as immovable.
    const TRigidBody* a = ignoreA ? nullptr : RigidSide(bodyA);
    const TRigidBody* b = ignoreB ? nullptr : RigidSide(bodyB);
    switch (kind) {
    case kRecordCollision:
    case kRecordResting:
        // frame[2] must already hold the unit normal; u and v are rebuilt from it on every call.
        MakePerpendicularBasis(frame[0], frame[1], frame[2]);
        frameT = frame.Transpose();
        CalcCollisionMatrix(a, b, 0);
        break;
    case kRecordPoint: CalcCollisionMatrix(a, b, 1); break;
    case kRecordAxis:
    case kRecordTwoAxis:
    // Angular rows ignore the points and masses; K is the summed world inverse inertia.
    case kRecordMotor: SumInverseInertia(a, b); break;
    default: break;
    }
}

int32_t TContactRecord::CheckIdleSides() {
    // A record whose speed is above 1 is always kept.
    if (speed > 1.0f) return 0;
    TRigidBody* a = RigidSide(bodyA);
    TRigidBody* b = RigidSide(bodyB);
    if (a && a->restState == 1) {
        if (!b || b->restState == 1) return 1;
        // A is at rest (restState 1) and B is awake: A is dropped and the record stays, one-sided
        // against B.
        bodyA = nullptr;
        return 0;
    }
    // Only B at rest, with A present: B is dropped and the record stays.
    if (b && b->restState == 1 && a) bodyB = nullptr;
    return 0;
}

void TContactRecord::CalcSlideVelocity() {
    if (kind != kRecordResting) return;
    neV3 rel = PointVelocity(bodyA, pointA) - PointVelocity(bodyB, pointB);
    // In frame coordinates z is the normal part. Zeroing it leaves the u and v slide, which frame
    // maps back to world axes and stores in worldPointB.
    neV3 local = frameT * rel;
    local.z = 0.0f;
    worldPointB = frame * local;
}

void TContactRecord::CalcRelativeVelocity() {
    // The sign is B minus A, the reverse of relVelocity. Only the normal part is kept, in speed,
    // and only when solverPass is 2. If both sides are null, speed is left unchanged.
    neV3 rel = PointVelocity(bodyB, pointB) - PointVelocity(bodyA, pointA);
    TBodyBase* any = bodyA ? bodyA : bodyB;
    if (any && any->world && any->world->solverPass == 2) {
        float along = rel.Dot(frame[2]);
        speed = along < 0.0f ? 0.0f : along;
    }
}

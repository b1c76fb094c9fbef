// The body-pair collision stage: every overlapping pair of the broad phase
// that the response table does not ignore and that is not asleep goes
// through the narrow phase and the line sensors; a contact gets the impulse
// response, the contact callback, or both.
#include "physics/world/collision_stage.h"

#include "physics/collision/line_sensor.h"
#include "physics/collision/narrow_phase.h"
#include "physics/solver/contact_record.h"
#include "physics/solver/impulse_solver.h"
#include "physics/world/step_phases.h"
#include "physics/world/world.h"

neContactReport g_pairCollisionInfo;

namespace {

// The deepest overlap of a body resting on another; an animated body moved
// deeper into a rigid body wakes it.
constexpr float kRestingOverlap = 0.005f;

TAnimatedBody* AsAnimated(TBodyBase* body) {
    return body && body->kind == BodyAnimated ? static_cast<TAnimatedBody*>(body) : nullptr;
}

void Collide(TContactRecord& rec, TBodyBase* a, TBodyBase* b) {
    const neTransform& ta = *a->GetBodyToWorld();
    const neTransform& tb = *b->GetBodyToWorld();
    CollideBodies(rec, BodySide(*a, ta), BodySide(*b, tb));
}

// The sensors of `owner` against the other body.
void Sense(TBodyBase* owner, TBodyBase* other) {
    if (!owner->sensorList) return;
    const neTransform& to = *owner->GetBodyToWorld();
    const neTransform& tt = *other->GetBodyToWorld();
    TestSensors(owner->sensorList, to, BodySide(*other, tt), other);
}

// The body as the caller knows it: its rigid-body or animated-body handle.
void* Handle(TBodyBase* body) {
    if (!body) return nullptr;
    if (body->kind == BodyRigid) return static_cast<neRigidBody*>(static_cast<TRigidBody*>(body));
    return static_cast<neAnimatedBody*>(static_cast<TAnimatedBody*>(body));
}

neGeometry* GeometryHandle(const TConvex* g) { return const_cast<TConvex*>(g); }

}  // namespace

void FillContactReport(neContactReport& report, TBodyBase* a, TBodyBase* b, const TContactRecord& rec) {
    report.bodyA = Handle(a);
    report.bodyB = Handle(b);
    report.typeA = a && a->kind == BodyRigid ? 1 : 2;
    report.typeB = b && b->kind == BodyRigid ? 1 : 2;
    report.geometryA = GeometryHandle(rec.geometryA);
    report.geometryB = GeometryHandle(rec.geometryB);
    report.materialA = rec.materialA;
    report.materialB = rec.materialB;
    report.localPointA = rec.vectorA;
    report.localPointB = rec.vectorB;
    report.worldPointA = rec.worldPointA;
    report.worldPointB = rec.worldPointB;
    report.relativeVelocity = rec.relVelocity;
    report.normal = rec.Normal();
}

void CheckCollisions(TWorld* world) {
    TContactRecord rec = {};
    // A contact (or break-off) callback may free or deactivate bodies, which
    // gives their pairs back: the walk goes on from the broad phase's cursor,
    // which such a give-back moves past the pair it gives back.
    TBroadPhase& bp = world->broadPhase;
    for (TOverlapPair* pair = bp.overlapPairs.usedHead; pair; pair = bp.walkNext) {
        bp.walkNext = pair->next;
        TBodyBase* a = pair->bodyA;
        TBodyBase* b = pair->bodyB;
        TRigidBody* ra = RigidSide(a);
        TRigidBody* rb = RigidSide(b);
        if (!ra && !rb) continue;

        // The table gives 0 for two terrain-side IDs (-1) and for IDs outside it.
        const int32_t response = world->responseTable.Get(a->collisionID, b->collisionID);
        if (response == 0) continue;

        rec.touching = 0;
        if (!ra) {
            TAnimatedBody* aa = AsAnimated(a);
            if (rb->restState == 1 && rb->pushedLastStep == 0 && !(aa && aa->moved)) continue;
            Collide(rec, a, b);
            Sense(b, a);
        } else if (!rb) {
            TAnimatedBody* ab = AsAnimated(b);
            if (ra->restState == 1 && ra->pushedLastStep == 0 && !(ab && ab->moved)) continue;
            Collide(rec, a, b);
            Sense(a, b);
        } else {
            const bool bothIdle = ra->restState == 1 && rb->restState == 1;
            if (a->constraintSet && a->constraintSet == b->constraintSet) {
                if (!(a->collideConnected && b->collideConnected)) continue;
                if (bothIdle) continue;
            } else if (bothIdle && ra->pushedLastStep == 0 && rb->pushedLastStep == 0) {
                continue;
            }
            Collide(rec, a, b);
            Sense(a, b);
            Sense(b, a);
        }

        if (!rec.touching) continue;
        rec.kind = kRecordCollision;
        bool responded = false;
        if ((response & 1) && UsableNormal(rec.Normal())) {
            rec.bodyA = a;
            rec.bodyB = b;
            RegisterCollision(world, a, b, rec);
            responded = true;
        }
        if ((response & 2) && world->contactCallback) {
            if (!responded) {
                // The report carries the relative velocity at the contact
                // even when no impulse response computed it.
                rec.relVelocity = PointVelocity(a, rec.pointA) - PointVelocity(b, rec.pointB);
            }
            FillContactReport(g_pairCollisionInfo, a, b, rec);
            world->contactCallback(&g_pairCollisionInfo);
        }
    }
    bp.walkNext = nullptr;
}

void RegisterCollision(TWorld* world, TBodyBase* a, TBodyBase* b, TContactRecord& rec) {
    TRigidBody* ra = RigidSide(a);
    TRigidBody* rb = RigidSide(b);
    // Bodies joined by a joint never receive contact impulses.
    if (ra && ra->IsConstraintNeighbour(b)) return;
    if (rb && rb->IsConstraintNeighbour(a)) return;

    // A body the caller moved into a rigid body pushes the rigid body out of
    // the overlap at once, and is not pushed back; the contact then answers
    // as any other (the impulse, and the support of the upper body), so that
    // a body resting on a platform the caller moves keeps standing on it. A
    // push deeper than a resting overlap wakes the body; a platform placed
    // again where it was lets the body on it come to rest.
    TAnimatedBody* pusherA = AsAnimated(a);
    TAnimatedBody* pusherB = AsAnimated(b);
    const bool pushedAside = (pusherA && pusherA->moved) || (pusherB && pusherB->moved);
    if (pushedAside) {
        if (rec.depth > kRestingOverlap) {
            if (ra) ra->WakeUp();
            if (rb) rb->WakeUp();
        }
        SeparatePenetration(world, rec);
    }

    if (ra && rb && rb->particle) {
        // A particle is not bounced as a body: it is moved out of the contact.
        rec.PrepareForSolver(0, 0);
        ResolveContact(*world, a, b, rec, 1, 1.0f);
        rb->Position() -= rec.Normal() * rec.depth;
        return;
    }

    float s = rec.Normal().Dot(world->gravityDirection);
    rec.relVelocity = PointVelocity(a, rec.pointA) - PointVelocity(b, rec.pointB);

    // The upper body of the contact is bounced against the lower one and
    // records the lower one as its support; a rigid body under an immovable
    // one is first pushed out of it. The normal against gravity means A
    // lies on B.
    const bool aOnB = s < 0.0f;
    TRigidBody* upper = aOnB ? ra : rb;
    TRigidBody* lower = aOnB ? rb : ra;
    if (!upper) {
        if (!lower) return;
        if (!pushedAside) SeparatePenetration(world, rec);
    }
    rec.PrepareForSolver(0, 0);
    ResolveContact(*world, a, b, rec, 1, 1.0f);
    if (!upper) return;

    TBodyBase* partner = aOnB ? b : a;
    TRestingContact support = {};
    support.localPoint = aOnB ? rec.vectorA : rec.vectorB;
    support.partnerLocalPoint = aOnB ? rec.vectorB : rec.vectorA;
    // The normal in the support points from the partner up to the body.
    support.partnerLocalNormal = partner->GetBodyToWorld()->rot.Transpose() * (aOnB ? rec.Normal() : -rec.Normal());
    support.partner = partner;
    support.linkDepth = rec.depth;
    support.materialOwn = aOnB ? rec.materialA : rec.materialB;
    support.materialPartner = aOnB ? rec.materialB : rec.materialA;
    upper->LinkStack(support);
}

void SeparatePenetration(TWorld* world, TContactRecord& rec) {
    (void)world;
    neV3 p = rec.Normal() * rec.depth;
    TRigidBody* a = RigidSide(rec.bodyA);
    TRigidBody* b = RigidSide(rec.bodyB);
    if (a && b) {
        a->pushed = 1;
        b->pushed = 1;
        float total = a->mass + b->mass;
        a->Position() += p * (b->mass / total);
        b->Position() -= p * (a->mass / total);
    } else if (a) {
        a->pushed = 1;
        a->Position() += p;
    } else if (b) {
        b->pushed = 1;
        b->Position() -= p;
    }
}

int32_t CheckBreakage(TWorld& world, TBodyBase* body, TConvex* geometry, const neV3& point, neV3& impulse) {
    neM3 w = body->GetBodyToWorld()->rot * geometry->localTransform.rot;
    neV3 d = w * geometry->breakPlane;
    float along = d.Dot(impulse);
    neV3 across = impulse - d * along;
    float acrossSq = across.Dot(across);
    float acrossLength = acrossSq < 1.0e-6f ? 0.0f : neSqrt(acrossSq);
    if (acrossLength < geometry->breakMagnitude) return 0;

    impulse = d * along;
    // The part across the plane direction is cut to the break magnitude; an
    // impact with nothing across it gives nothing to the piece.
    neV3 cut = acrossLength > 0.0f ? across * (geometry->breakMagnitude / acrossLength) : neMakeV3(0, 0, 0);
    neV3 absorbed = cut * geometry->breakAbsorption;
    impulse += cut * (1.0f - geometry->breakAbsorption);

    int32_t type = body->kind == BodyRigid ? 1 : 2;
    TRigidBody* piece = nullptr;
    if (geometry->breakFlag == 1 || geometry->breakFlag == 4) {
        piece = SplitGeometry(world, geometry, body);
        if (piece) piece->ApplyCollisionImpulse(absorbed, point - piece->Position(), 1);
    }
    if (type == 2) impulse = absorbed;
    if (!piece) return 0;
    if (world.breakageCallback) world.breakageCallback(Handle(body), type, geometry, piece);
    return 1;
}

TRigidBody* SplitGeometry(TWorld& world, TConvex* geometry, TBodyBase* body) {
    bool found = false;
    for (TConvex* g = body->geometryList; g; g = g->next)
        if (g == geometry) found = true;
    if (body->geometryCount == 1 || !found) return nullptr;

    TRigidBody* piece = world.CreateRigidBody(0);
    if (!piece) return nullptr;
    piece->SetMass(geometry->breakMass);
    neM3 inertia;
    inertia.SetZero();
    inertia[0].x = geometry->breakInertia.x;
    inertia[1].y = geometry->breakInertia.y;
    inertia[2].z = geometry->breakInertia.z;
    piece->SetInertiaTensor(inertia);
    geometry->breakFlag = 0;

    piece->state.transform = *body->GetBodyToWorld() * geometry->localTransform;
    piece->state.orientation.FromMatrix(piece->Rotation());
    piece->state.orientation.Normalize();
    piece->UpdateDerived();

    // Detach the geometry from the body.
    body->geometryCount -= 1;
    if (body->geometryList == geometry) body->geometryList = geometry->next;
    if (geometry->prev) geometry->prev->next = geometry->next;
    if (geometry->next) geometry->next->prev = geometry->prev;
    geometry->next = geometry->prev = nullptr;
    if (body->geometryCount == 0 && body->active)
        world.broadPhase.RemoveBody(body);
    else if (body->geometryCount == 1)
        body->UpdateBoundingInfo();

    geometry->localTransform.SetIdentity();
    piece->geometryList = geometry;
    piece->geometryCount = 1;
    static_cast<TBodyBase*>(piece)->UpdateBoundingInfo();
    world.broadPhase.AddBody(piece, body);
    return piece;
}

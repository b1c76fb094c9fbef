// The impulse solver: the collision response of one contact, the row
// solvers of every record kind, and the two-pass iteration over the world's
// joint and contact rows (a velocity pass, then a push pass whose impulses
// are averaged per body).

#include "physics/collision/convex.h"
#include "physics/solver/contact_record.h"
#include "physics/solver/impulse_solver.h"
#include "physics/world/collision_stage.h"
#include "physics/world/rigid_body.h"
#include "physics/world/step_phases.h"
#include "physics/world/world.h"

namespace {

// Tuning values of the solver.
constexpr float kContactSlop = 0.001f;      // penetration left uncorrected
constexpr float kPointRowBias = 0.9f;       // share of a point row's error removed per step
constexpr float kPushBias = 0.5f;           // share of a contact's depth pushed out per step
constexpr float kAngularRowBias = 0.9f;     // share of an angular row's error removed per step
constexpr float kLargestCorrection = 0.2f;  // cap on a point row's error and a pushed depth
constexpr float kRestingFriction = 1.2f;    // friction multiplier of resting rows
constexpr float kRestingFrictionCap = 1.0f;
constexpr int32_t kDefaultIterations = 4;

neV3 ZeroV3() { return neMakeV3(0.0f, 0.0f, 0.0f); }

// The pushed-out speed a resting contact asks for: half of the depth beyond
// the slop per step, the depth clamped at the cap (stored back).
float PushSpeed(TContactRecord& rec, float dt) {
    if (rec.depth > kLargestCorrection) rec.depth = kLargestCorrection;
    if (rec.depth <= 0.0f || rec.depth - kContactSlop <= 0.0f) return 0.0f;
    return (rec.depth - kContactSlop) / dt * kPushBias;
}

// Gives J to A at pointA and -J to B at pointB.
void ApplyPair(TContactRecord& rec, const neV3& j, int32_t mode) {
    if (TRigidBody* a = RigidSide(rec.bodyA)) a->ApplyCollisionImpulse(j, rec.pointA, mode);
    if (TRigidBody* b = RigidSide(rec.bodyB)) b->ApplyCollisionImpulse(-j, rec.pointB, mode);
}

}  // namespace

neV3 ComputeContactImpulse(const TWorld& world, const TContactRecord& rec, int32_t resting) {
    const neV3& v = rec.relVelocityLocal;
    const neM3& k = rec.responseMatrix;
    const neM3& m = rec.responseInverse;

    float jn = -v.z / k[2][2];  // stops the normal motion alone
    neV3 s = -(m * v);          // stops all relative motion
    neV3 t = neMakeV3(s.x, s.y, s.z - jn);

    float fa = 0.5f, ra = 0.4f, da = 1.0f, fb = 0.5f, rb = 0.4f, db = 1.0f;
    world.GetMaterial(rec.materialA, fa, ra, da);
    world.GetMaterial(rec.materialB, fb, rb, db);
    float mu = (fa + fb) * 0.5f;
    float e = (ra + rb) * 0.5f;
    if (resting) {
        e = 0.0f;
        mu = mu * kRestingFriction < kRestingFrictionCap ? mu * kRestingFriction : kRestingFrictionCap;
    }

    neV3 p = neMakeV3(0.0f, 0.0f, (1.0f + e) * jn);
    // The first candidate adds friction up to twice the sticking impulse;
    // beyond a coefficient of 1 that would reverse the sliding and add energy.
    float muCandidate = mu < 1.0f ? mu : 1.0f;
    neV3 j = p + t * (2.0f * muCandidate);
    // Inside the friction cone, and pushing: a candidate whose normal part
    // pulls the bodies together (strong coupling of the tangential motion)
    // lies in the cone's mirror image and is projected like one outside.
    float cone = mu * j.z;
    if (j.z >= 0.0f && cone * cone >= j.x * j.x + j.y * j.y) return j;

    float d = neSqrt(s.x * s.x + s.y * s.y) - mu * t.z;
    if (neAbs(d) <= 1.0e-6f) return ZeroV3();
    float lambda = mu * (1.0f + e) * jn / d;
    return p + t * lambda;
}

bool ReserveSolverRows(TWorld& world) {
    return world.jointRows.Reserve(100, world.allocator, 100) && world.contactRows.Reserve(100, world.allocator, 100);
}

void PushContactRecord(TWorld& world, const TContactRecord& rec) { world.contactRows.Append(rec); }

void ResolveContact(TWorld& world, TBodyBase* a, TBodyBase* b, TContactRecord& rec, int32_t mode, float scale) {
    TRigidBody* ra = RigidSide(a);
    TRigidBody* rb = RigidSide(b);
    if (!ra && !rb) return;

    rec.relVelocity = PointVelocity(a, rec.pointA) - PointVelocity(b, rec.pointB);
    rec.relVelocityLocal = rec.frameT * rec.relVelocity;
    rec.speed = rec.relVelocityLocal.Length();
    const neV3& v = rec.relVelocityLocal;

    neV3 j;
    if (mode == 1 || world.solverPass != 1) {
        if (v.z >= 0.0f) return;
        j = ComputeContactImpulse(world, rec, mode == 1 ? 0 : 1);
    } else {
        float target = PushSpeed(rec, world.subStepTime);
        float delta = (target > v.z ? target : v.z) - v.z;
        if (target == 0.0f) delta = 0.0f;
        j = rec.responseInverse * neMakeV3(0.0f, 0.0f, delta);
    }
    if (!neIsFinite(j)) return;

    neV3 impulse = (rec.frame * j) * scale;
    if (mode == 2) {
        if (ra) ra->ApplyCollisionImpulse(impulse, rec.pointA, 2);
        if (rb) rb->ApplyCollisionImpulse(-impulse, rec.pointB, 2);
        return;
    }
    if (!world.breakageCallback) {
        if (ra) ra->ApplyCollisionImpulse(impulse, rec.pointA, 1);
        if (rb) rb->ApplyCollisionImpulse(-impulse, rec.pointB, 1);
        return;
    }

    // Each breakable geometry is offered its body's share of the impact
    // before anything moves.
    const TConvex* ga = rec.geometryA;
    const TConvex* gb = rec.geometryB;
    auto breakable = [](const TConvex* g) { return g && g->breakFlag != 0; };
    neV3 ja = impulse;
    neV3 jb = -impulse;
    if (ra && rb) {
        if (breakable(ga)) CheckBreakage(world, a, const_cast<TConvex*>(ga), rec.worldPointA, ja);
        jb = -ja;
        if (breakable(gb)) CheckBreakage(world, b, const_cast<TConvex*>(gb), rec.worldPointB, jb);
    } else if (ra) {
        if (b && breakable(gb)) CheckBreakage(world, b, const_cast<TConvex*>(gb), rec.worldPointB, jb);
        ja = -jb;
        if (breakable(ga)) CheckBreakage(world, a, const_cast<TConvex*>(ga), rec.worldPointA, ja);
    } else {
        if (a && breakable(ga)) CheckBreakage(world, a, const_cast<TConvex*>(ga), rec.worldPointA, ja);
        jb = -ja;
        if (breakable(gb)) CheckBreakage(world, b, const_cast<TConvex*>(gb), rec.worldPointB, jb);
    }
    if (ra) ra->ApplyCollisionImpulse(ja, rec.pointA, 1);
    if (rb) rb->ApplyCollisionImpulse(jb, rec.pointB, 1);
}

void TContactRecord::SolveContactRow(TWorld& world) {
    const neV3& v = relVelocityLocal;
    neV3 j;
    if (world.solverPass == 1) {
        float target = PushSpeed(*this, world.subStepTime);
        if (target == 0.0f || target < v.z) return;
        j = responseInverse * neMakeV3(0.0f, 0.0f, target - v.z);
    } else {
        if (v.z >= 0.0f) return;
        j = ComputeContactImpulse(world, *this, 1);
    }
    if (!neIsFinite(j)) return;
    ApplyPair(*this, frame * j, 2);
}

void TContactRecord::SolvePointRow(TWorld& world) {
    const neV3& v = relVelocityLocal;
    neV3 e = worldPointA;
    neV3 j;
    if (e.Dot(e) >= 1.0e-6f) {
        float len = e.Length();
        if (len > kLargestCorrection) e *= kLargestCorrection / len;
        j = -(responseInverse * (v + e * (kPointRowBias / world.subStepTime)));
    } else {
        j = -(responseInverse * v);
    }
    if (!neIsFinite(j)) return;
    ApplyPair(*this, j, 3);
}

void TContactRecord::ApplyAxisRowImpulse(float error, const neV3& axis, float relAngularSpeed, TWorld& world) {
    if (error == 0.0f) return;
    float biased = error * kAngularRowBias;
    float delta = -(biased / world.subStepTime + relAngularSpeed);
    if (biased > 0.0f && !(delta < 0.0f)) return;
    if (biased < 0.0f && !(delta > 0.0f)) return;
    neV3 l = responseInverse * (axis * delta);
    if (!neIsFinite(l)) return;
    if (TRigidBody* a = RigidSide(bodyA)) {
        a->angularImpulseSum += l;
        a->angularImpulseCount += 1;
    }
    if (TRigidBody* b = RigidSide(bodyB)) {
        b->angularImpulseSum -= l;
        b->angularImpulseCount += 1;
    }
}

namespace {

neV3 AngularVelocityOf(TBodyBase* body) {
    TRigidBody* rb = RigidSide(body);
    return rb ? rb->angularVelocity : ZeroV3();
}

}  // namespace

void TContactRecord::SolveAxisRow(TWorld& world) {
    speed = AngularVelocityOf(bodyA).Dot(vectorB) - AngularVelocityOf(bodyB).Dot(vectorB);
    if (RigidSide(bodyA) || RigidSide(bodyB)) ApplyAxisRowImpulse(depth, vectorB, speed, world);
}

void TContactRecord::SolveTwoAxisRow(TWorld& world) {
    if (!RigidSide(bodyA) && !RigidSide(bodyB)) return;
    neV3 wa = AngularVelocityOf(bodyA);
    neV3 wb = AngularVelocityOf(bodyB);
    float s1 = wa.Dot(vectorB) - wb.Dot(vectorB);
    float s2 = wa.Dot(vectorA) - wb.Dot(vectorA);
    ApplyAxisRowImpulse(depth, vectorB, s1, world);
    ApplyAxisRowImpulse(scale, vectorA, s2, world);
}

void TContactRecord::ApplyMotorImpulse(const neV3& axisA, const neV3& axisB, float relAngularSpeed, float target,
                                       float largestTorque, TWorld& world) {
    float dt = world.subStepTime;
    auto capped = [&](const neV3& axis) {
        neV3 l = responseInverse * (axis * (target - relAngularSpeed));
        float len = l.Length();
        if (neAbs(largestTorque) >= 1.0e-6f && len / dt > largestTorque && len > 0.0f) l *= largestTorque * dt / len;
        return l;
    };
    if (TRigidBody* a = RigidSide(bodyA)) {
        neV3 l = capped(axisA);
        if (neIsFinite(l)) a->SetAngularMomentum(a->state.angularMomentum + l);
    }
    if (TRigidBody* b = RigidSide(bodyB)) {
        neV3 l = capped(axisB);
        if (neIsFinite(l)) b->SetAngularMomentum(b->state.angularMomentum - l);
    }
}

void TContactRecord::SolveMotorRow(TWorld& world) {
    if (!RigidSide(bodyA) && !RigidSide(bodyB)) return;
    float s = AngularVelocityOf(bodyA).Dot(vectorA) - AngularVelocityOf(bodyB).Dot(vectorB);
    ApplyMotorImpulse(vectorA, vectorB, s, targetSpeed, depth, world);
}

void SolveRecord(TWorld& world, TContactRecord& rec) {
    if (rec.kind == kRecordResting || rec.kind == kRecordPoint) {
        rec.relVelocity = PointVelocity(rec.bodyA, rec.pointA) - PointVelocity(rec.bodyB, rec.pointB);
        rec.relVelocityLocal = rec.kind == kRecordResting ? rec.frameT * rec.relVelocity : rec.relVelocity;
    }
    switch (rec.kind) {
    case kRecordResting: rec.SolveContactRow(world); break;
    case kRecordPoint: rec.SolvePointRow(world); break;
    case kRecordAxis: rec.SolveAxisRow(world); break;
    case kRecordTwoAxis: rec.SolveTwoAxisRow(world); break;
    case kRecordMotor: rec.SolveMotorRow(world); break;
    default: break;
    }
}

void IterateRecords(TWorld& world, float timeStep, int32_t iterations) {
    (void)timeStep;  // the group's gathered time step is not used: rows run on the sub-step
    world.solverPass = 0;
    if (world.jointRows.count == 0 && world.contactRows.count == 0) return;
    if (iterations == -1) iterations = kDefaultIterations;

    for (int32_t pass = 0; pass < 2; ++pass) {
        if (pass == 1) world.solverPass = 1;
        for (int32_t it = 0; it < iterations; ++it) {
            for (int32_t r = 0; r < world.jointRows.count; ++r) SolveRecord(world, world.jointRows[r]);
            for (int32_t r = world.contactRows.count - 1; r >= 0; --r) SolveRecord(world, world.contactRows[r]);
            for (int32_t s = 0; s < world.gatheredSets.count; ++s)
                if (world.gatheredSets[s]) world.gatheredSets[s]->ApplyAveragedImpulses();
            world.defaultConstraintSet.ApplyAveragedImpulses();
            if (pass == 1 && it == iterations - 2) {
                // The last sweep treats each resting row's support as immovable.
                for (int32_t r = 0; r < world.contactRows.count; ++r)
                    if (world.contactRows[r].kind == kRecordResting) world.contactRows[r].PrepareForSolver(0, 1);
            }
        }
    }
    world.jointRows.Clear();
    world.contactRows.Clear();
}

void GatherConnectedSets(TWorld& world, float& timeStep, int32_t& iterations) {
    // The queue grows while it is walked: a set's joints may queue more islands.
    for (int32_t q = 0; q < world.islandQueue.count; ++q) {
        TStackIsland* island = world.islandQueue[q];
        island->GatherBodies();
        for (TStackElement* e = island->first; e; e = e->next) {
            TConstraintSet* set = e->body->constraintSet;
            if (!set || set->visited) continue;
            set->UpdateJoints(timeStep, iterations);
            world.gatheredSets.Append(set);
        }
    }
}

void SleepConstraintSets(TWorld& world) {
    bool all = world.defaultConstraintSet.AllAtRest() != 0;
    for (int32_t s = 0; s < world.gatheredSets.count; ++s)
        if (!world.gatheredSets[s]->AllAtRest()) all = false;
    for (int32_t s = 0; s < world.gatheredSets.count; ++s) {
        if (all)
            world.gatheredSets[s]->SetAllIdle(0);
        else
            world.gatheredSets[s]->WakeAll();
    }
    if (all)
        world.defaultConstraintSet.SetAllIdle(0);
    else
        world.defaultConstraintSet.WakeAll();
}

void SolveConstraintSets(TWorld* world) {
    TWorld& w = *world;
    for (TConstraintSet* set = w.constraintSets.usedHead; set; set = set->next) set->visited = 0;
    for (TConstraintSet* set = w.constraintSets.usedHead; set; set = set->next) {
        if (set->visited) continue;
        w.islandQueue.Clear();
        w.gatheredSets.Clear();
        w.defaultConstraintSet.ReleaseAll();
        w.jointRows.Clear();
        w.contactRows.Clear();
        w.gatheredSets.Append(set);
        // A set whose bodies all sleep is neither solved nor marked visited.
        bool awake = false;
        for (TBodyNode* node = set->firstBody; node && !awake; node = node->next)
            awake =
                node->owner && node->owner->kind == BodyRigid && static_cast<TRigidBody*>(node->owner)->restState != 1;
        if (!awake) continue;
        float timeStep = -1.0f;
        int32_t iterations = -1;
        set->UpdateJoints(timeStep, iterations);
        GatherConnectedSets(w, timeStep, iterations);
        IterateRecords(w, timeStep, iterations);
        SleepConstraintSets(w);
    }
    w.defaultConstraintSet.ReleaseAll();
}

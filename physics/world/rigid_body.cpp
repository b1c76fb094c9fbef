/*
 * Rigid-body life cycle and per-sub-step integration. Reset fills the defaults and Release gives
 * the pooled records back. In each sub-step PrepareStep turns the gathered forces into velocity
 * and takes a midpoint angular step; after the solver, AdvancePosition moves the pose, refreshes
 * the derived quantities through UpdateDerived and gathers gravity and controller forces for the
 * next sub-step. Angular velocity is derived from angular momentum, so a change of momentum is
 * followed by UpdateAngularVelocity. Collision impulses are applied at once, or summed during the
 * push pass and applied later as an average.
 */
#include "physics/world/rigid_body.h"

#include <cmath>

#include "physics/world/world.h"

namespace {

neV3 Zero() { return neMakeV3(0.0f, 0.0f, 0.0f); }

// 0.5 (omega, 0) * q.
neQuaternion RateOf(const neV3& omega, const neQuaternion& q) {
    // The time derivative of the orientation quaternion; AdvancePosition adds dt times it, and
    // UpdateDerived then normalises the result.
    return 0.5f * (neMakeQuaternion(omega.x, omega.y, omega.z, 0.0f) * q);
}

// Tests each component on its own, not the length: (1e-6, 0, 0) counts, while a vector with every
// component just below the bound does not.
bool AnyAtLeast(const neV3& v, float bound) {
    return neAbs(v.x) >= bound || neAbs(v.y) >= bound || neAbs(v.z) >= bound;
}

}  // namespace

// RecordRestPose runs last, so the stored pose is the reset pose with zero velocities and
// stepsSinceRestPose is 0.
void TRigidBody::Reset() {
    ResetBase(BodyRigid);
    mass = 1.0f;
    inverseMass = 1.0f;
    inverseInertiaBody.SetIdentity();
    inertiaBody.SetZero();
    userForce = userTorque = Zero();
    restState = 0;
    gravityEnabled = 1;
    gravityForce = controllerForce = controllerTorque = Zero();
    totalTorque = totalForce = Zero();
    acceleration = Zero();
    linearDamping = angularDamping = 0.0f;
    stateIndex = 0;
    state.orientation.SetIdentity();
    state.angularMomentum = Zero();
    state.transform.SetIdentity();
    velocity = angularVelocity = Zero();
    orientationRate = neMakeQuaternion(0.0f, 0.0f, 0.0f, 0.0f);
    worldInverseInertia.SetZero();
    stillCount = 0;
    stackElement = nullptr;
    pushedLastStep = pushed = 0;
    controllerList = controllerCursor = nullptr;
    restingContacts = &restingCache;
    restingCache.Clear();
    particle = 0;
    correction.Clear();
    secondCorrection.Clear();
    stackQueueArmed = 0;
    linearImpulseSum = angularImpulseSum = Zero();
    linearImpulseCount = angularImpulseCount = 0;
    for (neV3& v : velocityChangeHistory) v = Zero();
    sleepingThreshold = 0.2f;
    RecordRestPose();
}

// Controllers go back to the world pool; the cursor is cleared so no later iteration starts from a
// given-back record.
void TRigidBody::Release() {
    ReleaseAll();
    world->GiveControllers(controllerList);
    controllerCursor = nullptr;
    LeaveConstraintSet();
    FreeStackElement(this);
}

// The countdown starts at period, so the callback runs on walk period + 1. For period 2 the
// countdown goes 2, 1, 0 and the callback fires on the third walk; period 0 calls it on every
// walk.
TController* TRigidBody::AddController(neControllerCallback* cb, int32_t period) {
    TController* c = world->controllers.Take();
    if (!c) {
        world->Report("Run out of Controllers. Increase 'controllersCount'.\n");
        return nullptr;
    }
    c->ownerBody = this;
    c->callback = cb;
    c->jointCallback = nullptr;
    c->ownerJoint = nullptr;
    c->period = c->countdown = period;
    c->force = c->torque = c->forceB = c->torqueB = Zero();
    TChainAppend(controllerList, c);
    return c;
}

TController* TRigidBody::GetNextController() { return TCursorNext(controllerCursor); }

void TRigidBody::SetAngularMomentum(const neV3& L) {
    state.angularMomentum = L;
    UpdateAngularVelocity();
}

void TRigidBody::UpdateAngularVelocity() {
    angularVelocity = worldInverseInertia * state.angularMomentum;
    orientationRate = RateOf(angularVelocity, state.orientation);
}

// Drops the part of L along n and adds a (n taken as unit). For example L (1,2,0), n (0,1,0) and a
// (0,5,0) give (1,5,0).
void TRigidBody::ReplaceAngularMomentumComponent(const neV3& a, const neV3& n) {
    neV3 L = state.angularMomentum;
    SetAngularMomentum(L - n * L.Dot(n) + a);
}

// Order matters: normalising first keeps R a rotation, and the world inverse inertia must be
// rebuilt before UpdateAngularVelocity reads it.
void TRigidBody::UpdateDerived() {
    state.orientation.Normalize();
    neM3& R = state.transform.rot;
    R = state.orientation.ToMatrix();
    state.transform.SetHomogeneous();
    worldInverseInertia = R * inverseInertiaBody * R.Transpose();
    UpdateAngularVelocity();
}

// Impulse sums restart every sub-step. totalForce and totalTorque are added to with +=, so forces
// put there earlier in the sub-step are kept.
void TRigidBody::PrepareStep(float dt) {
    ++stepsSinceRestPose;
    linearImpulseSum = angularImpulseSum = Zero();
    linearImpulseCount = angularImpulseCount = 0;

    if (restState == 1) {
        // A controller pushing the body wakes it.
        if (AnyAtLeast(controllerForce, 1.0e-6f) || AnyAtLeast(controllerTorque, 1.0e-6f)) {
            restState = 0;
            stillCount = 0;
            RecordRestPose();
        }
        // CheckLowEnergyRest returns 1 only after zeroing the motion, which skips integration;
        // otherwise it has woken the body, or a non-particle failed the balance test, and
        // integration goes on.
        if (restState == 1 && CheckLowEnergyRest()) return;
    }

    totalForce += userForce + gravityForce + controllerForce;
    acceleration = totalForce * inverseMass;
    // Slot stepCount mod 10: step 23 writes slot 3, replacing the entry from step 13.
    velocityChangeHistory[world->stepCount % 10] = acceleration * dt;
    velocity += acceleration * dt;
    // Damping acts after the acceleration: with linearDamping 0.02 the velocity loses 2 % each
    // sub-step.
    velocity *= 1.0f - linearDamping;
    totalTorque += userTorque + controllerTorque;
    IntegrateAngular(totalTorque, dt);
}

// Midpoint step: damped L, orientation and momentum advanced half a step, inertia at that
// orientation. angularVelocity keeps this midpoint value until AdvancePosition recomputes it from
// the full-step momentum.
void TRigidBody::IntegrateAngular(const neV3& torque, float dt) {
    neV3 L = state.angularMomentum * (1.0f - angularDamping);
    neQuaternion q = state.orientation + (dt * 0.5f) * orientationRate;
    q.Normalize();
    neV3 Lmid = L + torque * (dt * 0.5f);
    neM3 R = q.ToMatrix();
    neM3 I = R * inverseInertiaBody * R.Transpose();
    angularVelocity = I * Lmid;
    orientationRate = RateOf(angularVelocity, q);
    stateIndex = 0;
    state.angularMomentum = L + torque * dt;
}

void TRigidBody::AdvancePosition(float dt) {
    // With dt 0.01 and acceleration -10 the added term is -0.0005, on top of velocity * dt.
    Position() += velocity * dt + acceleration * (0.5f * dt * dt);
    UpdateAngularVelocity();
    state.orientation = state.orientation + dt * orientationRate;
    UpdateDerived();
    ApplyGravityAndControllers();
    if (sensorList) ResetSensors();
    // The same slot as velocityChangeHistory, so the three histories line up by step.
    int slot = world->stepCount % 10;
    restingCache.velocityHistory[slot] = velocity;
    restingCache.angularVelocityHistory[slot] = angularVelocity;
}

void TRigidBody::ApplyGravityAndControllers() {
    // An idle body gets no gravity force, so it does not gather weight while asleep.
    if (gravityEnabled && restState == 0)
        gravityForce = world->gravity * mass;
    else
        gravityForce = Zero();
    controllerForce = controllerTorque = Zero();
    // A callback may detach controllers or free the body: the walk goes on
    // from the world's cursor, which those moves keep off given-back records.
    for (TController* c = controllerList; c; c = world->controllerWalkNext) {
        world->controllerWalkNext = c->next;
        if (c->countdown == 0) {
            if (c->callback) c->callback->OnControllerStep(c);
            // The countdown restarts only after a callback, giving period + 1 walks between calls.
            c->countdown = c->period;
        } else {
            --c->countdown;
        }
        if (!c->inUse) continue;  // detached by its own callback, or its body freed
        // Goes through ownerBody, which AddController sets to this body.
        c->ownerBody->controllerForce += c->force;
        c->ownerBody->controllerTorque += c->torque;
    }
    // Cleared so that outside a walk the world cursor points at no record.
    world->controllerWalkNext = nullptr;
}

void TRigidBody::UpdateAABB() {
    // A body without geometry keeps its previous box.
    if (geometryCount > 0) ComputeAABB(state.transform);
}

void TRigidBody::VelocityAtPoint(neV3& out, const neV3& r) const { out = velocity + angularVelocity.Cross(r); }

void TRigidBody::RecordRestPose() {
    restPosePosition = Position();
    restPoseOrientation = state.orientation;
    restPoseVelocity = velocity;
    restPoseAngularVelocity = angularVelocity;
    stepsSinceRestPose = 0;
}

void TRigidBody::WakeUp() {
    restState = 0;
    stillCount = 0;
    RecordRestPose();
}

void TRigidBody::WakeUpAllJoined() {
    if (!constraintSet) {
        WakeUp();
        return;
    }
    // Rigid owners in the set are woken; animated ones and nodes without an owner are skipped.
    for (TBodyNode* n = constraintSet->firstBody; n; n = n->next)
        if (n->owner && n->owner->kind == BodyRigid) static_cast<TRigidBody*>(n->owner)->WakeUp();
}

// The histories are cleared too, so CheckRest's ten-step averages restart from zero; restState is
// left as it is.
void TRigidBody::ZeroMotion() {
    velocity = angularVelocity = Zero();
    orientationRate = neMakeQuaternion(0.0f, 0.0f, 0.0f, 0.0f);
    state.angularMomentum = Zero();
    for (int i = 0; i < 10; ++i) {
        restingCache.velocityHistory[i] = Zero();
        restingCache.angularVelocityHistory[i] = Zero();
    }
}

void TRigidBody::BecomeIdle() {
    restState = 1;
    ZeroMotion();
}

// dL = r x J: J (0,1,0) at arm (1,0,0) adds (0,0,1) to the momentum. Impulses are gathered only
// for mode 2 during solver pass 1; every other case applies at once.
void TRigidBody::ApplyCollisionImpulse(const neV3& J, const neV3& r, int32_t mode) {
    neV3 dv = J * inverseMass;
    neV3 dL = r.Cross(J);
    if (mode == 2 && world->solverPass == 1) {
        linearImpulseSum += dv;
        angularImpulseSum += dL;
        ++linearImpulseCount;
        ++angularImpulseCount;
        return;
    }
    velocity += dv;
    state.angularMomentum += dL;
    UpdateAngularVelocity();
}

void TRigidBody::ApplyAveragedLinearImpulse() {
    // Applies the mean: dv (0,3,0), (0,1,0) and (0,2,0) sum to (0,6,0) and add (0,2,0). Sum and
    // count clear even when nothing was gathered.
    if (linearImpulseCount > 0) velocity += linearImpulseSum * (1.0f / float(linearImpulseCount));
    linearImpulseSum = Zero();
    linearImpulseCount = 0;
}

void TRigidBody::ApplyAveragedAngularImpulse() {
    if (angularImpulseCount > 0) {
        state.angularMomentum += angularImpulseSum * (1.0f / float(angularImpulseCount));
        UpdateAngularVelocity();
    }
    angularImpulseSum = Zero();
    angularImpulseCount = 0;
}

// Slot choice: an in-use slot whose point lies within 0.05 of the new one (squared 0.0025) is
// overwritten; failing that, the last free slot; failing that, the in-use slot of least linkDepth,
// the earlier slot winning ties. Depths 0.3, 0.1, 0.1 pick slot 1.
void TRigidBody::AddRestingContact(const TRestingContact& s) {
    int chosen = -1, lastFree = -1, smallest = -1;
    float minDepth = 0.0f;
    for (int i = 0; i < 3; ++i) {
        TRestingContact& slot = restingCache.slots[i];
        if (!slot.inUse) {
            lastFree = i;
            continue;
        }
        neV3 d = slot.localPoint - s.localPoint;
        if (d.Dot(d) < 0.0025f) {
            chosen = i;
            break;
        }
        // The first in-use slot starts the minimum, whatever its depth (a
        // support recorded at depth 0 is the first to give way).
        if (smallest < 0 || slot.linkDepth < minDepth) {
            minDepth = slot.linkDepth;
            smallest = i;
        }
    }
    if (chosen < 0) chosen = lastFree >= 0 ? lastFree : smallest;
    if (chosen < 0) return;
    TRestingContact& c = restingCache.slots[chosen];
    c.localPoint = s.localPoint;
    c.partnerLocalPoint = s.partnerLocalPoint;
    c.partner = s.partner;
    c.recordedStep = world->stepCount;
    c.partnerLocalNormal = s.partnerLocalNormal;
    c.linkDepth = s.linkDepth;
    c.body = this;
    c.materialOwn = s.materialOwn;
    c.materialPartner = s.materialPartner;
    // 2 marks a support on an animated body, 1 any other partner.
    c.inUse = (s.partner && s.partner->kind == BodyAnimated) ? 2 : 1;
}

// Compares every pair of joint nodes, so the cost is the product of both chain lengths; other must
// not be null.
bool TRigidBody::IsConstraintNeighbour(const TBodyBase* other) const {
    for (const TJointNode* n = jointHead; n; n = n->next)
        for (const TJointNode* m = other->jointHead; m; m = m->next)
            if (n->joint == m->joint) return true;
    return false;
}

void TRigidBody::SetMass(float m) {
    // The negated test also rejects NaN, which fails m > 0.
    if (!(m > 0.0f) || !std::isfinite(m)) return;
    mass = m;
    inverseMass = 1.0f / m;
}

void TRigidBody::SetInertiaTensor(const neM3& I) {
    inertiaBody = I;
    inverseInertiaBody.Inverse(I);  // a singular tensor keeps the previous inverse
}

// Every geometry is summed as it is, also a lone one: only boxes have mass
// here, so a body whose one geometry is a sphere or a capsule keeps the mass
// and inertia the caller gave it. Taking them from its bounding box instead
// would be plainly wrong: the box around a sphere has nearly twice its
// volume, and a body's bounding box also grows to hold its sensor lines.
void TRigidBody::UpdateMassAndInertia() {
    if (!geometryList) return;
    float m = 0.0f;
    neM3 I;
    I.SetZero();
    neV3 moment = Zero();
    for (TConvex* g = geometryList; g; g = g->next) {
        float density = 0.0f, friction, restitution;
        world->GetMaterial(g->materialIndex, friction, restitution, density);
        float mi = 0.0f;
        I += g->CalcMassAndInertia(density, mi);
        m += mi;
        // Mass-weighted positions: masses 1 at x 0 and 3 at x 2 give a centre at x 1.5.
        moment += g->localTransform.pos * mi;
    }
    // Without mass (no box, or zero density) the body keeps what it had.
    if (!(m > 0.0f) || !std::isfinite(m)) return;
    // The mass is stored before the inertia, so a singular tensor still changes the mass.
    mass = m;
    inverseMass = 1.0f / m;
    neV3 centre = moment * (1.0f / m);
    AddParallelAxisInertia(I, centre, m, -1.0f);
    SetInertiaTensor(I);
}

// Three cases by d = a.b: near 1 gives identity; near -1 gives a half turn about axis, with sin 1
// and cos about 0; otherwise the axis is a x b, normalised, and the angle is acos d. For a = x and
// b = y this gives (0, 0, 0.707, 0.707).
void neRotationBetween(neQuaternion& q, const neV3& a, const neV3& b, const neV3& axis) {
    float d = a.Dot(b);
    if (neAbs(d - 1.0f) < 1.0e-6f) {
        q.SetIdentity();
    } else if (neAbs(d + 1.0f) >= 1.0e-6f) {
        neV3 k = a.Cross(b);
        k.Normalize();
        float half = std::acos(d) * 0.5f;
        float s = std::sin(half);
        q = neMakeQuaternion(k.x * s, k.y * s, k.z * s, std::cos(half));
    } else {
        float s = std::sin(NE_PI * 0.5f);
        q = neMakeQuaternion(axis.x * s, axis.y * s, axis.z * s, std::cos(NE_PI * 0.5f));
    }
}

// TRigidBody: a dynamic body (also a rigid particle) with mass, inertia,
// momenta, forces, damping, body controllers and the rest state that lets
// it sleep; the integration the world step runs for every awake body.
#pragma once

#include <cstdint>

#include "physics/solver/resting_contact.h"
#include "physics/world/animated_body.h"
#include "physics/world/body_base.h"
#include "physics/world/controller.h"

struct TStackElement;
struct TStackIsland;

// Position corrections gathered instead of applied (the correction's
// accumulating mode): the sum of the shifts and the product of the turns,
// each with how many went in.
struct TCorrectionAccumulator {
    neV3 shift;          // sum of the position shifts
    int32_t shiftCount;  // shifts summed
    neQuaternion turn;   // product of the turns, the latest on the left; identity when none
    int32_t turnCount;   // turns multiplied in

    // Nothing gathered: zero shift, identity turn, both counts 0.
    void Clear();
    // Adds a shift and counts it.
    void AddShift(const neV3& s);
    // Multiplies a turn in from the left and counts it.
    void AddTurn(const neQuaternion& q);
};

// The kinematic state.
struct TRigidBodyState {
    neQuaternion orientation;  // unit quaternion
    neV3 angularMomentum;      // L, world axes
    neTransform transform;     // rot: rotation from orientation; pos: position
};

struct TRigidBody : public neRigidBody, public TBodyBase {
    // The body operations, not the public handle's forwarders of the same names.
    using TBodyBase::Active;
    using TBodyBase::AddGeometry;
    using TBodyBase::AddSensor;
    using TBodyBase::BeginIterateGeometry;
    using TBodyBase::BeginIterateSensor;
    using TBodyBase::GetCollideConnected;
    using TBodyBase::GetNextGeometry;
    using TBodyBase::GetNextSensor;
    using TBodyBase::SetCollideConnected;
    using TBodyBase::SetCollisionID;
    using TBodyBase::UpdateBoundingInfo;

    float mass;               // > 0
    float inverseMass;        // 1 / mass
    neM3 inverseInertiaBody;  // inverse inertia tensor, body axes
    neM3 inertiaBody;         // inertia tensor, body axes
    neV3 userForce;           // caller's force, every sub-step
    neV3 userTorque;          // caller's torque
    int32_t restState;        // 0 awake, 1 idle
    int32_t gravityEnabled;   // gravity acts on the body
    neV3 gravityForce;        // mass * gravity for the next sub-step
    neV3 controllerForce;     // controllers' forces for the next sub-step
    neV3 controllerTorque;    // their torques
    neV3 totalTorque;         // accumulated torque of this sub-step
    neV3 totalForce;          // accumulated force of this sub-step
    neV3 acceleration;        // inverseMass * totalForce of the last preparation
    float linearDamping;      // velocity *= (1 - linearDamping) each sub-step
    float angularDamping;     // angular momentum *= (1 - angularDamping)
    int32_t stateIndex;       // always 0
    TRigidBodyState state;
    neV3 velocity;
    neV3 angularVelocity;                   // omega
    neQuaternion orientationRate;           // 0.5 (omega, 0) * orientation
    neM3 worldInverseInertia;               // R * inverseInertiaBody * R^T
    int32_t stillCount;                     // stillness counter of the rest tests; 0 on waking
    TStackElement* stackElement;            // the body's stacking element, or null
    int32_t pushedLastStep;                 // pushed out of a penetration in the previous sub-step
    int32_t pushed;                         // pushed in this sub-step
    TController* controllerList;            // first body controller
    TController* controllerCursor;          // iteration cursor
    TRestingContactCache* restingContacts;  // points at restingCache
    TRestingContactCache restingCache;
    int32_t particle;                         // 1 for a rigid particle
    TCorrectionAccumulator correction;        // corrections gathered instead of applied
    TCorrectionAccumulator secondCorrection;  // a second gathering the caller asks for explicitly
    int32_t stackQueueArmed;                  // set each sub-step before the rest tests
    neV3 linearImpulseSum;                    // impulses gathered during the solver's push pass
    neV3 angularImpulseSum;
    int32_t linearImpulseCount;
    int32_t angularImpulseCount;
    neV3 velocityChangeHistory[10];  // dt * acceleration at slot (stepCount mod 10)
    float sleepingThreshold;         // rest pose threshold
    neV3 restPosePosition;           // pose recorded by RecordRestPose
    neQuaternion restPoseOrientation;
    neV3 restPoseVelocity;
    neV3 restPoseAngularVelocity;
    int32_t stepsSinceRestPose;  // sub-steps since the pose was recorded
    TRigidBody* next;            // world body list / pool free list
    TRigidBody* prev;
    uint8_t inUse;  // taken from the pool

    // Position and orientation accessors.
    neV3& Position() { return state.transform.pos; }
    neM3& Rotation() { return state.transform.rot; }

    // Reset values: mass 1, identity pose, awake, no geometry.
    void Reset();
    // Returns geometries, sensors, joints and controllers; leaves the
    // constraint set and the stack.
    void Release();
    // A controller called every period + 1 sub-steps; null with a message
    // when the controller pool is exhausted.
    TController* AddController(neControllerCallback* callback, int32_t period);
    void BeginIterateController() { controllerCursor = controllerList; }
    TController* GetNextController();
    void GravityEnable(int32_t on) { gravityEnabled = on; }
    void SetAngularMomentum(const neV3& L);
    // Angular velocity and orientation rate from the angular momentum, the
    // world inverse inertia and the orientation.
    void UpdateAngularVelocity();
    // Orientation normalised; rotation, world inverse inertia, angular
    // velocity and orientation rate recomputed.
    void UpdateDerived();
    // Force preparation of a sub-step: forces to acceleration and velocity,
    // then the midpoint angular step.
    void PrepareStep(float dt);
    void IntegrateAngular(const neV3& torque, float dt);
    // Moves the body by the velocities the solver left.
    void AdvancePosition(float dt);
    // Gravity and controller forces of the next sub-step.
    void ApplyGravityAndControllers();
    // World box from the current pose.
    void UpdateAABB();
    // Velocity of the point at arm r from the body position.
    void VelocityAtPoint(neV3& out, const neV3& r) const;
    void WakeUp();
    void RecordRestPose();
    void BecomeIdle();
    void ZeroMotion();
    void WakeUpAllJoined();
    // Impulse J at arm r; mode 2 during the solver's push pass only gathers it.
    void ApplyCollisionImpulse(const neV3& J, const neV3& r, int32_t mode);
    void ApplyAveragedLinearImpulse();
    void ApplyAveragedAngularImpulse();
    // Records a support in the resting cache.
    void AddRestingContact(const TRestingContact& s);
    // True when a joint links this body and the other.
    bool IsConstraintNeighbour(const TBodyBase* other) const;
    void ReplaceAngularMomentumComponent(const neV3& a, const neV3& n);
    // Mass and inertia from the geometries and their material densities.
    void UpdateMassAndInertia();
    // Sets the mass; a mass that is zero, negative or not finite is ignored.
    void SetMass(float m);
    // Sets the body-axes inertia tensor; a singular one keeps the previous inverse.
    void SetInertiaTensor(const neM3& I);

    // Rest tests that the step runs.
    void CheckRest();
    int32_t CheckLowEnergyRest();
    // 0 not balanced, 2 balanced on an edge, 3 stable over three supports
    // (or no force at all).
    int32_t TestBalance();
    // 1 when the pose recorded at rest still holds (after 60 sub-steps of
    // little displacement, turning and change of velocity); a failing test
    // records the pose again.
    int32_t CheckRestPoseHolds();
    // 1 when the squared speeds |v|^2 + |w|^2 reach the world's rest threshold.
    int32_t HasMotionEnergy() const;
    // Counts the sub-steps in which the body's speed (its spin weighted by
    // its bounding radius) stays below its sleeping threshold; after 51 the
    // body goes idle when its last ten velocity changes sum to less than the
    // threshold too.
    void CheckRestSimple();

    // Resting contacts: the supports in the resting cache.
    void ClearRestingContacts();
    // Updates the supports and drops those that lifted, slid or turned
    // over; the number that hold.
    int32_t RefreshRestingContacts();
    // 1 when every support of the support configuration still touches.
    int32_t CheckSupportsHold();
    // Builds a resting row per support into the world's contact rows (all
    // of them with pushAlways, else only rows with an awake side); the
    // number of supports counted.
    int32_t BuildRestingContactRecords(int32_t pushAlways);
    // With a stack element: clears the supports whose partner is gone and
    // carries the others into the world with the current poses.
    void UpdateRestingContacts();

    // Stacking: records a support and links the body (and a rigid support)
    // into the stack islands; 0 when the stacking buffer is exhausted.
    int32_t LinkStack(const TRestingContact& support);
    int32_t CreateStackElement(const TRestingContact& support);
    // Queues the body's stack for the current solve group (a ground-island
    // body builds its resting rows at once).
    void QueueStack();
    // Gives the body an element of its own in `island` (its supports
    // cleared); 0 with a message when the stacking buffer is exhausted.
    int32_t CreateStackElementIn(TStackIsland* island);
    // Moves the body's element into `island`, then, the same way, every
    // settled rigid support not yet there.
    void MoveToIsland(TStackIsland* island);

    // Position correction of resting contacts: every support sunk at least
    // 0.005 deep is corrected along its normal, at once.
    void DepenetrateRestingContacts();
    // The same for a body in a stack, for overlaps from 0.005 to 2 deep,
    // correcting the whole difference of the two points (sliding included).
    void DepenetrateRestingContactsBounded();
    // Moves (and turns) the body, and a little of a rigid support, so that
    // the overlap at the slot shrinks: along its normal only when normalOnly;
    // at once when applyNow, else into the bodies' correction accumulators.
    void ResolveRestingPenetration(int32_t slot, int32_t normalOnly, int32_t applyNow);
    // Mobility of the point p along n: linear plus angular part, with their
    // shares; 0 when not finite.
    float MobilityAlong(const neV3& n, const neV3& p, float& linearShare, float& angularShare) const;
    // Turns the body about its centre so that the world point `from` moves
    // toward the ray through `to`: at once when applyNow, else into the
    // correction accumulator (and the second one too when alsoSecond).
    void RotatePointToward(const neV3& from, const neV3& to, int32_t applyNow, int32_t alsoSecond);
    // Moves the body by to - from: at once when applyNow, else into the
    // correction accumulator (and into `second` too when given).
    void ShiftPosition(const neV3& from, const neV3& to, int32_t applyNow, TCorrectionAccumulator* second);
    // Moves the body by `shift`, the same way.
    void MoveBy(const neV3& shift, int32_t applyNow, TCorrectionAccumulator* second);
    // Moves the body's position by (dx, dy, dz).
    void Translate(float dx, float dy, float dz);
};

// Velocity of the point at arm r of any body: zero for an animated body or none.
inline neV3 PointVelocity(const TBodyBase* body, const neV3& r) {
    if (!body || body->kind != BodyRigid) return neMakeV3(0.0f, 0.0f, 0.0f);
    neV3 v;
    static_cast<const TRigidBody*>(body)->VelocityAtPoint(v, r);
    return v;
}
// The same into `out`.
inline void VelocityAtPoint(const TBodyBase* body, neV3& out, const neV3& r) { out = PointVelocity(body, r); }

// Rotation q taking unit a to unit b (half turn about `axis` when opposite).
void neRotationBetween(neQuaternion& q, const neV3& a, const neV3& b, const neV3& axis);

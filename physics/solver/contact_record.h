// TContactRecord: the one record for every pairwise relation the engine
// resolves (narrow-phase contacts, resting rows, joint rows), with its
// preparation (contact frame, impulse-response matrix and its inverse).
#pragma once

#include <cstdint>

#include "math/ne_math.h"

struct TConvex;
struct TBodyBase;
struct TRigidBody;
struct TWorld;

// Kinds of record.
enum : int32_t {
    kRecordCollision = 1,  // a contact found by the narrow phase
    kRecordResting = 2,    // a resting-contact row
    kRecordPoint = 3,      // a joint's point row
    kRecordAxis = 4,       // a one-axis angular row
    kRecordTwoAxis = 5,    // a two-axis angular row
    kRecordMotor = 6,      // a driven angular row (motor or limit)
};

struct TContactRecord {
    neV3 pointA;            // contact/anchor point on A, relative to A's centre of mass, world axes
    neV3 pointB;            // the same on B
    neV3 vectorA;           // contacts: pointA in A's own frame; kind 5: second axis; kind 6: axis on A
    neV3 vectorB;           // contacts: pointB in B's own frame; kinds 4, 5: (first) axis; kind 6: axis on B
    neV3 worldPointA;       // contacts: world contact point on A; kind 3: position error
    neV3 worldPointB;       // contacts: world contact point on B
    neM3 frame;             // contact frame columns u, v, n; n is the normal from B towards A
    neM3 frameT;            // transpose of frame (rows u, v, n): world -> frame coordinates
    neV3 relVelocity;       // velocity of A at pointA minus velocity of B at pointB, world
    neV3 relVelocityLocal;  // kinds 1, 2: relVelocity in frame coordinates; kind 3: relVelocity
    int32_t materialA;      // material index of A's geometry (0..255)
    int32_t materialB;      // material index of B's geometry
    float depth;            // kinds 1, 2: penetration (> 0); kinds 4, 5: (first) angular error; kind 6: largest torque
    int32_t touching;       // 1 when the narrow phase found a contact
    TBodyBase* bodyA;       // body A (rigid or animated); null when the side is absent
    TBodyBase* bodyB;       // body B
    float speed;            // kinds 1, 2: |relVelocityLocal|; kind 4: relative angular speed
    float targetSpeed;      // kind 6: target relative angular speed
    const TConvex* geometryA;  // A's geometry that touched
    const TConvex* geometryB;  // B's geometry that touched
    neM3 responseMatrix;       // K: change of relative point velocity per unit impulse (frame or world axes)
    neM3 responseInverse;      // K^-1; zero when K is singular
    float scale;               // kind 2: factor on the impulse; kind 5: second angular error
    int32_t kind;              // one of the kinds above

    // The contact normal (third frame vector), from B towards A.
    neV3& Normal() { return frame[2]; }
    const neV3& Normal() const { return frame[2]; }

    // Completes the frame and the response matrices for the solver; a side
    // with its ignore flag set counts as immovable.
    void PrepareForSolver(int32_t ignoreA, int32_t ignoreB);
    // K and K^-1 from the taking-part sides (null: immovable); pointVariant 0
    // expresses K in the contact frame, 1 keeps world axes.
    void CalcCollisionMatrix(const TRigidBody* a, const TRigidBody* b, int32_t pointVariant);
    // K = sum of the sides' world inverse inertia (angular rows) and its inverse.
    void SumInverseInertia(const TRigidBody* a, const TRigidBody* b);
    // Resting rows: drops an idle side; 1 when the record need not be pushed.
    int32_t CheckIdleSides();
    // Kind 2: the tangential relative velocity into worldPointB.
    void CalcSlideVelocity();
    // B's velocity at pointB minus A's at pointA; its normal part (clamped
    // below at 0) into speed while the world's solver is resolving stacks.
    void CalcRelativeVelocity();

    // Row solvers (the world supplies materials, dt and the solver pass).
    void SolveContactRow(TWorld& world);
    void SolvePointRow(TWorld& world);
    void SolveAxisRow(TWorld& world);
    void SolveTwoAxisRow(TWorld& world);
    void SolveMotorRow(TWorld& world);
    void ApplyAxisRowImpulse(float error, const neV3& axis, float relAngularSpeed, TWorld& world);
    void ApplyMotorImpulse(const neV3& axisA, const neV3& axisB, float relAngularSpeed, float target,
                           float largestTorque, TWorld& world);
};

// True for a contact normal the response may divide by: finite and not
// (nearly) zero.
inline bool UsableNormal(const neV3& n) { return neIsFinite(n) && !neAllBelow(n, 1.0e-6f); }

// Completes an orthonormal frame (u, v, n) from a unit n.
void MakePerpendicularBasis(neV3& u, neV3& v, const neV3& n);

// The side's rigid body when it takes part in the solver (set and rigid), else null.
TRigidBody* RigidSide(TBodyBase* body);

// Impulse (frame coordinates) for a contact record: restitution and friction
// from the two materials; resting rows use no restitution and a raised friction.
neV3 ComputeContactImpulse(const TWorld& world, const TContactRecord& rec, int32_t resting);

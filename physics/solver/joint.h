// TConstraint: a joint tying rigid body A to body B (rigid, animated, or
// none for the world) at anchor points given in two local frames. A ball
// joint (type 0) holds one point of each body together; a hinge (type 2)
// holds two points along the frames' Y axes, so the bodies turn only about
// that axis. Each sub-step an enabled joint becomes solver rows (points,
// motor, angle limits), damps the bodies' relative turning, and runs its
// controllers.
#pragma once

#include <cstdint>

#include "ne_physics.h"
#include "physics/solver/constraint_set.h"

struct TContactRecord;

// Joint types.
enum : int32_t {
    JointBall = 0,
    JointHinge = 2,
};

// An angle limit: the joint's swing limit (`limit`) or a ball joint's twist
// limit (`twistLimit`).
struct TConstraintLimit {
    neV3 axis;           // limit: the joint's rotation axis of this sub-step
    int32_t enabled;     // non-zero when the limit acts
    float error;         // the angle by which the limit is exceeded in this sub-step
    float secondError;   // twist: a copy of error
    float upper;         // limit: the upper angle; twist: kept for the caller only
    float lower;         // limit: the lower angle; twist: the limit T (twist within -T..T)
    TConstraint* owner;  // the joint holding the block

    // Pushes an angular row when the joint angle lies outside lower..upper.
    void UpdateLimit();
    // Pushes a two-axis row when a ball joint's twist lies outside -T..T.
    void UpdateTwist();
};

// A hinge motor: drives the relative turning speed about the hinge axis
// towards a target with a bounded torque.
struct TConstraintMotor {
    int32_t enabled;    // non-zero when the motor acts
    int32_t mode;       // the caller's value, read by no step
    float targetSpeed;  // relative angular speed driven towards (rad/s)
    float maxTorque;    // largest torque the motor row applies

    // Pushes the motor row (only the joint's first motor on a hinge makes one).
    void PushRow(TConstraint& joint);
};

// One anchor point on a body: in the body's frame (world frame without a
// body) and, once computed, in the world.
struct TJointAnchor {
    neV3 local;
    neV3 world;
};

struct TConstraint : public neConstraint {
    neTransform frameA;             // the joint frame in body A's frame
    neTransform frameB;             // the joint frame in body B's frame; world frame without body B
    neTransform worldFrameA;        // frameA carried into the world (computed per sub-step)
    neTransform worldFrameB;        // frameB carried into the world, or frameB without body B
    TWorld* world;                  // the owning world
    TController* controllerList;    // first joint controller
    TController* controllerCursor;  // controller iteration
    TRigidBody* bodyA;              // body A (rigid)
    TBodyBase* bodyB;               // body B (rigid or animated) or null: the world
    TJointNode linkA;               // node in body A's joint list
    TJointNode linkB;               // node in body B's joint list
    int32_t anchorCount;            // 1 for a ball joint, 2 for a hinge
    TJointAnchor anchorsA[2];       // anchors on A
    TJointAnchor anchorsB[2];       // anchors on B (world points without body B)
    int32_t enabled;                // non-zero while the joint acts
    float timeStep;                 // -1 at reset; gathered into the solve group's time step
    int32_t iterationCount;         // -1 at reset: the solver's default
    float jointLength;              // distance between a hinge's two anchors (1 at reset)
    float angle;                    // joint angle in [0, 2pi) (computed)
    float signedAngle;              // hinge angle in (-pi, pi] (computed)
    float damping;                  // torque per unit of relative angular velocity
    int32_t anchorsReady;           // 0 until the first enable set up anchors and set
    TConstraintLimit limit;         // angle limit
    TConstraintLimit twistLimit;    // twist limit of a ball joint
    TConstraintMotor motor;         // hinge motor
    TConstraintMotor secondMotor;   // kept for the caller; makes no row
    int32_t type;                   // JointBall or JointHinge
    TConstraintSet* constraintSet;  // the set whose joint list holds the joint, or null
    TConstraint* next;              // constraint set's joint list / pool free list
    TConstraint* prev;
    uint8_t inUse;  // taken from the pool

    // Clears the links (pool construction).
    void Clear();
    // The defaults of a fresh joint: identity frames, ball joint, no body,
    // disabled, limits and motors off, time step -1, iteration count -1,
    // length 1, no damping.
    void Reset();
    // 0 ball joint, 2 hinge; other values change nothing.
    void SetType(int32_t t);
    // Local anchors from the frames, the type and the length.
    void SetupAnchors();
    // The first enable sets up the anchors and places the joint and its
    // bodies in a constraint set (merging the bodies' two sets when they
    // have one each); when no set can be had the joint stays disabled.
    // Idle bodies are woken when the flag changes.
    void Enable(int32_t flag);
    // Places the joint in a set; false (reported) when no set is free.
    bool AddToConstraintSet();
    // Unlinks the joint from its bodies and its set, returns its controllers
    // and the joint to their pools.
    void Release();

    // Body B's frame in the world (identity without body B).
    const neTransform& BodyBTransform() const;
    // frameB carried into the world by body B's current pose; frameB itself
    // without body B.
    neTransform GetWorldFrameB() const;
    // worldFrameA and worldFrameB from the bodies' current poses.
    void UpdateWorldFrames();
    void UpdateWorldAnchors();
    // The damping torque of this sub-step on both bodies.
    void UpdatePerStep();
    // Point rows, then the motor row.
    void BuildRecords();
    // angle, signedAngle and the limit axis from the world frames.
    void ComputeAngles();
    // The limit rows of this sub-step (after ComputeAngles): the angle
    // limit's row when it is enabled, then a ball joint's twist row when
    // its twist limit is.
    void UpdateLimits();
    // A zeroed row between the joint's bodies with its kind, to be pushed.
    TContactRecord NewRow(int32_t kind) const;
    // Prepares the row and appends it to the world's joint rows; a row that
    // finds no room is dropped and reported once per world.
    void PushRow(TContactRecord& row);

    // A controller with the callback, run every period + 1 sub-steps; null
    // for a null callback, and null (reported) when the pool is empty.
    TController* AddController(neControllerCallback* callback, int32_t period);
    void BeginIterateController() { controllerCursor = controllerList; }
    TController* GetNextController();
    // False when the controller is not the joint's; else it goes back to the pool.
    bool DetachController(TController* controller);
    // Runs the controllers whose countdown is out and adds every
    // controller's forces and torques to the bodies' controller sums.
    void ApplyControllers();
};

// Joints: defaults, anchors, enabling into a constraint set, the per-sub-step
// damping and solver rows (points, motor, angle and twist limits), and the
// joint controllers.
#include "physics/solver/joint.h"

#include <cmath>
#include <initializer_list>

#include "physics/solver/contact_record.h"
#include "physics/world/step_phases.h"
#include "physics/world/world.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
// Cosines this close to +1 or -1 count as exactly aligned or opposite.
constexpr float kAlignedCosine = 1.0e-6f;

neV3 Zero() { return neMakeV3(0.0f, 0.0f, 0.0f); }

// Gives zero for a null or non-rigid body, so the world or an animated body B counts as not
// turning when the damping torque is formed.
neV3 AngularVelocityOf(const TBodyBase* body) {
    if (!body || body->kind != BodyRigid) return Zero();
    return static_cast<const TRigidBody*>(body)->angularVelocity;
}

// Null for a null or non-rigid body; callers use it to skip the forces, torques and wake-ups that
// only a rigid body B takes.
TRigidBody* RigidBodyOf(TBodyBase* body) {
    return body && body->kind == BodyRigid ? static_cast<TRigidBody*>(body) : nullptr;
}

// Only a body whose restState is 1 is woken, and a null body is ignored, so an absent or non-rigid
// body B can be passed through RigidBodyOf.
void WakeIfIdle(TRigidBody* body) {
    if (body && body->restState == 1) body->WakeUp();
}

// The angle between two unit vectors from their cosine, exact at the ends.
float AngleOfCosine(float c) {
    // Cosines within kAlignedCosine of an end snap to exactly 0 or pi; the clamp keeps acos off
    // dot products that rounding pushed just past ±1, which would give NaN.
    if (std::fabs(c - 1.0f) < kAlignedCosine) return 0.0f;
    if (std::fabs(c + 1.0f) < kAlignedCosine) return kPi;
    return std::acos(c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c));
}

}  // namespace

// ---- Record --------------------------------------------------------------------

void TConstraint::Clear() {
    // Reset brings back the fresh-joint defaults; only Clear also drops the list links and the
    // pool's in-use mark.
    Reset();
    next = prev = nullptr;
    inUse = 0;
}

void TConstraint::Reset() {
    frameA.SetIdentity();
    frameB.SetIdentity();
    worldFrameA.SetIdentity();
    worldFrameB.SetIdentity();
    world = nullptr;
    controllerList = controllerCursor = nullptr;
    bodyA = nullptr;
    bodyB = nullptr;
    // Each node points back at this joint, so a body's joint list leads to the joint.
    linkA = TJointNode{this, nullptr, nullptr, 0};
    linkB = TJointNode{this, nullptr, nullptr, 0};
    for (int i = 0; i < 2; ++i) anchorsA[i] = anchorsB[i] = TJointAnchor{Zero(), Zero()};
    enabled = 0;
    timeStep = -1.0f;
    iterationCount = -1;
    jointLength = 1.0f;
    angle = signedAngle = 0.0f;
    damping = 0.0f;
    anchorsReady = 0;
    // owner is set to this so UpdateLimit and UpdateTwist can read the joint's angles and frames.
    for (TConstraintLimit* l : {&limit, &twistLimit}) *l = TConstraintLimit{Zero(), 0, 0.0f, 0.0f, 0.0f, 0.0f, this};
    motor = secondMotor = TConstraintMotor{0, 0, 0.0f, 0.0f};
    type = JointBall;
    anchorCount = 1;
    constraintSet = nullptr;
}

void TConstraint::SetType(int32_t t) {
    // Any other type returns before type is written, so type and anchorCount always change
    // together.
    if (t == JointBall)
        anchorCount = 1;
    else if (t == JointHinge)
        anchorCount = 2;
    else
        return;
    type = t;
}

void TConstraint::SetupAnchors() {
    if (type == JointHinge) {
        // Each hinge anchor pair sits half the length either side of the frame origin along the
        // frame's Y axis: with length 1 and Y = (0,1,0) the anchors are (0,0.5,0) and (0,-0.5,0).
        // Holding both pairs together lines the two Y axes up.
        const float h = 0.5f * jointLength;
        const neV3 ya = frameA.rot[1] * h;
        const neV3 yb = frameB.rot[1] * h;
        anchorsA[0].local = frameA.pos + ya;
        anchorsA[1].local = frameA.pos - ya;
        anchorsB[0].local = frameB.pos + yb;
        anchorsB[1].local = frameB.pos - yb;
    } else {
        anchorsA[0].local = frameA.pos;
        anchorsB[0].local = frameB.pos;
    }
}

void TConstraint::Enable(int32_t flag) {
    // A joint without body A is never enabled.
    if (!bodyA) return;
    // No change of state means no set work and no wake-up.
    if ((enabled != 0) == (flag != 0)) return;
    // Reaching here with anchorsReady 0 means enabled is 0, so flag is non-zero: the first enable
    // always turns the joint on.
    if (!anchorsReady) {
        SetupAnchors();
        // Without a set the joint would never be solved: it stays off, and
        // a later enable tries again.
        if (!AddToConstraintSet()) return;
        anchorsReady = 1;
        enabled = 1;
    } else {
        // Later toggles only flip the flag; the joint keeps its set membership.
        enabled = flag;
    }
    WakeIfIdle(bodyA);
    WakeIfIdle(RigidBodyOf(bodyB));
}

bool TConstraint::AddToConstraintSet() {
    TConstraintSet* sa = bodyA->constraintSet;
    TConstraintSet* sb = bodyB ? bodyB->constraintSet : nullptr;
    auto newSet = [this]() {
        TConstraintSet* s = world->NewConstraintSet();
        if (!s) world->Report("Run out of Constraint Sets. Increase 'constraintSetsCount'.\n");
        return s;
    };
    // Without body B the joint belongs to A's set alone, made new when A has none.
    if (!bodyB) {
        if (!sa) {
            if (!(sa = newSet())) return false;
            sa->AppendJoint(this);
            sa->AppendBody(bodyA);
        } else {
            sa->AppendJoint(this);
        }
    } else if (sb) {
        // A without a set joins B's set.
        if (!sa) {
            sa = sb;
            sa->AppendJoint(this);
            sa->AppendBody(bodyA);
        } else {
            // Two sets become one: the joint ties them together, and a joint
            // outside its bodies' set would never be solved.
            if (sa != sb) {
                sa->TakeOver(*sb);
                world->GiveBackConstraintSet(sb);
            }
            sa->AppendJoint(this);
        }
    } else if (!sa) {
        if (!(sa = newSet())) return false;
        sa->AppendBody(bodyA);
        sa->AppendJoint(this);
        sa->AppendBody(bodyB);
    } else {
        // A's set takes the joint and B, which had no set.
        sa->AppendJoint(this);
        sa->AppendBody(bodyB);
    }
    // Bit 1 of changes marks the set as altered by this placement.
    sa->changes |= 1;
    return true;
}

void TConstraint::Release() {
    UnlinkJointNode(bodyA, &linkA);
    UnlinkJointNode(bodyB, &linkB);
    // Moves the world's joint-walk cursor past this joint, so a walk in ForEachEnabledJoint does
    // not continue from a given-back record.
    if (world->jointWalkNext == this) world->jointWalkNext = next;
    // The set is kept in a local because RemoveJoint clears constraintSet, yet ReleaseJointlessSet
    // still needs it after the joint is given back.
    TConstraintSet* set = constraintSet;
    if (set) {
        set->RemoveJoint(this);  // clears constraintSet
        set->changes = 2;
    }
    world->GiveControllers(controllerList);
    controllerCursor = nullptr;
    enabled = 0;
    world->joints.Give(this);
    world->ReleaseJointlessSet(set);
}

// ---- Frames, anchors and angles --------------------------------------------------

const neTransform& TConstraint::BodyBTransform() const {
    // Built once on first use; returned by reference when there is no body B.
    static const neTransform identity = neTransform().SetIdentity();
    return bodyB ? *bodyB->GetBodyToWorld() : identity;
}

neTransform TConstraint::GetWorldFrameB() const {
    // Without body B, frameB is already a world frame.
    if (!bodyB) return frameB;
    neTransform t = BodyBTransform() * frameB;
    return t.SetHomogeneous();
}

void TConstraint::UpdateWorldFrames() {
    worldFrameA = (bodyA->state.transform * frameA).SetHomogeneous();
    worldFrameB = GetWorldFrameB();
}

void TConstraint::UpdateWorldAnchors() {
    for (int32_t i = 0; i < anchorCount; ++i) {
        anchorsA[i].world = bodyA->state.transform * anchorsA[i].local;
        // Without body B the local anchor already is the world point.
        anchorsB[i].world = bodyB ? BodyBTransform() * anchorsB[i].local : anchorsB[i].local;
    }
}

// The joint angle is the angle between the X axes of the two world frames.
void TConstraint::ComputeAngles() {
    UpdateWorldFrames();
    const neV3& xa = worldFrameA.rot[0];
    const neV3& xb = worldFrameB.rot[0];
    const float c = xa.Dot(xb);
    const bool aligned = std::fabs(c - 1.0f) < kAlignedCosine;
    const bool opposite = std::fabs(c + 1.0f) < kAlignedCosine;
    if (type == JointHinge) {
        // The hinge axis is the normalized sum of both frames' Y axes, their common direction once
        // the point rows hold them together.
        limit.axis = worldFrameA.rot[1] + worldFrameB.rot[1];
        limit.axis.Normalize();
        if (aligned) {
            angle = signedAngle = 0.0f;
        } else if (opposite) {
            angle = kPi;
            signedAngle = -kPi;
        } else {
            // The sign comes from xb × xa measured against the axis. With a = 0.5 and m pointing
            // against the axis, angle = 2pi − 0.5 ≈ 5.78 and signedAngle = −0.5.
            const float a = AngleOfCosine(c);
            neV3 m = xb.Cross(xa);
            m.Normalize();
            if (m.Dot(limit.axis) > 0.0f) {
                angle = signedAngle = a;
            } else {
                angle = kTwoPi - a;
                signedAngle = -a;
            }
        }
    } else if (type == JointBall) {
        // When the X axes are aligned or opposite their cross product has no direction, so A's Y
        // axis serves as the swing axis.
        if (aligned || opposite) {
            angle = aligned ? 0.0f : kPi;
            limit.axis = worldFrameA.rot[1];
        } else {
            limit.axis = xb.Cross(xa);
            limit.axis.Normalize();
            angle = AngleOfCosine(c);
        }
    }
}

// ---- Rows ------------------------------------------------------------------------

TContactRecord TConstraint::NewRow(int32_t kind) const {
    TContactRecord row{};
    row.bodyA = bodyA;
    row.bodyB = bodyB;
    row.kind = kind;
    return row;
}

void TConstraint::PushRow(TContactRecord& row) {
    // The row is prepared before it is copied into the array, so the stored copy is ready for the
    // solver.
    row.PrepareForSolver(0, 0);
    if (world->jointRows.Append(row)) return;
    if (!world->jointRowDropReported) {
        world->jointRowDropReported = 1;
        world->Report("Run out of memory for joint rows: rows are dropped.\n");
    }
}

void TConstraint::BuildRecords() {
    TRigidBody* rigidB = RigidBodyOf(bodyB);
    for (int32_t i = 0; i < anchorCount; ++i) {
        TContactRecord row = NewRow(kRecordPoint);
        // pointA is the lever arm from A's position. For a rigid B, pointB is likewise relative;
        // for an animated body or the world it stays the world anchor.
        row.pointA = anchorsA[i].world - bodyA->Position();
        if (rigidB) {
            row.pointB = anchorsB[i].world - rigidB->Position();
        } else {
            row.pointB = anchorsB[i].world;
            row.worldPointB = anchorsB[i].world;
        }
        // speed is the length of the relative velocity of the two anchor points.
        row.speed = (PointVelocity(bodyB, row.pointB) - PointVelocity(bodyA, row.pointA)).Length();
        row.worldPointA = anchorsA[i].world - anchorsB[i].world;  // the gap the row closes
        PushRow(row);
    }
    // The stacks the joined bodies rest on are solved with the joint.
    if (bodyA->stackElement) bodyA->QueueStack();
    if (rigidB && rigidB->stackElement) rigidB->QueueStack();

    // The world frames are refreshed only when a limit or motor will read them.
    if (limit.enabled || twistLimit.enabled || motor.enabled || secondMotor.enabled) UpdateWorldFrames();
    if (motor.enabled) motor.PushRow(*this);
    if (secondMotor.enabled) secondMotor.PushRow(*this);
}

void TConstraintMotor::PushRow(TConstraint& joint) {
    // Only the joint's first motor, and only on a hinge, makes a row; secondMotor returns here.
    if (this != &joint.motor || joint.type != JointHinge) return;
    TContactRecord row = joint.NewRow(kRecordMotor);
    row.targetSpeed = targetSpeed;
    // The row's depth field carries the torque bound.
    row.depth = maxTorque;
    row.vectorA = joint.worldFrameA.rot[1];
    row.vectorB = joint.worldFrameB.rot[1];
    joint.PushRow(row);
}

void TConstraint::UpdateLimits() {
    if (limit.enabled) limit.UpdateLimit();
    if (type == JointBall && twistLimit.enabled) twistLimit.UpdateTwist();
}

void TConstraintLimit::UpdateLimit() {
    TConstraint& j = *owner;
    // A range that starts above 0 is read on [0, 2pi), one about 0 on (-pi, pi].
    const float a = (lower > 0.0f || j.type == JointBall) ? j.angle : j.signedAngle;
    // Below the range error is negative, above it positive: angle 1.2 with upper 1.0 gives error
    // 0.2.
    if (a < lower)
        error = a - lower;
    else if (a > upper)
        error = a - upper;
    else
        return;
    TContactRecord row = j.NewRow(kRecordAxis);
    row.vectorB = axis;
    row.depth = error;
    j.PushRow(row);
}

void TConstraintLimit::UpdateTwist() {
    TConstraint& j = *owner;
    const neM3& ra = j.worldFrameA.rot;
    const neM3& rb = j.worldFrameB.rot;
    // Pointing apart, the twist has no useful measure.
    if (ra[1].Dot(rb[1]) < 0.0f) return;
    // Z_A carried along the swing that brings X_A onto X_B.
    const neV3& swingAxis = j.limit.axis;
    // s and w form the unit quaternion of a turn by −angle about the swing axis; v = z + 2w(u × z)
    // + 2u × (u × z) rotates A's Z axis by it.
    const float s = std::sin(-j.angle * 0.5f);
    const float w = std::cos(-j.angle * 0.5f);
    const neV3 u = swingAxis * s;
    const neV3 t = u.Cross(ra[2]);
    const neV3 v = ra[2] + t * (2.0f * w) + u.Cross(t) * 2.0f;
    float twist = AngleOfCosine(v.Dot(rb[2]));
    // At exactly 0 or pi the sign has no meaning; otherwise it follows which side of A's X axis
    // the turn from B's Z to v lies on.
    if (twist != 0.0f && twist != kPi) {
        neV3 side = rb[2].Cross(v);
        side.Normalize();
        if (side.Dot(ra[0]) < 0.0f) twist = -twist;
    }
    // With T = 0.3, twist 0.5 gives error 0.2 and twist −0.4 gives error −0.1.
    if (twist > lower)
        error = twist - lower;
    else if (twist < -lower)
        error = twist + lower;
    else
        return;
    secondError = error;
    TContactRecord row = j.NewRow(kRecordTwoAxis);
    row.vectorB = rb[0];
    row.vectorA = ra[0];
    row.depth = error;
    row.scale = error;
    j.PushRow(row);
}

void TConstraint::UpdatePerStep() {
    // Without damping the step has nothing to add.
    if (damping == 0.0f) return;
    const neV3 wa = bodyA->angularVelocity;
    const neV3 wb = AngularVelocityOf(bodyB);
    neV3 v;
    if (type == JointHinge) {
        UpdateWorldFrames();
        neV3 h = worldFrameA.rot[1] + worldFrameB.rot[1];
        h.Normalize();
        // On a hinge only the angular velocity components along the hinge axis are damped, leaving
        // the other directions to the point rows.
        v = h * h.Dot(wa) - h * h.Dot(wb);
    } else {
        v = wa - wb;
    }
    // Equal and opposite torques; body B gets its share only when it is rigid.
    bodyA->totalTorque -= v * damping;
    if (TRigidBody* b = RigidBodyOf(bodyB)) b->totalTorque += v * damping;
}

// ---- Controllers -------------------------------------------------------------------

TController* TConstraint::AddController(neControllerCallback* callback, int32_t period) {
    if (!callback) return nullptr;
    TController* c = world->controllers.Take();
    if (!c) {
        world->Report("Run out of Controllers. Increase 'controllersCount'.\n");
        return nullptr;
    }
    // The first controller stays first; later ones follow it, newest first.
    if (!controllerList) {
        c->next = c->prev = nullptr;
        controllerList = c;
    } else {
        c->prev = controllerList;
        c->next = controllerList->next;
        if (c->next) c->next->prev = c;
        controllerList->next = c;
    }
    // The countdown starts at period and the callback runs when it reaches 0, so period 2 runs the
    // callback on every third sub-step.
    c->period = c->countdown = period;
    // Only jointCallback is set, which marks this as a joint controller.
    c->callback = nullptr;
    c->jointCallback = callback;
    c->ownerBody = nullptr;
    c->ownerJoint = this;
    c->force = c->torque = c->forceB = c->torqueB = Zero();
    return c;
}

TController* TConstraint::GetNextController() { return TCursorNext(controllerCursor); }

void TConstraint::ApplyControllers() {
    TRigidBody* rigidB = RigidBodyOf(bodyB);
    // A callback may detach controllers or free the joint or its bodies: the
    // walk goes on from the world's cursor, which those moves keep off
    // given-back records (freeing the joint ends it).
    for (TController* c = controllerList; c; c = world->controllerWalkNext) {
        // The next controller is saved in the world before the callback, which may detach it and
        // move the cursor.
        world->controllerWalkNext = c->next;
        if (c->countdown == 0) {
            c->jointCallback->OnControllerStep(c);
            // Reloading the countdown after each run gives the period + 1 cadence.
            c->countdown = c->period;
        } else {
            --c->countdown;
        }
        if (!c->inUse) continue;  // detached by its own callback, or the joint freed
        bodyA->controllerForce += c->force;
        bodyA->controllerTorque += c->torque;
        if (rigidB) {
            rigidB->controllerForce += c->forceB;
            rigidB->controllerTorque += c->torqueB;
        }
    }
    // Clears the cursor so no later detach or free acts on a finished walk.
    world->controllerWalkNext = nullptr;
}

// ---- Step phases -------------------------------------------------------------------

namespace {

// Calls f on every enabled joint of every active constraint set. A joint
// controller's callback may free joints and bodies (which may give a set
// back) or enable a joint that merges two sets: the walk goes on from the
// world's cursors, which those moves keep off given-back records.
template <class F>
void ForEachEnabledJoint(TWorld& world, F f) {
    for (TConstraintSet* set = world.constraintSets.usedHead; set; set = world.setWalkNext) {
        // The next set is saved in the world before any joint is visited, for the same reason as
        // the joint cursor.
        world.setWalkNext = set->next;
        for (TConstraint* j = set->firstJoint; j; j = world.jointWalkNext) {
            world.jointWalkNext = j->next;
            if (j->enabled) f(*j);
        }
    }
    // Both cursors are cleared once the walk ends.
    world.jointWalkNext = nullptr;
    world.setWalkNext = nullptr;
}

}  // namespace

void UpdateJoints(TWorld* world) {
    // Adds each enabled joint's damping torque for this sub-step.
    ForEachEnabledJoint(*world, [](TConstraint& j) { j.UpdatePerStep(); });
}

void ApplyJointControllers(TWorld* world) {
    // Runs each enabled joint's controllers and adds their forces and torques to the bodies.
    ForEachEnabledJoint(*world, [](TConstraint& j) { j.ApplyControllers(); });
}

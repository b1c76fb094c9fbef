// The public interface: each handle is a pointer to an engine record (the
// record derives from its handle), and almost every operation forwards to
// the record or reads or writes one of its fields.
#include <cmath>
#include <initializer_list>

#include "ne_physics.h"
#include "physics/collision/broad_phase.h"
#include "physics/world/collision_stage.h"
#include "physics/world/world.h"

namespace {

// Each helper here is a static_cast from a public handle down to its engine record, so it does no
// runtime check of the pointer's kind; a handle that did not come from the engine is never
// detected here.
TWorld* W(neWorld* w) { return static_cast<TWorld*>(w); }
TRigidBody* R(neRigidBody* b) { return static_cast<TRigidBody*>(b); }
// The shared body part (its operations share names with the handle's).
TBodyBase* B(neRigidBody* b) { return static_cast<TRigidBody*>(b); }
TAnimatedBody* A(neAnimatedBody* b) { return static_cast<TAnimatedBody*>(b); }
TSensor* S(neSensor* s) { return static_cast<TSensor*>(s); }
TController* C(neBodyController* c) { return static_cast<TController*>(c); }
TConvex* G(neGeometry* g) { return static_cast<TConvex*>(g); }
TResponseTable* T(neResponseTable* t) { return static_cast<TResponseTable*>(t); }

// Below this magnitude a force component counts as none (it wakes nothing).
constexpr float kWakeThreshold = 1e-6f;

// True unless neAllBelow reports the vector under kWakeThreshold, so storing a zero force or
// torque keeps the value without waking the body.
bool Noticeable(const neV3& v) { return !neAllBelow(v, kWakeThreshold); }

// TController derives from both neBodyController and neConstraintController, so C and JC reach the
// same record from either base, with static_cast adjusting the address for the base part it starts
// from.
TConstraint* J(neConstraint* j) { return static_cast<TConstraint*>(j); }
TController* JC(neConstraintController* c) { return static_cast<TController*>(c); }

// A joint from the pool between a and b (null: the world).
neConstraint* NewJoint(TWorld* w, TRigidBody* a, TBodyBase* b) {
    // The joint comes from the world's fixed pool; when the pool is empty the shortage is reported
    // through the world's log and every CreateJoint overload returns null.
    TConstraint* j = w->joints.Take();
    if (!j) {
        w->Report("Run out of Constraints. Increase 'constraintsCount'.\n");
        return nullptr;
    }
    // Reset runs before any field is set, so the world, bodies and links written next are the
    // values it ends up with.
    j->Reset();
    j->world = w;
    j->bodyA = a;
    j->bodyB = b;
    // Body A always gets the joint on its list through linkA; linkB is used only when B is a body,
    // since a null B stands for the world.
    AppendJointNode(a, &j->linkA);
    if (b) AppendJointNode(b, &j->linkB);
    return j;
}

// Unlinks an element from a body's singly headed list (geometries, sensors,
// controllers); false when it is not on the list.
template <class Rec>
bool UnlinkFromList(Rec*& head, Rec* item) {
    // The walk from the head checks that the item really is on this list before any link is
    // touched, so an item of another body, or one already removed, gives false and leaves both
    // lists as they were.
    Rec* r = head;
    while (r && r != item) r = r->next;
    if (!r) return false;
    // An item with no predecessor is the head, so the head pointer moves on to its successor (null
    // when it was the only one).
    if (item->prev)
        item->prev->next = item->next;
    else
        head = item->next;
    if (item->next) item->next->prev = item->prev;
    // The removed item is left with no neighbours, so nothing it carries back to its pool still
    // points into this list.
    item->next = item->prev = nullptr;
    return true;
}

// The geometry goes back to the pool when it is the body's; the last one
// of an active body takes the body out of the broad phase.
bool RemoveBodyGeometry(TBodyBase* b, neGeometry* geometry) {
    // A null geometry, or one not on this body's list, returns false before the count, the pool or
    // the broad phase are touched.
    TConvex* g = geometry ? G(geometry) : nullptr;
    if (!g || !UnlinkFromList(b->geometryList, g)) return false;
    // A cursor resting on the removed geometry restarts at the list's head, so the next
    // GetNextGeometry does not follow a node that went back to the pool.
    if (b->geometryCursor == g) b->geometryCursor = b->geometryList;
    --b->geometryCount;
    b->world->geometries.Give(g);
    // Only when the count falls to zero on an active body does the body leave the broad phase; an
    // inactive body has nothing to take out.
    if (b->geometryCount == 0 && b->active) b->world->broadPhase.RemoveBody(b);
    return true;
}

// The controller goes back to the front of the pool's free list when it is
// on the list; an iteration cursor on it moves to the list's head, and a
// step's walk that was to go on with it goes on with its successor.
bool DetachListController(TController*& list, TController*& cursor, TController* c, TWorld* w) {
    // The successor is read before the unlink, because UnlinkFromList clears c->next and the walk
    // fix-up below needs the old value.
    TController* after = c ? c->next : nullptr;
    if (!c || !UnlinkFromList(list, c)) return false;
    if (cursor == c) cursor = list;
    // Without this, the step's controller walk would go on through a controller that is already
    // back in the pool.
    if (w->controllerWalkNext == c) w->controllerWalkNext = after;
    w->controllers.Give(c);
    return true;
}

// The sensor goes back to the pool when it is the body's.
bool DetachBodySensor(TBodyBase* b, neSensor* sensor) {
    // A null sensor, or one not on this body's list, returns false with the pool untouched.
    TSensor* s = sensor ? S(sensor) : nullptr;
    if (!s || !UnlinkFromList(b->sensorList, s)) return false;
    if (b->sensorCursor == s) b->sensorCursor = b->sensorList;
    b->world->sensors.Give(s);
    return true;
}

}  // namespace

// ---- World --------------------------------------------------------------------------

neWorld* neWorld::CreateWorld(const neWorldLimits* limits, neAllocator* allocator, const neV3* gravity) {
    // A null limits pointer builds the world from a default-constructed neWorldLimits.
    const neWorldLimits defaults;
    return TWorld::Create(limits ? *limits : defaults, allocator, gravity);
}

// A null world is ignored rather than passed to TWorld::Destroy.
void neWorld::DestroyWorld(neWorld* world) {
    if (world) TWorld::Destroy(W(world));
}

void neWorld::SetGravity(const neV3& gravity) { W(this)->SetGravity(gravity); }
neV3 neWorld::GetGravity() { return W(this)->gravity; }
// The two creators differ only in the flag passed to TWorld::CreateRigidBody: 0 here, 1 for
// CreateRigidParticle.
neRigidBody* neWorld::CreateRigidBody() { return W(this)->CreateRigidBody(0); }
neRigidBody* neWorld::CreateRigidParticle() { return W(this)->CreateRigidBody(1); }
neAnimatedBody* neWorld::CreateAnimatedBody() { return W(this)->CreateAnimatedBody(); }

void neWorld::FreeRigidBody(neRigidBody* body) {
    if (body) W(this)->FreeBody(R(body));
}

void neWorld::FreeAnimatedBody(neAnimatedBody* body) {
    if (body) W(this)->FreeBody(A(body));
}

neResponseTable* neWorld::GetCollisionTable() { return &W(this)->responseTable; }

// This public form has no density, so 0 is passed for it.
bool neWorld::SetMaterial(int32_t index, float friction, float restitution) {
    return W(this)->SetMaterial(index, friction, restitution, 0.0f);
}

// The density GetMaterial writes out goes into a local and is dropped; only friction and
// restitution reach the caller.
bool neWorld::GetMaterial(int32_t index, float& friction, float& restitution) {
    float density = 0.0f;
    return W(this)->GetMaterial(index, friction, restitution, density);
}

void neWorld::Step(float seconds, int32_t subSteps, neStepTimes* times) { W(this)->Step(seconds, subSteps, times); }

// A null mesh is ignored and the broad phase keeps its current terrain.
void neWorld::SetTerrain(neTerrainMesh* mesh) {
    if (mesh) W(this)->broadPhase.SetTerrain(*mesh);
}

neConstraint* neWorld::CreateJoint(neRigidBody* bodyA, neRigidBody* bodyB) {
    // A body joined to itself would hold two points of one body together.
    return bodyA && bodyB && bodyA != bodyB ? NewJoint(W(this), R(bodyA), R(bodyB)) : nullptr;
}

// An animated B can never be the same object as a rigid A, so this overload needs no self-join
// check.
neConstraint* neWorld::CreateJoint(neRigidBody* bodyA, neAnimatedBody* bodyB) {
    return bodyA && bodyB ? NewJoint(W(this), R(bodyA), A(bodyB)) : nullptr;
}

// A null B makes NewJoint join A to the world.
neConstraint* neWorld::CreateJoint(neRigidBody* bodyA) {
    return bodyA ? NewJoint(W(this), R(bodyA), nullptr) : nullptr;
}

void neWorld::FreeJoint(neConstraint* joint) {
    if (!joint) return;
    TWorld* w = W(this);
    TConstraint* j = J(joint);
    // Owns rejects a pointer outside the joint pool and inUse rejects a joint already freed, so
    // freeing twice is reported and does nothing more.
    if (!w->joints.Owns(j) || !j->inUse) {
        w->Report("Trying to Free invalid Constraint.\n");
        return;
    }
    // The bodies the joint held are free to move again.
    TRigidBody* a = j->bodyA;
    TBodyBase* b = j->bodyB;
    // Both bodies are held in locals before Release, so the wake loop below does not read them
    // from the released joint.
    j->Release();
    // Only rigid bodies with restState 1 are woken; a null B (a world joint) and an animated B are
    // skipped.
    for (TBodyBase* body : {static_cast<TBodyBase*>(a), b})
        if (body && body->kind == BodyRigid && static_cast<TRigidBody*>(body)->restState == 1)
            static_cast<TRigidBody*>(body)->WakeUp();
}

neContactCallback neWorld::SetCollisionCallback(neContactCallback callback) {
    return W(this)->SetCollisionCallback(callback);
}
neContactCallback neWorld::GetCollisionCallback() { return W(this)->contactCallback; }
void neWorld::SetBreakOffCallback(neBreakOffCallback callback) { W(this)->breakageCallback = callback; }
neBreakOffCallback neWorld::GetBreakOffCallback() { return W(this)->breakageCallback; }
void neWorld::SetTerrainQueryHook(neTerrainQueryHook hook) { W(this)->terrainQueryHook = hook; }
neTerrainQueryHook neWorld::GetTerrainQueryHook() { return W(this)->terrainQueryHook; }
neLogCallback neWorld::SetLogOutputCallback(neLogCallback callback) { return W(this)->SetLogOutputCallback(callback); }
neLogCallback neWorld::GetLogOutputCallback() { return W(this)->logCallback; }
void neWorld::SetLogOutputLevel(int32_t level) { W(this)->SetLogOutputLevel(level); }
neWorldLimits neWorld::GetStartSizeInfo() { return W(this)->limits; }

// Every count is the current usedCount of a pool, except terrainNodesGrowBy, which is copied from
// the limits the world was created with.
neWorldLimits neWorld::GetCurrentSizeInfo() {
    const TWorld* w = W(this);
    neWorldLimits n;
    n.rigidBodiesCount = w->rigidBodies.usedCount;
    n.animatedBodiesCount = w->animatedBodies.usedCount;
    n.rigidParticleCount = w->particles.usedCount;
    n.controllersCount = w->controllers.usedCount;
    n.overlapPairsCount = w->broadPhase.overlapPairs.usedCount;
    n.geometriesCount = w->geometries.usedCount;
    n.constraintsCount = w->joints.usedCount;
    n.constraintSetsCount = w->constraintSets.usedCount;
    // reservedCount is not measured; it is always reported as 2000.
    n.reservedCount = 2000;
    n.sensorsCount = w->sensors.usedCount;
    n.terrainNodesInitialCount = w->terrainTree.nodes.count;
    n.terrainNodesGrowBy = w->limits.terrainNodesGrowBy;
    return n;
}

void neWorld::GetMemoryAllocated(int32_t& bytes) { W(this)->GetMemoryAllocated(bytes); }

// ---- Rigid body ---------------------------------------------------------------------

float neRigidBody::GetMass() { return R(this)->mass; }
void neRigidBody::SetMass(float mass) { R(this)->SetMass(mass); }
void neRigidBody::SetInertiaTensor(const neM3& tensor) { R(this)->SetInertiaTensor(tensor); }

// Only the diagonal is filled after SetZero, so the tensor given to the body has zero products of
// inertia.
void neRigidBody::SetInertiaTensor(const neV3& diagonal) {
    neM3 m;
    m.SetZero();
    m.M[0].x = diagonal.x;
    m.M[1].y = diagonal.y;
    m.M[2].z = diagonal.z;
    R(this)->SetInertiaTensor(m);
}

void neRigidBody::UpdateInertiaTensor() { R(this)->UpdateMassAndInertia(); }
void neRigidBody::SetCollisionID(int32_t id) { B(this)->SetCollisionID(id); }
int32_t neRigidBody::GetCollisionID() { return R(this)->collisionID; }
void neRigidBody::SetUserData(uintptr_t userData) { R(this)->userData = userData; }
uintptr_t neRigidBody::GetUserData() { return R(this)->userData; }
int32_t neRigidBody::GetGeometryCount() { return R(this)->geometryCount; }
// The magnitude is stored, so -0.2 and 0.2 give the same damping; angular damping below is handled
// the same way.
void neRigidBody::SetLinearDamping(float damping) { R(this)->linearDamping = std::fabs(damping); }
float neRigidBody::GetLinearDamping() { return R(this)->linearDamping; }
void neRigidBody::SetAngularDamping(float damping) { R(this)->angularDamping = std::fabs(damping); }
float neRigidBody::GetAngularDamping() { return R(this)->angularDamping; }
// The threshold is stored as given, with no fabs unlike the damping setters.
void neRigidBody::SetSleepingThreshold(float threshold) { R(this)->sleepingThreshold = threshold; }
float neRigidBody::GetSleepingThreshold() { return R(this)->sleepingThreshold; }
neV3 neRigidBody::GetPos() { return R(this)->state.transform.pos; }

// Only the position changes, the orientation is kept, and only this body is woken, not the bodies
// joined to it.
void neRigidBody::SetPos(const neV3& position) {
    R(this)->state.transform.pos = position;
    R(this)->WakeUp();
}

neM3 neRigidBody::GetRotationM3() { return R(this)->state.transform.rot; }
neQuaternion neRigidBody::GetRotationQ() { return R(this)->state.orientation; }

// The body stores both the matrix and the quaternion, so each setter writes one and derives the
// other to keep them in step.
void neRigidBody::SetRotation(const neM3& rotation) {
    TRigidBody* b = R(this);
    b->state.transform.rot = rotation;
    b->state.orientation.FromMatrix(rotation);
    b->WakeUp();
}

// The quaternion is stored as passed and the rotation matrix is rebuilt from it.
void neRigidBody::SetRotation(const neQuaternion& rotation) {
    TRigidBody* b = R(this);
    b->state.orientation = rotation;
    b->state.transform.rot = rotation.ToMatrix();
    b->WakeUp();
}

neTransform neRigidBody::GetTransform() { return R(this)->state.transform; }
neV3 neRigidBody::GetVelocity() { return R(this)->velocity; }

// A new velocity wakes the bodies joined to this one as well, through WakeUpAllJoined.
void neRigidBody::SetVelocity(const neV3& velocity) {
    R(this)->velocity = velocity;
    R(this)->WakeUpAllJoined();
}

neV3 neRigidBody::GetAngularVelocity() { return R(this)->angularVelocity; }
neV3 neRigidBody::GetAngularMomentum() { return R(this)->state.angularMomentum; }

void neRigidBody::SetAngularMomentum(const neV3& momentum) {
    R(this)->SetAngularMomentum(momentum);
    R(this)->WakeUpAllJoined();
}

// The same change as SetAngularMomentum, but only this body is woken.
void neRigidBody::SetAngularMomentumAlone(const neV3& momentum) {
    R(this)->SetAngularMomentum(momentum);
    R(this)->WakeUp();
}

// The arm goes to VelocityAtPoint unchanged and the result comes back by value.
neV3 neRigidBody::GetVelocityAtPoint(const neV3& arm) {
    neV3 v;
    R(this)->VelocityAtPoint(v, arm);
    return v;
}

// The force replaces the stored one rather than adding to it; a force under the wake threshold is
// still stored.
void neRigidBody::SetForce(const neV3& force) {
    R(this)->userForce = force;
    if (Noticeable(force)) R(this)->WakeUp();
}

neV3 neRigidBody::GetForce() { return R(this)->userForce; }

void neRigidBody::SetTorque(const neV3& torque) {
    R(this)->userTorque = torque;
    if (Noticeable(torque)) R(this)->WakeUp();
}

neV3 neRigidBody::GetTorque() { return R(this)->userTorque; }

// Torque is r × F with r = point − position: body at (0,0,0), point (1,0,0), force (0,1,0) gives
// torque (0,0,1). Both the stored force and torque are replaced, and only the force decides the
// wake.
void neRigidBody::SetForceAtPoint(const neV3& force, const neV3& point) {
    TRigidBody* b = R(this);
    b->userForce = force;
    b->userTorque = (point - b->state.transform.pos).Cross(force);
    if (Noticeable(force)) b->WakeUp();
}

// Velocity changes by J × inverseMass: mass 2 (inverseMass 0.5) and J (4,0,0) add 2 to x. Angular
// momentum is left alone.
void neRigidBody::ApplyImpulse(const neV3& impulse) {
    TRigidBody* b = R(this);
    b->velocity += impulse * b->inverseMass;
    b->WakeUpAllJoined();
}

// Besides the velocity change, r × J (with r = point − position) is added to the angular momentum,
// and only this body is woken, unlike the one-argument form.
void neRigidBody::ApplyImpulse(const neV3& impulse, const neV3& point) {
    TRigidBody* b = R(this);
    b->velocity += impulse * b->inverseMass;
    const neV3 L = b->state.angularMomentum + (point - b->state.transform.pos).Cross(impulse);
    b->SetAngularMomentum(L);
    b->WakeUp();
}

void neRigidBody::EnableGravity(bool on) { R(this)->GravityEnable(on ? 1 : 0); }
bool neRigidBody::IsGravityEnabled() { return R(this)->gravityEnabled != 0; }
// Idle means restState 1, the same state FreeJoint checks before waking a body.
bool neRigidBody::IsIdle() { return R(this)->restState == 1; }
bool neRigidBody::IsActive() { return R(this)->active != 0; }

neGeometry* neRigidBody::AddGeometry() { return B(this)->AddGeometry(); }

bool neRigidBody::RemoveGeometry(neGeometry* geometry) { return RemoveBodyGeometry(B(this), geometry); }

void neRigidBody::BeginIterateGeometry() { B(this)->BeginIterateGeometry(); }

neGeometry* neRigidBody::GetNextGeometry() { return B(this)->GetNextGeometry(); }

void neRigidBody::UpdateBoundingInfo() { B(this)->UpdateBoundingInfo(); }

// A null geometry returns null without reaching SplitGeometry; a geometry not on this body also
// gives null there.
neRigidBody* neRigidBody::BreakGeometry(neGeometry* geometry) {
    if (!geometry) return nullptr;
    TRigidBody* b = R(this);
    return SplitGeometry(*b->world, G(geometry), b);
}

neSensor* neRigidBody::AddSensor() { return B(this)->AddSensor(); }

bool neRigidBody::DetachSensor(neSensor* sensor) { return DetachBodySensor(B(this), sensor); }

void neRigidBody::BeginIterateSensor() { B(this)->BeginIterateSensor(); }

neSensor* neRigidBody::GetNextSensor() { return B(this)->GetNextSensor(); }

neBodyController* neRigidBody::AddController(neControllerCallback* callback, int32_t period) {
    return R(this)->AddController(callback, period);
}

// A null controller is passed on as null, and DetachListController returns false for it.
bool neRigidBody::DetachController(neBodyController* controller) {
    TRigidBody* b = R(this);
    return DetachListController(b->controllerList, b->controllerCursor, controller ? C(controller) : nullptr, b->world);
}

void neRigidBody::BeginIterateController() { R(this)->BeginIterateController(); }

neBodyController* neRigidBody::GetNextController() { return R(this)->GetNextController(); }

void neRigidBody::SetCollideConnected(bool on) { B(this)->SetCollideConnected(on ? 1 : 0); }
bool neRigidBody::GetCollideConnected() { return B(this)->GetCollideConnected() != 0; }
// A null hint stays null; otherwise the hint is cast to its own record kind before reaching the
// body.
void neRigidBody::Active(bool on, neRigidBody* hint) { B(this)->Active(on ? 1 : 0, hint ? R(hint) : nullptr); }
void neRigidBody::Active(bool on, neAnimatedBody* hint) { B(this)->Active(on ? 1 : 0, hint ? A(hint) : nullptr); }

// ---- Sensor -------------------------------------------------------------------------

void neSensor::SetLineSensor(const neV3& start, const neV3& lineVector) {
    // The raw vector is always stored; the length and unit vector are derived only when it is long
    // enough.
    TSensor* s = S(this);
    s->linePos = start;
    s->lineVector = lineVector;
    const float lengthSq = lineVector.Dot(lineVector);
    // A vector with squared length under 1e-6 gets a zero unit vector and zero length instead of a
    // division by a near-zero length. Example: (0,3,4) has squared length 25, so length 5 and unit
    // (0,0.6,0.8).
    if (lengthSq < 1e-6f) {
        s->lineUnitVector = neMakeV3(0.0f, 0.0f, 0.0f);
        s->lineLength = 0.0f;
    } else {
        s->lineLength = std::sqrt(lengthSq);
        s->lineUnitVector = lineVector * (1.0f / s->lineLength);
    }
}

void neSensor::SetUserData(uintptr_t userData) { S(this)->userData = userData; }
uintptr_t neSensor::GetUserData() { return S(this)->userData; }
neV3 neSensor::GetLinePos() { return S(this)->linePos; }
neV3 neSensor::GetLineVector() { return S(this)->lineVector; }
neV3 neSensor::GetLineUnitVector() { return S(this)->lineUnitVector; }
float neSensor::GetDetectDepth() { return S(this)->detectDepth; }
neV3 neSensor::GetDetectNormal() { return S(this)->detectNormal; }
neV3 neSensor::GetDetectContactPoint() { return S(this)->detectPoint; }

// Null unless the detected body is rigid; GetDetectAnimatedBody below covers the animated kind, so
// at most one of the two is non-null.
neRigidBody* neSensor::GetDetectRigidBody() {
    TBodyBase* b = S(this)->detectBody;
    return b && b->kind == BodyRigid ? static_cast<TRigidBody*>(b) : nullptr;
}

neAnimatedBody* neSensor::GetDetectAnimatedBody() {
    TBodyBase* b = S(this)->detectBody;
    return b && b->kind == BodyAnimated ? static_cast<TAnimatedBody*>(b) : nullptr;
}

int32_t neSensor::GetDetectMaterial() { return S(this)->detectMaterial; }

// ---- Controller and response table --------------------------------------------------

neRigidBody* neBodyController::GetRigidBody() { return C(this)->ownerBody; }
// The stored force is what the world adds to the owner body each sub-step; setting it does not
// wake the body.
void neBodyController::SetControllerForce(const neV3& force) { C(this)->force = force; }
neV3 neBodyController::GetControllerForce() { return C(this)->force; }
void neBodyController::SetControllerTorque(const neV3& torque) { C(this)->torque = torque; }
neV3 neBodyController::GetControllerTorque() { return C(this)->torque; }

// ---- Animated body --------------------------------------------------------------------

neV3 neAnimatedBody::GetPos() { return A(this)->transform.pos; }

// A new position refreshes the bounding box at once and marks the body as moved.
void neAnimatedBody::SetPos(const neV3& position) {
    TAnimatedBody* b = A(this);
    b->transform.pos = position;
    b->UpdateAABB();
    b->moved = 1;
}

neM3 neAnimatedBody::GetRotationM3() { return A(this)->transform.rot; }

neQuaternion neAnimatedBody::GetRotationQ() {
    neQuaternion q;
    q.FromMatrix(A(this)->transform.rot);
    return q;
}

// Writing the rotation needs SetHomogeneous to bring the transform back in line; the body is
// marked moved, and the bounding box is left as it is.
void neAnimatedBody::SetRotation(const neM3& rotation) {
    A(this)->transform.rot = rotation;
    A(this)->transform.SetHomogeneous();
    A(this)->moved = 1;
}

void neAnimatedBody::SetRotation(const neQuaternion& rotation) {
    // A quaternion that is not of unit length would scale the body.
    neQuaternion q = rotation;
    SetRotation(q.Normalize().ToMatrix());
}

neTransform neAnimatedBody::GetTransform() { return A(this)->transform; }
void neAnimatedBody::SetCollisionID(int32_t id) { A(this)->SetCollisionID(id); }
int32_t neAnimatedBody::GetCollisionID() { return A(this)->collisionID; }
void neAnimatedBody::SetUserData(uintptr_t userData) { A(this)->userData = userData; }
uintptr_t neAnimatedBody::GetUserData() { return A(this)->userData; }
int32_t neAnimatedBody::GetGeometryCount() { return A(this)->geometryCount; }
neGeometry* neAnimatedBody::AddGeometry() { return A(this)->AddGeometry(); }
bool neAnimatedBody::RemoveGeometry(neGeometry* geometry) { return RemoveBodyGeometry(A(this), geometry); }
void neAnimatedBody::BeginIterateGeometry() { A(this)->BeginIterateGeometry(); }
neGeometry* neAnimatedBody::GetNextGeometry() { return A(this)->GetNextGeometry(); }
void neAnimatedBody::UpdateBoundingInfo() { A(this)->UpdateBoundingInfo(); }

// As for rigid bodies, a null geometry gives null before SplitGeometry is reached.
neRigidBody* neAnimatedBody::BreakGeometry(neGeometry* geometry) {
    if (!geometry) return nullptr;
    TAnimatedBody* b = A(this);
    return SplitGeometry(*b->world, G(geometry), b);
}

neSensor* neAnimatedBody::AddSensor() { return A(this)->AddSensor(); }
bool neAnimatedBody::DetachSensor(neSensor* sensor) { return DetachBodySensor(A(this), sensor); }
void neAnimatedBody::BeginIterateSensor() { A(this)->BeginIterateSensor(); }
neSensor* neAnimatedBody::GetNextSensor() { return A(this)->GetNextSensor(); }
void neAnimatedBody::SetCollideConnected(bool on) { A(this)->SetCollideConnected(on ? 1 : 0); }
bool neAnimatedBody::GetCollideConnected() { return A(this)->GetCollideConnected() != 0; }
void neAnimatedBody::Active(bool on, neRigidBody* hint) { A(this)->Active(on ? 1 : 0, hint ? R(hint) : nullptr); }
void neAnimatedBody::Active(bool on, neAnimatedBody* hint) { A(this)->Active(on ? 1 : 0, hint ? A(hint) : nullptr); }
bool neAnimatedBody::IsActive() { return A(this)->active != 0; }

// ---- Joint ------------------------------------------------------------------------------

void neConstraint::SetType(int32_t type) { J(this)->SetType(type); }
int32_t neConstraint::GetType() { return J(this)->type; }
neRigidBody* neConstraint::GetRigidBodyA() { return J(this)->bodyA; }

// Null when B is the world or an animated body; GetAnimatedBodyB covers the animated case.
neRigidBody* neConstraint::GetRigidBodyB() {
    TBodyBase* b = J(this)->bodyB;
    return b && b->kind == BodyRigid ? static_cast<TRigidBody*>(b) : nullptr;
}

neAnimatedBody* neConstraint::GetAnimatedBodyB() {
    TBodyBase* b = J(this)->bodyB;
    return b && b->kind == BodyAnimated ? static_cast<TAnimatedBody*>(b) : nullptr;
}

void neConstraint::SetFrameA(const neTransform& frame) { J(this)->frameA = frame; }
void neConstraint::SetFrameB(const neTransform& frame) { J(this)->frameB = frame; }

namespace {

// t^-1 * w for a rigid transform t.
neTransform ToLocal(const neTransform& t, const neTransform& w) {
    // For a rotation the inverse is the transpose, so position is Rᵀ(w.pos − t.pos): with identity
    // rotation, t.pos (1,0,0) and w.pos (3,0,0) give (2,0,0).
    neTransform r;
    const neM3 inverse = t.rot.Transpose();
    r.rot = inverse * w.rot;
    r.pos = inverse * (w.pos - t.pos);
    return r.SetHomogeneous();
}

}  // namespace

void neConstraint::SetWorldFrame(const neTransform& frame) {
    TConstraint* j = J(this);
    // Each stored frame is local to its body; a side with no body keeps the world frame itself.
    j->frameA = j->bodyA ? ToLocal(j->bodyA->state.transform, frame) : frame;
    j->frameB = j->bodyB ? ToLocal(j->BodyBTransform(), frame) : frame;
}

// The world frame is the body's transform times the local frame; with no body A the stored frame
// is returned as is.
neTransform neConstraint::GetWorldFrameA() {
    TConstraint* j = J(this);
    if (!j->bodyA) return j->frameA;
    neTransform t = j->bodyA->state.transform * j->frameA;
    return t.SetHomogeneous();
}

neTransform neConstraint::GetWorldFrameB() { return J(this)->GetWorldFrameB(); }

void neConstraint::SetJointLength(float length) { J(this)->jointLength = length; }
float neConstraint::GetJointLength() { return J(this)->jointLength; }
void neConstraint::Enable(bool on) { J(this)->Enable(on ? 1 : 0); }
bool neConstraint::IsEnabled() { return J(this)->enabled != 0; }
void neConstraint::SetDamping(float damping) { J(this)->damping = damping; }
float neConstraint::GetDamping() { return J(this)->damping; }
void neConstraint::SetTimeStep(float seconds) { J(this)->timeStep = seconds; }
// A stored step of zero or less reads back as 0.001; the stored value itself is not changed.
float neConstraint::GetTimeStep() { return J(this)->timeStep > 0.0f ? J(this)->timeStep : 0.001f; }
void neConstraint::SetIterationCount(int32_t count) { J(this)->iterationCount = count; }
int32_t neConstraint::GetIterationCount() { return J(this)->iterationCount; }
void neConstraint::EnableLimit(bool on) { J(this)->limit.enabled = on ? 1 : 0; }
bool neConstraint::IsLimitEnabled() { return J(this)->limit.enabled != 0; }
void neConstraint::SetLowerLimit(float radians) { J(this)->limit.lower = radians; }
float neConstraint::GetLowerLimit() { return J(this)->limit.lower; }
void neConstraint::SetUpperLimit(float radians) { J(this)->limit.upper = radians; }
float neConstraint::GetUpperLimit() { return J(this)->limit.upper; }
void neConstraint::EnableTwistLimit(bool on) { J(this)->twistLimit.enabled = on ? 1 : 0; }
bool neConstraint::IsTwistLimitEnabled() { return J(this)->twistLimit.enabled != 0; }
void neConstraint::SetTwistLowerLimit(float radians) { J(this)->twistLimit.lower = radians; }
float neConstraint::GetTwistLowerLimit() { return J(this)->twistLimit.lower; }
void neConstraint::SetTwistUpperLimit(float radians) { J(this)->twistLimit.upper = radians; }
float neConstraint::GetTwistUpperLimit() { return J(this)->twistLimit.upper; }
void neConstraint::EnableMotor(bool on) { J(this)->motor.enabled = on ? 1 : 0; }
bool neConstraint::IsMotorEnabled() { return J(this)->motor.enabled != 0; }

void neConstraint::SetMotor(int32_t mode, float targetSpeed, float maxTorque) {
    TConstraintMotor& m = J(this)->motor;
    m.mode = mode;
    m.targetSpeed = targetSpeed;
    // A bound on the torque has no sign: a negative one would drive the
    // joint away from its target speed ever faster.
    m.maxTorque = std::fabs(maxTorque);
}

// The values are read back as stored, so the torque bound is always the magnitude SetMotor kept.
void neConstraint::GetMotor(int32_t& mode, float& targetSpeed, float& maxTorque) {
    const TConstraintMotor& m = J(this)->motor;
    mode = m.mode;
    targetSpeed = m.targetSpeed;
    maxTorque = m.maxTorque;
}

neConstraintController* neConstraint::AddController(neControllerCallback* callback, int32_t period) {
    return J(this)->AddController(callback, period);
}

bool neConstraint::DetachController(neConstraintController* controller) {
    TConstraint* j = J(this);
    // A null controller gives false; the world is passed so a step's controller walk can move past
    // the removed one.
    return DetachListController(j->controllerList, j->controllerCursor, controller ? JC(controller) : nullptr,
                                j->world);
}

void neConstraint::BeginIterateController() { J(this)->BeginIterateController(); }
neConstraintController* neConstraint::GetNextController() { return J(this)->GetNextController(); }

// ---- Joint controller ---------------------------------------------------------------------

neV3 neConstraintController::GetControllerForce() { return JC(this)->force; }
void neConstraintController::SetControllerForce(const neV3& force) { JC(this)->force = force; }
neV3 neConstraintController::GetControllerTorque() { return JC(this)->torque; }
neV3 neConstraintController::GetControllerForceBodyB() { return JC(this)->forceB; }
void neConstraintController::SetControllerForceBodyB(const neV3& force) { JC(this)->forceB = force; }
neV3 neConstraintController::GetControllerTorqueBodyB() { return JC(this)->torqueB; }

// The force on B is always stored, but the torque is recomputed only for a rigid B; for an
// animated B or a world joint the previous torqueB stays.
void neConstraintController::SetControllerForceWithTorqueBodyB(const neV3& force, const neV3& point) {
    TController* c = JC(this);
    c->forceB = force;
    TBodyBase* b = c->ownerJoint ? c->ownerJoint->bodyB : nullptr;
    if (b && b->kind == BodyRigid) c->torqueB = (point - static_cast<TRigidBody*>(b)->state.transform.pos).Cross(force);
}

int32_t neResponseTable::Get(int32_t a, int32_t b) { return T(this)->Get(a, b); }
void neResponseTable::Set(int32_t a, int32_t b, int32_t response) { T(this)->Set(a, b, response); }
// The limit is a constant, the same for every table.
int32_t neResponseTable::GetMaxCollisionID() { return MaxCollisionIDs; }

// ---- Inertia helpers ----------------------------------------------------------------

neV3 neBoxInertiaTensor(const neV3& sizes, float mass) { return neBoxInertiaTensor(sizes.x, sizes.y, sizes.z, mass); }

// All three axes use the largest side c: d = 2c²m/3. Example: sides 1, 2, 3 and mass 6 give c = 3
// and d = 2·9·6/3 = 36 on each axis.
neV3 neBoxInertiaTensor(float width, float height, float depth, float mass) {
    const float c = std::fmax(width, std::fmax(height, depth));
    const float d = 2.0f * c * c * mass * 0.33333334f;
    return neMakeV3(d, d, d);
}

// Solid sphere 0.4·m·r²: diameter 2 and mass 5 give r = 1 and 2 on each axis.
neV3 neSphereInertiaTensor(float diameter, float mass) {
    const float r = diameter * 0.5f;
    const float d = 0.4f * mass * r * r;
    return neMakeV3(d, d, d);
}

// r is half the larger of diameter and height; x and z get h²m/12 + r²m/4 and y gets r²m/2.
// Example: diameter 2, height 1, mass 12 give r = 1, x = z = 1 + 3 = 4, y = 6.
neV3 neCylinderInertiaTensor(float diameter, float height, float mass) {
    const float r = std::fmax(diameter, height) * 0.5f;
    const float xz = height * height * mass * 0.083333336f + r * r * mass * 0.25f;
    return neMakeV3(xz, r * r * mass * 0.5f, xz);
}

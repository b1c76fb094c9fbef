// The physics engine's public interface: the types a caller hands to the
// engine and the handle classes through which it drives the engine's
// objects. A handle is a pointer to an engine record; the classes hold no
// data of their own and no virtual operations.
#pragma once

#include <cstddef>
#include <cstdint>

#include "math/ne_math.h"

// ---- Allocation -------------------------------------------------------------

// Where a world takes all of its storage from (once, at creation).
class neAllocator {
public:
    // A block of `size` bytes, or null. The engine passes flags 0.
    virtual void* Alloc(size_t size, int32_t flags) = 0;
    // Gives a block from Alloc back (null is ignored).
    virtual void Free(void* block) = 0;

protected:
    ~neAllocator() = default;
};

// ---- World set-up -------------------------------------------------------------

// Pool sizes of a world, fixed at its creation. Negative counts are refused.
struct neWorldLimits {
    int32_t rigidBodiesCount = 50;           // rigid-body pool
    int32_t animatedBodiesCount = 50;        // animated-body pool
    int32_t rigidParticleCount = 50;         // rigid-particle pool
    int32_t controllersCount = 50;           // body and joint controllers
    int32_t overlapPairsCount = 1225;        // broad-phase overlap pairs (50 * 49 / 2)
    int32_t geometriesCount = 50;            // geometry pool
    int32_t constraintsCount = 100;          // joint pool
    int32_t constraintSetsCount = 100;       // constraint-set pool
    int32_t reservedCount = 2000;            // not read by the world
    int32_t sensorsCount = 100;              // sensor pool
    int32_t terrainNodesInitialCount = 200;  // initial capacity of the terrain tree's nodes
    int32_t terrainNodesGrowBy = -1;         // growth of that array (-1 doubles it)
};

// Optional timing record of a step.
struct neStepTimes {
    float result;      // measured seconds: this call (mode 1) or the running average
    float cleared[9];  // set to 0 by every step, not otherwise used
    float runningSum;  // sum of the accepted step times (mode other than 1)
    float unused[9];   // not used by the world
    int32_t mode;      // 1: result is this call's time; otherwise the running average
    int32_t count;     // accepted step times (mode other than 1)
};

// ---- Terrain --------------------------------------------------------------------

// One triangle of the terrain mesh (24 bytes; the caller's array and the
// world's copy share this layout).
struct neTerrainTriangle {
    int32_t indices[3] = {-1, -1, -1};  // vertex indices, in winding order
    int32_t materialID = 0;             // material index 0..255 of the surface
    int32_t flag = 0;                   // 0 ordinary; 1 met by boxes only, from above; other values ignored
    int32_t userData = 0;               // carried along with the triangle
};

// The static terrain handed to a world once: world-space vertices and the
// triangles over them. The world copies both arrays.
struct neTerrainMesh {
    neV3* vertices = nullptr;  // x, y, z of each vertex are read
    int32_t vertexCount = 0;
    neTerrainTriangle* triangles = nullptr;
    int32_t triangleCount = 0;
};

// ---- Callbacks ------------------------------------------------------------------
//
// The controller callbacks and the collision callback run inside
// neWorld::Step. Each may read and set anything through the handles, and may
// create, free, detach or deactivate bodies, geometries, sensors,
// controllers and joints, its own body, joint or controller included: the
// step never touches a record once it is given back, and goes on with
// everything that is left, in the same sub-step. What a callback creates or
// activates takes part from the next sub-step at the latest. A callback must
// not step or destroy the world, nor set its terrain. The log callback and
// the break-off callback may only read, and set up the new body of a break.

class neGeometry;

// A contact handed to the collision callback; valid only during the call
// (a body the callback frees is gone from it too).
// A body is an neRigidBody* (type 1) or an neAnimatedBody* (type 2); for a
// terrain contact body B is the terrain (type 0) and geometry B is null.
struct neContactReport {
    void* bodyA;            // the first body of the pair
    void* bodyB;            // the second body, or the terrain
    int32_t typeA;          // 1 rigid, 2 animated
    int32_t typeB;          // 1 rigid, 2 animated, 0 the terrain
    neGeometry* geometryA;  // A's geometry that touched
    neGeometry* geometryB;  // B's geometry (null for the terrain)
    int32_t materialA;      // material index of A's geometry
    int32_t materialB;      // material index of B's geometry (the triangle's for the terrain)
    neV3 localPointA;       // contact point in A's frame
    neV3 localPointB;       // contact point in B's frame
    neV3 worldPointA;       // contact point on A, world
    neV3 worldPointB;       // contact point on B, world
    neV3 relativeVelocity;  // velocity of A minus velocity of B at the contact, world
    neV3 normal;            // unit, from B towards A
};

class neRigidBody;
class neBodyController;

// Receives every engine message (a zero-terminated text ending in "\n").
using neLogCallback = void (*)(char* message);
// Called for contacts whose response asks for the callback.
using neContactCallback = void (*)(neContactReport* report);
// Called when a geometry breaks off: the body (kind 1 rigid, 2 animated),
// the geometry and the new rigid body that now carries it.
using neBreakOffCallback = void (*)(void* body, int32_t bodyKind, neGeometry* geometry, neRigidBody* newBody);

// Replaces the terrain tree as the source of a body's terrain triangles:
// given the body's world box it returns candidate triangle indices, the
// triangles they refer to, the vertices those refer to and both counts. The
// hook keeps the arrays; they stay valid until the stage is done with the body.
// Candidates outside the triangles, and triangles with a negative vertex
// index, are skipped; every other vertex index must lie in the vertex array.
using neTerrainQueryHook = int32_t (*)(const neV3* boxMin, const neV3* boxMax, int32_t** indices,
                                       neTerrainTriangle** triangles, neV3** vertices, int32_t* indexCount,
                                       int32_t* triangleCount);

// The caller's controller object: the world calls OnControllerStep with the
// controller whenever the controller's countdown runs out (what it may do
// then: see Callbacks above).
class neControllerCallback {
public:
    virtual void OnControllerStep(neBodyController* controller) { (void)controller; }

protected:
    ~neControllerCallback() = default;
};

// ---- Handles ----------------------------------------------------------------------

class neWorld;
class neAnimatedBody;
class neSensor;
class neConstraint;
class neResponseTable;

// A collision primitive carried by a body: box, sphere or capsule placed in
// the body's frame.
class neGeometry {
public:
    // Box of full sizes x, y, z.
    void SetBoxSize(float x, float y, float z);
    void SetBoxSize(const neV3& size);
    // False unless a box; else the full sizes.
    bool GetBoxSize(neV3& size);
    // Sphere of the given diameter.
    void SetSphere(float diameter);
    // False unless a sphere; else its diameter.
    bool GetSphere(float& diameter);
    // Capsule along the local Y axis; height is the distance between the
    // centres of its rounded ends.
    void SetCapsule(float diameter, float height);
    // False unless a capsule; else its diameter and height.
    bool GetCapsule(float& diameter, float& height);
    // Placement in the body's frame.
    void SetTransform(neTransform& t);
    neTransform GetTransform();
    // Material index 0..255 into the world's materials.
    void SetMaterialIndex(int32_t index);
    int32_t GetMaterialIndex();
    // The caller's value.
    void SetUserData(uintptr_t userData);
    uintptr_t GetUserData();
    // Breakage parameters (mode, mass, inertia, magnitude, absorption,
    // splitting plane, neighbour radius).
    void SetBreakFlag(int32_t flag);
    int32_t GetBreakFlag();
    void SetBreakMass(float mass);
    float GetBreakMass();
    void SetBreakInertia(const neV3& inertia);
    void SetBreakMagnitude(float magnitude);
    float GetBreakMagnitude();
    void SetBreakAbsorption(float absorption);
    float GetBreakAbsorption();
    void SetBreakPlane(const neV3& plane);
    void SetBreakNeighbourRadius(float radius);
    float GetBreakNeighbourRadius();
};

// A line segment fixed in its body's frame that reports, every sub-step, the
// deepest point at which it pierces another body's box or the terrain.
class neSensor {
public:
    // The segment from `start` along `lineVector`, body frame.
    void SetLineSensor(const neV3& start, const neV3& lineVector);
    void SetUserData(uintptr_t userData);
    uintptr_t GetUserData();
    neV3 GetLinePos();
    neV3 GetLineVector();
    // The segment's direction; zero for a segment shorter than 0.001.
    neV3 GetLineUnitVector();
    // The part of the segment beyond the hit; 0 when nothing was hit in the last sub-step.
    float GetDetectDepth();
    // World normal of the surface hit, facing the segment's start.
    neV3 GetDetectNormal();
    // World point of the hit.
    neV3 GetDetectContactPoint();
    // The body hit, when it is a rigid (animated) body; null otherwise and for the terrain.
    neRigidBody* GetDetectRigidBody();
    neAnimatedBody* GetDetectAnimatedBody();
    // Material index of what was hit.
    int32_t GetDetectMaterial();
};

// A controller of a rigid body: its callback runs on a fixed cadence, and the
// force and torque it holds act on the body in every sub-step.
class neBodyController {
public:
    // The body the controller belongs to.
    neRigidBody* GetRigidBody();
    void SetControllerForce(const neV3& force);
    neV3 GetControllerForce();
    void SetControllerTorque(const neV3& torque);
    neV3 GetControllerTorque();
};

// Responses by the two bodies' collision IDs (0..63): 1 the impulse
// response, 2 the contact callback, 3 both, 0 ignore. ID -1 stands for the
// terrain and selects the other ID's terrain response.
class neResponseTable {
public:
    // The response of a pair; 0 for an ID outside -1..63.
    int32_t Get(int32_t a, int32_t b);
    // Sets the response of a (first) with b (second) only; IDs outside -1..63 are ignored.
    void Set(int32_t a, int32_t b, int32_t response);
    // 64.
    int32_t GetMaxCollisionID();
};

// A dynamic body (also a rigid particle).
class neRigidBody {
public:
    float GetMass();
    // A mass that is zero, negative or not finite is ignored.
    void SetMass(float mass);
    // Body-axes inertia tensor (a singular one keeps the previous inverse).
    void SetInertiaTensor(const neM3& tensor);
    // Diagonal body-axes inertia tensor.
    void SetInertiaTensor(const neV3& diagonal);
    // Mass and inertia from the geometries and their materials' density.
    void UpdateInertiaTensor();
    // Row of the response table, 0..63 (-1: none); other values are refused.
    void SetCollisionID(int32_t id);
    int32_t GetCollisionID();
    void SetUserData(uintptr_t userData);
    uintptr_t GetUserData();
    int32_t GetGeometryCount();
    // Stored as its absolute value; each sub-step scales the velocity by 1 - damping.
    void SetLinearDamping(float damping);
    float GetLinearDamping();
    // Stored as its absolute value; each sub-step scales the angular momentum by 1 - damping.
    void SetAngularDamping(float damping);
    float GetAngularDamping();
    // Threshold of the rest tests (0.2 by default).
    void SetSleepingThreshold(float threshold);
    float GetSleepingThreshold();
    neV3 GetPos();
    // Moves the body and wakes it.
    void SetPos(const neV3& position);
    neM3 GetRotationM3();
    neQuaternion GetRotationQ();
    // Turns the body and wakes it.
    void SetRotation(const neM3& rotation);
    void SetRotation(const neQuaternion& rotation);
    // Rotation and position.
    neTransform GetTransform();
    neV3 GetVelocity();
    // Sets the velocity and wakes the body and the bodies joined to it.
    void SetVelocity(const neV3& velocity);
    neV3 GetAngularVelocity();
    neV3 GetAngularMomentum();
    // Sets the angular momentum and wakes the body and the bodies joined to it.
    void SetAngularMomentum(const neV3& momentum);
    // The same, waking only this body.
    void SetAngularMomentumAlone(const neV3& momentum);
    // Velocity of the point at arm `arm` (a point minus the body's position).
    neV3 GetVelocityAtPoint(const neV3& arm);
    // Force applied every sub-step; wakes the body unless every component is below 1e-6.
    void SetForce(const neV3& force);
    neV3 GetForce();
    // Torque applied every sub-step; the same waking rule.
    void SetTorque(const neV3& torque);
    neV3 GetTorque();
    // Force at a world point: the force and the torque (point - position) x force.
    void SetForceAtPoint(const neV3& force, const neV3& point);
    // velocity += impulse / mass; wakes the body and the bodies joined to it.
    void ApplyImpulse(const neV3& impulse);
    // The impulse at a world point, also turning the body; wakes the body.
    void ApplyImpulse(const neV3& impulse, const neV3& point);
    void EnableGravity(bool on);
    bool IsGravityEnabled();
    // Asleep.
    bool IsIdle();
    // In the world's active list.
    bool IsActive();

    // A new geometry (a unit box) from the world's pool; null when it is empty.
    neGeometry* AddGeometry();
    // False when the geometry is not the body's; else it goes back to the pool.
    bool RemoveGeometry(neGeometry* geometry);
    void BeginIterateGeometry();
    // The next geometry, null at the end.
    neGeometry* GetNextGeometry();
    // Recomputes the bounding box; call after changing geometries or sensors.
    void UpdateBoundingInfo();
    // The geometry becomes a new rigid body of its own (null when it cannot).
    neRigidBody* BreakGeometry(neGeometry* geometry);
    // A new sensor from the world's pool; null when it is empty.
    neSensor* AddSensor();
    // False when the sensor is not the body's; else it goes back to the pool.
    bool DetachSensor(neSensor* sensor);
    void BeginIterateSensor();
    // The next sensor, null at the end.
    neSensor* GetNextSensor();
    // A controller whose callback runs every period + 1 sub-steps (0: every
    // sub-step); null when the controller pool is empty.
    neBodyController* AddController(neControllerCallback* callback, int32_t period);
    // False when the controller is not the body's; else it goes back to the pool.
    bool DetachController(neBodyController* controller);
    void BeginIterateController();
    // The next controller, null at the end.
    neBodyController* GetNextController();
    // Whether the body collides with the bodies joined to it.
    void SetCollideConnected(bool on);
    bool GetCollideConnected();
    // Moves the body into (or out of) the simulation; the neighbour hints
    // where the broad phase places it.
    void Active(bool on, neRigidBody* hint = nullptr);
    void Active(bool on, neAnimatedBody* hint);
};

// A body that the caller places: it has no mass and is not integrated; other
// bodies collide with it as with an immovable object, and it pushes them
// aside when it is moved into them.
class neAnimatedBody {
public:
    neV3 GetPos();
    // Moves the body; its bounding box follows at once.
    void SetPos(const neV3& position);
    neM3 GetRotationM3();
    // The rotation as a unit quaternion with w >= 0.
    neQuaternion GetRotationQ();
    // Turns the body; its bounding box follows at the next sub-step.
    void SetRotation(const neM3& rotation);
    void SetRotation(const neQuaternion& rotation);
    // Rotation and position.
    neTransform GetTransform();
    // Row of the response table, 0..63 (-1: none); other values are refused.
    void SetCollisionID(int32_t id);
    int32_t GetCollisionID();
    void SetUserData(uintptr_t userData);
    uintptr_t GetUserData();
    int32_t GetGeometryCount();
    // A new geometry (a unit box) from the world's pool; null when it is empty.
    neGeometry* AddGeometry();
    // False when the geometry is not the body's; else it goes back to the pool.
    bool RemoveGeometry(neGeometry* geometry);
    void BeginIterateGeometry();
    // The next geometry, null at the end.
    neGeometry* GetNextGeometry();
    // Recomputes the bounding box; call after changing geometries or sensors.
    void UpdateBoundingInfo();
    // The geometry becomes a new rigid body of its own (null when it cannot).
    neRigidBody* BreakGeometry(neGeometry* geometry);
    // A new sensor from the world's pool; null when it is empty.
    neSensor* AddSensor();
    // False when the sensor is not the body's; else it goes back to the pool.
    bool DetachSensor(neSensor* sensor);
    void BeginIterateSensor();
    // The next sensor, null at the end.
    neSensor* GetNextSensor();
    // Whether the body collides with the bodies joined to it.
    void SetCollideConnected(bool on);
    bool GetCollideConnected();
    // Moves the body into (or out of) the simulation; the neighbour hints
    // where the broad phase places it.
    void Active(bool on, neRigidBody* hint = nullptr);
    void Active(bool on, neAnimatedBody* hint);
    // In the world's active list.
    bool IsActive();
};

// A controller of a joint: its callback (which receives the controller as
// an neBodyController, the same record) runs on a fixed cadence, and the
// forces and torques it holds act on body A and on a rigid body B in every
// sub-step. The torque on A is set through neBodyController::SetControllerTorque.
class neConstraintController {
public:
    neV3 GetControllerForce();
    void SetControllerForce(const neV3& force);
    neV3 GetControllerTorque();
    neV3 GetControllerForceBodyB();
    void SetControllerForceBodyB(const neV3& force);
    neV3 GetControllerTorqueBodyB();
    // The force on body B applied at a world point: when B is a rigid body
    // the torque on B becomes (point - B's position) x force.
    void SetControllerForceWithTorqueBodyB(const neV3& force, const neV3& point);
};

// A joint between rigid body A and body B (rigid, animated, or none: the
// world), placed by a frame on each body. A ball joint holds the frames'
// origins together; a hinge holds two points along the frames' Y axes,
// jointLength apart, so that the bodies turn only about that axis. The
// frames, type and length take effect at the first Enable.
class neConstraint {
public:
    enum : int32_t {
        BALL = 0,   // one anchor point, free to turn about it
        HINGE = 2,  // two anchor points along the frames' Y axes
    };
    // BALL or HINGE; other values change nothing.
    void SetType(int32_t type);
    int32_t GetType();
    neRigidBody* GetRigidBodyA();
    // Body B when it is a rigid (animated) body, else null.
    neRigidBody* GetRigidBodyB();
    neAnimatedBody* GetAnimatedBodyB();
    // The joint frame in A's frame; in B's frame, or in the world without body B.
    void SetFrameA(const neTransform& frame);
    void SetFrameB(const neTransform& frame);
    // Both frames from one world frame, at the bodies' current poses.
    void SetWorldFrame(const neTransform& frame);
    neTransform GetWorldFrameA();
    neTransform GetWorldFrameB();
    // The distance between a hinge's two anchor points (1 by default).
    void SetJointLength(float length);
    float GetJointLength();
    // The first enable places the joint and its bodies in a constraint set;
    // when the world has no free set the joint stays disabled (reported).
    void Enable(bool on);
    bool IsEnabled();
    // Torque per unit of relative angular velocity against the bodies' turning.
    void SetDamping(float damping);
    float GetDamping();
    // The time step asked of the solver; 0.001 while none is set.
    void SetTimeStep(float seconds);
    float GetTimeStep();
    // Solver iterations for the joint's group (-1: the solver's default).
    void SetIterationCount(int32_t count);
    int32_t GetIterationCount();
    // The angle limit (radians): a hinge turns within lower..upper, read on
    // (-pi, pi] unless lower is above 0 (then on [0, 2pi)); a ball joint swings
    // within lower..upper.
    void EnableLimit(bool on);
    bool IsLimitEnabled();
    void SetLowerLimit(float radians);
    float GetLowerLimit();
    void SetUpperLimit(float radians);
    float GetUpperLimit();
    // A ball joint's twist about its X axis stays within -lower..lower.
    void EnableTwistLimit(bool on);
    bool IsTwistLimitEnabled();
    void SetTwistLowerLimit(float radians);
    float GetTwistLowerLimit();
    // Kept for the caller; no step reads it.
    void SetTwistUpperLimit(float radians);
    float GetTwistUpperLimit();
    // A hinge motor drives A's turning relative to B about the hinge axis
    // towards the target speed (rad/s) with at most the given torque.
    void EnableMotor(bool on);
    bool IsMotorEnabled();
    // The largest torque is stored as its magnitude.
    void SetMotor(int32_t mode, float targetSpeed, float maxTorque);
    void GetMotor(int32_t& mode, float& targetSpeed, float& maxTorque);
    // A controller whose callback runs every period + 1 sub-steps; null for a
    // null callback or when the controller pool is empty.
    neConstraintController* AddController(neControllerCallback* callback, int32_t period);
    // False when the controller is not the joint's; else it goes back to the pool.
    bool DetachController(neConstraintController* controller);
    void BeginIterateController();
    // The next controller, null at the end.
    neConstraintController* GetNextController();
};

// The physics world: owns every body, geometry, sensor, controller and
// joint in pools sized at its creation.
class neWorld {
public:
    // A world on the heap; null when a limit is negative or an allocation
    // fails. The allocator (null: the heap) serves all of its pools.
    static neWorld* CreateWorld(const neWorldLimits* limits, neAllocator* allocator = nullptr,
                                const neV3* gravity = nullptr);
    // Frees the world and everything in it; null is ignored.
    static void DestroyWorld(neWorld* world);
    void SetGravity(const neV3& gravity);
    neV3 GetGravity();
    // A new rigid body (particle); null with a message when the pool is empty.
    neRigidBody* CreateRigidBody();
    neRigidBody* CreateRigidParticle();
    // A new animated body; null when the pool is empty.
    neAnimatedBody* CreateAnimatedBody();
    void FreeRigidBody(neRigidBody* body);
    void FreeAnimatedBody(neAnimatedBody* body);
    neResponseTable* GetCollisionTable();
    // Friction and restitution of material 0..255 (false outside).
    bool SetMaterial(int32_t index, float friction, float restitution);
    bool GetMaterial(int32_t index, float& friction, float& restitution);
    // Advances the world by `seconds` in `subSteps` equal sub-steps.
    void Step(float seconds, int32_t subSteps = 1, neStepTimes* times = nullptr);
    // Copies the terrain mesh and builds its quadtree (once per world).
    void SetTerrain(neTerrainMesh* mesh);
    // A joint between two bodies; null when a body is null, both are the
    // same body, or the joint pool is empty.
    neConstraint* CreateJoint(neRigidBody* bodyA, neRigidBody* bodyB);
    neConstraint* CreateJoint(neRigidBody* bodyA, neAnimatedBody* bodyB);
    // A joint between a body and the world (body B none).
    neConstraint* CreateJoint(neRigidBody* bodyA);
    // Unlinks the joint from its bodies and its set and frees it with its
    // controllers; a joint that is not in use is only reported.
    void FreeJoint(neConstraint* joint);
    // Returns the previous callback.
    neContactCallback SetCollisionCallback(neContactCallback callback);
    neContactCallback GetCollisionCallback();
    void SetBreakOffCallback(neBreakOffCallback callback);
    neBreakOffCallback GetBreakOffCallback();
    // A hook that replaces the terrain tree as the source of terrain triangles.
    void SetTerrainQueryHook(neTerrainQueryHook hook);
    neTerrainQueryHook GetTerrainQueryHook();
    // Returns the previous callback.
    neLogCallback SetLogOutputCallback(neLogCallback callback);
    neLogCallback GetLogOutputCallback();
    // Messages reach the callback once the level is 1 or more.
    void SetLogOutputLevel(int32_t level);
    // The limits given at creation.
    neWorldLimits GetStartSizeInfo();
    // Records in use per pool, in the order of neWorldLimits (field 8 is
    // 2000, field 10 the terrain nodes, field 11 the creation value).
    neWorldLimits GetCurrentSizeInfo();
    // Bytes held by the world's pools and arrays.
    void GetMemoryAllocated(int32_t& bytes);
};

// Diagonals of body-frame inertia tensors.
// A box of the given sizes: 2 c^2 mass / 3 on every axis, c the largest size.
neV3 neBoxInertiaTensor(const neV3& sizes, float mass);
neV3 neBoxInertiaTensor(float width, float height, float depth, float mass);
// A sphere: 0.4 mass (diameter / 2)^2 on every axis.
neV3 neSphereInertiaTensor(float diameter, float mass);
// A cylinder along y: x and z = height^2 mass / 12 + r^2 mass / 4, y = r^2 mass / 2,
// r half of the larger of diameter and height.
neV3 neCylinderInertiaTensor(float diameter, float height, float mass);

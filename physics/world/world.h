// TWorld: the physics world. It owns every record the engine uses, all
// allocated at creation from its limits: pools of bodies, geometries,
// sensors, controllers, joints, constraint sets and stacking records, and a
// few growable arrays. Running out of a pool is reported through the log
// callback and the operation returns no object.
#pragma once

#include <cstdint>

#include "ne_physics.h"
#include "physics/collision/broad_phase.h"
#include "physics/collision/convex.h"
#include "physics/collision/sensor.h"
#include "physics/collision/terrain_tree.h"
#include "physics/core/pool.h"
#include "physics/core/step_timer.h"
#include "physics/solver/constraint_set.h"
#include "physics/solver/joint.h"
#include "physics/solver/stacking.h"
#include "physics/world/animated_body.h"
#include "physics/world/controller.h"
#include "physics/world/response_table.h"
#include "physics/world/rigid_body.h"

struct TContactRecord;

// The one buffer every engine message is formatted into before it goes to
// the log callback.
constexpr int EngineMessageSize = 256;
extern char g_engineMessage[EngineMessageSize];

struct TWorld : public neWorld {
    neWorldLimits limits;                  // the caller's limits
    neStepTimes* stepTimes;                // the caller's timing record during Step, else null
    TPerformanceTimer* timer;              // the step timer
    neV3 gravity;                          // gravity acceleration
    neV3 gravityDirection;                 // gravity normalised; zero without gravity
    int32_t stepCount;                     // Step calls so far; slot (stepCount mod 10) of the histories
    float subStepTime;                     // seconds of one sub-step of the current Step
    float restThreshold;                   // energy threshold of the rest tests (1.0)
    TPool<TConstraintSet> constraintSets;  // used list = the active sets
    TPool<TConstraint> joints;
    TPool<TController> controllers;  // body and joint controllers
    TPool<TStackElement> stackingBuffer;
    TPool<TStackIsland> islandPool;  // used list = the islands in use
    TStackIsland groundIsland;       // bodies resting on static geometry
    TPool<TSensor> sensors;
    TPool<TConvex> geometries;
    TGrowableArray<TConstraintSet*> gatheredSets;   // 1000, growth 100
    TGrowableArray<TStackIsland*> islandQueue;      // 1000, growth 100
    TGrowableArray<TStackIsland*> restlessIslands;  // upkeep: islands with a body awake or pushed
    TGrowableArray<TStackElement*> rebuildList;     // island rebuild scratch
    int32_t logLevel;                               // messages of a level <= logLevel reach the callback
    int32_t solverPass;                             // the solver's pass
    TGrowableArray<TContactRecord> jointRows;       // joint rows of the solver
    TGrowableArray<TContactRecord> contactRows;     // contact rows of the solver
    TConstraintSet defaultConstraintSet;            // the set of stacked bodies without one
    neMaterial materials[MaxMaterials];
    neAllocator* allocator;  // the caller's allocator or defaultAllocator
    TDefaultAllocator defaultAllocator;
    int32_t rigidBodyCapacity;     // limits.rigidBodiesCount
    int32_t animatedBodyCapacity;  // limits.animatedBodiesCount
    int32_t particleCapacity;      // limits.rigidParticleCount
    TPool<TRigidBody> rigidBodies;
    TPool<TAnimatedBody> animatedBodies;
    TPool<TRigidBody> particles;  // TRigidBody records with the particle flag
    TBodyList<TRigidBody> activeRigidBodies, inactiveRigidBodies;
    TBodyList<TAnimatedBody> activeAnimatedBodies, inactiveAnimatedBodies;
    TBodyList<TRigidBody> activeParticles, inactiveParticles;
    TBroadPhase broadPhase;    // sorted box end points and overlapping pairs
    TTerrainTree terrainTree;  // the terrain mesh and its quadtree
    TResponseTable responseTable;
    TGrowableArray<TTerrainNode*> terrainLeafList;    // terrain stage scratch, 100, growth 100
    TGrowableArray<int32_t> terrainCandidates;        // terrain stage scratch, 200, growth 200
    TGrowableArray<uint32_t> terrainGatherMarks;      // terrain stage scratch: per tree triangle, the last gather
                                                      // that took it; sized to the tree's triangles at first use
    uint32_t terrainGatherCount;                      // gathers so far; a mark equal to it means "already taken"
    TConvex terrainList;                              // the terrain as one triangle-list primitive in the terrain stage
    TGrowableArray<neTerrainTriangle> hookTriangles;  // views of a query hook's triangles (never owned); the
                                                      // hook's usable candidates go to terrainCandidates
    TAnimatedBody staticBody;                         // terrain and static geometry as a contact partner (ID -1)
    neContactCallback contactCallback;
    neLogCallback logCallback;
    neBreakOffCallback breakageCallback;
    neTerrainQueryHook terrainQueryHook;
    int32_t lowEnergyCount;        // bodies that stayed idle in this sub-step
    int32_t jointRowDropReported;  // a joint row found no room and was reported
    // Cursors of the step's walks that call the caller's code: the record
    // the walk goes on with. Whatever gives a record back or unlinks it
    // while it is a cursor moves the cursor on first, so a callback may free
    // or detach any record and the walk never follows one that is gone.
    TController* controllerWalkNext;  // the controllers of one body or one joint
    TConstraint* jointWalkNext;       // the joints of one constraint set
    TConstraintSet* setWalkNext;      // the active constraint sets

    // A world on the heap built from the limits, the allocator (null: the
    // world's own) and the gravity (null: none); null when a limit is
    // negative or an allocation fails.
    static TWorld* Create(const neWorldLimits& limits, neAllocator* alloc, const neV3* gravity);
    // Frees every body and every block, then the world.
    static void Destroy(TWorld* world);

    TWorld();
    ~TWorld();
    TWorld(const TWorld&) = delete;
    TWorld& operator=(const TWorld&) = delete;

    void SetGravity(const neV3& g);
    neContactCallback SetCollisionCallback(neContactCallback cb);
    neLogCallback SetLogOutputCallback(neLogCallback cb);
    void SetLogOutputLevel(int32_t level) { logLevel = level; }
    // Hands g_engineMessage to the log callback when level <= logLevel.
    void LogOutput(int32_t level);
    // False for an index outside 0..255.
    bool SetMaterial(int32_t index, float friction, float restitution, float density);
    bool GetMaterial(int32_t index, float& friction, float& restitution, float& density) const;
    // particle 0: a rigid body; 1: a rigid particle. Null with a message when
    // the pool is exhausted.
    TRigidBody* CreateRigidBody(int32_t particle);
    // Null when the pool is exhausted.
    TAnimatedBody* CreateAnimatedBody();
    // Frees a body of this world; an invalid or already freed one only
    // gets the "Trying to Free invalid ..." message.
    void FreeBody(TBodyBase* body);
    void FreeAllBodies();
    // Bytes held by the world's pools and arrays.
    void GetMemoryAllocated(int32_t& bytes) const;
    // A new active constraint set, or null.
    TConstraintSet* NewConstraintSet();
    // Gives an active set back to the pool (the default set never).
    void GiveBackConstraintSet(TConstraintSet* set);
    // After a joint or a body left the set: a set that no joint ties any
    // more lets its bodies go and goes back to the pool.
    void ReleaseJointlessSet(TConstraintSet* set);
    // Gives a body's or a joint's controllers back to the pool; the list is
    // left empty.
    void GiveControllers(TController*& list);

    // A new stack island holding `element` when given.
    TStackIsland* NewStackIsland(TStackElement* element);

    // Advances the world by `seconds` in `subSteps` equal sub-steps.
    // Returns stepCount after the call.
    int32_t Step(float seconds, int32_t subSteps, neStepTimes* times);

    // The step's phases as separate operations.
    void UpdateAllAABBs();
    void ResetAnimatedSensors();
    void ClearForceAccumulators();
    void PrepareRigidBodies();
    void PrepareParticles();
    void ClearIslandQueuedFlags();
    void AdvanceRigidBodies();
    void AdvanceParticles();

    // Formats a message into g_engineMessage and delivers it at level 1.
    void Report(const char* message);

private:
    bool Initialise(const neWorldLimits& limits, neAllocator* alloc, const neV3* gravity);
};

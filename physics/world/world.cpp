/*
 * Builds, owns and tears down a physics world. Create checks the limits, constructs the world with
 * defaults and calls Initialise, which sizes every pool and growable array through the chosen
 * allocator; any failure deletes the world. Bodies, constraint sets, controllers and stack islands
 * are taken from and given back to fixed-capacity pools. Rigid bodies and particles also sit in
 * active or inactive lists. Body IDs are laid out as rigid bodies first, then animated bodies,
 * then particles. Log text goes through one shared message buffer that Report fills and LogOutput
 * hands to the log callback.
 */
#include "physics/world/world.h"

#include <initializer_list>
#include <climits>
#include <cstdio>
#include <new>

#include "physics/solver/contact_record.h"
#include "physics/solver/impulse_solver.h"

// Shared by every world: Report writes here and LogOutput passes this same buffer to the log
// callback.
char g_engineMessage[EngineMessageSize];

namespace {

// Rejects negative counts and a terrain grow step below -1, so -1 itself passes.
bool LimitsValid(const neWorldLimits& l) {
    const int32_t counts[] = {l.rigidBodiesCount,        l.animatedBodiesCount, l.rigidParticleCount,
                              l.controllersCount,        l.overlapPairsCount,   l.geometriesCount,
                              l.constraintsCount,        l.constraintSetsCount, l.sensorsCount,
                              l.terrainNodesInitialCount};
    for (int32_t c : counts)
        if (c < 0) return false;
    if (l.terrainNodesGrowBy < -1) return false;
    // Every body (and the islands beyond them) is numbered with an int32.
    int64_t bodies = int64_t(l.rigidBodiesCount) + l.animatedBodiesCount + l.rigidParticleCount;
    // The sum is taken in int64 so large counts cannot wrap before the test. The extra 100 matches
    // the island pool, sized stacked + 100. For example, 1000 rigid, 10 animated and 500 particles
    // give 1610, which passes.
    return bodies + 100 <= INT32_MAX;
}

}  // namespace

// Sets defaults only and allocates nothing; pools and arrays are sized later by Initialise.
TWorld::TWorld()
    : stepTimes(nullptr),
      timer(nullptr),
      gravity(neMakeV3(0.0f, 0.0f, 0.0f)),
      gravityDirection(neMakeV3(0.0f, 0.0f, 0.0f)),
      stepCount(0),
      subStepTime(0.0f),
      restThreshold(1.0f),
      groundIsland(),
      logLevel(0),
      solverPass(0),
      defaultConstraintSet(),
      allocator(&defaultAllocator),
      rigidBodyCapacity(0),
      animatedBodyCapacity(0),
      particleCapacity(0),
      staticBody(),
      contactCallback(nullptr),
      logCallback(nullptr),
      breakageCallback(nullptr),
      terrainQueryHook(nullptr),
      lowEnergyCount(0),
      jointRowDropReported(0),
      controllerWalkNext(nullptr),
      jointWalkNext(nullptr),
      setWalkNext(nullptr) {
    defaultConstraintSet.Clear();
    defaultConstraintSet.next = defaultConstraintSet.prev = nullptr;
    defaultConstraintSet.inUse = 0;
    staticBody.Reset();
    staticBody.next = staticBody.prev = nullptr;
    staticBody.inUse = 0;
    // Every material slot starts as friction 0.5, restitution 0.4 and density 1 until SetMaterial
    // replaces it.
    for (neMaterial& m : materials) m = neMaterial{0.5f, 0.4f, 1.0f};
}

// Returns null for invalid limits, a failed allocation or a failed Initialise.
TWorld* TWorld::Create(const neWorldLimits& limits, neAllocator* alloc, const neV3* gravity) {
    if (!LimitsValid(limits)) return nullptr;
    // nothrow new makes an allocation failure return null instead of throwing.
    TWorld* w = new (std::nothrow) TWorld();
    if (!w) return nullptr;
    if (!w->Initialise(limits, alloc, gravity)) {
        // A half-initialised world is deleted, so the destructor hands back whatever was reserved.
        delete w;
        return nullptr;
    }
    return w;
}

void TWorld::Destroy(TWorld* world) { delete world; }

// The reservations are chained with ok &&, so the first failure skips the reservations after it.
// The plain field assignments between them still run.
bool TWorld::Initialise(const neWorldLimits& l, neAllocator* alloc, const neV3* g) {
    limits = l;
    allocator = alloc ? alloc : &defaultAllocator;

    // A null gravity pointer gives zero gravity.
    SetGravity(g ? *g : neMakeV3(0.0f, 0.0f, 0.0f));
    rigidBodyCapacity = limits.rigidBodiesCount;
    animatedBodyCapacity = limits.animatedBodiesCount;
    particleCapacity = limits.rigidParticleCount;
    bool ok = true;
    ok = ok && rigidBodies.Initialise(rigidBodyCapacity, allocator, [](TRigidBody* b) { b->Reset(); });
    ok = ok && animatedBodies.Initialise(animatedBodyCapacity, allocator, [](TAnimatedBody* b) { b->Reset(); });
    ok = ok && particles.Initialise(particleCapacity, allocator, [](TRigidBody* b) { b->Reset(); });
    // The broad phase, over all three axes.
    ok = ok && broadPhase.Initialise(this, 7);
    stepCount = 0;
    // The ground island is built in place rather than taken from the pool; ground = 1 marks it as
    // the world's ground island.
    groundIsland = TStackIsland{};
    groundIsland.world = this;
    groundIsland.ground = 1;
    staticBody.transform.SetIdentity();

    stepTimes = nullptr;
    ok = ok && terrainLeafList.Reserve(100, allocator, 100);
    ok = ok && terrainCandidates.Reserve(200, allocator, 200);
    terrainGatherCount = 0;

    // Only rigid bodies and particles get stacking elements, one each; animated bodies take no
    // part in stacks.
    const int32_t stacked = limits.rigidBodiesCount + limits.rigidParticleCount;
    ok = ok && joints.Initialise(limits.constraintsCount, allocator, [](TConstraint* c) { c->Clear(); });
    ok = ok && constraintSets.Initialise(limits.constraintSetsCount, allocator, [](TConstraintSet* s) { s->Clear(); });
    ok = ok && stackingBuffer.Initialise(stacked, allocator, [](TStackElement* e) { *e = TStackElement{}; });
    ok = ok && islandPool.Initialise(stacked + 100, allocator, [](TStackIsland* i) { *i = TStackIsland{}; });
    ok = ok && controllers.Initialise(limits.controllersCount, allocator, [](TController* c) { c->Clear(); });
    ok = ok && sensors.Initialise(limits.sensorsCount, allocator, [](TSensor* s) { s->Clear(); });
    ok = ok && geometries.Initialise(limits.geometriesCount, allocator, [](TConvex* g) {
        g->next = g->prev = nullptr;
        g->inUse = 0;
    });

    ok = ok && gatheredSets.Reserve(1000, allocator, 100);
    ok = ok && islandQueue.Reserve(1000, allocator, 100);
    ok = ok && restlessIslands.Reserve(100, allocator, 100);
    ok = ok && rebuildList.Reserve(100, allocator, 100);
    ok = ok && ReserveSolverRows(*this);

    contactCallback = nullptr;
    logCallback = nullptr;
    breakageCallback = nullptr;
    terrainQueryHook = nullptr;
    logLevel = 0;
    staticBody.moved = 0;
    staticBody.world = this;
    staticBody.bodyID = -1;
    staticBody.active = 1;
    restThreshold = 1.0f;

    // The timer is created even after an earlier failure, and a missing timer fails Initialise
    // whatever ok says.
    timer = TPerformanceTimer::Create();
    if (!timer) return false;
    timer->Calibrate();
    return ok;
}

// Bodies are freed first, while the pools they return to still exist. After that, each array and
// pool gives its memory back through allocator.
TWorld::~TWorld() {
    FreeAllBodies();
    delete timer;
    timer = nullptr;
    // Every block goes back through `allocator` while it still exists.
    terrainCandidates.Free();
    terrainGatherMarks.Free();
    terrainLeafList.Free();
    broadPhase.Destroy();
    particles.Destroy();
    animatedBodies.Destroy();
    rigidBodies.Destroy();
    contactRows.Free();
    jointRows.Free();
    islandQueue.Free();
    restlessIslands.Free();
    rebuildList.Free();
    gatheredSets.Free();
    geometries.Destroy();
    sensors.Destroy();
    islandPool.Destroy();
    stackingBuffer.Destroy();
    controllers.Destroy();
    joints.Destroy();
    constraintSets.Destroy();
}

// gravityDirection keeps a normalised copy, so code that needs only the direction reads it without
// normalising again.
void TWorld::SetGravity(const neV3& g) {
    gravity = g;
    gravityDirection = g;
    gravityDirection.Normalize();
}

// Returns the previous callback so the caller can restore it later.
neContactCallback TWorld::SetCollisionCallback(neContactCallback cb) {
    neContactCallback old = contactCallback;
    contactCallback = cb;
    return old;
}

neLogCallback TWorld::SetLogOutputCallback(neLogCallback cb) {
    neLogCallback old = logCallback;
    logCallback = cb;
    return old;
}

// logLevel starts at 0, so Report's level-1 messages reach the callback only after logLevel is
// raised to 1 or more.
void TWorld::LogOutput(int32_t level) {
    if (logCallback && level <= logLevel) logCallback(g_engineMessage);
}

void TWorld::Report(const char* message) {
    // "%s" keeps any percent signs in message from being read as format codes, and snprintf cuts
    // long text to fit the buffer.
    std::snprintf(g_engineMessage, sizeof(g_engineMessage), "%s", message);
    LogOutput(1);
}

// An index outside [0, MaxMaterials) returns false and leaves the table unchanged.
bool TWorld::SetMaterial(int32_t index, float friction, float restitution, float density) {
    if (index < 0 || index >= MaxMaterials) return false;
    materials[index] = neMaterial{friction, restitution, density};
    return true;
}

bool TWorld::GetMaterial(int32_t index, float& friction, float& restitution, float& density) const {
    if (index < 0 || index >= MaxMaterials) return false;
    friction = materials[index].friction;
    restitution = materials[index].restitution;
    density = materials[index].density;
    return true;
}

// Only particle == 1 makes a particle; any other value makes a rigid body.
TRigidBody* TWorld::CreateRigidBody(int32_t particle) {
    const bool isParticle = particle == 1;
    TPool<TRigidBody>& pool = isParticle ? particles : rigidBodies;
    TRigidBody* b = pool.Take();
    if (!b) {
        Report(isParticle ? "Run out of RigidBodies. Increase 'rigidParticleCount'.\n"
                          : "Run out of RigidBodies. Increase 'rigidBodiesCount'.\n");
        return nullptr;
    }
    b->Reset();
    b->inUse = 1;
    (isParticle ? activeParticles : activeRigidBodies).Append(b);
    b->particle = isParticle ? 1 : 0;
    // Particle IDs follow all rigid and animated IDs. For example, with 10 rigid and 5 animated
    // slots, particle pool index 2 gets ID 17.
    b->bodyID = isParticle ? rigidBodyCapacity + animatedBodyCapacity + pool.IndexOf(b) : pool.IndexOf(b);
    b->geometryCount = 0;
    b->bounding.Reset();
    b->world = this;
    return b;
}

// Unlike CreateRigidBody, this reports nothing when the pool is empty.
TAnimatedBody* TWorld::CreateAnimatedBody() {
    TAnimatedBody* b = animatedBodies.Take();
    if (!b) return nullptr;
    b->Reset();
    b->inUse = 1;
    b->moved = 0;
    activeAnimatedBodies.Append(b);
    b->bodyID = rigidBodyCapacity + animatedBodies.IndexOf(b);
    b->geometryCount = 0;
    b->bounding.Reset();
    b->world = this;
    b->transform.SetIdentity();
    return b;
}

// Null is ignored. A rigid body must be owned by its pool, be in use, and have a particle flag
// that matches that pool, or it is reported and left untouched. Release runs before the body
// leaves its active or inactive list, and the pool gets the body last.
void TWorld::FreeBody(TBodyBase* body) {
    if (!body) return;
    if (body->kind == BodyRigid) {
        auto* b = static_cast<TRigidBody*>(body);
        // A body owned by neither pool is classed by its particle flag. The Owns check below then
        // rejects it.
        const bool isParticle = particles.Owns(b) || (!rigidBodies.Owns(b) && b->particle == 1);
        TPool<TRigidBody>& pool = isParticle ? particles : rigidBodies;
        if (!pool.Owns(b) || b->inUse != 1 || b->particle != (isParticle ? 1 : 0)) {
            Report(isParticle ? "Trying to Free invalid RigidParticle.\n" : "Trying to Free invalid RigidBody.\n");
            return;
        }
        b->Release();
        if (isParticle)
            (b->active ? activeParticles : inactiveParticles).Remove(b);
        else
            (b->active ? activeRigidBodies : inactiveRigidBodies).Remove(b);
        pool.Give(b);
    } else {
        auto* b = static_cast<TAnimatedBody*>(body);
        if (!animatedBodies.Owns(b) || b->inUse != 1) {
            Report("Trying to Free invalid AnimatedBody.\n");
            return;
        }
        b->DetachFromConstraintSet();
        (b->active ? activeAnimatedBodies : inactiveAnimatedBodies).Remove(b);
        animatedBodies.Give(b);
    }
}

// Each list is emptied by taking its head until nothing is left. The Clear calls then reset the
// list headers.
void TWorld::FreeAllBodies() {
    auto freeRigid = [](TBodyList<TRigidBody>& list, TPool<TRigidBody>& pool) {
        while (TRigidBody* b = list.head) {
            b->Release();
            list.Remove(b);
            pool.Give(b);
        }
    };
    freeRigid(activeRigidBodies, rigidBodies);
    freeRigid(inactiveRigidBodies, rigidBodies);
    freeRigid(activeParticles, particles);
    freeRigid(inactiveParticles, particles);
    for (TBodyList<TAnimatedBody>* list : {&activeAnimatedBodies, &inactiveAnimatedBodies}) {
        while (TAnimatedBody* b = list->head) {
            b->DetachFromConstraintSet();
            list->Remove(b);
            animatedBodies.Give(b);
        }
    }
    activeRigidBodies.Clear();
    inactiveRigidBodies.Clear();
    activeParticles.Clear();
    inactiveParticles.Clear();
    activeAnimatedBodies.Clear();
    inactiveAnimatedBodies.Clear();
}

void TWorld::GetMemoryAllocated(int32_t& bytes) const {
    size_t sum = rigidBodies.Bytes() + animatedBodies.Bytes() + particles.Bytes() + terrainLeafList.Bytes() +
                 terrainCandidates.Bytes() + terrainGatherMarks.Bytes() + constraintSets.Bytes() + joints.Bytes() +
                 controllers.Bytes() + stackingBuffer.Bytes() + islandPool.Bytes() + sensors.Bytes() +
                 geometries.Bytes() + gatheredSets.Bytes() + islandQueue.Bytes() + restlessIslands.Bytes() +
                 rebuildList.Bytes() + jointRows.Bytes() + contactRows.Bytes() + broadPhase.Bytes() +
                 terrainTree.Bytes();
    // Sizes above INT32_MAX are reported as INT32_MAX instead of wrapping.
    bytes = sum > size_t(INT32_MAX) ? INT32_MAX : int32_t(sum);
}

// Returns null when the constraint-set pool is empty.
TConstraintSet* TWorld::NewConstraintSet() {
    TConstraintSet* s = constraintSets.TakeUsed();
    if (!s) return nullptr;
    s->Clear();
    return s;
}

// The default set and sets not in use are ignored.
void TWorld::GiveBackConstraintSet(TConstraintSet* set) {
    if (!set || set == &defaultConstraintSet || !set->inUse) return;
    // If an ongoing set walk would visit this set next, the walk skips to the set after it, so it
    // never follows a set that has been given back.
    if (setWalkNext == set) setWalkNext = set->next;
    constraintSets.GiveUsed(set);
}

// Only sets with no joints are dissolved.
void TWorld::ReleaseJointlessSet(TConstraintSet* set) {
    if (!set || set == &defaultConstraintSet || !set->inUse || set->firstJoint) return;
    // Bodies that no joint ties are no group: left in the set they would
    // still skip each other's contacts and sleep only together.
    while (TBodyNode* node = set->firstBody) {
        set->RemoveBody(node);
        // Each body's owner stops pointing at the set before the set goes back to the pool.
        if (node->owner) node->owner->constraintSet = nullptr;
    }
    GiveBackConstraintSet(set);
}

// If the pending controller walk's next controller is in this chain, the walk is ended by clearing
// controllerWalkNext. The whole chain then returns to the pool, and the caller's pointer is set to
// null.
void TWorld::GiveControllers(TController*& list) {
    for (TController* c = list; c && controllerWalkNext; c = c->next)
        if (c == controllerWalkNext) controllerWalkNext = nullptr;  // the walk of this list ends
    controllers.GiveChain(list);
    list = nullptr;
}

// Returns null when the island pool is empty. A given element becomes the island's only member,
// and its old chain links are dropped. New islands are never the ground island.
TStackIsland* TWorld::NewStackIsland(TStackElement* element) {
    TStackIsland* island = islandPool.TakeUsed();
    if (!island) return nullptr;
    island->world = this;
    island->first = island->last = nullptr;
    island->count = 0;
    island->ground = island->allResting = island->queued = 0;
    if (element) {
        element->next = element->prev = nullptr;
        island->first = island->last = element;
        island->count = 1;
        element->island = island;
    }
    return island;
}

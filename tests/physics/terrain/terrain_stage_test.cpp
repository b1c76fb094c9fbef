// The terrain stage: which bodies meet the terrain in a sub-step, which
// triangles they meet, and how the response table answers a contact.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "physics/world/terrain_stage.h"
#include "physics/world/world.h"
#include "tests/physics/physics_test_support.h"

namespace {

struct WorldDeleter {
    void operator()(TWorld* w) const { TWorld::Destroy(w); }
};

// Each test gets a fresh world with room for four bodies and a flat 16 x 16 grid at y = 0 of
// material 5. SetUp asserts that the terrain tree was built, so every test runs against a built
// tree.
class TerrainStage : public ::testing::Test {
protected:
    void SetUp() override {
        neWorldLimits limits = physics_test::BodyLimits(4, 0, 0);
        world.reset(TWorld::Create(limits, nullptr, nullptr));
        ASSERT_TRUE(world);
        // 16 x 16 unit cells at y = 0, material 5.
        physics_test::TerrainMesh grid = physics_test::GridMesh(
            16, 1.0f, [](float, float) { return 0.0f; }, 5);
        world->broadPhase.SetTerrain(grid.Describe());
        ASSERT_TRUE(world->terrainTree.IsBuilt());
    }

    // A unit box at `pos` with a sensor from its centre 2 down.
    TRigidBody* Box(const neV3& pos) {
        // Each call replaces the fixture's `sensor` with the new box's sensor. Its line runs 2
        // down from the centre, so a centre at y = 0.4 reads a depth of 2 - 0.4 = 1.6, and one at
        // 0.45 reads 1.55.
        TRigidBody* b = world->CreateRigidBody(0);
        b->AddGeometry();
        sensor = b->AddSensor();
        reinterpret_cast<neSensor*>(sensor)->SetLineSensor(neMakeV3(0, 0, 0), neMakeV3(0, -2, 0));
        // The bounds are taken after both the geometry and the sensor are added.
        b->UpdateBoundingInfo();
        b->state.transform.pos = pos;
        return b;
    }

    // The stage as the step runs it: bounds first.
    void RunStage() {
        // The stage finds the triangles under a body from its bounding box. Refreshing every
        // active body first means a box moved by setting `pos` is tested where it now is, not at
        // its old bounds.
        for (TRigidBody* b = world->activeRigidBodies.head; b; b = b->next) b->UpdateAABB();
        CheckTerrainCollisions(world.get());
    }

    std::unique_ptr<TWorld, WorldDeleter> world;
    TSensor* sensor = nullptr;
};

// A body at rest state 1 is tested only when `pushedLastStep` is set. Each run moves `pushed` into
// `pushedLastStep` and clears `pushed`, so a push takes effect one sub-step late and lasts for one
// sub-step.
TEST_F(TerrainStage, AnIdleBodyIsSkippedUntilItIsPushed) {
    TRigidBody* b = Box(neMakeV3(4.3f, 0.4f, 4.6f));
    b->collisionID = -1;  // no response: only the sensor shows whether it was tested
    b->restState = 1;
    RunStage();
    EXPECT_EQ(sensor->detectDepth, 0.0f) << "idle and not pushed: skipped";

    b->pushed = 1;  // the pair stage pushed it in this sub-step
    RunStage();
    EXPECT_EQ(sensor->detectDepth, 0.0f) << "the push counts from the next sub-step";
    EXPECT_EQ(b->pushedLastStep, 1);
    EXPECT_EQ(b->pushed, 0);

    RunStage();
    EXPECT_NEAR(sensor->detectDepth, 1.6f, 1e-5f) << "pushed last sub-step: tested";
    EXPECT_EQ(b->pushedLastStep, 0);

    // A skipped run leaves the sensor untouched, so the old 1.6 is cleared to make the skip
    // visible.
    sensor->detectDepth = 0.0f;
    RunStage();
    EXPECT_EQ(sensor->detectDepth, 0.0f) << "idle and unpushed again: skipped";

    b->restState = 0;
    RunStage();
    EXPECT_NEAR(sensor->detectDepth, 1.6f, 1e-5f) << "awake: tested";
}

TEST_F(TerrainStage, EachTriangleUnderABodyIsTestedOnce) {
    // A wide box across the middle of the grid covers several leaves.
    TRigidBody* b = Box(neMakeV3(8.0f, 0.3f, 8.0f));
    // A 5-wide box centred at (8, 8) spans 5.5 to 10.5 on x and z, which crosses leaf boundaries.
    b->geometryList->SetBoxSize(5.0f, 1.0f, 5.0f);
    b->UpdateBoundingInfo();
    b->collisionID = -1;
    RunStage();

    // `terrainLeafList` holds the leaves gathered by the last run. The test first shows that they
    // share triangles, so the no-duplicate check below can actually fail.
    TGrowableArray<TTerrainNode*>& leaves = world->terrainLeafList;
    ASSERT_GT(leaves.count, 1);
    std::set<int32_t> inLeaves;
    int32_t listed = 0;
    for (int32_t i = 0; i < leaves.count; ++i)
        for (int32_t k = 0; k < leaves[i]->triangles.count; ++k) {
            inLeaves.insert(leaves[i]->triangles[k]);
            ++listed;
        }
    ASSERT_GT(listed, int32_t(inLeaves.size())) << "the leaves share triangles";
    const TGrowableArray<int32_t>& candidates = world->terrainCandidates;
    std::set<int32_t> unique(candidates.base, candidates.base + candidates.count);
    EXPECT_EQ(int32_t(unique.size()), candidates.count) << "no triangle is a candidate twice";
    EXPECT_EQ(unique, inLeaves);
}

TEST_F(TerrainStage, ABodyAboveEveryLeafMeetsNothing) {
    TRigidBody* b = Box(neMakeV3(4.0f, 5.0f, 4.0f));
    // The counters are static because the callbacks are captureless lambdas, which convert to
    // plain function pointers.
    static int calls;
    calls = 0;
    world->SetCollisionCallback([](neContactReport*) { ++calls; });
    // This entry (3) asks for both an impulse and a callback, so a silent run means no contact was
    // found, not that the table ignored one.
    world->responseTable.Set(-1, 0, 3);
    RunStage();
    EXPECT_EQ(sensor->detectDepth, 0.0f);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(b->velocity.y, 0.0f);

    // Beside the terrain, low enough: still nothing.
    b->state.transform.pos = neMakeV3(-3.0f, 0.2f, 4.0f);
    RunStage();
    EXPECT_EQ(sensor->detectDepth, 0.0f);
    EXPECT_EQ(calls, 0);
}

// Going by the cases, `response` works as bits: 1 gives an impulse, 2 a callback, 3 both and 0
// nothing.
struct ResponseCase {
    const char* name;
    int32_t collisionID;
    int32_t response;  // terrain entry of ID 0
    int32_t restState;
    bool impulse;
    bool callback;
};

TEST_F(TerrainStage, TheResponseTableDecidesImpulseAndCallback) {
    const ResponseCase cases[] = {
        {"impulse only", 0, 1, 0, true, false},
        {"callback only", 0, 2, 0, false, true},
        {"both", 0, 3, 0, true, true},
        {"ignored", 0, 0, 0, false, false},
        {"no collision ID", -1, 3, 0, false, false},
        {"collision ID beyond the table", 99, 3, 0, false, false},
        {"rest state 2 takes no impulse", 0, 3, 2, false, true},
    };
    static std::vector<neContactReport> reports;
    static std::vector<float> velocityAtCallback;
    static TRigidBody* current;
    world->SetCollisionCallback([](neContactReport* r) {
        reports.push_back(*r);
        velocityAtCallback.push_back(current->velocity.y);
    });
    for (const ResponseCase& c : cases) {
        reports.clear();
        velocityAtCallback.clear();
        // A unit box centred at 0.45 has its bottom at -0.05, which is the `worldPointA.y`
        // expected below.
        TRigidBody* b = Box(neMakeV3(4.3f, 0.45f, 4.6f));  // 0.05 into the ground
        current = b;
        b->velocity = neMakeV3(0, -1, 0);
        b->collisionID = c.collisionID;
        b->restState = c.restState;
        world->responseTable.Set(-1, 0, c.response);
        RunStage();
        EXPECT_NEAR(sensor->detectDepth, 1.55f, 1e-5f) << c.name << ": the sensor is tested in every case";
        // The box starts at -1, so any impulse shows as a velocity above -0.999.
        EXPECT_EQ(b->velocity.y > -0.999f, c.impulse) << c.name;
        ASSERT_EQ(reports.size(), c.callback ? 1u : 0u) << c.name;
        if (c.callback) {
            const neContactReport& r = reports[0];
            EXPECT_EQ(r.bodyA, static_cast<neRigidBody*>(b)) << c.name;
            EXPECT_EQ(r.typeA, 1);
            EXPECT_EQ(r.typeB, 0);
            EXPECT_EQ(r.geometryB, nullptr);
            EXPECT_EQ(r.geometryA, static_cast<neGeometry*>(b->geometryList));
            EXPECT_EQ(r.materialB, 5);
            EXPECT_NEAR(r.normal.y, 1.0f, 1e-5f);
            EXPECT_NEAR(r.worldPointA.y, -0.05f, 1e-4f);
            // The velocity stored at callback time shows whether the impulse was applied before
            // the callback ran.
            if (c.impulse)
                EXPECT_GT(velocityAtCallback[0], -0.999f) << c.name << ": the impulse comes first";
            else
                EXPECT_NEAR(r.relativeVelocity.y, -1.0f, 1e-5f) << c.name;
        }
        // Freeing each box keeps the seven cases within the four-body limit.
        world->FreeBody(b);
    }
}

// A hook that serves one big flat triangle of material 9 at y = 0.
int32_t FlatHook(const neV3*, const neV3*, int32_t** indices, neTerrainTriangle** triangles, neV3** vertices,
                 int32_t* indexCount, int32_t* triangleCount) {
    // The arrays are static so the pointers handed out stay valid after the hook returns.
    static neV3 v[3] = {{-50, 0, -50, 0}, {50, 0, -50, 0}, {0, 0, 50, 0}};
    static neTerrainTriangle t[1];
    static int32_t idx[1] = {0};
    t[0].indices[0] = 0;
    t[0].indices[1] = 1;
    t[0].indices[2] = 2;
    t[0].materialID = 9;
    *indices = idx;
    *triangles = t;
    *vertices = v;
    *indexCount = 1;
    *triangleCount = 1;
    return 1;
}

// The box sits outside the tree's grid, so any hit must come from the hook. Afterwards
// `hookTriangles` must hold no memory: `base` is null and `capacity` is 0.
TEST_F(TerrainStage, AQueryHookReplacesTheTreeAndKeepsItsMemory) {
    world->terrainQueryHook = FlatHook;
    TRigidBody* b = Box(neMakeV3(-20.0f, 0.45f, -20.0f));  // outside the tree's grid
    static int32_t material;
    material = -1;
    world->SetCollisionCallback([](neContactReport* r) { material = r->materialB; });
    world->responseTable.Set(-1, 0, 2);
    RunStage();
    EXPECT_NEAR(sensor->detectDepth, 1.55f, 1e-5f);
    EXPECT_EQ(sensor->detectMaterial, 9);
    EXPECT_EQ(material, 9);
    EXPECT_EQ(world->hookTriangles.base, nullptr) << "nothing of the hook's memory is kept";
    EXPECT_EQ(world->hookTriangles.capacity, 0);
    (void)b;
}

}  // namespace

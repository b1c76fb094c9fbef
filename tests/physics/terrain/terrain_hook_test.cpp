// A terrain query hook whose answers hold entries that cannot be read: the
// terrain stage skips them and still meets the good triangles. Built with
// AddressSanitizer, so a read outside the hook's arrays fails the test.
#include <gtest/gtest.h>

#include <vector>

#include "ne_physics.h"
#include "tests/physics/physics_test_support.h"

namespace {

using physics_test::V;

// The hook's arrays, exactly as long as it says: triangle 0 is flat ground
// at y = 0 around the origin; triangle 1 names vertex -5.
struct HookAnswer {
    std::vector<neV3> vertices{V(-20, 0, -20), V(-20, 0, 40), V(40, 0, -20)};
    std::vector<neTerrainTriangle> triangles;
    std::vector<int32_t> candidates;

    HookAnswer() {
        neTerrainTriangle ground;
        ground.indices[0] = 0;
        ground.indices[1] = 1;
        ground.indices[2] = 2;
        ground.materialID = 3;
        neTerrainTriangle broken = ground;
        broken.indices[1] = -5;
        triangles = {ground, broken};
    }
    static HookAnswer*& Current() {
        static HookAnswer* current = nullptr;
        return current;
    }
    static int32_t Hook(const neV3*, const neV3*, int32_t** indices, neTerrainTriangle** triangles, neV3** vertices,
                        int32_t* indexCount, int32_t* triangleCount) {
        HookAnswer& a = *Current();
        *indices = a.candidates.data();
        *indexCount = int32_t(a.candidates.size());
        *triangles = a.triangles.data();
        *triangleCount = int32_t(a.triangles.size());
        *vertices = a.vertices.data();
        return 1;
    }
};

// Reads the depth of its body's first sensor in each sub-step.
struct SensorReader : neControllerCallback {
    float depth = 0.0f;
    int32_t material = -1;
    void OnControllerStep(neBodyController* c) override {
        neRigidBody* body = c->GetRigidBody();
        body->BeginIterateSensor();
        neSensor* s = body->GetNextSensor();
        depth = s->GetDetectDepth();
        material = s->GetDetectMaterial();
    }
};

// A box dropped onto the hook's ground comes to rest on it, and its sensor
// finds the ground, whatever unreadable candidates come before or after the
// good one.
TEST(TerrainHook, CandidatesThatCannotBeReadAreSkipped) {
    struct Case {
        const char* what;
        std::vector<int32_t> candidates;
    } cases[] = {
        {"an index far beyond the triangles", {1 << 28, 0}},
        {"a negative index", {-1, 0, -7}},
        {"an index one past the triangles", {2, 0, 2}},
        {"a triangle with a negative vertex index", {1, 0, 1}},
        {"nothing readable", {1 << 28, 1, -3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HookAnswer answer;
        answer.candidates = c.candidates;
        HookAnswer::Current() = &answer;
        const neV3 gravity = V(0, -10, 0);
        neWorldLimits limits;
        neWorld* world = neWorld::CreateWorld(&limits, nullptr, &gravity);
        world->SetTerrainQueryHook(HookAnswer::Hook);
        neRigidBody* box = physics_test::AddCube(world, V(0, 2, 0));
        box->AddSensor()->SetLineSensor(V(0, 0, 0), V(0, -1, 0));
        box->UpdateBoundingInfo();
        SensorReader reader;
        box->AddController(&reader, 0);
        for (int frame = 0; frame < 75; ++frame)  // 3 s
            world->Step(0.04f, 4);
        const bool ground = c.candidates[1] == 0;
        if (ground) {
            EXPECT_NEAR(box->GetPos().y, 0.5f, 0.05f) << "resting on the good triangle";
            EXPECT_NEAR(reader.depth, 0.5f, 0.05f);
            EXPECT_EQ(reader.material, 3);
        } else {
            EXPECT_LT(box->GetPos().y, -10.0f) << "nothing to stand on";
        }
        neWorld::DestroyWorld(world);
    }
}

}  // namespace

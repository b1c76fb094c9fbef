// Joints under load, stepped as the game steps its world (frames of 0.04 s
// in four sub-steps, gravity (0, -10, 0)) for 20 simulated seconds: a chain
// of 20 boxes hung from the world by ball joints and let go 0.3 rad off the
// vertical, and a 10 x 10 grid of pendulums of length 2 let go from the
// horizontal. Each reports the milliseconds per frame, the widest any joint
// opened, and how many bodies ended asleep.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "ne_physics.h"

namespace {

constexpr float kFrame = 0.04f;
constexpr int kSubSteps = 4;
constexpr int kFrames = 500;  // 20 s

neV3 V(float x, float y, float z) { return neMakeV3(x, y, z); }

neTransform At(const neV3& p) {
    neTransform t;
    t.SetIdentity();
    t.pos = p;
    return t;
}

struct Scene {
    neWorld* world;
    std::vector<neRigidBody*> bodies;
    std::vector<neConstraint*> joints;

    explicit Scene(int n) {
        neWorldLimits limits;
        limits.rigidBodiesCount = n;
        limits.geometriesCount = n;
        limits.overlapPairsCount = n * 8;
        limits.constraintsCount = n;
        limits.constraintSetsCount = n;
        neV3 gravity = V(0, -10, 0);
        world = neWorld::CreateWorld(&limits, nullptr, &gravity);
    }
    ~Scene() { neWorld::DestroyWorld(world); }

    neRigidBody* AddBox(const neV3& p, const neV3& sides, float turnZ) {
        neRigidBody* b = world->CreateRigidBody();
        b->AddGeometry()->SetBoxSize(sides);
        b->UpdateBoundingInfo();
        b->SetMass(1.0f);
        b->SetInertiaTensor(neBoxInertiaTensor(sides, 1.0f));
        neM3 r;
        r.RotateXYZ(V(0, 0, turnZ));
        b->SetRotation(r);
        b->SetPos(p);
        bodies.push_back(b);
        return b;
    }
    // A ball joint at a world point between a and b (null: the world).
    void Join(neRigidBody* a, neRigidBody* b, const neV3& at) {
        neConstraint* j = b ? world->CreateJoint(a, b) : world->CreateJoint(a);
        j->SetWorldFrame(At(at));
        j->Enable(true);
        joints.push_back(j);
    }
    float WidestJoint() {
        float widest = 0.0f;
        for (neConstraint* j : joints)
            widest = std::fmax(widest, (j->GetWorldFrameA().pos - j->GetWorldFrameB().pos).Length());
        return widest;
    }
    int Asleep() {
        int n = 0;
        for (neRigidBody* b : bodies) n += b->IsIdle();
        return n;
    }
};

// Steps the scene for 20 s, timing each frame; the widest joint opening
// seen at the ends of frames.
void RunAndReport(benchmark::State& state, Scene& s, double& seconds, float& widest) {
    for (int f = 0; f < kFrames; ++f) {
        auto t0 = std::chrono::steady_clock::now();
        s.world->Step(kFrame, kSubSteps);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        widest = std::fmax(widest, s.WidestJoint());
    }
    (void)state;
}

void BM_ChainOfTwentyBoxes(benchmark::State& state) {
    double seconds = 0.0;
    float widest = 0.0f;
    int asleep = 0, runs = 0;
    for (auto _ : state) {
        Scene s(20);
        const neV3 top = V(0, 30, 0);
        const neV3 along = V(std::sin(0.3f), -std::cos(0.3f), 0);
        neRigidBody* above = nullptr;
        for (int i = 0; i < 20; ++i) {
            neRigidBody* b = s.AddBox(top + along * (i + 0.5f), V(0.5f, 1.0f, 0.5f), 0.3f);
            s.Join(b, above, top + along * float(i));
            above = b;
        }
        RunAndReport(state, s, seconds, widest);
        asleep = s.Asleep();
        ++runs;
    }
    state.counters["ms/frame"] = 1000.0 * seconds / (double(kFrames) * runs);
    state.counters["widest joint"] = widest;
    state.counters["asleep"] = asleep;
}
BENCHMARK(BM_ChainOfTwentyBoxes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GridOfHundredPendulums(benchmark::State& state) {
    double seconds = 0.0;
    float widest = 0.0f, longest = 0.0f;
    int asleep = 0, runs = 0;
    for (auto _ : state) {
        Scene s(100);
        std::vector<neV3> pivots;
        for (int k = 0; k < 100; ++k) {
            const neV3 pivot = V(5.0f * (k % 10), 10, 5.0f * (k / 10));
            neRigidBody* bob = s.AddBox(pivot + V(2, 0, 0), V(0.2f, 0.2f, 0.2f), 0.0f);
            s.Join(bob, nullptr, pivot);
            pivots.push_back(pivot);
        }
        RunAndReport(state, s, seconds, widest);
        for (int k = 0; k < 100; ++k)
            longest = std::fmax(longest, std::fabs((s.bodies[k]->GetPos() - pivots[k]).Length() - 2.0f));
        asleep = s.Asleep();
        ++runs;
    }
    state.counters["ms/frame"] = 1000.0 * seconds / (double(kFrames) * runs);
    state.counters["widest joint"] = widest;
    state.counters["length error at end"] = longest;
    state.counters["asleep"] = asleep;
}
BENCHMARK(BM_GridOfHundredPendulums)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

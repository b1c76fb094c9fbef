// Speed of the engine core: the math the integrator leans on, pool traffic,
// world creation and stepping awake bodies that do not touch each other.
#include <benchmark/benchmark.h>

#include "physics/world/world.h"

namespace {

// Creates the world in its constructor and destroys it in its destructor; gravity defaults to (0,
// -8, 0).
struct World {
    TWorld* w;
    explicit World(const neWorldLimits& l, neV3 g = neMakeV3(0, -8, 0)) : w(TWorld::Create(l, nullptr, &g)) {}
    ~World() { TWorld::Destroy(w); }
};

class Thrust : public neControllerCallback {
public:
    // Sets the same upward force and small torque on every step; the static_cast takes each
    // controller to be a TController.
    void OnControllerStep(neBodyController* c) override {
        auto* tc = static_cast<TController*>(c);
        tc->force = neMakeV3(0.0f, 8.0f, 0.0f);
        tc->torque = neMakeV3(0.01f, 0.0f, 0.0f);
    }
};

void BM_QuaternionToMatrixAndBack(benchmark::State& state) {
    neQuaternion q = neMakeQuaternion(0.1f, 0.7f, -0.2f, 0.6f);
    // Normalised once, so the round trips start from a unit quaternion.
    q.Normalize();
    for (auto _ : state) {
        neM3 m = q.ToMatrix();
        q.FromMatrix(m);
        benchmark::DoNotOptimize(q);
    }
}
BENCHMARK(BM_QuaternionToMatrixAndBack);

void BM_MatrixInverse(benchmark::State& state) {
    neM3 m, inv;
    m.RotateXYZ(neMakeV3(0.3f, 0.5f, 0.7f));
    // Scaling M[0] by 2 stops the matrix from being a pure rotation, so its inverse is not just
    // its transpose.
    m.M[0] *= 2.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(inv.Inverse(m));
        benchmark::DoNotOptimize(inv);
    }
}
BENCHMARK(BM_MatrixInverse);

void BM_CreateAndFreeBodyWithParts(benchmark::State& state) {
    World world{neWorldLimits()};
    Thrust thrust;
    for (auto _ : state) {
        TRigidBody* b = world.w->CreateRigidBody(0);
        b->AddGeometry();
        b->AddGeometry();
        for (int i = 0; i < 4; ++i) b->AddSensor();
        b->AddController(&thrust, 0);
        // Freeing the body in each iteration lets the next create take it from the pool again.
        world.w->FreeBody(b);
    }
}
BENCHMARK(BM_CreateAndFreeBodyWithParts);

void BM_CreateWorldWithDefaultLimits(benchmark::State& state) {
    for (auto _ : state) World world{neWorldLimits()};
}
BENCHMARK(BM_CreateWorldWithDefaultLimits);

// A race frame's step (4 sub-steps) over n spread-out awake bodies, each
// with a controller.
void BM_StepAwakeBodies(benchmark::State& state) {
    neWorldLimits l;
    // The body limit is set to exactly the number of bodies created below.
    l.rigidBodiesCount = int32_t(state.range(0));
    World world{l};
    Thrust thrust;
    for (int i = 0; i < state.range(0); ++i) {
        TRigidBody* b = world.w->CreateRigidBody(0);
        // Bodies sit 10 apart along x, so they never touch and no contacts are computed.
        b->Position().Set(float(i) * 10.0f, 0.0f, 0.0f);
        b->AddController(&thrust, 0);
    }
    for (auto _ : state) world.w->Step(0.024f, 4, nullptr);
    // Items are bodies times the four sub-steps of each step.
    state.SetItemsProcessed(state.iterations() * state.range(0) * 4);
}
BENCHMARK(BM_StepAwakeBodies)->Arg(4)->Arg(16)->Arg(50);

}  // namespace

BENCHMARK_MAIN();

// Every track's ground handed to the physics engine as the race does it:
// the cars' wheel sensors find the ground under the grid and all along the
// road, facing up, with the road's surface class.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ne_physics.h"
#include "tests/basegen/geo/track_ground.h"

using namespace basegen::geo;

namespace {

struct Reading {
    float depth[4] = {};
    float normalY[4] = {};
    int material[4] = {};
};

class ReadWheels : public neControllerCallback {
public:
    void OnControllerStep(neBodyController* controller) override {
        neRigidBody* body = controller->GetRigidBody();
        Reading* r = reinterpret_cast<Reading*>(body->GetUserData());
        body->BeginIterateSensor();
        int i = 0;
        while (neSensor* s = body->GetNextSensor()) {
            r->depth[i] = s->GetDetectDepth();
            r->normalY[i] = s->GetDetectNormal().y;
            r->material[i] = s->GetDetectMaterial();
            ++i;
        }
        controller->SetControllerForce(neMakeV3(0, 0, 0));
    }
};
ReadWheels g_readWheels;

struct Probe {
    neV3 position;
    neV3 forward;  // horizontal, unit
};

// Places a car body (boxes and four downward wheel sensors, gravity off) at
// each probe over the track's ground, steps once and returns the readings.
std::vector<Reading> ReadGround(const TrackBuild& t, const std::vector<Probe>& probes) {
    const int n = int(probes.size());
    neWorldLimits limits = physics_test::BodyLimits(n, 1, 0);
    limits.geometriesCount = 2 * n + 4;
    limits.sensorsCount = 4 * n;
    limits.controllersCount = n;
    limits.overlapPairsCount = n * (n + 1) / 2;
    limits.terrainNodesInitialCount = 400;
    const neV3 gravity = neMakeV3(0, -8, 0);
    neWorld* world = neWorld::CreateWorld(&limits, nullptr, &gravity);
    std::vector<Reading> readings(static_cast<size_t>(n));
    if (!world) return readings;

    physics_test::TerrainMesh ground = testgeo::GroundOf(t);
    ground.SetOn(world);

    for (int i = 0; i < n; ++i) {
        neRigidBody* body =
            physics_test::CreateCarBody(world, &g_readWheels, reinterpret_cast<uintptr_t>(&readings[size_t(i)]));
        if (!body) break;
        neM3 rot;
        const neV3& f = probes[size_t(i)].forward;
        rot.M[0] = neMakeV3(f.x, 0, f.z);
        rot.M[1] = neMakeV3(0, 1, 0);
        rot.M[2] = neMakeV3(-f.z, 0, f.x);
        body->SetPos(probes[size_t(i)].position);
        body->SetRotation(rot);
        body->EnableGravity(false);
    }
    world->Step(0.04f, 4);
    neWorld::DestroyWorld(world);
    return readings;
}

class EveryTrackInThePhysics : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(EveryTrackInThePhysics, WheelsFindTheRoadOnTheGridAndAllRound) {
    int n = GetParam();
    TrackBuild t = BuildTrack(n);
    Vec3 p = TrackStartPosition(n);
    std::vector<Probe> probes;
    // The four cars on the grid, as placed at the race start but 0.12 lower:
    // where they come to rest on springs of 16 and 18 with load 2 a wheel.
    for (int car = 0; car < 4; ++car)
        probes.push_back({neMakeV3(p.x, p.y - 0.12f, p.z + 4.5f * car), neMakeV3(1, 0, 0)});
    // Cars every 40 units round the course, 0.7 above the road centre.
    const auto& c = t.centre;
    for (size_t i = 40; i < c.size(); i += 40) {
        const Vec3& a = c[i];
        const Vec3& b = c[(i + 4) % c.size()];
        float fx = b.x - a.x, fz = b.z - a.z, l = std::hypot(fx, fz);
        probes.push_back({neMakeV3(a.x, a.y + 0.7f, a.z), neMakeV3(fx / l, 0, fz / l)});
    }
    // The grid and the course are read in two worlds: a course probe near
    // the start may overlap a grid car, and overlapping bodies are pushed apart.
    std::vector<Reading> r = ReadGround(t, std::vector<Probe>(probes.begin(), probes.begin() + 4));
    std::vector<Reading> course = ReadGround(t, std::vector<Probe>(probes.begin() + 4, probes.end()));
    r.insert(r.end(), course.begin(), course.end());
    for (size_t i = 0; i < r.size(); ++i)
        for (int w = 0; w < 4; ++w) {
            SCOPED_TRACE("probe " + std::to_string(i) + " wheel " + std::to_string(w));
            if (i < 4)
                EXPECT_NEAR(r[i].depth[w], 0.12f, 0.01f);
            else {
                EXPECT_GT(r[i].depth[w], 0.05f);
                EXPECT_LT(r[i].depth[w], 0.8f);
            }
            EXPECT_GT(r[i].normalY[w], 0.97f);
            EXPECT_EQ(r[i].material[w], 3) << "a wheel off the road";
        }
}

INSTANTIATE_TEST_SUITE_P(Tracks, EveryTrackInThePhysics, ::testing::Range(1, kTrackCount + 1));

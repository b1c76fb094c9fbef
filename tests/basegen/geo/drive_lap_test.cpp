// A computer driver takes a lap of every raced track in the physics engine,
// with the cars' vehicle model and the drivers' rules: the courses are
// drivable from the grid round the waypoint loop and back over the line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ne_physics.h"
#include "tests/basegen/geo/track_ground.h"
#include "tests/basegen/geo/waypoint_turns.h"

using namespace basegen::geo;

namespace {

struct SimCar {
    neRigidBody* body = nullptr;
    float drive = 0, steer = 0;
    neV3 frontWheelDir = {1, 0, 0, 0};
    float frameStep = 2.0f;
};

// Springs, dampers, sideways grip of a computer car, rear-wheel drive and drag.
class VehicleModel : public neControllerCallback {
public:
    void OnControllerStep(neBodyController* controller) override {
        neRigidBody* body = controller->GetRigidBody();
        SimCar* car = reinterpret_cast<SimCar*>(body->GetUserData());
        neV3 p = body->GetPos();
        neTransform tr = body->GetTransform();
        neV3 F = neMakeV3(0, 0, 0), T = neMakeV3(0, 0, 0);
        int i = 0;
        body->BeginIterateSensor();
        while (neSensor* s = body->GetNextSensor()) {
            float k = i < 2 ? 16.0f : 18.0f, c = 1.8f;
            float d = s->GetDetectDepth();
            if (d == 0) {
                ++i;
                continue;
            }
            neV3 n = s->GetDetectNormal();
            neV3 u = tr.rot * s->GetLineUnitVector();
            neV3 r = tr * s->GetLinePos() - p;
            neV3 fs = u * (-k * d * -u.Dot(n));
            F += fs;
            T += r.Cross(fs);
            neV3 vr = body->GetVelocityAtPoint(r);
            neV3 fd = u * (-vr.Dot(u) * c);
            F += fd;
            T += r.Cross(fd);
            neV3 q = s->GetDetectContactPoint() - p;
            neV3 vl = body->GetVelocityAtPoint(q);
            vl -= n * vl.Dot(n);
            neV3 roll = i < 2 ? car->frontWheelDir : tr.rot[0];
            vl -= roll * vl.Dot(roll);
            float L = vl.Length();
            neV3 side = neMakeV3(0, 0, 0);
            if (L > 0) side = vl * ((L < 1 ? -1.5f * std::sqrt(L) : -1.5f) / L);
            side.y = 0;
            F += side;
            T += q.Cross(side);
            if (i >= 2) {
                neV3 x = tr.rot[0];
                x.Normalize();
                neV3 fdrive = x * car->drive;
                F += fdrive;
                T += q.Cross(fdrive);
            }
            ++i;
        }
        neV3 v = body->GetVelocity();
        float V = v.Length();
        if (V > 0) F -= v * ((0.0005f * V * V + 0.015f * V) / V);
        controller->SetControllerForce(F);
        controller->SetControllerTorque(T);
    }
};
VehicleModel g_model;

float DriveFactor(float speed) {
    if (speed <= 9) return 1.6f;
    if (speed <= 12.9f) return 1.4f;
    if (speed <= 18) return 1.2f;
    if (speed <= 22) return 1.0f;
    return 0.8f;
}

struct LapResult {
    int sharpBends = 0;  // waypoints where the course turns by more than 0.5 rad
    bool finished = false;
    float seconds = 0;
    int resets = 0;
    int crawlFrames = 0;  // frames spent braking because the target lay off to the side
    int brakings = 0;     // times it began to brake so
};

LapResult DriveALap(int track) {
    TrackBuild t = BuildTrack(track);
    Vec3 start = TrackStartPosition(track);
    LapResult result;
    result.sharpBends = testgeo::SharpBends(t.waypoints);

    neWorldLimits limits = physics_test::BodyLimits(16, 1, 0);
    limits.overlapPairsCount = 136;
    limits.geometriesCount = 25;
    limits.terrainNodesInitialCount = 400;
    const neV3 gravity = neMakeV3(0, -8, 0);
    neWorld* world = neWorld::CreateWorld(&limits, nullptr, &gravity);
    if (!world) return result;
    for (int m = 0; m < 5; ++m) world->SetMaterial(m, 0.2f, 0.2f);
    physics_test::TerrainMesh ground = testgeo::GroundOf(t);
    ground.SetOn(world);

    SimCar car;
    neRigidBody* body = physics_test::CreateCarBody(world, &g_model, reinterpret_cast<uintptr_t>(&car));
    if (!body) {
        neWorld::DestroyWorld(world);
        return result;
    }
    body->SetPos(neMakeV3(start.x, start.y, start.z + 4.5f));
    car.body = body;
    const neM3 startRotation = body->GetRotationM3();

    const auto& wps = t.waypoints;
    size_t target = 0, next = 0;
    int laps = 0;
    float stuck = 0, reverseTimer = 0;
    bool reversing = false, wasCrawling = false;
    const float step = car.frameStep;
    const int maxFrames = int(400.0f / (0.024f * step));  // 400 simulated seconds
    for (int frame = 0; frame < maxFrames; ++frame) {
        neV3 v = body->GetVelocity();
        float speed = v.Length();
        neV3 p = body->GetPos();
        neV3 dir = speed > 0 ? v * (1.0f / speed) : neMakeV3(0, 0, 0);
        neV3 to = neMakeV3(float(wps[target].x) - p.x, 0, float(wps[target].z) - p.z);
        to.Normalize();
        float d = speed > 0 ? std::atan2(dir.z * to.x - dir.x * to.z, dir.x * to.x + dir.z * to.z) : 0.0f;
        float limit = std::fabs(d) > 0.5f ? 3.5f : 30.0f;
        const bool crawling = std::fabs(d) > 0.5f && speed > 3.5f;
        if (crawling) ++result.crawlFrames;
        if (crawling && !wasCrawling) ++result.brakings;
        wasCrawling = crawling;
        auto near = [&](size_t k) {
            float dx = float(wps[k].x) - p.x, dy = float(wps[k].y) - p.y, dz = float(wps[k].z) - p.z;
            return std::sqrt(dx * dx + dy * dy + dz * dz) < 15.0f;
        };
        if (near(target)) target = (target + 1) % wps.size();
        if (speed < 0.3f) {
            stuck += 0.01f * step;
            if (stuck > 4.5f && speed < 0.2f) {
                body->SetRotation(startRotation);
                body->SetPos(p + neMakeV3(0, 2, 0));
                car.drive = 0;
                ++result.resets;
                stuck = 0;
            }
        } else {
            stuck = 0;
        }
        if (speed < 1.5f) {
            if (!reversing) {
                reverseTimer += 0.01f * step;
                if (reverseTimer > 3.0f) reversing = true;
            }
        } else if (!reversing) {
            reverseTimer = 0;
        }
        if (reversing) {
            reverseTimer -= 0.01f * step;
            limit = -30.0f;
            if (reverseTimer <= 0) reversing = false;
        }
        if (speed < limit && !reversing && speed > 0) car.drive = 0.8f * DriveFactor(speed);
        if (speed == 0 && frame == 0) car.drive = 0.8f * 1.6f;
        if (speed > limit) car.drive = -2.0f;
        if (d > 0.1f)
            car.steer = std::min(0.6f, car.steer + 0.02f * step);
        else if (d < -0.1f)
            car.steer = std::max(-0.6f, car.steer - 0.02f * step);
        else {
            if (car.steer > 0) car.steer -= 0.02f * step;
            if (car.steer < 0) car.steer += 0.02f * step;
        }
        if (near(next)) {
            if (next == 0) ++laps;
            next = (next + 1) % wps.size();
        }
        if (laps >= 2) {
            result.finished = true;
            result.seconds = frame * 0.024f * step;
            break;
        }
        neM3 R = body->GetRotationM3();
        car.frontWheelDir = R * neMakeV3(std::cos(car.steer), 0, -std::sin(car.steer));
        world->Step(0.024f * step, 4);
    }
    neWorld::DestroyWorld(world);
    return result;
}

class EveryRacedTrack : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(EveryRacedTrack, AComputerDriverCompletesALap) {
    LapResult r = DriveALap(GetParam());
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.resets, 0);
    // Braking to a crawl for a target far off the direction of travel
    // happens in the bends too tight to take at speed, at least two a lap,
    // not all round: on the twistiest tracks, where every bend is one of
    // them, for about a seventh of the lap (measured: 6 to 14 per cent).
    int frames = int(r.seconds / (0.024f * 2.0f));
    EXPECT_LT(r.crawlFrames, frames / 6);
    EXPECT_GE(r.brakings, 2);
    // Once for each waypoint where the course turns sharply, now and then
    // twice; a driver that passes a waypoint and turns back for it brakes
    // again each time (measured: at most 2 more than the sharp bends).
    EXPECT_LE(r.brakings, r.sharpBends + r.sharpBends / 2) << r.sharpBends << " sharp bends";
    RecordProperty("lap_seconds", std::to_string(r.seconds));
    std::printf(
        "track %d: lap in %.1f simulated seconds, %d resets, %d crawling frames in %d brakings at %d sharp bends\n",
        GetParam(), r.seconds, r.resets, r.crawlFrames, r.brakings, r.sharpBends);
}

INSTANTIATE_TEST_SUITE_P(Tracks, EveryRacedTrack, ::testing::Range(1, 16));

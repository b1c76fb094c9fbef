// The terrain stage's shortcuts against brute force: a body's gathered
// triangles are each leaf's triangles once, in order of first appearance,
// however many gathers have run; a sensor's hit on a triangle list is the
// hit of the exact segment-triangle test over every candidate in order, bit
// for bit, whatever triangles the cheap rejections pass over; a body of
// several geometries meets the triangle list exactly as when its bounding
// box is tested first and then each geometry, the deepest winning.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "physics/collision/convex.h"
#include "physics/collision/line_sensor.h"
#include "physics/collision/narrow_phase.h"
#include "physics/solver/contact_record.h"
#include "physics/world/terrain_stage.h"
#include "physics/world/world.h"
#include "tests/physics/physics_test_support.h"

namespace {

struct WorldDeleter {
    void operator()(TWorld* w) const { TWorld::Destroy(w); }
};

// A hilly 24 x 24 grid of 2-unit cells: many leaves, triangles shared by leaves.
physics_test::TerrainMesh Hills() {
    return physics_test::GridMesh(24, 2.0f,
                                  [](float x, float z) { return std::sin(x * 0.4f) + 0.5f * std::cos(z * 0.3f); });
}

// Each leaf's triangles once, in order of first appearance, by comparing
// with every triangle taken so far.
std::vector<int32_t> ReferenceGather(TWorld& w, const neV3& boxMin, const neV3& boxMax) {
    TGrowableArray<TTerrainNode*> leaves;
    leaves.Reserve(100, nullptr, 100);
    w.terrainTree.root.CollectLeaves(leaves, boxMin, boxMax);
    std::vector<int32_t> out;
    for (int32_t l = 0; l < leaves.count; ++l) {
        const TGrowableArray<int32_t>& tris = leaves[l]->triangles;
        for (int32_t k = 0; k < tris.count; ++k) {
            bool seen = false;
            for (int32_t t : out) seen = seen || t == tris[k];
            if (!seen) out.push_back(tris[k]);
        }
    }
    return out;
}

TEST(TerrainGather, TakesEachLeafTriangleOnceInOrderOfFirstAppearance) {
    std::unique_ptr<TWorld, WorldDeleter> world(TWorld::Create(physics_test::BodyLimits(2, 0, 0), nullptr, nullptr));
    physics_test::TerrainMesh hills = Hills();
    world->broadPhase.SetTerrain(hills.Describe());
    TRigidBody* body = world->CreateRigidBody(0);
    TConvex* box = body->AddGeometry();
    body->UpdateBoundingInfo();
    body->collisionID = -1;

    struct Case {
        const char* name;
        uint32_t gathersBefore;  // gathers counted before this one
        float x, z, size;
    } cases[] = {
        {"a small box inside one cell", 0, 10.5f, 10.5f, 1},
        {"a box over four leaves", 7, 24, 24, 6},
        {"a box over most of the grid", 100, 20, 26, 40},
        {"the last gather number before the count goes round", UINT32_MAX - 1, 12, 30, 9},
        {"the first gather after it", UINT32_MAX, 13, 31, 9},
        {"an edge of the grid", 3, 0, 47, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box->SetBoxSize(c.size, 4, c.size);
        body->UpdateBoundingInfo();
        body->state.transform.pos = neMakeV3(c.x, 0, c.z);
        body->UpdateAABB();
        if (c.gathersBefore) world->terrainGatherCount = c.gathersBefore;
        CheckTerrainCollisions(world.get());
        const std::vector<int32_t> expected = ReferenceGather(*world, body->aabbMin, body->aabbMax);
        ASSERT_FALSE(expected.empty());
        std::vector<int32_t> got(world->terrainCandidates.count);
        for (int32_t i = 0; i < world->terrainCandidates.count; ++i) got[size_t(i)] = world->terrainCandidates[i];
        EXPECT_EQ(got, expected);
    }
}

// The exact test with no rejection: every candidate in order, the deepest
// hit kept, the first of equal ones.
bool ReferenceHit(const neV3& a, const neV3& d, float length, const TConvex& list, TSensorHit& hit) {
    bool found = false;
    for (int32_t c = 0; c < list.listCandidates->count; ++c) {
        const neTerrainTriangle& tri = (*list.listTriangles)[(*list.listCandidates)[c]];
        const neV3& p0 = list.vertices[tri.indices[0]];
        const neV3& p1 = list.vertices[tri.indices[1]];
        const neV3& p2 = list.vertices[tri.indices[2]];
        const neV3 e0 = p1 - p0, e1 = p2 - p1, e2 = p0 - p2;
        neV3 n = e0.Cross(e1);
        const float lengthSq = n.Dot(n);
        if (!(lengthSq >= 1e-6f)) continue;
        n *= 1.0f / std::sqrt(lengthSq);
        const float nd = n.Dot(d);
        if (nd == 0.0f) continue;
        const float t = (n.Dot(p0) - n.Dot(a)) / nd;
        if (!(t >= 0.0f && t <= 1.0f)) continue;
        const neV3 q = a + d * t;
        if (e0.Cross(p2 - p0).Dot(e0.Cross(q - p0)) < 0.0f || e1.Cross(p0 - p1).Dot(e1.Cross(q - p1)) < 0.0f ||
            e2.Cross(p1 - p2).Dot(e2.Cross(q - p2)) < 0.0f)
            continue;
        const float depth = (1.0f - t) * length;
        if (found && !(depth > hit.depth)) continue;
        found = true;
        hit.depth = depth;
        hit.normal = nd <= 0.0f ? n : -n;
        hit.point = q;
        hit.material = tri.materialID;
    }
    return found;
}

bool SameBits(const neV3& a, const neV3& b) {
    return std::memcmp(&a.x, &b.x, sizeof(float)) == 0 && std::memcmp(&a.y, &b.y, sizeof(float)) == 0 &&
           std::memcmp(&a.z, &b.z, sizeof(float)) == 0;
}

// Hills far from the origin (as track coordinates are) with a few steep and
// sliver triangles mixed in, every triangle a candidate (last first).
struct SensorGround {
    physics_test::TerrainMesh mesh = physics_test::GridMesh(
        16, 3.0f, [](float x, float z) { return 2.0f * std::sin(x * 0.3f) * std::cos(z * 0.2f); }, 2);
    TGrowableArray<neTerrainTriangle> triangles;
    TGrowableArray<int32_t> candidates;
    TConvex list;
    neTransform identity;

    SensorGround() {
        for (neV3& v : mesh.vertices) v = v + neMakeV3(-480.0f, 3.0f, 510.0f);
        mesh.AddTriangle(neMakeV3(-470, 0, 520), neMakeV3(-470, 8, 520), neMakeV3(-470, 0, 524));
        mesh.AddTriangle(neMakeV3(-460, 1, 530), neMakeV3(-440, 1.001f, 530), neMakeV3(-450, 1, 530.0005f));
        triangles.Reserve(int32_t(mesh.triangles.size()), nullptr, 0);
        for (const neTerrainTriangle& t : mesh.triangles) triangles.Append(t);
        candidates.Reserve(int32_t(mesh.triangles.size()), nullptr, 0);
        for (int32_t i = int32_t(mesh.triangles.size()) - 1; i >= 0; --i) candidates.Append(i);
        list.Reset();
        list.SetTriangleList(&candidates, &triangles, mesh.vertices.data());
        identity.SetIdentity();
    }
};

TEST(SensorOnTriangles, HitsAreThoseOfTheExactTestOverEveryCandidate) {
    // Segments straight down onto vertices, edges and faces, slanted ones,
    // ones ending just above the ground and ones far to the side.
    SensorGround ground;
    const physics_test::TerrainMesh& mesh = ground.mesh;
    const TConvex& list = ground.list;
    const neTransform& identity = ground.identity;

    std::mt19937 rng(11);
    std::uniform_real_distribution<float> across(-482.0f, -430.0f), along(508.0f, 560.0f), lift(0.0f, 8.0f),
        lean(-0.6f, 0.6f), reach(0.5f, 6.0f);
    int hits = 0, segments = 0;
    auto check = [&](const neV3& a, const neV3& d) {
        const float length = std::sqrt(d.Dot(d));
        TSensorHit got, want;
        const bool gotHit = TestSensorPrimitive(a, d, length, list, identity, got);
        const bool wantHit = ReferenceHit(a, d, length, list, want);
        ++segments;
        ASSERT_EQ(gotHit, wantHit) << a.x << " " << a.y << " " << a.z;
        if (!wantHit) return;
        ++hits;
        EXPECT_EQ(std::memcmp(&got.depth, &want.depth, sizeof(float)), 0);
        EXPECT_TRUE(SameBits(got.normal, want.normal));
        EXPECT_TRUE(SameBits(got.point, want.point));
        EXPECT_EQ(got.material, want.material);
    };
    for (const neV3& v : mesh.vertices)  // straight down onto every vertex
        check(v + neMakeV3(0, 0.7f, 0), neMakeV3(0, -1, 0));
    for (int i = 0; i < 4000; ++i) {
        const neV3 a = neMakeV3(across(rng), lift(rng), along(rng));
        const float r = reach(rng);
        check(a, neMakeV3(lean(rng) * r, -r, lean(rng) * r));
    }
    EXPECT_GT(hits, segments / 4);  // the test covers hits, not only misses
}

TEST(SensorOnTriangles, EachOfABodysSensorsTakesTheExactHitOfItsOwnSegment) {
    // A body of eleven sensors (more than go through the candidates
    // together), four of them a car's wheels and the rest scattered, some
    // long and slanted, some reaching nothing; the body turned and placed
    // anywhere over the hills.
    SensorGround ground;
    std::vector<TSensor> sensors(11);
    const float ends[11][6] = {{2, 0, 1.25f, 0, -1, 0},  {2, 0, -1.25f, 0, -1, 0},
                               {-2, 0, 1.25f, 0, -1, 0}, {-2, 0, -1.25f, 0, -1, 0},
                               {0, 1, 0, 0, -6, 0},      {5, 0, 3, 1, -3, 0.5f},
                               {-6, 2, -4, -2, -4, 1},   {0.5f, -0.5f, 0.2f, 0, -0.3f, 0},
                               {3, 4, -3, 0, 2, 0},      {-1, 0, 6, 0.5f, -9, -0.5f},
                               {7, -1, 0, -3, -2, 2}};  // start, vector
    for (int k = 0; k < 11; ++k) {
        sensors[size_t(k)].Clear();
        const float* e = ends[k];
        reinterpret_cast<neSensor*>(&sensors[size_t(k)])
            ->SetLineSensor(neMakeV3(e[0], e[1], e[2]), neMakeV3(e[3], e[4], e[5]));
        sensors[size_t(k)].next = k + 1 < 11 ? &sensors[size_t(k) + 1] : nullptr;
    }
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> across(-478.0f, -436.0f), along(512.0f, 554.0f), lift(-1.0f, 5.0f),
        turn(-0.4f, 0.4f);
    int hits = 0;
    for (int trial = 0; trial < 1500; ++trial) {
        neTransform body;
        body.SetIdentity();
        body.rot.RotateXYZ(neMakeV3(turn(rng), 8.0f * turn(rng), turn(rng)));
        body.pos = neMakeV3(across(rng), lift(rng), along(rng));
        for (TSensor& s : sensors) {
            s.detectDepth = 0.0f;
            s.detectBody = nullptr;
        }
        TestSensors(&sensors[0], body, PrimitiveSide(ground.list, ground.identity), nullptr);
        const neM3 inverse = ground.identity.rot.Transpose();
        for (const TSensor& s : sensors) {
            const neV3 a = inverse * (body * s.linePos - ground.identity.pos);
            const neV3 d = inverse * (body.rot * s.lineVector);
            TSensorHit want;
            if (!ReferenceHit(a, d, s.lineLength, ground.list, want) || !(want.depth > 0.0f)) {
                ASSERT_EQ(s.detectDepth, 0.0f) << "trial " << trial;
                continue;
            }
            ++hits;
            ASSERT_EQ(std::memcmp(&s.detectDepth, &want.depth, sizeof(float)), 0) << "trial " << trial;
            EXPECT_TRUE(SameBits(s.detectNormal, want.normal)) << "trial " << trial;
            EXPECT_TRUE(SameBits(s.detectPoint, ground.identity * want.point)) << "trial " << trial;
            EXPECT_EQ(s.detectMaterial, want.material);
        }
    }
    EXPECT_GT(hits, 1500 * 11 / 8);
}

// The contact of a side of several geometries with a triangle list as the
// pair test defines it: nothing unless the bounding box touches; then the
// deepest geometry, each tested over every candidate, the first of equally
// deep ones.
TContactRecord ReferenceBodyContact(const TCollisionSide& body, const TConvex& list) {
    neTransform identity;
    identity.SetIdentity();
    TContactRecord best = {};
    TContactRecord bound = {};
    CollidePrimitives(bound, *body.bounding, WorldFrameOf(*body.bounding, *body.transform), list, identity);
    if (!bound.touching) return best;
    for (const TConvex* g = body.firstGeometry; g; g = g->next) {
        TContactRecord r = {};
        CollidePrimitives(r, *g, WorldFrameOf(*g, *body.transform), list, identity);
        if (r.touching && r.depth > best.depth) {
            best = r;
            best.geometryA = g;
        }
    }
    return best;
}

TEST(BodyOnTriangles, SeveralGeometriesMeetTheListAsTheBoundingBoxFirstThenEachGeometry) {
    // A car's two boxes (outline and cabin) over hills far from the origin:
    // its bounding box reaches a unit lower, as a car's sensor lines make
    // it, so it touches the ground while the boxes ride clear, and a second
    // bounding box cut short above the wheels lets a box touch that the
    // bounding box misses. Poses from clear above to sunk in, upright,
    // tilted and upside down.
    physics_test::TerrainMesh mesh = physics_test::GridMesh(
        12, 4.0f, [](float x, float z) { return 1.5f * std::sin(x * 0.3f) * std::cos(z * 0.25f); }, 3);
    for (neV3& v : mesh.vertices) v = v + neMakeV3(700.0f, -20.0f, -300.0f);
    TGrowableArray<neTerrainTriangle> triangles;
    triangles.Reserve(int32_t(mesh.triangles.size()), nullptr, 0);
    for (const neTerrainTriangle& t : mesh.triangles) triangles.Append(t);
    TGrowableArray<int32_t> candidates;
    candidates.Reserve(int32_t(mesh.triangles.size()), nullptr, 0);
    for (int32_t i = 0; i < int32_t(mesh.triangles.size()); ++i)
        candidates.Append(int32_t((i * 17) % int32_t(mesh.triangles.size())));
    TConvex list;
    list.Reset();
    list.SetTriangleList(&candidates, &triangles, mesh.vertices.data());
    neTransform identity;
    identity.SetIdentity();

    TConvex lower, upper;
    lower.Reset();
    lower.SetBoxSize(6.0f, 1.15f, 2.7f);
    lower.localTransform.pos = neMakeV3(0, 0.3f, 0);
    upper.Reset();
    upper.SetBoxSize(2.5f, 1.0f, 2.7f);
    upper.localTransform.pos = neMakeV3(-0.6f, 1.0f, 0);
    lower.next = &upper;
    upper.next = nullptr;
    TConvex withWheels, cutShort;  // bounding boxes: down to the wheels' ends, and above them
    withWheels.Reset();
    withWheels.SetBoxSize(6.0f, 2.5f, 2.7f);
    withWheels.localTransform.pos = neMakeV3(0, 0.25f, 0);
    cutShort.Reset();
    cutShort.SetBoxSize(6.0f, 0.8f, 2.7f);
    cutShort.localTransform.pos = neMakeV3(0, 1.1f, 0);

    std::mt19937 rng(5);
    std::uniform_real_distribution<float> across(708.0f, 740.0f), along(-292.0f, -260.0f), lift(-1.5f, 2.5f),
        turn(-0.5f, 0.5f);
    int contacts = 0, boundingOnly = 0, gated = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        neTransform frame;
        frame.SetIdentity();
        neV3 angles = neMakeV3(turn(rng), 6.0f * turn(rng), turn(rng));
        if (trial % 7 == 0) angles.x += 3.14159f;  // on its roof
        frame.rot.RotateXYZ(angles);
        const float x = across(rng), z = along(rng);
        frame.pos =
            neMakeV3(x, 1.5f * std::sin((x - 700.0f) * 0.3f) * std::cos((z + 300.0f) * 0.25f) - 20.0f + lift(rng), z);
        for (TConvex* bounding : {&withWheels, &cutShort}) {
            TCollisionSide body;
            body.bounding = bounding;
            body.firstGeometry = &lower;
            body.geometryCount = 2;
            body.transform = &frame;
            TContactRecord got = {};
            CollideBodies(got, body, PrimitiveSide(list, identity));
            const TContactRecord want = ReferenceBodyContact(body, list);
            ASSERT_EQ(got.touching, want.touching) << "trial " << trial;
            TContactRecord bound = {};
            CollidePrimitives(bound, *bounding, WorldFrameOf(*bounding, frame), list, identity);
            if (!want.touching) {
                TContactRecord any = {};
                CollidePrimitives(any, lower, WorldFrameOf(lower, frame), list, identity);
                if (bound.touching)
                    ++boundingOnly;
                else if (any.touching)
                    ++gated;
                continue;
            }
            ++contacts;
            EXPECT_EQ(std::memcmp(&got.depth, &want.depth, sizeof(float)), 0) << "trial " << trial;
            EXPECT_TRUE(SameBits(got.Normal(), want.Normal())) << "trial " << trial;
            EXPECT_TRUE(SameBits(got.worldPointA, want.pointA)) << "trial " << trial;
            EXPECT_TRUE(SameBits(got.worldPointB, want.pointB)) << "trial " << trial;
            EXPECT_EQ(got.geometryA, want.geometryA) << "trial " << trial;
            EXPECT_EQ(got.materialB, want.materialB) << "trial " << trial;
        }
    }
    // Every kind of pose is met: contacts, a bounding box that touches over
    // clear boxes, and a box whose touch the bounding box turns away.
    EXPECT_GT(contacts, 2000);
    EXPECT_GT(boundingOnly, 200);
    EXPECT_GT(gated, 300);
}

}  // namespace

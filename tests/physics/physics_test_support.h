// Shared set-up of the physics tests and benchmarks: terrain meshes held by
// the test and handed to a world, grids of cells, and the game's car body
// built through the public interface.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "ne_physics.h"

namespace physics_test {

inline neV3 V(float x, float y, float z) { return neMakeV3(x, y, z); }

// World limits for a small test world: the three body pools as given, the
// rest at their defaults.
inline neWorldLimits BodyLimits(int32_t rigid, int32_t animated, int32_t particles) {
    neWorldLimits limits;
    limits.rigidBodiesCount = rigid;
    limits.animatedBodiesCount = animated;
    limits.rigidParticleCount = particles;
    return limits;
}

// A terrain mesh owned by the test: its vertices and triangles, described to
// a world (which copies both arrays).
struct TerrainMesh {
    std::vector<neV3> vertices;
    std::vector<neTerrainTriangle> triangles;

    int32_t AddVertex(float x, float y, float z) {
        vertices.push_back(neMakeV3(x, y, z));
        return int32_t(vertices.size()) - 1;
    }
    void AddTriangle(int32_t a, int32_t b, int32_t c, int32_t material = 0) {
        neTerrainTriangle t;
        t.indices[0] = a;
        t.indices[1] = b;
        t.indices[2] = c;
        t.materialID = material;
        triangles.push_back(t);
    }
    // A triangle over three new vertices of its own.
    void AddTriangle(const neV3& a, const neV3& b, const neV3& c) {
        const int32_t i = AddVertex(a.x, a.y, a.z);
        AddVertex(b.x, b.y, b.z);
        AddVertex(c.x, c.y, c.z);
        AddTriangle(i, i + 1, i + 2);
    }
    // The description a world takes; valid while this mesh is unchanged.
    neTerrainMesh Describe() {
        neTerrainMesh mesh;
        mesh.vertices = vertices.data();
        mesh.vertexCount = int32_t(vertices.size());
        mesh.triangles = triangles.data();
        mesh.triangleCount = int32_t(triangles.size());
        return mesh;
    }
    void SetOn(neWorld* world) {
        neTerrainMesh mesh = Describe();
        world->SetTerrain(&mesh);
    }
};

// n x n square cells of side `cell` from the origin along +x and +z, two
// triangles a cell, wound with their normals up; height(x, z) gives each
// vertex's y.
template <class Height>
TerrainMesh GridMesh(int n, float cell, Height height, int32_t material = 0) {
    TerrainMesh m;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) m.AddVertex(x * cell, height(x * cell, z * cell), z * cell);
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const int32_t a = z * (n + 1) + x;
            m.AddTriangle(a, a + n + 1, a + 1, material);
            m.AddTriangle(a + 1, a + n + 1, a + n + 2, material);
        }
    return m;
}

// A world for bodies left to settle, stepped as the game steps it (frames
// of 0.04 s in four sub-steps): `bodies` rigid bodies of one geometry each,
// gravity (0, -10, 0), and a terrain mesh the scene holds.
struct Scene {
    static constexpr float kFrameSeconds = 0.04f;
    static constexpr int kSubSteps = 4;
    neWorld* world;
    TerrainMesh ground;

    explicit Scene(int bodies = 50) {
        neWorldLimits limits = BodyLimits(bodies, 1, 0);
        limits.geometriesCount = bodies;
        limits.overlapPairsCount = bodies * 8;
        neV3 gravity = V(0, -10, 0);
        world = neWorld::CreateWorld(&limits, nullptr, &gravity);
    }
    ~Scene() { neWorld::DestroyWorld(world); }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    // Hands the ground to the world.
    void SetGround(TerrainMesh mesh) {
        ground = std::move(mesh);
        ground.SetOn(world);
    }
    void Run(float seconds) {
        for (int s = 0; s < int(seconds / kFrameSeconds + 0.5f); ++s) world->Step(kFrameSeconds, kSubSteps);
    }
};

// A cube of unit mass and the given side at pos.
inline neRigidBody* AddCube(neWorld* world, const neV3& pos, float size = 1.0f) {
    neRigidBody* b = world->CreateRigidBody();
    b->AddGeometry()->SetBoxSize(size, size, size);
    b->UpdateBoundingInfo();
    b->SetMass(1.0f);
    b->SetInertiaTensor(neBoxInertiaTensor(size, size, size, 1.0f));
    b->SetPos(pos);
    return b;
}

// Rolling hills of height 1.5 for 64 x 64 cells of side 2.
inline float Hills(float x, float z) { return 1.5f * std::sin(x * 0.15f) * std::cos(z * 0.12f); }

// Where the k-th of n boxes is dropped over the hills: a square grid over
// the middle 96 x 96, each box shifted by up to 0.5 and turned by up to
// 0.3 rad about each axis (a fixed scatter, the same every run), its centre
// 6 above the ground under it.
inline void HillsDropPose(int k, int n, neV3& position, neV3& angles) {
    int side = 1;
    while ((side + 1) * (side + 1) <= n) ++side;
    const float spacing = 96.0f / float(side);
    uint32_t h = uint32_t(k) * 2654435761u + 12345u;
    auto next = [&h] {
        h ^= h << 13;
        h ^= h >> 17;
        h ^= h << 5;
        return float(h % 2001u) / 1000.0f - 1.0f;  // -1 .. 1
    };
    const float x = 16.0f + spacing * float(k % side) + 0.5f * next();
    const float z = 16.0f + spacing * float(k / side) + 0.5f * next();
    position = neMakeV3(x, Hills(x, z) + 6.0f, z);
    angles = neMakeV3(0.3f * next(), 0.3f * next(), 0.3f * next());
}

// The wheels of the game's car: line sensors hang from these points of the
// car's frame (front wheels at x = +2, the +z wheel first).
const neV3 kCarWheelOffsets[4] = {{2, 0, 1.25f, 0}, {2, 0, -1.25f, 0}, {-2, 0, 1.25f, 0}, {-2, 0, -1.25f, 0}};

// The game's car body as the race builds it: two boxes, four wheel sensors
// one unit straight down, a controller called every sub-step, unit mass.
// Null when a pool is exhausted.
inline neRigidBody* CreateCarBody(neWorld* world, neControllerCallback* callback, uintptr_t userData) {
    neRigidBody* body = world->CreateRigidBody();
    if (!body) return nullptr;
    body->SetCollideConnected(true);
    neTransform t;
    t.SetIdentity();
    neGeometry* lower = body->AddGeometry();
    lower->SetBoxSize(6.0f, 1.15f, 2.7f);
    t.pos = neMakeV3(0, 0.3f, 0);
    lower->SetTransform(t);
    neGeometry* upper = body->AddGeometry();
    upper->SetBoxSize(neMakeV3(2.5f, 1.0f, 2.7f));
    t.pos = neMakeV3(-0.6f, 1.0f, 0);
    upper->SetTransform(t);
    for (const neV3& offset : kCarWheelOffsets) body->AddSensor()->SetLineSensor(offset, neMakeV3(0, -1, 0));
    if (!body->AddController(callback, 0)) return nullptr;
    body->UpdateBoundingInfo();
    body->SetInertiaTensor(neBoxInertiaTensor(neMakeV3(2.5f, 1.0f, 2.7f), 1.0f));
    body->SetMass(1.0f);
    body->SetUserData(userData);
    return body;
}

}  // namespace physics_test

#include "physics/world/terrain_stage.h"

#include <cstdint>

#include "physics/collision/line_sensor.h"
#include "physics/collision/narrow_phase.h"
#include "physics/solver/contact_record.h"
#include "physics/world/collision_stage.h"
#include "physics/world/world.h"

neContactReport g_terrainCollisionInfo;

namespace {

// Readies one mark per tree triangle for a new gather; false when the
// marks cannot be had (the gather then compares with the list instead).
bool StartMarkedGather(TWorld& w) {
    TGrowableArray<uint32_t>& marks = w.terrainGatherMarks;
    const int32_t triangles = w.terrainTree.triangles.count;
    if (marks.capacity < triangles) {
        // Once per world: the tree's triangles never change after it is built.
        marks.Free();
        if (!marks.Reserve(triangles, w.allocator, 0)) return false;
        marks.count = 0;
    }
    if (marks.count < triangles || w.terrainGatherCount == UINT32_MAX) {
        // A fresh array, or the gather numbers have gone round: no mark may
        // equal a coming gather's number.
        marks.count = triangles;
        for (int32_t i = 0; i < triangles; ++i) marks[i] = 0;
        w.terrainGatherCount = 0;
    }
    ++w.terrainGatherCount;
    return true;
}

// Gathers the tree's triangles under the body's box into the world's
// candidate list, each once in order of first appearance. False when the
// box overlaps no leaf.
bool GatherFromTree(TWorld& w, const TBodyBase& body) {
    TTerrainTree& tree = w.terrainTree;
    if (!tree.IsBuilt()) return false;
    tree.root.CollectLeaves(w.terrainLeafList, body.aabbMin, body.aabbMax);
    if (w.terrainLeafList.count == 0) return false;
    TGrowableArray<int32_t>& candidates = w.terrainCandidates;
    if (StartMarkedGather(w)) {
        // A triangle in several leaves is taken at its first leaf: its mark
        // then carries this gather's number.
        TGrowableArray<uint32_t>& marks = w.terrainGatherMarks;
        const uint32_t gather = w.terrainGatherCount;
        for (int32_t l = 0; l < w.terrainLeafList.count; ++l) {
            const TGrowableArray<int32_t>& tris = w.terrainLeafList[l]->triangles;
            for (int32_t k = 0; k < tris.count; ++k) {
                const int32_t index = tris[k];
                if (marks[index] == gather) continue;
                marks[index] = gather;
                candidates.Append(index);
            }
        }
        return true;
    }
    for (int32_t l = 0; l < w.terrainLeafList.count; ++l) {
        const TGrowableArray<int32_t>& tris = w.terrainLeafList[l]->triangles;
        for (int32_t k = 0; k < tris.count; ++k) {
            const int32_t index = tris[k];
            bool seen = false;
            for (int32_t c = 0; c < candidates.count && !seen; ++c) seen = candidates[c] == index;
            if (!seen) candidates.Append(index);
        }
    }
    return true;
}

// Copies the query hook's candidates into the world's candidate list, in
// order, skipping those that would be read out of bounds: an index outside
// the hook's triangles, or a triangle with a negative vertex index. (The
// hook reports no vertex count: the vertices its triangles name are its to
// provide.) The tree's candidates need no such test: the tree checks its
// triangles once, when it is built.
void GatherFromHook(TWorld& w, const int32_t* indices, int32_t indexCount, const neTerrainTriangle* triangles,
                    int32_t triangleCount) {
    for (int32_t n = 0; n < indexCount; ++n) {
        const int32_t index = indices[n];
        if (index < 0 || index >= triangleCount) continue;
        const int32_t* v = triangles[index].indices;
        if (v[0] < 0 || v[1] < 0 || v[2] < 0) continue;
        w.terrainCandidates.Append(index);
    }
}

// The terrain report is the pair report with the terrain list as body B.
void FillReport(TWorld& w, TRigidBody& body, const TContactRecord& rec) {
    neContactReport& r = g_terrainCollisionInfo;
    FillContactReport(r, &body, nullptr, rec);
    r.bodyB = &w.terrainList;
    r.typeB = 0;
    r.geometryB = nullptr;
}

void TestBody(TWorld& w, TRigidBody& body, const neTransform& identity) {
    // An idle body is left alone unless the pair stage pushed it last time.
    if (body.restState == 1 && body.pushedLastStep == 0) return;
    w.terrainLeafList.Clear();
    w.terrainCandidates.Clear();
    TPerformanceTimer* timer = w.stepTimes ? w.timer : nullptr;
    TConvex& list = w.terrainList;
    const bool hooked = w.terrainQueryHook != nullptr;

    if (!hooked) {
        if (!GatherFromTree(w, body)) return;  // no leaf: no contact and no sensor test
        if (timer) timer->LapTerrainQuery();
        list.SetTriangleList(&w.terrainCandidates, &w.terrainTree.triangles, w.terrainTree.vertices);
    } else {
        int32_t* indices = nullptr;
        neTerrainTriangle* triangles = nullptr;
        neV3* vertices = nullptr;
        int32_t indexCount = 0, triangleCount = 0;
        w.terrainQueryHook(&body.aabbMin, &body.aabbMax, &indices, &triangles, &vertices, &indexCount, &triangleCount);
        if (timer) timer->LapTerrainQuery();
        const bool usable = indices && triangles && vertices && indexCount > 0 && triangleCount > 0;
        if (usable) GatherFromHook(w, indices, indexCount, triangles, triangleCount);
        w.hookTriangles.View(usable ? triangles : nullptr, usable ? triangleCount : 0);
        list.SetTriangleList(&w.terrainCandidates, &w.hookTriangles, vertices);
    }

    const neTransform& bodyToWorld = body.state.transform;
    const TCollisionSide terrain = PrimitiveSide(list, identity);
    TContactRecord rec = {};
    CollideBodies(rec, BodySide(body, bodyToWorld), terrain);
    if (body.sensorList) TestSensors(body.sensorList, bodyToWorld, terrain, nullptr);
    if (hooked) {
        // Keep nothing of the hook's memory.
        w.hookTriangles.View(nullptr, 0);
        list.SetTriangleList(&w.terrainCandidates, &w.hookTriangles, nullptr);
    }
    if (!rec.touching) return;

    rec.kind = kRecordCollision;
    rec.bodyA = &body;
    rec.bodyB = &w.staticBody;
    // The relative velocity at the contact (the static world does not move).
    rec.relVelocity = PointVelocity(&body, rec.pointA);
    // ID -1 takes no terrain response; IDs outside the table give 0 too.
    const int32_t response = w.responseTable.Get(body.collisionID, -1);
    if ((response & ResponseImpulse) && body.restState != 2 && UsableNormal(rec.frame[2])) {
        RegisterCollision(&w, &body, &w.staticBody, rec);
    }
    if ((response & ResponseCallback) && w.contactCallback) {
        FillReport(w, body, rec);
        w.contactCallback(&g_terrainCollisionInfo);
    }
}

void RollPushedFlags(TBodyList<TRigidBody>& list) {
    for (TRigidBody* b = list.head; b; b = b->next) {
        b->pushedLastStep = b->pushed != 0 ? 1 : 0;
        b->pushed = 0;
    }
}

}  // namespace

void CheckTerrainCollisions(TWorld* world) {
    TWorld& w = *world;
    neTransform identity;
    identity.SetIdentity();
    w.terrainList.Reset();  // identity placement

    // The contact callback may free or deactivate bodies: the lists are
    // walked so that none of them is followed.
    w.activeRigidBodies.Walk([&](TRigidBody* b) { TestBody(w, *b, identity); });
    w.activeParticles.Walk([&](TRigidBody* b) { TestBody(w, *b, identity); });

    RollPushedFlags(w.activeRigidBodies);
    RollPushedFlags(w.activeParticles);
}

#include "physics/collision/terrain_stage.h"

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
bool StartMarkedGather(TWorld& w)
{
    TGrowableArray<uint32_t>& marks = w.terrainGatherMarks;
    const int32_t triangles = w.terrainTree.triangles.count;
    if (marks.capacity < triangles) {
        // Once per world: the tree's triangles never change after it is built.
        marks.Free();
        if (!marks.Reserve(triangles, w.allocator, 0))
            return false;
        marks.count = 0;
    }
    if (marks.count < triangles || w.terrainGatherCount == UINT32_MAX) {
        // A fresh array, or the gather numbers have gone round: no mark may
        // equal a coming gather's number.
        marks.count = triangles;
        for (int32_t i = 0; i < triangles; ++i)
            marks[i] = 0;
        w.terrainGatherCount = 0;
    }
    ++w.terrainGatherCount;
    return true;
}

// Gathers the tree's triangles under the body's box into the world's
// candidate list, each once in order of first appearance. False when the
// box overlaps no leaf.
bool GatherFromTree(TWorld& w, const TBodyBase& body)
{
    TTerrainTree& tree = w.terrainTree;
    if (!tree.IsBuilt())
        return false;
    tree.root.CollectLeaves(w.terrainLeafList, body.aabbMin, body.aabbMax);
    if (w.terrainLeafList.count == 0)
        return false;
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
                if (marks[index] == gather)
                    continue;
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
            for (int32_t c = 0; c < candidates.count && !seen; ++c)
                seen = candidates[c] == index;
            if (!seen)
                candidates.Append(index);
        }
    }
    return true;
}

// The terrain report is the pair report with the terrain list as body B.
void FillReport(TWorld& w, TRigidBody& body, const TContactRecord& rec)
{
    neContactReport& r = g_terrainCollisionInfo;
    FillContactReport(r, &body, nullptr, rec);
    r.bodyB = &w.terrainList;
    r.typeB = 0;
    r.geometryB = nullptr;
}

void TestBody(TWorld& w, TRigidBody& body, const neTransform& identity)
{
    // An idle body is left alone unless the pair stage pushed it last time.
    if (body.restState == 1 && body.pushedLastStep == 0)
        return;
    w.terrainLeafList.Clear();
    w.terrainCandidates.Clear();
    TPerformanceTimer* timer = w.stepTimes ? w.timer : nullptr;
    TConvex& list = w.terrainList;
    const bool hooked = w.terrainQueryHook != nullptr;

    if (!hooked) {
        if (!GatherFromTree(w, body))
            return;  // no leaf: no contact and no sensor test
        if (timer)
            timer->LapTerrainQuery();
        list.SetTriangleList(&w.terrainCandidates, &w.terrainTree.triangles, w.terrainTree.vertices);
    } else {
        int32_t* indices = nullptr;
        neTerrainTriangle* triangles = nullptr;
        neV3* vertices = nullptr;
        int32_t indexCount = 0, triangleCount = 0;
        w.terrainQueryHook(&body.aabbMin, &body.aabbMax, &indices, &triangles, &vertices, &indexCount,
                           &triangleCount);
        if (timer)
            timer->LapTerrainQuery();
        const bool usable = indices && triangles && vertices && indexCount > 0 && triangleCount > 0;
        w.hookIndices.View(usable ? indices : nullptr, usable ? indexCount : 0);
        w.hookTriangles.View(usable ? triangles : nullptr, usable ? triangleCount : 0);
        list.SetTriangleList(&w.hookIndices, &w.hookTriangles, vertices);
    }

    const neTransform& bodyToWorld = body.state.transform;
    const TCollisionSide terrain = PrimitiveSide(list, identity);
    TContactRecord rec = {};
    CollideBodies(rec, BodySide(body, bodyToWorld), terrain);
    if (body.sensorList)
        TestSensors(body.sensorList, bodyToWorld, terrain, nullptr);
    if (hooked) {
        // Keep nothing of the hook's memory.
        w.hookIndices.View(nullptr, 0);
        w.hookTriangles.View(nullptr, 0);
        list.SetTriangleList(&w.hookIndices, &w.hookTriangles, nullptr);
    }
    if (!rec.touching)
        return;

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

void RollPushedFlags(TBodyList<TRigidBody>& list)
{
    for (TRigidBody* b = list.head; b; b = b->next) {
        b->pushedLastStep = b->pushed != 0 ? 1 : 0;
        b->pushed = 0;
    }
}

}  // namespace

void CheckTerrainCollisions(TWorld* world)
{
    TWorld& w = *world;
    neTransform identity;
    identity.SetIdentity();
    w.terrainList.Reset();  // identity placement

    for (TRigidBody* b = w.activeRigidBodies.head; b; b = b->next)
        TestBody(w, *b, identity);
    for (TRigidBody* b = w.activeParticles.head; b; b = b->next)
        TestBody(w, *b, identity);

    RollPushedFlags(w.activeRigidBodies);
    RollPushedFlags(w.activeParticles);
}

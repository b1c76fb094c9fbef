// The walk over a triangle list shared by the box, sphere and capsule tests: each
// candidate triangle in order is prepared and handed to a per-triangle test;
// the deepest contact wins, the first of equally deep ones stays.
#pragma once

#include <cstdint>

#include "ne_physics.h"
#include "physics/collision/convex.h"
#include "physics/collision/narrow_phase.h"
#include "physics/solver/contact_record.h"

// `test(work, triangle, flag)` fills the work slot and returns true when it
// holds a contact. Two slots take turns as the best and the work slot, so the
// winner is never copied until the end. Returns true on contact with the
// winner in `best` and its triangle's material in `material`.
//
// `skip(v0, v1, v2, flag)` sees each triangle's three vertices and flag first: a triangle
// it passes over (returning true) is neither prepared nor tested.
template <class Skip, class Test>
bool DeepestTriangleContact(const int32_t* indices, int32_t count, const neTerrainTriangle* triangles,
                            const neV3* vertices, TContactCandidate& best, int32_t& material, Skip&& skip,
                            Test&& test) {
    TContactCandidate slots[2];
    TContactCandidate* bestSlot = &slots[0];
    TContactCandidate* work = &slots[1];
    bestSlot->depth = -1.0e6f;
    bestSlot->valid = 0;
    bestSlot->edgeContact = 0;
    work->depth = 1.0e6f;
    work->valid = 0;
    work->edgeContact = 0;

    for (int32_t n = 0; n < count; ++n) {
        const neTerrainTriangle& tri = triangles[indices[n]];
        const neV3& v0 = vertices[tri.indices[0]];
        const neV3& v1 = vertices[tri.indices[1]];
        const neV3& v2 = vertices[tri.indices[2]];
        if (skip(v0, v1, v2, tri.flag)) continue;
        TTestTriangle t;
        SetUpTestTriangle(t, v0, v1, v2);
        if (test(*work, t, tri.flag) && work->depth > bestSlot->depth) {
            TContactCandidate* swap = bestSlot;
            bestSlot = work;
            work = swap;
            material = tri.materialID;
        }
    }
    if (!bestSlot->valid) return false;
    best = *bestSlot;
    return true;
}

// A shape's world bounds (centre plus or minus reach), grown by a margin far
// above the rounding of the pair tests, as a pass-over test for the walk: a
// triangle wholly outside them cannot touch the shape. A height triangle
// (flag 1) is kept above them: it still meets a box wholly below it.
class TriangleBoundsFilter {
public:
    TriangleBoundsFilter(const neV3& centre, neV3 reach) {
        float scale = neAbs(centre.x) + neAbs(centre.y) + neAbs(centre.z) + reach.x + reach.y + reach.z;
        float margin = kMargin + kMarginPerUnit * scale;
        reach += neMakeV3(margin, margin, margin);
        lo = centre - reach;
        hi = centre + reach;
    }
    // True when the triangle is passed over.
    bool operator()(const neV3& v0, const neV3& v1, const neV3& v2, int32_t flag) const {
        if (Max3(v0.x, v1.x, v2.x) < lo.x || Min3(v0.x, v1.x, v2.x) > hi.x || Max3(v0.z, v1.z, v2.z) < lo.z ||
            Min3(v0.z, v1.z, v2.z) > hi.z || Max3(v0.y, v1.y, v2.y) < lo.y)
            return true;
        return flag != 1 && Min3(v0.y, v1.y, v2.y) > hi.y;
    }
    // Grows the bounds to hold `other`'s too: a triangle the grown filter
    // passes over, `other` passes over as well. A NaN bound stays NaN and
    // then passes over nothing on its side.
    void Hold(const TriangleBoundsFilter& other) {
        for (int i = 0; i < 3; ++i) {
            if (other.lo[i] < lo[i] || other.lo[i] != other.lo[i]) lo[i] = other.lo[i];
            if (other.hi[i] > hi[i] || other.hi[i] != other.hi[i]) hi[i] = other.hi[i];
        }
    }

private:
    // The margin: an absolute part and a part per unit of coordinate size.
    static constexpr float kMargin = 1.0e-2f;
    static constexpr float kMarginPerUnit = 1.0e-4f;
    static float Max3(float a, float b, float c) { return a > b ? (a > c ? a : c) : (b > c ? b : c); }
    static float Min3(float a, float b, float c) { return a < b ? (a < c ? a : c) : (b < c ? b : c); }

    neV3 lo, hi;  // the grown bounds
};

// Runs the walk over a triangle-list primitive (kind 6) and fills the record:
// touching 0, or the winner's depth, normal, points and material of B.
template <class Skip, class Test>
void TriangleListContact(TContactRecord& rec, const TConvex& list, Skip&& skip, Test&& test) {
    rec.touching = 0;
    const TGrowableArray<int32_t>* indices = list.listCandidates;
    const TGrowableArray<neTerrainTriangle>* triangles = list.listTriangles;
    if (!indices || !triangles) return;
    TContactCandidate best;
    int32_t material = 0;
    if (!DeepestTriangleContact(indices->base, indices->count, triangles->base, list.vertices, best, material, skip,
                                test))
        return;
    rec.touching = 1;
    rec.depth = best.depth;
    rec.frame[2] = best.normal;
    rec.pointA = best.pointA;
    rec.pointB = best.pointB;
    rec.materialB = material;
}

// A triangle whose normal is the zero vector has no plane to meet.
inline bool HasPlane(const TTestTriangle& t) {
    return !(t.normal.x == 0.0f && t.normal.y == 0.0f && t.normal.z == 0.0f);
}

// Body pairs and the dispatch of primitive pairs to their tests.
#include "physics/collision/narrow_phase.h"

#include "physics/collision/convex.h"
#include "physics/collision/triangle_list.h"
#include "physics/solver/contact_record.h"
#include "physics/world/body_base.h"

namespace {

// Geometries of a side whose fit against the other side's bounding box is
// remembered; further ones are simply tested (the bounding filter only saves
// work, it never changes the winner).
constexpr int kFilterSlots = 100;

}  // namespace

neTransform WorldFrameOf(const TConvex& g, const neTransform& body) {
    if (g.kind == PrimitiveTriangleList) return body;
    return body * g.localTransform;
}

TCollisionSide BodySide(const TBodyBase& body, const neTransform& transform) {
    TCollisionSide s;
    s.bounding = &body.bounding;
    s.firstGeometry = body.geometryList;
    s.geometryCount = body.geometryCount;
    s.transform = &transform;
    return s;
}

TCollisionSide PrimitiveSide(const TConvex& primitive, const neTransform& transform) {
    TCollisionSide s;
    s.bounding = &primitive;
    s.firstGeometry = &primitive;
    s.geometryCount = 1;
    s.transform = &transform;
    return s;
}

namespace {

bool IsTriangleList(const TConvex& g) { return g.kind == PrimitiveTriangleList; }

// Candidates of a list kept for a side's boxes (a longer list is not filtered).
constexpr int32_t kKeptCandidates = 512;

// When every geometry of the side is a box: the list's candidates that not
// every box's bounds filter passes over, in order, into `kept`. Each box's
// own test then walks these alone and meets the same triangles, for a
// triangle passed over by the filter around all the boxes is passed over by
// each of them. False when the side has other geometries or the list is long.
bool KeepCandidatesNearBoxes(const TCollisionSide& side, const TConvex& list, int32_t* kept, int32_t& keptCount) {
    const TGrowableArray<int32_t>* indices = list.listCandidates;
    const TGrowableArray<neTerrainTriangle>* triangles = list.listTriangles;
    const neV3* vertices = list.vertices;
    if (!indices || !triangles || !vertices || indices->count > kKeptCandidates) return false;
    const TConvex* first = side.firstGeometry;
    if (first->kind != PrimitiveBox) return false;
    TriangleBoundsFilter all = BoxListBounds(*first, WorldFrameOf(*first, *side.transform));
    for (const TConvex* g = first->next; g; g = g->next) {
        if (g->kind != PrimitiveBox) return false;
        all.Hold(BoxListBounds(*g, WorldFrameOf(*g, *side.transform)));
    }
    keptCount = 0;
    for (int32_t n = 0; n < indices->count; ++n) {
        const neTerrainTriangle& tri = triangles->base[indices->base[n]];
        if (!all(vertices[tri.indices[0]], vertices[tri.indices[1]], vertices[tri.indices[2]], tri.flag))
            kept[keptCount++] = indices->base[n];
    }
    return true;
}

// A test run with the operands exchanged, turned back to the caller's order:
// the normal reversed, the points and geometries exchanged.
void Reverse(TContactRecord& rec) {
    if (!rec.touching) return;
    rec.frame[2] = -rec.frame[2];
    neV3 point = rec.pointA;
    rec.pointA = rec.pointB;
    rec.pointB = point;
    const TConvex* geometry = rec.geometryA;
    rec.geometryA = rec.geometryB;
    rec.geometryB = geometry;
}

void BoxBoxContact(TContactRecord& rec, const TConvex& a, const neTransform& transA, const TConvex& b,
                   const neTransform& transB) {
    TTestBox boxA, boxB;
    SetUpTestBox(boxA, &a, transA, a.boxHalf);
    SetUpTestBox(boxB, &b, transB, b.boxHalf);
    TContactCandidate c;
    if (BoxBoxTest(boxA, c, boxB)) {
        rec.touching = 1;
        rec.depth = c.depth;
        rec.frame[2] = c.normal;
        rec.pointA = c.pointA;
        rec.pointB = c.pointB;
    }
}

}  // namespace

void CollidePrimitives(TContactRecord& rec, const TConvex& a, const neTransform& transA, const TConvex& b,
                       const neTransform& transB) {
    // Rows: the kind of A; columns: the kind of B. Pairs without a test (A a
    // triangle or a list, a sphere or capsule against a lone triangle) never
    // touch.
    rec.touching = 0;
    switch (a.kind) {
    case PrimitiveBox:
        switch (b.kind) {
        case PrimitiveTriangle: BoxTriangleTest(rec, a, transA, b, transB); break;
        case PrimitiveBox: BoxBoxContact(rec, a, transA, b, transB); break;
        case PrimitiveSphere: BoxSphereTest(rec, a, transA, b, transB); break;
        case PrimitiveCapsule: BoxCapsuleTest(rec, a, transA, b, transB); break;
        case PrimitiveTriangleList: BoxTriangleListTest(rec, a, transA, b); break;
        default: break;
        }
        break;
    case PrimitiveSphere:
        switch (b.kind) {
        case PrimitiveBox:
            BoxSphereTest(rec, b, transB, a, transA);
            Reverse(rec);
            break;
        case PrimitiveSphere: SphereSphereTest(rec, a, transA, b, transB); break;
        case PrimitiveCapsule:
            CapsuleSphereTest(rec, b, transB, a, transA);
            Reverse(rec);
            break;
        case PrimitiveTriangleList: SphereTriangleListTest(rec, a, transA, b); break;
        default: break;
        }
        break;
    case PrimitiveCapsule:
        switch (b.kind) {
        case PrimitiveBox:
            BoxCapsuleTest(rec, b, transB, a, transA);
            Reverse(rec);
            break;
        case PrimitiveSphere: CapsuleSphereTest(rec, a, transA, b, transB); break;
        case PrimitiveCapsule: CapsuleCapsuleTest(rec, a, transA, b, transB); break;
        case PrimitiveTriangleList: CapsuleTriangleListTest(rec, a, transA, b); break;
        default: break;
        }
        break;
    default: break;
    }
}

void CollideBodies(TContactRecord& out, const TCollisionSide& a, const TCollisionSide& b) {
    out.touching = 0;
    const int32_t nA = a.geometryCount;
    const int32_t nB = b.geometryCount;
    if (nA == 0 || nB == 0 || !a.firstGeometry || !b.firstGeometry) return;

    const neTransform& bodyA = *a.transform;
    const neTransform& bodyB = *b.transform;

    // Two working records: the best so far and the one being filled. They
    // exchange roles instead of being copied.
    TContactRecord records[2] = {};
    TContactRecord* best = &records[0];
    TContactRecord* work = &records[1];
    const TConvex* bestA = nullptr;
    const TConvex* bestB = nullptr;

    if (nA == 1 && nB == 1) {
        const TConvex& gA = *a.firstGeometry;
        const TConvex& gB = *b.firstGeometry;
        neTransform tA = WorldFrameOf(gA, bodyA);
        neTransform tB = WorldFrameOf(gB, bodyB);
        CollidePrimitives(*best, gA, tA, gB, tB);
        if (!best->touching) return;
        bestA = &gA;
        bestB = &gB;
    } else {
        neTransform boundA = WorldFrameOf(*a.bounding, bodyA);
        neTransform boundB = WorldFrameOf(*b.bounding, bodyB);
        // The bounding test only decides whether the pair goes on, so it may
        // run before or after the geometries. Against a triangle list it is
        // a walk over every triangle whose boxes (grown by a car's sensor
        // lines) touch the ground nearly always: there it runs last, and
        // only when a geometry touched.
        const bool boundingLast =
            (nA == 1 && IsTriangleList(*a.firstGeometry)) || (nB == 1 && IsTriangleList(*b.firstGeometry));
        if (!boundingLast) {
            CollidePrimitives(*work, *a.bounding, boundA, *b.bounding, boundB);
            if (!work->touching) return;
        }

        best->depth = 0.0f;
        best->touching = 0;
        auto consider = [&](const TConvex& gA, const neTransform& tA, const TConvex& gB, const neTransform& tB) {
            CollidePrimitives(*work, gA, tA, gB, tB);
            if (work->touching && work->depth > best->depth) {
                TContactRecord* swap = best;
                best = work;
                work = swap;
                bestA = &gA;
                bestB = &gB;
            }
        };

        if (nA == 1) {
            const TConvex& gA = *a.firstGeometry;
            neTransform tA = WorldFrameOf(gA, bodyA);
            for (const TConvex* gB = b.firstGeometry; gB; gB = gB->next)
                consider(gA, tA, *gB, WorldFrameOf(*gB, bodyB));
        } else if (nB == 1) {
            const TConvex& gB = *b.firstGeometry;
            neTransform tB = WorldFrameOf(gB, bodyB);
            // Boxes against a triangle list walk only the candidates near
            // one of them; the contact still names the list itself.
            int32_t kept[kKeptCandidates];
            int32_t keptCount = 0;
            TGrowableArray<int32_t> keptView;
            TConvex nearList;
            const TConvex* testB = &gB;
            if (IsTriangleList(gB) && KeepCandidatesNearBoxes(a, gB, kept, keptCount)) {
                keptView.View(kept, keptCount);
                nearList = gB;
                nearList.listCandidates = &keptView;
                testB = &nearList;
            }
            for (const TConvex* gA = a.firstGeometry; gA; gA = gA->next) {
                consider(*gA, WorldFrameOf(*gA, bodyA), *testB, tB);
                if (bestB == testB) bestB = &gB;
            }
        } else {
            // Keep only the geometries that reach into the other body's box.
            bool passA[kFilterSlots];
            bool passB[kFilterSlots];
            int i = 0;
            for (const TConvex* gA = a.firstGeometry; gA && i < kFilterSlots; gA = gA->next, ++i) {
                CollidePrimitives(*work, *gA, WorldFrameOf(*gA, bodyA), *b.bounding, boundB);
                passA[i] = work->touching != 0;
            }
            i = 0;
            for (const TConvex* gB = b.firstGeometry; gB && i < kFilterSlots; gB = gB->next, ++i) {
                CollidePrimitives(*work, *a.bounding, boundA, *gB, WorldFrameOf(*gB, bodyB));
                passB[i] = work->touching != 0;
            }
            i = 0;
            for (const TConvex* gA = a.firstGeometry; gA; gA = gA->next, ++i) {
                if (i < kFilterSlots && !passA[i]) continue;
                neTransform tA = WorldFrameOf(*gA, bodyA);
                int k = 0;
                for (const TConvex* gB = b.firstGeometry; gB; gB = gB->next, ++k) {
                    if (k < kFilterSlots && !passB[k]) continue;
                    consider(*gA, tA, *gB, WorldFrameOf(*gB, bodyB));
                }
            }
        }
        if (!best->touching) return;
        if (boundingLast) {
            CollidePrimitives(*work, *a.bounding, boundA, *b.bounding, boundB);
            if (!work->touching) return;
        }
    }

    out = *best;
    out.geometryA = bestA;
    out.geometryB = bestB;
    out.worldPointA = out.pointA;
    out.worldPointB = out.pointB;
    out.pointA -= bodyA.pos;
    out.pointB -= bodyB.pos;
    out.vectorA = bodyA.rot.Transpose() * out.pointA;
    out.vectorB = bodyB.rot.Transpose() * out.pointB;
    out.materialA = bestA->materialIndex;
    if (bestB->kind != PrimitiveTriangle && bestB->kind != PrimitiveTriangleList) out.materialB = bestB->materialIndex;
}

// A capsule against a sphere and against another capsule. A capsule is its
// axis segment grown by its radius, so each test measures between the
// nearest points of two segments (or a segment and a centre). Where those
// points coincide the line between them has no direction: capsule A's own x
// axis stands in, with the depth it gives (the sum of the radii).
#include <initializer_list>

#include "physics/collision/convex.h"
#include "physics/collision/narrow_phase.h"
#include "physics/solver/contact_record.h"

namespace {

// Closer than this the two nearest points count as one.
constexpr float kCoincide = 1.0e-6f;

// Writes the contact of two rounded points (pA grown by rA on A, pB by rB
// on B) with the given normal and depth.
void RoundContact(TContactRecord& rec, const neV3& pA, float rA, const neV3& pB, float rB, const neV3& normal,
                  float depth) {
    rec.touching = 1;
    rec.depth = depth;
    rec.frame[2] = normal;
    rec.pointA = pA - normal * rA;
    rec.pointB = pB + normal * rB;
}

}  // namespace

void CapsuleAxisEnds(const TConvex& capsule, const neTransform& trans, neV3& top, neV3& bottom) {
    neV3 a = trans.rot[1] * capsule.halfLength;
    top = trans.pos + a;
    bottom = trans.pos - a;
}

void CapsuleSphereTest(TContactRecord& rec, const TConvex& capsule, const neTransform& capsuleTrans,
                       const TConvex& sphere, const neTransform& sphereTrans) {
    rec.touching = 0;
    const neV3& axis = capsuleTrans.rot[1];
    const neV3& centre = sphereTrans.pos;
    const float s = capsule.radius + sphere.radius;
    const float length = 2.0f * capsule.halfLength;
    neV3 top, bottom;
    CapsuleAxisEnds(capsule, capsuleTrans, top, bottom);
    float t = (centre - bottom).Dot(axis);
    if (t >= s + length || t <= -s) return;

    neV3 q = t < 0.0f ? bottom : (t > length ? top : bottom + axis * t);
    neV3 u = q - centre;
    float dist = neSqrt(u.Dot(u));
    if (dist >= s) return;
    neV3 normal = neAbs(dist) < kCoincide ? capsuleTrans.rot[0] : u * (1.0f / dist);
    RoundContact(rec, q, capsule.radius, centre, sphere.radius, normal, s - dist);
}

void CapsulePointPointTest(TContactRecord& rec, const neV3& pointA, const neV3& pointB, const TConvex& a,
                           const TConvex& b, const neTransform& transA, const neTransform&) {
    neV3 v = pointA - pointB;
    float dist = v.Length();
    float pen = a.radius + b.radius - dist;
    if (!(pen > 0.0f && pen > rec.depth)) return;
    neV3 normal = dist == 0.0f ? transA.rot[0] : v * (1.0f / dist);
    RoundContact(rec, pointA, a.radius, pointB, b.radius, normal, pen);
}

void CapsulePointSegmentTest(TContactRecord& rec, const neV3& top, const neV3& bottom, const neV3& point,
                             const TConvex& segmentCapsule, const TConvex& pointCapsule, const neTransform& transA,
                             const neTransform&, uint8_t pointOnA) {
    neV3 u = bottom - top;
    u.Normalize();
    neV3 q = top + u * (point - top).Dot(u);
    neV3 gap = point - q;
    float dist = gap.Length();
    float pen = segmentCapsule.radius + pointCapsule.radius - dist;
    if (!(pen > 0.0f && pen > rec.depth)) return;
    if (dist == 0.0f) {
        const neV3& normal = transA.rot[0];
        if (pointOnA)
            RoundContact(rec, point, pointCapsule.radius, q, segmentCapsule.radius, normal, pen);
        else
            RoundContact(rec, q, segmentCapsule.radius, point, pointCapsule.radius, normal, pen);
        return;
    }
    gap *= 1.0f / dist;
    if (pointOnA)
        RoundContact(rec, point, pointCapsule.radius, q, segmentCapsule.radius, gap, pen);
    else
        RoundContact(rec, q, segmentCapsule.radius, point, pointCapsule.radius, -gap, pen);
}

void CapsuleCapsuleTest(TContactRecord& rec, const TConvex& a, const neTransform& transA, const TConvex& b,
                        const neTransform& transB) {
    rec.touching = 0;
    const float s = a.radius + b.radius;
    struct {
        neV3 top, bottom;
    } A, B;
    CapsuleAxisEnds(a, transA, A.top, A.bottom);
    CapsuleAxisEnds(b, transB, B.top, B.bottom);
    const neV3& axisA = transA.rot[1];
    const neV3& axisB = transB.rot[1];

    neV3 cross = axisA.Cross(axisB);
    if (!(cross.Dot(cross) < 1.0e-6f)) {
        TContactCandidate seg;
        seg.edgeA[0] = A.top;
        seg.edgeA[1] = A.bottom;
        seg.edgeB[0] = B.top;
        seg.edgeB[1] = B.bottom;
        float sa, tb;
        if (SegmentClosestPoints(seg, sa, tb) && seg.valid) {
            // The nearest points lie inside both axes: they decide alone.
            float depth = s - seg.depth;
            if (depth <= 0.0f) return;
            neV3 normal = seg.depth < kCoincide ? transA.rot[0] : (seg.pointA - seg.pointB) * (1.0f / seg.depth);
            RoundContact(rec, seg.pointA, a.radius, seg.pointB, b.radius, normal, depth);
            return;
        }
    }

    // Parallel axes, or nearest points beyond an end: every end point against
    // the other capsule's axis; the deepest stays.
    rec.depth = -1.0e6f;
    const float lengthA = 2.0f * a.halfLength;
    const float lengthB = 2.0f * b.halfLength;
    for (const neV3& p : {A.top, A.bottom}) {
        float t = (p - B.bottom).Dot(axisB);
        if (t < 0.0f)
            CapsulePointPointTest(rec, p, B.bottom, a, b, transA, transB);
        else if (t <= lengthB)
            CapsulePointSegmentTest(rec, B.top, B.bottom, p, b, a, transA, transB, 1);
        else
            CapsulePointPointTest(rec, p, B.top, a, b, transA, transB);
    }
    for (const neV3& p : {B.top, B.bottom}) {
        float t = (p - A.bottom).Dot(axisA);
        if (t < 0.0f)
            CapsulePointPointTest(rec, A.bottom, p, a, b, transA, transB);
        else if (t <= lengthA)
            CapsulePointSegmentTest(rec, A.top, A.bottom, p, a, b, transA, transB, 0);
        else
            CapsulePointPointTest(rec, A.top, p, a, b, transA, transB);
    }
}

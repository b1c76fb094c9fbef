// A capsule against terrain triangles. The capsule's deepest point through
// the triangle's plane gives a face contact when it lies over the triangle;
// otherwise each edge is measured against the capsule's axis segment and the
// shallowest edge contact stands for the triangle; an axis driven through
// the triangle's inside out of reach of every edge is pushed back out
// through the plane. An axis that meets an
// edge gives no direction between them: the triangle's normal facing the
// capsule stands in, with the capsule's depth through the plane.
#include "physics/collision/convex.h"
#include "physics/collision/narrow_phase.h"
#include "physics/collision/triangle_list.h"
#include "physics/solver/contact_record.h"

namespace {

// Where the capsule reaches deepest through a triangle's plane.
struct PlaneReach {
    neV3 towardsPlane;  // m: unit normal from the capsule centre towards the plane
    float centreDepth;  // D = -|distance of the centre from the plane|
    neV3 deepest;       // f: the capsule point deepest behind the plane
    float depth;        // sf: how far f lies behind the plane (> 0 when the capsule crosses it)
};

PlaneReach ReachThroughPlane(const TConvex& capsule, const neTransform& trans, const TTestTriangle& t) {
    PlaneReach p;
    const neV3& centre = trans.pos;
    float dist = t.normal.Dot(centre) - t.d;
    if (dist < 0.0f) {
        p.towardsPlane = t.normal;
        p.centreDepth = dist;
    } else {
        p.towardsPlane = -t.normal;
        p.centreDepth = -dist;
    }
    neV3 a = trans.rot[1] * capsule.halfLength;
    float k = p.towardsPlane.Dot(a);
    neV3 end;  // the end nearer the plane; the bottom when the axis lies along it
    float s;
    if (k > 0.0f) {
        end = centre + a;
        s = p.centreDepth + k;
    } else {
        end = centre - a;
        s = p.centreDepth - k;
    }
    p.deepest = end + p.towardsPlane * capsule.radius;
    p.depth = capsule.radius + s;
    return p;
}

// Writes an edge contact into `c` when it is shallower than the one held:
// `onAxis` on the capsule's axis, `onEdge` on the triangle. When the two
// points coincide the triangle's normal facing the capsule takes over with
// the capsule's depth through the plane.
void EdgeContact(const TConvex& capsule, const neTransform& trans, TContactCandidate& c, const TTestTriangle& t,
                 const neV3& onAxis, const neV3& onEdge, neV3 normal, float pen) {
    if (normal.x == 0.0f && normal.y == 0.0f && normal.z == 0.0f) {
        PlaneReach reach = ReachThroughPlane(capsule, trans, t);
        if (!(reach.depth > 0.0f) || reach.depth >= c.depth) return;
        c.depth = reach.depth;
        c.valid = 1;
        c.normal = -reach.towardsPlane;
        c.pointA = reach.deepest;
        c.pointB = onEdge;
        return;
    }
    if (pen <= 0.0f || pen >= c.depth) return;
    c.depth = pen;
    c.valid = 1;
    c.normal = normal;
    c.pointA = onAxis - normal * capsule.radius;
    c.pointB = onEdge;
}

// The point of segment a..b nearest p.
neV3 NearestOnSegment(const neV3& a, const neV3& b, const neV3& p) {
    neV3 d = b - a;
    float len2 = d.Dot(d);
    if (len2 <= 0.0f) return a;
    float s = (p - a).Dot(d) / len2;
    return a + d * (s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s));
}

// The nearest points of segments a0..a1 and b0..b1 when they involve an
// end of either (always so unless the nearest points of the two lines lie
// inside both segments; parallel segments included).
void NearestWithAnEnd(const neV3& a0, const neV3& a1, const neV3& b0, const neV3& b1, neV3& onA, neV3& onB) {
    float best = -1.0f;
    auto consider = [&](const neV3& pa, const neV3& pb) {
        neV3 gap = pa - pb;
        float d2 = gap.Dot(gap);
        if (best < 0.0f || d2 < best) {
            best = d2;
            onA = pa;
            onB = pb;
        }
    };
    consider(a0, NearestOnSegment(b0, b1, a0));
    consider(a1, NearestOnSegment(b0, b1, a1));
    consider(NearestOnSegment(a0, a1, b0), b0);
    consider(NearestOnSegment(a0, a1, b1), b1);
}

// unit(v), or the zero vector when v is shorter than Length's zero limit.
neV3 Unit(neV3 v) { return v.Normalize(); }

// An axis driven through the middle of the triangle, farther than the
// radius from every edge, with its deepest point beyond the outline (the
// face test looks there): out through the plane on the centre's side.
void PiercingContact(const TConvex& capsule, const neTransform& trans, TContactCandidate& c, const TTestTriangle& t) {
    neV3 top, bottom;
    CapsuleAxisEnds(capsule, trans, top, bottom);
    float dTop = t.normal.Dot(top) - t.d;
    float dBottom = t.normal.Dot(bottom) - t.d;
    if (dTop * dBottom > 0.0f || dTop == dBottom) return;
    neV3 crossing = top + (bottom - top) * (dTop / (dTop - dBottom));
    if (TriangleRegion(t, crossing) != -1) return;
    PlaneReach reach = ReachThroughPlane(capsule, trans, t);
    if (!(reach.depth > 0.0f)) return;
    c.depth = reach.depth;
    c.valid = 1;
    c.normal = -reach.towardsPlane;
    c.pointB = crossing;
    c.pointA = crossing + reach.towardsPlane * reach.depth;
}

}  // namespace

int32_t CapsuleTriangleFaceTest(const TConvex& capsule, const neTransform& capsuleTrans, TContactCandidate& c,
                                const TTestTriangle& t) {
    if (!HasPlane(t)) return 0;
    PlaneReach reach = ReachThroughPlane(capsule, capsuleTrans, t);
    if (capsule.halfLength + capsule.radius <= neAbs(reach.centreDepth)) return 0;
    if (reach.depth <= 0.0f) return 0;
    if (reach.depth >= c.depth) return 1;

    const neV3& m = reach.towardsPlane;
    neV3 foot = reach.deepest - m * reach.depth;
    if (TriangleRegion(t, foot) != -1) return 1;
    // Where the line from the centre through the deepest point meets the
    // plane must lie over the triangle too. An axis lying along the plane
    // with no radius reaches it nowhere: the edges decide.
    const neV3& centre = capsuleTrans.pos;
    neV3 w = reach.deepest - centre;
    float wm = w.Dot(m);
    if (wm < 1.0e-6f) return 1;
    neV3 q = centre + w * ((t.vertex[0] - centre).Dot(m) / wm);
    if (TriangleRegion(t, q) != -1) return 1;

    c.depth = reach.depth;
    c.pointA = reach.deepest;
    c.pointB = foot;
    c.normal = -m;
    c.valid = 1;
    return 1;
}

void CapsuleTriangleEdgeTest(const TConvex& capsule, const neTransform& capsuleTrans, TContactCandidate& c,
                             const TTestTriangle& t, int edge) {
    const neV3& p0 = t.vertex[edge];
    const neV3& p1 = t.vertex[(edge + 1) % 3];
    neV3 top, bottom;
    CapsuleAxisEnds(capsule, capsuleTrans, top, bottom);
    const float r = capsule.radius;

    TContactCandidate seg;
    seg.edgeA[0] = top;
    seg.edgeA[1] = bottom;
    seg.edgeB[0] = p0;
    seg.edgeB[1] = p1;
    float s, u;
    if (SegmentClosestPoints(seg, s, u) && seg.valid) {
        float pen = r - seg.depth;
        if (pen <= 0.0f || pen >= c.depth) return;
        // Inside both: across the common perpendicular, facing the axis.
        neV3 normal = Unit(capsuleTrans.rot[1].Cross(p0 - p1));
        float facing = (seg.pointA - seg.pointB).Dot(normal);
        if (facing < 0.0f) normal = -normal;
        if (seg.depth < 1.0e-6f) normal.SetZero();  // the axis meets the edge
        EdgeContact(capsule, capsuleTrans, c, t, seg.pointA, seg.pointB, normal, pen);
        return;
    }
    // Otherwise the nearest points involve an end of the axis or of the
    // edge: each end against the other segment, the nearest pair wins.
    neV3 onAxis, onEdge;
    NearestWithAnEnd(top, bottom, p0, p1, onAxis, onEdge);
    EdgeContact(capsule, capsuleTrans, c, t, onAxis, onEdge, Unit(onAxis - onEdge), r - (onAxis - onEdge).Length());
}

uint8_t CapsuleTriangleTest(const TConvex& capsule, const neTransform& capsuleTrans, TContactCandidate& c,
                            const TTestTriangle& t) {
    c.valid = 0;
    c.depth = 1.0e6f;
    if (!CapsuleTriangleFaceTest(capsule, capsuleTrans, c, t)) return 0;
    if (!c.valid) {
        c.depth = 1.0e6f;
        for (int k = 0; k < 3; ++k) CapsuleTriangleEdgeTest(capsule, capsuleTrans, c, t, k);
    }
    if (!c.valid) PiercingContact(capsule, capsuleTrans, c, t);
    return c.valid;
}

void CapsuleTriangleListTest(TContactRecord& rec, const TConvex& capsule, const neTransform& capsuleTrans,
                             const TConvex& list) {
    const neV3 a = capsuleTrans.rot[1] * capsule.halfLength;
    const float r = capsule.radius;
    const TriangleBoundsFilter bounds(capsuleTrans.pos, neMakeV3(neAbs(a.x) + r, neAbs(a.y) + r, neAbs(a.z) + r));
    TriangleListContact(rec, list, bounds, [&](TContactCandidate& work, const TTestTriangle& t, int32_t flag) {
        return flag == 0 && CapsuleTriangleTest(capsule, capsuleTrans, work, t) != 0;
    });
}

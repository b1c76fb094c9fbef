// A sphere against a box and against another sphere. A sphere's contact lies
// along the line from its centre to the nearest point of the other shape;
// where that line has no direction (a centre on a box edge or corner, two
// centres together) a defined fallback direction takes over.
#include <algorithm>
#include <initializer_list>

#include "physics/collision/convex.h"
#include "physics/collision/narrow_phase.h"
#include "physics/solver/contact_record.h"

namespace {

// Closer than this the centre counts as lying on the box's edge or corner.
constexpr float kOnTheEdge = 1.0e-6f;

}  // namespace

void BoxFaceContact(TContactRecord& rec, const neTransform& boxTrans, const neV3& half, const neV3& p0, const neV3& p1,
                    float r) {
    int bestAxis = 0;
    float bestSide = 1.0f;
    float best = 0.0f;
    bool first = true;
    for (int i = 0; i < 3; ++i) {
        for (float side : {-1.0f, 1.0f}) {
            // Travel along side * axis i that lifts the shape's lowest point
            // onto the box's face on that side.
            float low = std::min(side * p0[i], side * p1[i]) - r;
            float depth = half[i] - low;
            if (first || depth <= best) {
                best = depth;
                bestAxis = i;
                bestSide = side;
                first = false;
            }
        }
    }
    // The box point: the shape's deepest end carried onto that face (and
    // kept within the face), the shape's point a depth beyond it.
    neV3 onFace = bestSide * p0[bestAxis] <= bestSide * p1[bestAxis] ? p0 : p1;
    for (int i = 0; i < 3; ++i) {
        float h = half[i];
        onFace[i] = i == bestAxis ? bestSide * h : (onFace[i] < -h ? -h : (onFace[i] > h ? h : onFace[i]));
    }
    neV3 normal = boxTrans.rot[bestAxis] * -bestSide;
    rec.touching = best > 0.0f ? 1 : 0;
    rec.depth = best;
    rec.frame[2] = normal;
    rec.pointA = boxTrans * onFace;
    rec.pointB = rec.pointA + normal * best;
}

void BoxSphereTest(TContactRecord& rec, const TConvex& box, const neTransform& boxTrans, const TConvex& sphere,
                   const neTransform& sphereTrans) {
    rec.touching = 0;
    const neV3& h = box.boxHalf;
    const float r = sphere.radius;
    const neV3& centre = sphereTrans.pos;
    const neV3 c = boxTrans.rot.Transpose() * (centre - boxTrans.pos);

    // The box point nearest the centre, and on how many axes the centre lies
    // outside (or on) the box's slab.
    neV3 p = c;
    int outside = 0;
    for (int i = 0; i < 3; ++i) {
        float s = c[i] >= 0.0f ? 1.0f : -1.0f;
        if (s * c[i] - h[i] >= 0.0f) {
            p[i] = s * h[i];
            ++outside;
        }
    }
    if (outside < 2) {
        // Inside, or over one face: out through the nearest face.
        BoxFaceContact(rec, boxTrans, h, c, c, r);
        return;
    }
    // Over an edge or a corner: along the line to the nearest box point.
    neV3 u = p - c;
    float distSq = u.Dot(u);
    if (distSq > sphere.radiusSq) return;
    float dist = neSqrt(distSq);
    if (dist < kOnTheEdge) {
        BoxFaceContact(rec, boxTrans, h, c, c, r);
        return;
    }
    neV3 normal = boxTrans.rot * (u * (1.0f / dist));
    rec.touching = 1;
    rec.depth = r - dist;
    rec.frame[2] = normal;
    rec.pointA = boxTrans * p;
    rec.pointB = centre + normal * r;
}

void SphereSphereTest(TContactRecord& rec, const TConvex& a, const neTransform& transA, const TConvex& b,
                      const neTransform& transB) {
    rec.touching = 0;
    neV3 v = transA.pos - transB.pos;
    float q = v.Dot(v);
    float s = a.radius + b.radius;
    if (s * s <= q) return;
    float dist = neSqrt(q);
    // Centres together give no direction: A's own x axis stands in.
    neV3 normal = neIsZero(q) ? transA.rot[0] : v * (1.0f / dist);
    rec.touching = 1;
    rec.depth = s - dist;
    rec.frame[2] = normal;
    rec.pointA = transA.pos - normal * a.radius;
    rec.pointB = transB.pos + normal * b.radius;
}

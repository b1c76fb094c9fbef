#include "physics/collision/line_sensor.h"

#include <cmath>

#include "physics/collision/convex.h"
#include "physics/collision/narrow_phase.h"
#include "physics/collision/sensor.h"

namespace {

constexpr float kParallel = 1e-6f;      // a direction component below this runs along a slab
constexpr float kDegenerateSq = 1e-6f;  // squared normal length below which a triangle has no plane

bool SegmentAgainstBox(const neV3& a, const neV3& d, float length, const TConvex& box, const neTransform& P,
                       TSensorHit& hit) {
    const neV3& h = box.boxHalf;
    for (int i = 0; i < 3; ++i) {
        const float di = d[i], ai = a[i], hi = h[i];
        if (std::fabs(di) < kParallel) {
            if (ai >= hi || ai <= -hi) return false;  // runs beside the box
            continue;
        }
        float s;
        if (di > 0.0f && ai <= -hi)
            s = 1.0f;  // enters through the face at -h
        else if (di <= 0.0f && ai >= hi)
            s = -1.0f;  // enters through the face at +h
        else
            continue;
        const float e = (-s * hi - ai) * s;
        const float ad = std::fabs(di);
        if (e > ad) return false;  // the face lies beyond the segment's end
        const float t = e / ad;
        const neV3 q = a + d * t;
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        if (-h[j] < q[j] && q[j] < h[j] && -h[k] < q[k] && q[k] < h[k]) {
            hit.depth = (1.0f - t) * length;
            hit.normal = P.rot[i] * -s;
            hit.point = q;
            hit.material = box.materialIndex;
            return true;
        }
    }
    return false;
}

// std::fmax and std::fmin inline: of a NaN and a number, the number. (Of
// two zeros either may come back; the box adds a nonzero margin to each.)
float Larger(float a, float b) { return a > b || b != b ? a : b; }
float Smaller(float a, float b) { return a < b || b != b ? a : b; }

// The segment's box grown by a margin that covers the rounding of the exact
// test: a triangle wholly beyond it on one axis cannot be hit, because a hit
// point lies on the segment and inside the triangle, each up to rounding.
struct SegmentBox {
    float lo[3], hi[3];
    SegmentBox() = default;
    SegmentBox(const neV3& a, const neV3& d) {
        const neV3 b = a + d;
        float extent = 0.0f;
        for (int i = 0; i < 3; ++i) extent = Larger(extent, Larger(std::fabs(a[i]), std::fabs(b[i])));
        const float margin = 1e-3f + 1e-4f * extent;
        for (int i = 0; i < 3; ++i) {
            lo[i] = Smaller(a[i], b[i]) - margin;
            hi[i] = Larger(a[i], b[i]) + margin;
        }
    }
    // True when all three corners lie beyond the box on one axis (most
    // triangles of a gathered list fail on x or already on y).
    bool Misses(const neV3& p0, const neV3& p1, const neV3& p2) const {
        for (int i = 0; i < 3; ++i) {
            if (p0[i] < lo[i] && p1[i] < lo[i] && p2[i] < lo[i]) return true;
            if (p0[i] > hi[i] && p1[i] > hi[i] && p2[i] > hi[i]) return true;
        }
        return false;
    }

    // Grows the box to hold `other` too. A NaN bound stays NaN, so a box
    // that holds a NaN-bounded one passes over nothing, as that one does not.
    void Hold(const SegmentBox& other) {
        for (int i = 0; i < 3; ++i) {
            if (other.lo[i] < lo[i] || other.lo[i] != other.lo[i]) lo[i] = other.lo[i];
            if (other.hi[i] > hi[i] || other.hi[i] != other.hi[i]) hi[i] = other.hi[i];
        }
    }
};

// A segment in a triangle list's frame (the world): start, vector to the
// end, length and grown box.
struct Segment {
    neV3 a, d;
    float length;
    SegmentBox box;
    Segment() = default;
    Segment(const neV3& start, const neV3& vector, float l) : a(start), d(vector), length(l), box(start, vector) {}
};

// The exact segment-triangle test. A hit replaces the one held only when it
// is deeper: the nearest surface along the segment wins, of equal ones the
// first in candidate order. Taking the last hit in candidate order instead
// would let the order the terrain tree gathers triangles in decide, so a
// wheel over a bridge could read the ground below it.
void SegmentAgainstTriangle(const Segment& s, const neV3& p0, const neV3& p1, const neV3& p2, int32_t material,
                            bool& found, TSensorHit& hit) {
    const neV3& a = s.a;
    const neV3& d = s.d;
    const neV3 e0 = p1 - p0, e1 = p2 - p1, e2 = p0 - p2;
    neV3 n = e0.Cross(e1);
    const float lengthSq = n.Dot(n);
    if (!(lengthSq >= kDegenerateSq)) return;  // no plane to hit
    n *= 1.0f / std::sqrt(lengthSq);
    const float nd = n.Dot(d);
    if (nd == 0.0f) return;  // runs along the plane
    const float t = (n.Dot(p0) - n.Dot(a)) / nd;
    if (!(t >= 0.0f && t <= 1.0f)) return;
    const neV3 q = a + d * t;
    if (e0.Cross(p2 - p0).Dot(e0.Cross(q - p0)) < 0.0f || e1.Cross(p0 - p1).Dot(e1.Cross(q - p1)) < 0.0f ||
        e2.Cross(p1 - p2).Dot(e2.Cross(q - p2)) < 0.0f)
        return;
    const float depth = (1.0f - t) * s.length;
    if (found && !(depth > hit.depth)) return;
    found = true;
    hit.depth = depth;
    hit.normal = nd <= 0.0f ? n : -n;
    hit.point = q;
    hit.material = material;
}

// Each of `count` segments against the list's candidates in order, filling
// found[k] and hits[k]. Every candidate is read once for all the segments:
// its corners are looked up once, and each segment's box then
// passes over it before the exact test.
void SegmentsAgainstTriangles(const Segment* segments, int count, const TConvex& list, TSensorHit* hits, bool* found) {
    for (int k = 0; k < count; ++k) found[k] = false;
    const TGrowableArray<int32_t>* candidates = list.listCandidates;
    const TGrowableArray<neTerrainTriangle>* triangles = list.listTriangles;
    const neV3* vertices = list.vertices;
    if (!candidates || !triangles || !vertices) return;
    SegmentBox all = segments[0].box;
    for (int k = 1; k < count; ++k) all.Hold(segments[k].box);
    for (int32_t c = 0; c < candidates->count; ++c) {
        const int32_t index = (*candidates)[c];
        if (index < 0 || index >= triangles->count) continue;
        const neTerrainTriangle& tri = (*triangles)[index];
        if (tri.indices[0] < 0 || tri.indices[1] < 0 || tri.indices[2] < 0) continue;
        const neV3& p0 = vertices[tri.indices[0]];
        const neV3& p1 = vertices[tri.indices[1]];
        const neV3& p2 = vertices[tri.indices[2]];
        // A triangle beyond the box around all the segments' boxes is beyond
        // each of them.
        if (count > 1 && all.Misses(p0, p1, p2)) continue;
        for (int k = 0; k < count; ++k) {
            if (!segments[k].box.Misses(p0, p1, p2))
                SegmentAgainstTriangle(segments[k], p0, p1, p2, tri.materialID, found[k], hits[k]);
        }
    }
}

// A sensor takes a hit deeper than the one it holds.
void TakeHit(TSensor* s, const TSensorHit& hit, const neTransform& P, TBodyBase* targetBody) {
    if (hit.depth > 0.0f && hit.depth > s->detectDepth) {
        s->detectDepth = hit.depth;
        s->detectMaterial = hit.material;
        s->detectNormal = hit.normal;
        s->detectPoint = P * hit.point;
        s->detectBody = targetBody;
    }
}

// Every sensor of the list against one primitive placed in the world by P.
void TestPrimitive(TSensor* first, const neTransform& sensorBody, const TConvex& g, const neTransform& P,
                   TBodyBase* targetBody) {
    const neM3 inverse = P.rot.Transpose();
    if (g.kind == PrimitiveTriangleList) {
        // The sensors go through the candidates together, a few at a time.
        constexpr int kBatch = 8;
        for (TSensor* s = first; s;) {
            Segment segments[kBatch];
            TSensor* owners[kBatch];
            int count = 0;
            for (; s && count < kBatch; s = s->next, ++count) {
                // The sensor's segment in the primitive's frame: P^-1 * sensorBody.
                segments[count] = Segment(inverse * (sensorBody * s->linePos - P.pos),
                                          inverse * (sensorBody.rot * s->lineVector), s->lineLength);
                owners[count] = s;
            }
            TSensorHit hits[kBatch];
            bool found[kBatch];
            SegmentsAgainstTriangles(segments, count, g, hits, found);
            for (int k = 0; k < count; ++k) {
                if (found[k]) TakeHit(owners[k], hits[k], P, targetBody);
            }
        }
        return;
    }
    for (TSensor* s = first; s; s = s->next) {
        // The sensor's segment in the primitive's frame: P^-1 * sensorBody.
        const neV3 start = inverse * (sensorBody * s->linePos - P.pos);
        const neV3 vector = inverse * (sensorBody.rot * s->lineVector);
        TSensorHit hit;
        if (TestSensorPrimitive(start, vector, s->lineLength, g, P, hit)) TakeHit(s, hit, P, targetBody);
    }
}

}  // namespace

bool TestSensorPrimitive(const neV3& start, const neV3& vector, float length, const TConvex& primitive,
                         const neTransform& primitiveToWorld, TSensorHit& hit) {
    switch (primitive.kind) {
    case PrimitiveBox: return SegmentAgainstBox(start, vector, length, primitive, primitiveToWorld, hit);
    case PrimitiveTriangleList: {
        const Segment segment(start, vector, length);
        bool found;
        SegmentsAgainstTriangles(&segment, 1, primitive, &hit, &found);
        return found;
    }
    default: return false;
    }
}

void TestSensors(TSensor* first, const neTransform& sensorBody, const TCollisionSide& target, TBodyBase* targetBody) {
    if (!first || target.geometryCount < 1) return;
    const neTransform& targetFrame = *target.transform;
    if (target.geometryCount == 1) {
        // A lone box is hit on itself: the body's bounding box also holds its
        // own sensor lines, and is hit in empty space where they reach. A lone
        // sphere or capsule is hit on its bounding box (the segment tests know
        // boxes and triangle lists only); the terrain's list is its own bound.
        const TConvex& g = target.firstGeometry->kind == PrimitiveBox ? *target.firstGeometry : *target.bounding;
        TestPrimitive(first, sensorBody, g, WorldFrameOf(g, targetFrame), targetBody);
        return;
    }
    // Each sensor meets the geometries in list order, so its deepest hit is
    // the same whichever loop runs outside; the frames are built once each.
    for (const TConvex* g = target.firstGeometry; g; g = g->next)
        TestPrimitive(first, sensorBody, *g, WorldFrameOf(*g, targetFrame), targetBody);
}

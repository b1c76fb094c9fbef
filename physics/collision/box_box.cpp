// Box against box: a separating-axis test over the six face axes and the
// nine products of an edge of each box. The least penetration wins; face
// axes are preferred to edge axes and earlier face axes to later ones.
#include "physics/collision/narrow_phase.h"

void SetUpTestBox(TTestBox& box, const TConvex* convex, const neTransform& transform, const neV3& extents) {
    box.convex = convex;
    box.transform = &transform;
    box.extents = extents;
    for (int i = 0; i < 3; ++i) box.halfAxes[i] = transform.rot[i] * extents[i];
    box.cornersValid = 0;
}

void ComputeBoxCorners(TTestBox& box) {
    box.cornersValid = 1;
    const neV3& c = box.transform->pos;
    for (int k = 0; k < 8; ++k) {
        float s0 = (k & 4) ? -1.0f : 1.0f;
        float s1 = (k & 2) ? -1.0f : 1.0f;
        float s2 = (k & 1) ? -1.0f : 1.0f;
        box.corners[k] = c + box.halfAxes[0] * s0 + box.halfAxes[1] * s1 + box.halfAxes[2] * s2;
    }
}

bool BoxBoxFaceAxisTest(const TTestBox& x, TContactCandidate& c, const TTestBox& y, int i) {
    const neV3& a = x.transform->rot[i];
    const neV3& cx = x.transform->pos;
    const neV3& cy = y.transform->pos;
    float d = a.Dot(cy - cx);
    neV3 n = d < 0.0f ? -a : a;  // faces Y

    float s0 = n.Dot(y.halfAxes[0]);
    float s1 = n.Dot(y.halfAxes[1]);
    float s2 = n.Dot(y.halfAxes[2]);
    float depth = x.extents[i] - neAbs(d) + neAbs(s0) + neAbs(s1) + neAbs(s2);
    // The corner of Y deepest inside X.
    neV3 p = cy - y.halfAxes[0] * SignOf(s0) - y.halfAxes[1] * SignOf(s1) - y.halfAxes[2] * SignOf(s2);

    if (depth <= 0.0f) return false;

    if (!(depth + 0.0001f < c.depth)) {
        if (neAbs(depth - c.depth) >= 1.0e-6f) return true;
        // Nearly equal: the later axis wins only when its corner lies within
        // its face.
        static const int kNext[3] = {1, 2, 0};
        static const int kPrev[3] = {2, 0, 1};
        int j = kNext[i];
        int k = kPrev[i];
        neV3 r = p - cx;
        if (!(neAbs(r.Dot(x.transform->rot[j])) <= 1.001f * x.extents[j] &&
              neAbs(r.Dot(x.transform->rot[k])) <= 1.001f * x.extents[k]))
            return true;
    }
    c.depth = depth;
    c.pointA = p;
    c.pointB = p + n * depth;
    c.normal = n;
    c.valid = 1;
    return true;
}

bool BoxBoxEdgeAxisTest(const TTestBox& x, TContactCandidate& e, const TTestBox& y, int i, int j) {
    neV3 m = x.transform->rot[i].Cross(y.transform->rot[j]);
    float len = m.Length();
    if (neAbs(len) < 1.0e-6f) return true;  // parallel edges: the face axes decide

    neV3 n = m * (1.0f / len);
    const neV3& cx = x.transform->pos;
    const neV3& cy = y.transform->pos;
    float d = n.Dot(cy - cx);
    if (d >= 0.0f)
        d = -d;
    else
        n = -n;  // n points from X towards Y, d = -|d|

    const neV3& u1 = x.halfAxes[(i + 1) % 3];
    const neV3& u2 = x.halfAxes[(i + 2) % 3];
    const neV3& v1 = y.halfAxes[(j + 1) % 3];
    const neV3& v2 = y.halfAxes[(j + 2) % 3];
    float s1 = n.Dot(u1), s2 = n.Dot(u2);
    float t1 = n.Dot(v1), t2 = n.Dot(v2);

    float depth = neAbs(t2) + neAbs(t1) + neAbs(s2) + neAbs(s1) + d;
    neV3 px = cx + u2 * SignOf(s2) + u1 * SignOf(s1);  // X's edge nearest Y
    neV3 py = cy - v1 * SignOf(t1) - v2 * SignOf(t2);  // Y's edge nearest X

    if (depth <= 0.0f) return false;
    if (depth < e.depth) {
        e.depth = depth;
        e.valid = 1;
        e.pointA = px;
        e.pointB = py;
        e.normal = n;
        e.edgeA[0] = px + x.halfAxes[i];
        e.edgeA[1] = px - x.halfAxes[i];
        e.edgeB[0] = py + y.halfAxes[j];
        e.edgeB[1] = py - y.halfAxes[j];
    }
    return true;
}

namespace {

// Parameters s (along A's edge) and t (along B's edge) of the closest points
// of the lines through the candidate's two edges; false when an edge is
// degenerate or the lines are parallel.
bool ClosestLineParameters(const TContactCandidate& e, float& s, float& t) {
    const neV3& p1 = e.edgeA[0];
    const neV3& q1 = e.edgeB[0];
    neV3 d2 = e.edgeB[1] - q1;
    neV3 d1 = e.edgeA[1] - p1;
    if (neAllBelow(d2, 1.0e-6f) || neAllBelow(d1, 1.0e-6f)) return false;

    neV3 r = p1 - q1;
    float a = d2.Dot(r);
    float b = d1.Dot(d2);
    float f = d2.Dot(d2);
    float den = d1.Dot(d1) * f - b * b;
    if (neAbs(den) < 1.0e-6f) return false;

    s = (b * a - d1.Dot(r) * f) / den;
    t = (s * b + a) / f;
    return true;
}

bool WithinBothEdges(float s, float t) { return s >= 0.0f && s < 1.0f && t >= 0.0f && t < 1.0f; }

}  // namespace

uint8_t EdgeEdgeClosestPoints(const TContactCandidate& e, TContactCandidate& c) {
    c.depth = e.depth;
    float s, t;
    if (!ClosestLineParameters(e, s, t) || !WithinBothEdges(s, t)) return 0;
    c.pointA = e.edgeA[0] + (e.edgeA[1] - e.edgeA[0]) * s;
    c.pointB = e.edgeB[0] + (e.edgeB[1] - e.edgeB[0]) * t;
    return 1;
}

int32_t SegmentClosestPoints(TContactCandidate& c, float& s, float& t) {
    if (!ClosestLineParameters(c, s, t)) {
        c.valid = 0;
        return 0;
    }
    c.pointA = c.edgeA[0] + (c.edgeA[1] - c.edgeA[0]) * s;
    c.pointB = c.edgeB[0] + (c.edgeB[1] - c.edgeB[0]) * t;
    neV3 gap = c.pointA - c.pointB;
    c.depth = neSqrt(gap.Dot(gap));
    c.valid = WithinBothEdges(s, t) ? 1 : 0;
    return 1;
}

bool BoxBoxTest(TTestBox& a, TContactCandidate& c, TTestBox& b) {
    c.depth = 100000.0f;
    c.valid = 0;
    c.edgeContact = 0;

    for (int i = 0; i < 3; ++i)
        if (!BoxBoxFaceAxisTest(a, c, b, i)) return false;

    // A's faces found B's corners with normals from A towards B: turn the
    // candidate round before B's faces compete with it.
    c.normal = -c.normal;
    neV3 swap = c.pointA;
    c.pointA = c.pointB;
    c.pointB = swap;

    for (int i = 0; i < 3; ++i)
        if (!BoxBoxFaceAxisTest(b, c, a, i)) return false;

    TContactCandidate e;
    e.valid = 0;
    e.edgeContact = 0;
    e.depth = c.depth;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!BoxBoxEdgeAxisTest(a, e, b, i, j)) return false;

    if (e.valid) {
        EdgeEdgeClosestPoints(e, c);
        c.edgeContact = 1;
        c.normal = -e.normal;
    }
    return c.valid != 0;
}

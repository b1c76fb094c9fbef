// Box against terrain triangles: a 13-axis separating-axis test (triangle
// normal, three box axes, nine box-axis x triangle-edge products) for
// ordinary triangles, and a vertical drop of the box's corners for
// triangles marked as height triangles (flag 1). A is the box, B the
// triangle; normals point from the triangle towards the box.
#include "physics/collision/narrow_phase.h"

#include "ne_physics.h"
#include "physics/collision/convex.h"
#include "physics/collision/triangle_list.h"
#include "physics/solver/contact_record.h"

namespace {

// A box axis must beat the triangle normal by this much to replace it.
constexpr float kFaceAxisMargin = 1.0e-4f;

// Below this |n.y| a height triangle stands too steeply to be met from above.
constexpr float kSteepHeightTriangle = 1.0e-3f;

}  // namespace

void SetUpTestTriangle(TTestTriangle& tri, const neV3& t0, const neV3& t1, const neV3& t2) {
    tri.vertex[0] = t0;
    tri.vertex[1] = t1;
    tri.vertex[2] = t2;
    tri.edge[0] = t1 - t0;
    tri.edge[1] = t2 - t1;
    tri.edge[2] = t0 - t2;
    tri.normal = tri.edge[0].Cross(tri.edge[1]);
    tri.normal.Normalize();
    tri.d = tri.normal.Dot(t0);
}

bool BoxFaceAxisTest(const TTestBox& box, TContactCandidate& e, const TTestTriangle& t, int k) {
    const neV3& a = box.transform->rot[k];
    float p[3] = {a.Dot(t.vertex[0]), a.Dot(t.vertex[1]), a.Dot(t.vertex[2])};
    int lo = 0, hi = 0;
    if (p[1] < p[0])
        lo = 1;
    else if (p[1] > p[0])
        hi = 1;
    if (p[2] < p[lo])
        lo = 2;
    else if (p[2] > p[hi])
        hi = 2;

    float q = a.Dot(box.transform->pos);
    float ek = box.extents[k];
    if (p[lo] >= q + ek || p[hi] <= q - ek) return false;

    float d1 = (q + ek) - p[lo];
    float d2 = p[hi] - (q - ek);
    neV3 normal;
    float depth;
    int vertex;
    if (d1 < d2) {
        normal = -a;
        depth = d1;
        vertex = lo;
    } else {
        normal = a;
        depth = d2;
        vertex = hi;
    }
    if (depth >= e.depth) return true;
    e.depth = depth;
    e.valid = 1;
    e.pointA = t.vertex[vertex];
    e.pointB = t.vertex[vertex] + normal * depth;
    e.normal = normal;
    return true;
}

namespace {

// Edge j of the triangle as a unit vector.
neV3 UnitEdge(const TTestTriangle& t, int j) {
    neV3 u = t.edge[j];
    u.Normalize();
    return u;
}

// The axis box axis i x triangle edge j, with that edge already made a
// unit vector u.
bool EdgeAxisTest(const TTestBox& box, TContactCandidate& f, const TTestTriangle& t, int i, int j, const neV3& u) {
    if (neAllBelow(u, 1.0e-6f)) return true;
    neV3 m = box.transform->rot[i].Cross(u);
    if (neAllBelow(m, 1.0e-6f)) return true;
    neV3 n = m;
    n.Normalize();
    if (neAllBelow(n, 1.0e-6f)) return true;

    const neV3& centre = box.transform->pos;
    const neV3& h1 = box.halfAxes[(i + 1) % 3];
    const neV3& h2 = box.halfAxes[(i + 2) % 3];
    float q = n.Dot(centre);
    float r1 = n.Dot(h1);
    float r2 = n.Dot(h2);
    float sigma1 = r1 >= 0.0f ? 1.0f : -1.0f;
    float sigma2 = r2 >= 0.0f ? 1.0f : -1.0f;
    float boxMax = q + neAbs(r1) + neAbs(r2);
    float boxMin = q - neAbs(r1) - neAbs(r2);

    float pj = n.Dot(t.vertex[j]);
    float pk = n.Dot(t.vertex[(j + 2) % 3]);
    float triMin, triMax;
    if (pj < pk) {
        triMin = pj;
        triMax = pk;
    } else {
        triMin = pk;
        triMax = pj;
    }
    if (!(triMin < boxMax && triMax > boxMin)) return false;

    neV3 normal, p;
    float depth;
    if (triMin == pj) {
        // The edge lies at the triangle's low end: the box meets it from below.
        normal = -n;
        depth = boxMax - triMin;
        p = centre + h2 * sigma2 + h1 * sigma1;
    } else {
        normal = n;
        depth = triMax - boxMin;
        p = centre - h1 * sigma1 - h2 * sigma2;
    }
    if (depth >= f.depth) return true;
    f.valid = 1;
    f.depth = depth;
    f.pointA = p;
    f.pointB = p;
    f.normal = normal;
    f.edgeA[0] = p + box.halfAxes[i];
    f.edgeA[1] = p - box.halfAxes[i];
    f.edgeB[0] = t.vertex[j];
    f.edgeB[1] = t.vertex[(j + 1) % 3];
    return true;
}

}  // namespace

bool BoxEdgeAxisTest(const TTestBox& box, TContactCandidate& f, const TTestTriangle& t, int i, int j) {
    return EdgeAxisTest(box, f, t, i, j, UnitEdge(t, j));
}

bool BoxTriangleSat(TTestBox& box, TContactCandidate& c, const TTestTriangle& t) {
    c.depth = 100000.0f;
    c.valid = 0;
    c.edgeContact = 0;

    // A degenerate triangle has no plane to separate or push along.
    if (!HasPlane(t)) return false;

    // The triangle's normal, turned towards the box centre.
    const neV3& centre = box.transform->pos;
    float dist = t.normal.Dot(centre) - t.d;
    neV3 m;
    if (dist < 0.0f) {
        m = -t.normal;
    } else {
        m = t.normal;
        dist = -dist;
    }
    float s0 = m.Dot(box.halfAxes[0]);
    float s1 = m.Dot(box.halfAxes[1]);
    float s2 = m.Dot(box.halfAxes[2]);
    float depth = neAbs(s0) + neAbs(s1) + neAbs(s2) + dist;
    neV3 p = centre - box.halfAxes[0] * SignOf(s0) - box.halfAxes[1] * SignOf(s1) - box.halfAxes[2] * SignOf(s2);
    if (depth < 0.0f) return false;
    if (depth < 100000.0f) {
        c.pointA = p;
        c.pointB = p + m * depth;
        c.normal = m;
        c.depth = depth;
        c.valid = 1;
    }

    // The box's own axes. One of them takes over from the triangle normal
    // only when it is shallower by more than a rounding margin: a box face
    // lying along the triangle meets it at the same depth on both axes, and
    // a face axis would name a triangle vertex (possibly far outside the
    // box) as the contact point instead of the box's deepest corner.
    TContactCandidate faces;
    faces.valid = 0;
    faces.edgeContact = 0;
    faces.depth = c.depth - kFaceAxisMargin;
    for (int k = 0; k < 3; ++k)
        if (!BoxFaceAxisTest(box, faces, t, k)) return false;
    if (faces.valid) c = faces;

    // Box axis x triangle edge.
    TContactCandidate edges;
    edges.valid = 0;
    edges.edgeContact = 0;
    edges.depth = c.depth;
    const neV3 unitEdges[3] = {UnitEdge(t, 0), UnitEdge(t, 1), UnitEdge(t, 2)};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!EdgeAxisTest(box, edges, t, i, j, unitEdges[j])) return false;

    if (edges.valid) {
        TContactCandidate closest;
        closest.valid = 0;
        if (EdgeEdgeClosestPoints(edges, closest) == 1) {
            c.edgeContact = 1;
            c.pointA = closest.pointA;
            c.pointB = closest.pointB;
            c.depth = edges.depth;
            c.normal = edges.normal;
            return true;
        }
    }
    return c.valid != 0;
}

bool BoxHeightTriangleTest(TTestBox& box, TContactCandidate& c, const TTestTriangle& t) {
    // The surface is met from above: its normal is turned upwards, so that a
    // triangle wound the other way pushes the corner up out of it rather than
    // down through it; a triangle that stands (nearly) vertically has no
    // height to drop onto.
    neV3 n = t.normal;
    float d = t.d;
    if (n.y < 0.0f) {
        n = -n;
        d = -d;
    }
    if (!(n.y >= kSteepHeightTriangle)) return false;

    if (!box.cornersValid) ComputeBoxCorners(box);
    const neV3* T = t.vertex;
    const neV3* E = t.edge;
    float best = 0.0f;
    bool found = false;
    for (int k = 0; k < 8; ++k) {
        const neV3& P = box.corners[k];
        // Inside the triangle's outline seen from above (zero counts as inside).
        float a = (P.z - T[0].z) * E[2].x - (P.x - T[0].x) * E[2].z;
        float b = (P.z - T[1].z) * E[1].x - (P.x - T[1].x) * E[1].z;
        float g = (P.z - T[0].z) * E[0].x - (P.x - T[0].x) * E[0].z;
        if (a * b < 0.0f || a * g < 0.0f || b * g < 0.0f) continue;

        float y = (d - n.x * P.x - n.z * P.z) / n.y;
        float depth = y - P.y;
        if (depth > best) {
            c.depth = depth;
            c.pointA = P;
            c.pointB = neMakeV3(P.x, y, P.z);
            c.valid = 1;
            c.edgeContact = 0;
            c.normal = n;
            best = depth;
            found = true;
        }
    }
    return found;
}

namespace {

// One triangle of a list against the box: ordinary triangles by the
// separating-axis test, height triangles by dropping the corners; other
// flags never touch.
bool BoxAgainstListTriangle(TTestBox& box, TContactCandidate& work, const TTestTriangle& t, int32_t flag) {
    if (flag == 0) return BoxTriangleSat(box, work, t);
    return flag == 1 && BoxHeightTriangleTest(box, work, t);
}

// The box's world bounds: triangles wholly outside them are passed over
// before they are even prepared.
TriangleBoundsFilter BoxBounds(const TTestBox& box) {
    neV3 reach = neMakeV3(0.0f, 0.0f, 0.0f);
    for (const neV3& h : box.halfAxes) reach += neMakeV3(neAbs(h.x), neAbs(h.y), neAbs(h.z));
    return TriangleBoundsFilter(box.transform->pos, reach);
}

}  // namespace

bool BoxTriangleArrayTest(TTestBox& box, const int32_t* indices, int32_t count, const neTerrainTriangle* triangles,
                          const neV3* vertices, TContactCandidate& best, int32_t& material) {
    return DeepestTriangleContact(indices, count, triangles, vertices, best, material, BoxBounds(box),
                                  [&box](TContactCandidate& work, const TTestTriangle& t, int32_t flag) {
                                      return BoxAgainstListTriangle(box, work, t, flag);
                                  });
}

void BoxTriangleTest(TContactRecord& rec, const TConvex& box, const neTransform& boxTrans, const TConvex& triangle,
                     const neTransform& triTrans) {
    TTestBox testBox;
    SetUpTestBox(testBox, &box, boxTrans, box.boxHalf);
    const int32_t* idx = triangle.triangleIndex;
    const neV3* verts = triangle.vertices;
    TTestTriangle t;
    SetUpTestTriangle(t, triTrans * verts[idx[0]], triTrans * verts[idx[1]], triTrans * verts[idx[2]]);

    TContactCandidate c;
    if (!BoxTriangleSat(testBox, c, t)) {
        rec.touching = 0;
        return;
    }
    rec.touching = 1;
    rec.depth = c.depth;
    rec.frame[2] = c.normal;
    if (c.edgeContact) {
        rec.pointA = c.pointA;
        rec.pointB = c.pointB;
    } else {
        rec.pointA = c.pointA;
        rec.pointB = c.pointA;
    }
    rec.materialB = triangle.materialIndex;
}

TriangleBoundsFilter BoxListBounds(const TConvex& box, const neTransform& boxTrans) {
    TTestBox testBox;
    SetUpTestBox(testBox, &box, boxTrans, box.boxHalf);
    return BoxBounds(testBox);
}

void BoxTriangleListTest(TContactRecord& rec, const TConvex& box, const neTransform& boxTrans, const TConvex& list) {
    TTestBox testBox;
    SetUpTestBox(testBox, &box, boxTrans, box.boxHalf);
    TriangleListContact(rec, list, BoxBounds(testBox),
                        [&testBox](TContactCandidate& work, const TTestTriangle& t, int32_t flag) {
                            return BoxAgainstListTriangle(testBox, work, t, flag);
                        });
}

int32_t TriangleRegion(const TTestTriangle& t, const neV3& p) {
    const neV3& n = t.normal;
    float ax = neAbs(n.x), ay = neAbs(n.y), az = neAbs(n.z);
    int axis;
    if (ay > az)
        axis = ay > ax ? 1 : 0;
    else
        axis = ax >= az ? 0 : 2;
    static const int kU[3] = {1, 2, 0};  // (Y, Z) for X, (Z, X) for Y, (X, Y) for Z
    static const int kW[3] = {2, 0, 1};
    int ui = kU[axis], wi = kW[axis];

    auto side = [&](const neV3& a, const neV3& b) {
        return (a[wi] - p[wi]) * (a[ui] - b[ui]) + (p[ui] - a[ui]) * (a[wi] - b[wi]);
    };
    bool s01 = side(t.vertex[0], t.vertex[1]) > 0.0f;
    bool s12 = side(t.vertex[1], t.vertex[2]) > 0.0f;
    bool s20 = side(t.vertex[2], t.vertex[0]) > 0.0f;
    if ((s01 && s12 && s20) || (!s01 && !s12 && !s20)) return -1;

    int code;
    if (!s01 && s12 && !s20)
        code = 0;
    else if (!s01 && s12 && s20)
        code = 1;
    else if (!s01 && !s12 && s20)
        code = 2;
    else if (s01 && !s12 && s20)
        code = 3;
    else if (s01 && !s12 && !s20)
        code = 4;
    else
        code = 5;  // (yes, yes, no)
    if (!(n[axis] > 0.0f)) code = (code + 3) % 6;
    return code;
}

void ComputeEdgeNormals(TTestTriangle& t) {
    for (int k = 0; k < 3; ++k) {
        neV3 en = t.normal.Cross(t.edge[k]);
        en.Normalize();
        if ((t.vertex[(k + 2) % 3] - t.vertex[k]).Dot(en) > 0.0f) en = -en;
        t.edgeNormal[k] = en;
    }
    for (int k = 0; k < 3; ++k) {
        neV3 vn = t.edgeNormal[k] + t.edgeNormal[(k + 2) % 3];
        vn.Normalize();
        t.vertexNormal[k] = vn;
    }
}

void TransformTriangle(TTestTriangle& out, const TTestTriangle& src, const neTransform& trans) {
    for (int k = 0; k < 3; ++k) out.vertex[k] = trans * src.vertex[k];
    out.edge[0] = out.vertex[1] - out.vertex[0];
    out.edge[1] = out.vertex[2] - out.vertex[1];
    out.edge[2] = out.vertex[0] - out.vertex[2];
    out.normal = trans.rot * src.normal;
    out.d = out.normal.Dot(out.vertex[0]);
}

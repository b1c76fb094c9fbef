// A sphere against terrain triangles. Through the face the contact runs
// along the triangle's normal; beside the triangle it runs from the nearest
// point of the triangle's outline (an edge or a vertex) to the centre. A
// centre on the outline itself gives no such direction: the triangle's
// normal facing the centre stands in, with the depth it gives.
#include "physics/collision/convex.h"
#include "physics/collision/narrow_phase.h"
#include "physics/collision/triangle_list.h"
#include "physics/solver/contact_record.h"

namespace {

// The sphere against the triangle point q: depth r - |centre - q| along the
// line from q to the centre. Written when `accept(depth)` agrees.
template <class Accept>
void SphereContactAt(const neV3& centre, float r, TContactCandidate& c, const TTestTriangle& t, const neV3& q,
                     Accept&& accept) {
    neV3 u = centre - q;
    float dist = u.Length();
    neV3 normal;
    float depth;
    if (dist == 0.0f) {
        // On the outline: out along the triangle's normal on the centre's side.
        float plane = t.normal.Dot(centre) - t.d;
        normal = plane >= 0.0f ? t.normal : -t.normal;
        depth = r - neAbs(plane);
    } else {
        normal = u * (1.0f / dist);
        depth = r - dist;
    }
    if (!accept(depth)) return;
    c.depth = depth;
    c.valid = 1;
    c.normal = normal;
    c.pointA = centre - normal * r;
    c.pointB = q;
}

// Parameter of the point of edge k nearest p, clamped to the edge [0, 1].
float NearestOnEdge(const TTestTriangle& t, int k, const neV3& p) {
    const neV3& e = t.edge[k];
    float len2 = e.Dot(e);
    if (len2 <= 0.0f) return 0.0f;
    float s = (p - t.vertex[k]).Dot(e) / len2;
    return s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
}

}  // namespace

void SphereVertexTest(const neV3& centre, float radius, TContactCandidate& c, const TTestTriangle& t, int vertex) {
    SphereContactAt(centre, radius, c, t, t.vertex[vertex], [](float depth) { return depth > 0.0f; });
}

void SphereEdgeTest(const neV3& centre, float radius, TContactCandidate& c, const TTestTriangle& t, int edge) {
    const neV3& start = t.vertex[edge];
    neV3 u = t.edge[edge];
    float len = u.Length();
    if (len < 1.0e-6f)
        u.SetZero();
    else
        u *= 1.0f / len;
    float along = (centre - start).Dot(u);
    if (!(along > 0.0f && along < len)) return;  // the edge's ends are the vertices' business
    SphereContactAt(centre, radius, c, t, start + u * along,
                    [&](float depth) { return depth > 0.0f && depth < c.depth; });
}

uint8_t SphereTriangleTest(const neV3& centre, float radius, TContactCandidate& c, const TTestTriangle& t) {
    c.depth = 100000.0f;
    c.valid = 0;
    if (!HasPlane(t)) return 0;

    float dist = t.normal.Dot(centre) - t.d;
    float side = dist >= 0.0f ? 1.0f : -1.0f;
    float pen = radius - side * dist;
    if (pen <= 0.0f) return 0;  // the sphere does not reach the plane

    neV3 foot = centre - t.normal * dist;
    int32_t region = TriangleRegion(t, foot);
    if (region < 0) {
        c.depth = pen;
        c.normal = t.normal * side;
        c.pointA = centre - c.normal * radius;
        c.pointB = foot;
        c.valid = 1;
        return 1;
    }

    // Beside the triangle the nearest point lies on the outline: on the edge
    // named by the region, or for a vertex region on one of the two edges
    // that meet there (the vertex itself, or beyond an obtuse corner an
    // edge's inside).
    int edge = region & 1 ? (region - 1) / 2 : region / 2;
    float s = NearestOnEdge(t, edge, centre);
    if (!(region & 1)) {
        int before = (edge + 2) % 3;
        float sBefore = NearestOnEdge(t, before, centre);
        neV3 a = t.vertex[edge] + t.edge[edge] * s - centre;
        neV3 b = t.vertex[before] + t.edge[before] * sBefore - centre;
        if (b.Dot(b) < a.Dot(a)) {
            edge = before;
            s = sBefore;
        }
    }
    SphereContactAt(centre, radius, c, t, t.vertex[edge] + t.edge[edge] * s, [](float depth) { return depth > 0.0f; });
    return c.valid;
}

void SphereTriangleListTest(TContactRecord& rec, const TConvex& sphere, const neTransform& sphereTrans,
                            const TConvex& list) {
    const neV3& centre = sphereTrans.pos;
    const float r = sphere.radius;
    const TriangleBoundsFilter bounds(centre, neMakeV3(r, r, r));
    TriangleListContact(rec, list, bounds, [&](TContactCandidate& work, const TTestTriangle& t, int32_t flag) {
        return flag == 0 && SphereTriangleTest(centre, r, work, t) != 0;
    });
}

// Narrow phase: turns two bodies (or a body and the terrain triangles under
// it) into at most one contact, the deepest. The box-box and box-triangle
// tests are separating-axis tests; their scratch records are declared here
// so that every pair test shares them.
//
// Contact conventions: A is the first primitive, B the second; the normal is
// a unit vector from B towards A; the depth is positive on contact; a test
// that finds nothing leaves `touching` 0; of several candidates the deepest
// wins, of equally deep ones the first found.
#pragma once

#include <cstdint>

#include "math/ne_math.h"

struct TConvex;
struct TContactRecord;
struct TBodyBase;
struct neTerrainTriangle;

// One side of a body-pair test: a bounding primitive heading a list of
// geometries, placed by a body transform. The terrain's triangle list stands
// as a side of one geometry that is the primitive itself.
struct TCollisionSide {
    const TConvex* bounding;       // bounding primitive (body frame)
    const TConvex* firstGeometry;  // first of the side's geometries (linked through next)
    int32_t geometryCount;         // geometries in the list
    const neTransform* transform;  // the body's world transform
};

// A primitive's world frame under its body's transform (the body transform
// times its placement); a triangle list's vertices are world positions
// already, so it takes the body transform as it is.
neTransform WorldFrameOf(const TConvex& primitive, const neTransform& body);

// A body's side: its bounding box and geometry list under the given transform.
TCollisionSide BodySide(const TBodyBase& body, const neTransform& transform);
// A lone primitive (the terrain's triangle list) as a side of one geometry.
TCollisionSide PrimitiveSide(const TConvex& primitive, const neTransform& transform);

// Scratch result of one axis, one triangle or one edge pair.
struct TContactCandidate {
    neV3 pointA;          // world point on (or in) A
    neV3 pointB;          // world point on (or in) B
    neV3 normal;          // unit; from B towards A once the test is done
    neV3 edgeA[2];        // the two ends of A's edge (edge tests; read as a segment)
    neV3 edgeB[2];        // the two ends of B's edge
    float depth;          // penetration of the best axis so far
    uint8_t valid;        // 1 when the fields above hold a contact
    uint8_t edgeContact;  // 1 when an edge axis decided the contact
};

// A box prepared for a test: its half axes in world space and, on demand,
// its eight corners.
struct TTestBox {
    const TConvex* convex;         // the box primitive (may be null in direct tests)
    const neTransform* transform;  // the box's world frame: axes rot[0..2], centre pos
    neV3 extents;                  // half extents e0, e1, e2 along the box's own axes
    neV3 halfAxes[3];              // h_i = e_i * axis_i
    uint8_t cornersValid;          // 1 once `corners` has been filled
    neV3 corners[8];               // filled by ComputeBoxCorners
};

// A triangle prepared for a test; vertices are world positions.
struct TTestTriangle {
    neV3 vertex[3];        // T0, T1, T2
    neV3 edge[3];          // E0 = T1 - T0, E1 = T2 - T1, E2 = T0 - T2
    neV3 normal;           // Normalize(E0 x E1); zero for a degenerate triangle
    float d;               // normal . T0 (the plane is normal . x = d)
    neV3 edgeNormal[3];    // filled only by ComputeEdgeNormals
    neV3 vertexNormal[3];  // filled only by ComputeEdgeNormals
};

// +1 for a positive value, else -1 (zero included): the side of a box's
// half axis that lies towards a direction.
inline float SignOf(float v) { return v > 0.0f ? 1.0f : -1.0f; }

// --- Prepared records -------------------------------------------------------

// Prepares a box of the given half extents under a world transform (corners
// not yet valid). `convex` is only remembered.
void SetUpTestBox(TTestBox& box, const TConvex* convex, const neTransform& transform, const neV3& extents);
// Builds T0..d of a test triangle from three world vertices.
void SetUpTestTriangle(TTestTriangle& tri, const neV3& t0, const neV3& t1, const neV3& t2);
// Fills the eight world corners of a box: corner k has sign -1 on axis 0 when
// k & 4, on axis 1 when k & 2, on axis 2 when k & 1, else +1.
void ComputeBoxCorners(TTestBox& box);

// --- Body pairs and dispatch ------------------------------------------------

// Collides two sides geometry by geometry. Delivers the deepest contact with
// the points turned into offsets from each body's position (world axes and
// each body's own frame) and the materials and geometries filled; touching 0
// when nothing touches.
void CollideBodies(TContactRecord& out, const TCollisionSide& a, const TCollisionSide& b);
// Sends one pair of primitives to its test by their kinds.
void CollidePrimitives(TContactRecord& rec, const TConvex& a, const neTransform& transA, const TConvex& b,
                       const neTransform& transB);

// --- Box against box --------------------------------------------------------

// 15-axis separating-axis test; true on contact with `c` filled (normal from
// B towards A, depth the least penetration).
bool BoxBoxTest(TTestBox& a, TContactCandidate& c, TTestBox& b);
// Face axis i of X; false when it separates X and Y.
bool BoxBoxFaceAxisTest(const TTestBox& x, TContactCandidate& c, const TTestBox& y, int i);
// Axis (axis i of X) x (axis j of Y); false when it separates.
bool BoxBoxEdgeAxisTest(const TTestBox& x, TContactCandidate& e, const TTestBox& y, int i, int j);
// Closest points of e's two edges written into c when both lie inside their
// edges (returns 1); c's depth always takes e's depth.
uint8_t EdgeEdgeClosestPoints(const TContactCandidate& e, TContactCandidate& c);
// Closest points of c's two segments (unclamped parameters s and t); returns
// 0 when a segment is degenerate or the lines are parallel.
int32_t SegmentClosestPoints(TContactCandidate& c, float& s, float& t);

// --- Box against triangles --------------------------------------------------

// The bounds filter with which BoxTriangleListTest passes over the
// triangles of a list far from the box.
class TriangleBoundsFilter BoxListBounds(const TConvex& box, const neTransform& boxTrans);
// A box (kind 3) against one triangle primitive (kind 2) under its transform.
void BoxTriangleTest(TContactRecord& rec, const TConvex& box, const neTransform& boxTrans, const TConvex& triangle,
                     const neTransform& triTrans);
// A box against a triangle list (kind 6); the deepest triangle wins.
void BoxTriangleListTest(TContactRecord& rec, const TConvex& box, const neTransform& boxTrans, const TConvex& list);
// The same list test on plain arrays (the list primitive's contents): the
// candidate indices, the triangles and the vertices. Returns true on contact
// with the winner in `best` and its material in `material`.
bool BoxTriangleArrayTest(TTestBox& box, const int32_t* indices, int32_t count, const neTerrainTriangle* triangles,
                          const neV3* vertices, TContactCandidate& best, int32_t& material);
// 13-axis separating-axis test of a box and a triangle; true on contact.
bool BoxTriangleSat(TTestBox& box, TContactCandidate& c, const TTestTriangle& t);
// Box axis k; false when it separates.
bool BoxFaceAxisTest(const TTestBox& box, TContactCandidate& e, const TTestTriangle& t, int k);
// Box axis i x triangle edge j; false when it separates.
bool BoxEdgeAxisTest(const TTestBox& box, TContactCandidate& f, const TTestTriangle& t, int i, int j);
// Drops the box's corners vertically onto the triangle; true when some corner
// lies under the surface (the deepest wins).
bool BoxHeightTriangleTest(TTestBox& box, TContactCandidate& c, const TTestTriangle& t);
// Where p lies relative to the triangle seen along its dominant normal axis:
// -1 inside, else 0 vertex T0, 1 edge 0, 2 vertex T1, 3 edge 1, 4 vertex T2,
// 5 edge 2.
int32_t TriangleRegion(const TTestTriangle& t, const neV3& p);
// Fills the outward edge normals and the vertex normals of a triangle.
void ComputeEdgeNormals(TTestTriangle& t);
// The source triangle carried by a transform.
void TransformTriangle(TTestTriangle& out, const TTestTriangle& src, const neTransform& trans);

// --- Spheres ----------------------------------------------------------------
// Where a normal would be formed by dividing by a distance of 0 (a centre on
// a box edge or corner, on a triangle edge or vertex, coinciding centres),
// the tests fall back to a defined direction with the depth it gives: the
// box face of least penetration, the triangle normal facing the sphere, or
// the first sphere's own x axis.

// A rounded segment (p0..p1 in the box's frame grown by r; a sphere when
// p0 = p1) pushed out of a box through the face that needs the least travel:
// the record gets that depth and face (normal from the shape towards the
// box), touching when the depth is positive. Of equal faces the later wins,
// the + side of an axis after its - side.
void BoxFaceContact(TContactRecord& rec, const neTransform& boxTrans, const neV3& half, const neV3& p0, const neV3& p1,
                    float r);
// A box (A) against a sphere (B).
void BoxSphereTest(TContactRecord& rec, const TConvex& box, const neTransform& boxTrans, const TConvex& sphere,
                   const neTransform& sphereTrans);
// Two spheres; centres closer than 0.001 touch along A's x axis.
void SphereSphereTest(TContactRecord& rec, const TConvex& a, const neTransform& transA, const TConvex& b,
                      const neTransform& transB);
// A sphere (A) against a triangle list (B); flag-0 triangles only, the deepest wins.
void SphereTriangleListTest(TContactRecord& rec, const TConvex& sphere, const neTransform& sphereTrans,
                            const TConvex& list);
// A sphere against one triangle, through its face or the nearest point of its
// outline; 1 when `c` holds a contact. Degenerate triangles never touch.
uint8_t SphereTriangleTest(const neV3& centre, float radius, TContactCandidate& c, const TTestTriangle& t);
// A sphere against the inside of edge k (its ends excluded); writes `c` only
// when the contact is shallower than the one it holds.
void SphereEdgeTest(const neV3& centre, float radius, TContactCandidate& c, const TTestTriangle& t, int edge);
// A sphere against vertex k; writes `c` on contact.
void SphereVertexTest(const neV3& centre, float radius, TContactCandidate& c, const TTestTriangle& t, int vertex);

// --- Capsules ---------------------------------------------------------------
// A capsule is the segment from centre + halfLength * axis (top) to centre -
// halfLength * axis (bottom), axis = its local Y, grown by its radius.
// Zero-distance fallbacks as for spheres: the box face of least penetration,
// the triangle normal facing the capsule, capsule A's own x axis.

// The ends of a capsule's axis segment in the world.
void CapsuleAxisEnds(const TConvex& capsule, const neTransform& trans, neV3& top, neV3& bottom);
// A capsule (A) against a sphere (B).
void CapsuleSphereTest(TContactRecord& rec, const TConvex& capsule, const neTransform& capsuleTrans,
                       const TConvex& sphere, const neTransform& sphereTrans);
// Two capsules: the closest points of their axes, or else their end points.
void CapsuleCapsuleTest(TContactRecord& rec, const TConvex& a, const neTransform& transA, const TConvex& b,
                        const neTransform& transB);
// An end point of one capsule against the axis line of the other (the
// segment from top to bottom); `pointOnA` says which capsule owns the point.
// Writes the record only when deeper than the contact it holds.
void CapsulePointSegmentTest(TContactRecord& rec, const neV3& top, const neV3& bottom, const neV3& point,
                             const TConvex& segmentCapsule, const TConvex& pointCapsule, const neTransform& transA,
                             const neTransform& transB, uint8_t pointOnA);
// An end point of capsule A against one of capsule B; only when deeper.
void CapsulePointPointTest(TContactRecord& rec, const neV3& pointA, const neV3& pointB, const TConvex& a,
                           const TConvex& b, const neTransform& transA, const neTransform& transB);
// A box (A) against a capsule (B).
void BoxCapsuleTest(TContactRecord& rec, const TConvex& box, const neTransform& boxTrans, const TConvex& capsule,
                    const neTransform& capsuleTrans);
// Closest points of the segment p0..p1 and the box of half extents `half`,
// all in the box's frame; inside the box both points are the same.
void SegmentBoxClosestPoint(const neV3& p0, const neV3& p1, const neV3& half, neV3& segmentPoint, neV3& boxPoint);
// A capsule (A) against a triangle list (B); flag-0 triangles only.
void CapsuleTriangleListTest(TContactRecord& rec, const TConvex& capsule, const neTransform& capsuleTrans,
                             const TConvex& list);
// The capsule's deepest point through the triangle's face: 0 when the capsule
// cannot reach the plane, else 1 (with `c` filled when the contact lies
// within the triangle).
int32_t CapsuleTriangleFaceTest(const TConvex& capsule, const neTransform& capsuleTrans, TContactCandidate& c,
                                const TTestTriangle& t);
// The capsule against edge k of the triangle (Tk to the next vertex); writes
// `c` only when the contact is shallower than the one it holds.
void CapsuleTriangleEdgeTest(const TConvex& capsule, const neTransform& capsuleTrans, TContactCandidate& c,
                             const TTestTriangle& t, int edge);
// The face test, then the three edges when the face gave nothing; returns
// the candidate's valid byte.
uint8_t CapsuleTriangleTest(const TConvex& capsule, const neTransform& capsuleTrans, TContactCandidate& c,
                            const TTestTriangle& t);

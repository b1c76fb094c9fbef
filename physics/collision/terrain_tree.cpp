/*
 * Copies a terrain mesh and sorts its usable triangles into a quadtree over X and Z for box
 * queries. Build copies the triangles and vertices through one allocator, bounds the usable
 * triangles as the root and calls BuildNode. BuildNode splits each node at the centroid of its
 * triangles into four quadrant cells and gives every triangle to each cell it touches, using a
 * separating-axis triangle-box test. Children live in the growable `nodes` array and are named by
 * index, with the root held apart as index -1, so node pointers must be fetched again after any
 * append. CollectLeaves walks down from the root through the nodes whose boxes overlap a query
 * box.
 */
#include "physics/collision/terrain_tree.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kScratchCapacity = 2000;  // initial capacity and growth of the build's scratch lists
constexpr float kFlatMargin = 0.01f;        // cell thickening for triangles lying in a face plane

inline void Sub3(float out[3], const float a[3], const float b[3]) {
    out[0] = a[0] - b[0];
    out[1] = a[1] - b[1];
    out[2] = a[2] - b[2];
}

inline float Dot3(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

inline void MinMax3(float a, float b, float c, float& lo, float& hi) {
    lo = std::min(a, std::min(b, c));
    hi = std::max(a, std::max(b, c));
}

// Axis (unit axis k) x e, one of the nine edge axes: true when it separates
// the triangle p0 p1 p2 from the box of half sizes `half` at the origin.
bool EdgeAxisSeparates(int k, const float e[3], const float p0[3], const float p1[3], const float p2[3],
                       const float half[3]) {
    // a and b are the other two axes, and the axis is unit k crossed with e, so its k part is
    // zero: for k = 0 it is (0, -e.z, e.y).
    const int a = (k + 1) % 3;
    const int b = (k + 2) % 3;
    float axis[3] = {0.0f, 0.0f, 0.0f};
    axis[a] = -e[b];
    axis[b] = e[a];
    float lo, hi;
    MinMax3(Dot3(axis, p0), Dot3(axis, p1), Dot3(axis, p2), lo, hi);
    const float radius = std::fabs(axis[a]) * half[a] + std::fabs(axis[b]) * half[b];
    // The box projects onto the axis as [-radius, radius]; the strict tests let a triangle that
    // only touches it count as overlap.
    return lo > radius || hi < -radius;
}

inline void Widen(neV3& boxMin, neV3& boxMax, const neV3& p) {
    boxMin.x = std::min(boxMin.x, p.x);
    boxMin.y = std::min(boxMin.y, p.y);
    boxMin.z = std::min(boxMin.z, p.z);
    boxMax.x = std::max(boxMax.x, p.x);
    boxMax.y = std::max(boxMax.y, p.y);
    boxMax.z = std::max(boxMax.z, p.z);
}

}  // namespace

// ---- Geometry ------------------------------------------------------------------

int32_t PlaneBoxOverlap(const float normal[3], float offset, const float half[3]) {
    // vmin is the box corner furthest against the normal and vmax the one furthest along it, so
    // the plane cuts the box unless vmin already lies in front of it or vmax lies behind it.
    float vmin[3], vmax[3];
    for (int i = 0; i < 3; ++i) {
        if (normal[i] > 0.0f) {
            vmin[i] = -half[i];
            vmax[i] = half[i];
        } else {
            vmin[i] = half[i];
            vmax[i] = -half[i];
        }
    }
    if (Dot3(normal, vmin) + offset > 0.0f) return 0;
    if (Dot3(normal, vmax) + offset >= 0.0f) return 1;
    return 0;
}

// Moves the triangle so the box centre is the origin, then tries thirteen axes: nine edge cross
// products, the three box axes and the triangle normal.
int32_t TriangleBoxOverlap(const float centre[3], const float half[3], const float vertices[9]) {
    float p0[3], p1[3], p2[3];
    Sub3(p0, vertices + 0, centre);
    Sub3(p1, vertices + 3, centre);
    Sub3(p2, vertices + 6, centre);
    float f0[3], f1[3], f2[3];
    Sub3(f0, p1, p0);
    Sub3(f1, p2, p1);
    Sub3(f2, p0, p2);

    const float* edges[3] = {f0, f1, f2};
    for (int e = 0; e < 3; ++e)
        for (int k = 0; k < 3; ++k)
            if (EdgeAxisSeparates(k, edges[e], p0, p1, p2, half)) return 0;

    for (int k = 0; k < 3; ++k) {
        float lo, hi;
        MinMax3(p0[k], p1[k], p2[k], lo, hi);
        if (lo > half[k] || hi < -half[k]) return 0;
    }

    // normal = f0 x f1. For a degenerate triangle it is zero, so PlaneBoxOverlap returns 1 and
    // only the earlier axes decide.
    const float normal[3] = {f0[1] * f1[2] - f0[2] * f1[1], f0[2] * f1[0] - f0[0] * f1[2],
                             f0[0] * f1[1] - f0[1] * f1[0]};
    return PlaneBoxOverlap(normal, -Dot3(normal, p0), half);
}

int32_t TriangleOverlapsCell(const neV3* vertices, const neV3& cellMin, const neV3& cellMax, const int32_t indices[3]) {
    const neV3& v0 = vertices[indices[0]];
    const neV3& v1 = vertices[indices[1]];
    const neV3& v2 = vertices[indices[2]];
    neV3 n = (v1 - v0).Cross(v2 - v1);
    n.Normalize();

    float half[3] = {(cellMax.x - cellMin.x) * 0.5f, (cellMax.y - cellMin.y) * 0.5f, (cellMax.z - cellMin.z) * 0.5f};
    // Only the first axis matched, in x, y, z order, is thickened. A wall with normal (1, 0, 0)
    // then counts for a cell it misses by up to 0.01 in X.
    if (std::fabs(std::fabs(n.x) - 1.0f) < 1e-6f)
        half[0] += kFlatMargin;
    else if (std::fabs(std::fabs(n.y) - 1.0f) < 1e-6f)
        half[1] += kFlatMargin;
    else if (std::fabs(std::fabs(n.z) - 1.0f) < 1e-6f)
        half[2] += kFlatMargin;

    const float centre[3] = {(cellMin.x + cellMax.x) * 0.5f, (cellMin.y + cellMax.y) * 0.5f,
                             (cellMin.z + cellMax.z) * 0.5f};
    const float corners[9] = {v0.x, v0.y, v0.z, v1.x, v1.y, v1.z, v2.x, v2.y, v2.z};
    return TriangleBoxOverlap(centre, half, corners);
}

void TriangleSetBounds(const TTerrainTree& tree, const TGrowableArray<int32_t>& list, neV3& boxMin, neV3& boxMax) {
    boxMin = neMakeV3(1e6f, 1e6f, 1e6f);
    boxMax = neMakeV3(-1e6f, -1e6f, -1e6f);
    for (int32_t i = 0; i < list.count; ++i) {
        const neTerrainTriangle& t = tree.triangles[list[i]];
        for (int k = 0; k < 3; ++k) Widen(boxMin, boxMax, tree.vertices[t.indices[k]]);
    }
}

neV3 TriangleSetCentroid(const TTerrainTree& tree, const TGrowableArray<int32_t>& list) {
    neV3 sum = neMakeV3(0.0f, 0.0f, 0.0f);
    if (list.count == 0) return sum;
    for (int32_t i = 0; i < list.count; ++i) {
        const neTerrainTriangle& t = tree.triangles[list[i]];
        for (int k = 0; k < 3; ++k) sum += tree.vertices[t.indices[k]];
    }
    // Two triangles give six summed vertices scaled by 1/6; a vertex shared by several triangles
    // counts once for each.
    return sum * (1.0f / (3.0f * float(list.count)));
}

// ---- Nodes ---------------------------------------------------------------------

void TTerrainNode::Init(TTerrainTree* owner, int32_t parentIndex, const neV3& boxMin, const neV3& boxMax) {
    tree = owner;
    parent = parentIndex;
    minBound = boxMin;
    maxBound = boxMax;
    // The triangle list is left alone here; BuildNode empties the child's list before this call.
    for (int32_t& c : children) c = -1;
}

// Both halves include the split lines x = c.x and z = c.z, so a triangle touching them goes to
// both sides.
void TTerrainNode::QuadrantBounds(const neV3& c, neV3& cellMin, neV3& cellMax, int32_t q) const {
    cellMin.y = minBound.y;
    cellMax.y = maxBound.y;
    const bool highX = q == 1 || q == 2;
    const bool highZ = q == 2 || q == 3;
    cellMin.x = highX ? c.x : minBound.x;
    cellMax.x = highX ? maxBound.x : c.x;
    cellMin.z = highZ ? c.z : minBound.z;
    cellMax.z = highZ ? maxBound.z : c.z;
}

void TTerrainNode::CollectChildTriangles(const TGrowableArray<int32_t>& list, TGrowableArray<int32_t>& out,
                                         const neV3& c, int32_t q) const {
    neV3 cellMin, cellMax;
    QuadrantBounds(c, cellMin, cellMax, q);
    for (int32_t i = 0; i < list.count; ++i) {
        const neTerrainTriangle& t = tree->triangles[list[i]];
        if (TriangleOverlapsCell(tree->vertices, cellMin, cellMax, t.indices)) out.Append(list[i]);
    }
}

bool TTerrainNode::SetLeafTriangles(const TGrowableArray<int32_t>& list) {
    neAllocator* alloc = tree && tree->allocator ? tree->allocator : nullptr;
    // Reserve frees any old block first. An empty list gives a node with no triangles, which
    // CollectLeaves treats as an inner node.
    if (!triangles.Reserve(list.count, alloc, 0)) return false;
    if (list.count > 0) {
        std::memcpy(triangles.base, list.base, sizeof(int32_t) * size_t(list.count));
        triangles.count = list.count;
        triangles.end = triangles.base + list.count;
    }
    // When BuildNode turns a node into a leaf after linking some quadrants, those children are
    // unlinked here and stay unreached in the pool.
    for (int32_t& ch : children) ch = -1;
    return true;
}

bool TTerrainNode::Overlaps(const neV3& queryMin, const neV3& queryMax) const {
    if (queryMin.y > maxBound.y || queryMax.y < minBound.y) return false;
    if (queryMin.x > maxBound.x || queryMax.x < minBound.x) return false;
    if (queryMin.z > maxBound.z || queryMax.z < minBound.z) return false;
    return true;
}

void TTerrainNode::CollectLeaves(TGrowableArray<TTerrainNode*>& out, const neV3& queryMin, const neV3& queryMax) const {
    if (!Overlaps(queryMin, queryMax)) return;
    // An empty list marks an inner or empty node; children of -1 are skipped.
    if (triangles.count == 0) {
        for (int32_t c : children)
            if (c != -1) tree->GetNode(c)->CollectLeaves(out, queryMin, queryMax);
        return;
    }
    out.Append(const_cast<TTerrainNode*>(this));
}

// ---- Tree ----------------------------------------------------------------------

TTerrainTree::TTerrainTree() {
    root.tree = nullptr;
    root.parent = 0;
}

TTerrainTree::~TTerrainTree() { Release(); }

// Other indices are not range-checked, and a pointer into `nodes` dangles once Append moves the
// array to a larger block.
TTerrainNode* TTerrainTree::GetNode(int32_t nodeIndex) { return nodeIndex == -1 ? &root : &nodes[nodeIndex]; }

const TTerrainNode* TTerrainTree::GetNode(int32_t nodeIndex) const {
    return nodeIndex == -1 ? &root : &nodes[nodeIndex];
}

bool TTerrainTree::IsUsableTriangle(int32_t i) const {
    if (i < 0 || i >= triangles.count) return false;
    const neTerrainTriangle& t = triangles[i];
    for (int k = 0; k < 3; ++k)
        if (t.indices[k] < 0 || t.indices[k] >= vertexCount) return false;
    const neV3& v0 = vertices[t.indices[0]];
    const neV3 n = (vertices[t.indices[1]] - v0).Cross(vertices[t.indices[2]] - v0);
    // An exact test: collinear vertices such as (0,0,0), (1,0,0), (2,0,0) give a zero cross
    // product, while nearly flat triangles pass.
    return n.x != 0.0f || n.y != 0.0f || n.z != 0.0f;
}

void TTerrainTree::Release() {
    if (vertices && allocator) allocator->Free(vertices);
    vertices = nullptr;
    vertexCount = 0;
    root.triangles.Free();
    // Node blocks go back first, because freeing `nodes` returns only the array's block and runs
    // no node destructors.
    for (int32_t i = 0; i < nodes.count; ++i) nodes[i].triangles.Free();
    nodes.Free();
    triangles.Free();
    for (int32_t& c : root.children) c = -1;
    root.minBound = root.maxBound = neMakeV3(0.0f, 0.0f, 0.0f);
}

int32_t TTerrainTree::Build(const neV3* vertexArray, int32_t vertexCountIn, const neTerrainTriangle* triangleArray,
                            int32_t triangleCount, neAllocator* alloc) {
    // Bad arguments return before Release, so the previous mesh stays.
    if (!vertexArray || !triangleArray || vertexCountIn < 1 || triangleCount < 1) return 0;

    Release();
    allocator = alloc ? alloc : &ownAllocator;

    // The triangle copy, exact size.
    if (!triangles.Reserve(triangleCount, allocator, 0)) {
        Release();
        return 0;
    }
    for (int32_t i = 0; i < triangleCount; ++i) triangles.Append(triangleArray[i]);

    // The vertex copy, all four words of each.
    const size_t vertexBytes = TRecordBytes(vertexCountIn, sizeof(neV3));
    // TRecordBytes gives 0 on overflow, which fails the same way as a refused allocation.
    vertices = vertexBytes ? static_cast<neV3*>(allocator->Alloc(vertexBytes, 0)) : nullptr;
    if (!vertices) {
        Release();
        return 0;
    }
    std::memcpy(vertices, vertexArray, vertexBytes);
    vertexCount = vertexCountIn;

    // The node pool.
    if (!nodes.Reserve(std::max(nodesInitialCount, 0), allocator, nodesGrowBy)) {
        Release();
        return 0;
    }

    // Only usable triangles go into the tree.
    TGrowableArray<int32_t> all;
    if (!all.Reserve(triangleCount, allocator, 0)) {
        Release();
        return 0;
    }
    for (int32_t i = 0; i < triangleCount; ++i)
        if (IsUsableTriangle(i)) all.Append(i);

    root.tree = this;
    root.parent = -2;
    for (int32_t& c : root.children) c = -1;
    root.triangles.allocator = allocator;
    // With no usable triangle the sentinel bounds stay, BuildNode returns at once, and Build still
    // returns 1.
    TriangleSetBounds(*this, all, root.minBound, root.maxBound);
    BuildNode(-1, all, 0);
    all.Free();
    return 1;
}

void TTerrainTree::BuildNode(int32_t nodeIndex, const TGrowableArray<int32_t>& list, int32_t depth) {
    const int32_t n = list.count;
    if (n == 0) return;  // nothing to hold: stays an empty inner node

    const neV3 c = TriangleSetCentroid(*this, list);

    // The root is depth 0, so a node at depth 5 is a leaf whatever its count; ten triangles are
    // the fewest that split.
    if (depth >= kMaxDepth || n <= kLeafTriangles) {
        GetNode(nodeIndex)->SetLeafTriangles(list);
        return;
    }

    for (int32_t q = 0; q < 4; ++q) {
        TGrowableArray<int32_t> gathered;
        gathered.Reserve(kScratchCapacity, allocator, kScratchCapacity);
        GetNode(nodeIndex)->CollectChildTriangles(list, gathered, c, q);
        const int32_t m = gathered.count;

        if (m == 0) {
            GetNode(nodeIndex)->children[q] = -1;
            continue;
        }
        // Every triangle overlaps this one quadrant: splitting gains nothing,
        // so the node keeps them all. The same when the node pool is full.
        TTerrainNode* child = nullptr;
        // Example: if all twelve triangles straddle the split point, quadrant 0 gets m = n = 12
        // and the node stays a leaf of twelve.
        if (m != n) {
            TTerrainNode blank;
            child = nodes.Append(blank);
        }
        if (!child) {
            GetNode(nodeIndex)->SetLeafTriangles(list);
            return;
        }
        // The stored copy must not keep the blank's own allocator.
        child->triangles.allocator = allocator;
        child->triangles.base = child->triangles.end = nullptr;
        child->triangles.capacity = child->triangles.count = 0;

        const int32_t childIndex = nodes.count - 1;
        // Fetched again, because the Append may have moved the pool and the node at nodeIndex with
        // it.
        TTerrainNode* self = GetNode(nodeIndex);
        neV3 cellMin, cellMax, triMin, triMax;
        self->QuadrantBounds(c, cellMin, cellMax, q);
        TriangleSetBounds(*this, gathered, triMin, triMax);
        // The child's Y range shrinks to its own triangles, so CollectLeaves can reject a body
        // that lies above or below them while inside the cell.
        cellMin.y = triMin.y;
        cellMax.y = triMax.y;
        child->Init(this, nodeIndex, cellMin, cellMax);
        self->children[q] = childIndex;
        // The recursion may grow the pool, so self and child are not used after it; the next
        // quadrant fetches the node afresh.
        BuildNode(childIndex, gathered, depth + 1);
    }
}

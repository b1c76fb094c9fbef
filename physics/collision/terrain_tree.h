// The terrain's triangle quadtree: the world's own copy of the terrain mesh,
// with its triangles sorted into a quadtree over the horizontal X-Z plane.
// Built once when the terrain is set; every sub-step the terrain stage asks
// it for the leaves whose boxes overlap a body's world box.
#pragma once

#include <cstdint>

#include "ne_physics.h"
#include "physics/core/pool.h"

struct TWorld;
struct TTerrainTree;

// One node of the quadtree. A node whose triangle list is not empty is a
// leaf; an inner node has an empty list and reaches its triangles through its
// children. A triangle may sit in several leaves.
struct TTerrainNode {
    TTerrainTree* tree = nullptr;            // the owning tree
    int32_t parent = 0;                      // parent's pool index; -1 below the root; -2 for the root
    int32_t children[4] = {-1, -1, -1, -1};  // pool indices per quadrant (0 low X low Z, 1 high X low Z,
                                             // 2 high X high Z, 3 low X high Z); -1 where none
    neV3 minBound = {0, 0, 0, 0};            // box of the node: X and Z of its cell, Y of its triangles
    neV3 maxBound = {0, 0, 0, 0};
    TGrowableArray<int32_t> triangles;  // leaf: indices into the tree's triangle array (exact size)

    // Sets bounds, tree and parent; no children.
    void Init(TTerrainTree* owner, int32_t parentIndex, const neV3& boxMin, const neV3& boxMax);
    // The cell of quadrant q (0..3) when this node is split at c; Y is the node's range.
    void QuadrantBounds(const neV3& c, neV3& cellMin, neV3& cellMax, int32_t q) const;
    // Appends to `out` the triangles of `list` that overlap quadrant q's cell.
    void CollectChildTriangles(const TGrowableArray<int32_t>& list, TGrowableArray<int32_t>& out, const neV3& c,
                               int32_t q) const;
    // The node becomes a leaf holding an exact copy of `list`.
    bool SetLeafTriangles(const TGrowableArray<int32_t>& list);
    // True when the query box and the node's box overlap (closed intervals).
    bool Overlaps(const neV3& queryMin, const neV3& queryMax) const;
    // Appends every leaf at or below this node whose box overlaps the query
    // box, depth first in quadrant order.
    void CollectLeaves(TGrowableArray<TTerrainNode*>& out, const neV3& queryMin, const neV3& queryMax) const;
};

// The world's terrain: its copy of the mesh and the quadtree over it.
// Read-only once built.
struct TTerrainTree {
    static constexpr int32_t kMaxDepth = 5;       // no node below this level is split
    static constexpr int32_t kLeafTriangles = 9;  // a node of this many triangles or fewer stays a leaf

    neV3* vertices = nullptr;  // the tree's copy of the vertices (`vertexCount` of them)
    int32_t vertexCount = 0;
    TGrowableArray<neTerrainTriangle> triangles;  // the tree's copy of the triangles, exact size
    TGrowableArray<TTerrainNode> nodes;           // every node but the root; indices stay valid as it grows
    neAllocator* allocator = nullptr;             // the world's, or ownAllocator; every array uses it
    TDefaultAllocator ownAllocator;
    TTerrainNode root;                // held here, not in `nodes`
    TWorld* world = nullptr;          // the owning world, set by the broad phase
    int32_t nodesInitialCount = 200;  // initial capacity of `nodes` (from the world's limits)
    int32_t nodesGrowBy = -1;         // growth step of `nodes` (-1 doubles, 0 fixed)

    TTerrainTree();
    ~TTerrainTree();
    TTerrainTree(const TTerrainTree&) = delete;
    TTerrainTree& operator=(const TTerrainTree&) = delete;

    // Copies the mesh and builds the quadtree; any previous mesh is dropped.
    // Returns 0 (and leaves the tree untouched) when an array is null or a
    // count is below 1. Triangles with a vertex index outside the vertex
    // array, or with all three vertices on one line, are kept in the copy
    // but never placed in the tree.
    int32_t Build(const neV3* vertexArray, int32_t vertexCount, const neTerrainTriangle* triangleArray,
                  int32_t triangleCount, neAllocator* alloc);
    // Builds node `nodeIndex` (-1 = the root) from a list of triangle indices.
    void BuildNode(int32_t nodeIndex, const TGrowableArray<int32_t>& list, int32_t depth);
    // The root for -1, else the pool's node at that index.
    TTerrainNode* GetNode(int32_t nodeIndex);
    const TTerrainNode* GetNode(int32_t nodeIndex) const;
    // Returns all storage; the tree is empty afterwards.
    void Release();
    // True once a mesh was built.
    bool IsBuilt() const { return vertices != nullptr; }
    // True when triangle i of the copy has three vertices inside the vertex
    // array that do not all lie on one line.
    bool IsUsableTriangle(int32_t i) const;
    // Bytes held by the node and triangle arrays.
    size_t Bytes() const { return nodes.Bytes() + triangles.Bytes(); }
};

// Bounds of all vertices of the listed triangles; an empty list leaves
// min at (1e6, 1e6, 1e6) and max at (-1e6, -1e6, -1e6).
void TriangleSetBounds(const TTerrainTree& tree, const TGrowableArray<int32_t>& list, neV3& boxMin, neV3& boxMax);
// Mean of all vertices of the listed triangles (each triangle counts its
// three vertices); zero for an empty list.
neV3 TriangleSetCentroid(const TTerrainTree& tree, const TGrowableArray<int32_t>& list);
// 1 when the triangle touches the cell; a triangle lying in a plane of the
// cell's faces is tested against a cell grown by 0.01 across that plane.
int32_t TriangleOverlapsCell(const neV3* vertices, const neV3& cellMin, const neV3& cellMax, const int32_t indices[3]);
// 1 when the triangle (nine floats: three vertices) and the axis-aligned box
// overlap; touching counts as overlap.
int32_t TriangleBoxOverlap(const float centre[3], const float half[3], const float vertices[9]);
// 1 when the plane normal . x + offset = 0 cuts the box of the given half
// sizes centred at the origin.
int32_t PlaneBoxOverlap(const float normal[3], float offset, const float half[3]);

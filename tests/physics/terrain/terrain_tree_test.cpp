// The terrain quadtree: every triangle that meets a query box is among the
// candidates of the returned leaves, every returned leaf overlaps the box,
// and the tree keeps to its depth and size limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "physics/collision/terrain_tree.h"
#include "tests/physics/physics_test_support.h"
#include "tests/physics/terrain/clip_reference.h"

namespace {

using terrain_test::TriangleMeetsBox;

using Mesh = physics_test::TerrainMesh;

// Builds the tree over the whole mesh with the tree's own allocator.
int32_t BuildTree(TTerrainTree& tree, const Mesh& m) {
    // Passes the vertex and triangle counts as int32_t, and a null final argument so that the tree
    // uses its own allocator. Callers assert a return of 1 for a successful build.
    return tree.Build(m.vertices.data(), int32_t(m.vertices.size()), m.triangles.data(), int32_t(m.triangles.size()),
                      nullptr);
}

// A height field of n x n cells of size `cell`, two triangles per cell, with
// jittered vertex positions and heights.
Mesh JitteredHeightField(int n, float cell, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> jitter(-0.3f * cell, 0.3f * cell);
    std::uniform_real_distribution<float> height(-3.0f, 3.0f);
    Mesh m;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) m.AddVertex(x * cell + jitter(rng), height(rng), z * cell + jitter(rng));
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            // Vertices are laid out row by row, n + 1 to a row. For example, with n = 2 the cell
            // at x = 0, z = 0 has a = 0, b = 1, c = 3 and d = 4, which gives the triangles (0, 3,
            // 1) and (1, 3, 4).
            const int32_t a = z * (n + 1) + x;
            const int32_t b = a + 1;
            const int32_t c = a + (n + 1);
            const int32_t d = c + 1;
            m.AddTriangle(a, c, b);
            m.AddTriangle(b, c, d);
        }
    return m;
}

// A soup of awkward triangles: random ones, vertical ones (in x = const and
// z = const planes), flat ones in y = const, and exact duplicates.
Mesh TriangleSoup(int count, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> pos(-20.0f, 20.0f);
    std::uniform_real_distribution<float> size(0.2f, 6.0f);
    std::uniform_int_distribution<int> kind(0, 4);
    // Planes on a coarse grid so that they coincide with cell faces now and then.
    auto snap = [&](float v) { return std::round(v * 2.0f) * 0.5f; };
    Mesh m;
    while (int(m.triangles.size()) < count) {
        const float cx = pos(rng), cy = pos(rng) * 0.2f, cz = pos(rng);
        const float s = size(rng);
        std::uniform_real_distribution<float> d(-s, s);
        switch (kind(rng)) {
        case 0:
            m.AddTriangle(neMakeV3(cx + d(rng), cy + d(rng), cz + d(rng)),
                          neMakeV3(cx + d(rng), cy + d(rng), cz + d(rng)),
                          neMakeV3(cx + d(rng), cy + d(rng), cz + d(rng)));
            break;
        case 1: {
            const float x = snap(cx);
            m.AddTriangle(neMakeV3(x, cy + d(rng), cz + d(rng)), neMakeV3(x, cy + d(rng), cz + d(rng)),
                          neMakeV3(x, cy + d(rng), cz + d(rng)));
            break;
        }
        case 2: {
            const float z = snap(cz);
            m.AddTriangle(neMakeV3(cx + d(rng), cy + d(rng), z), neMakeV3(cx + d(rng), cy + d(rng), z),
                          neMakeV3(cx + d(rng), cy + d(rng), z));
            break;
        }
        case 3: {
            const float y = snap(cy);
            m.AddTriangle(neMakeV3(cx + d(rng), y, cz + d(rng)), neMakeV3(cx + d(rng), y, cz + d(rng)),
                          neMakeV3(cx + d(rng), y, cz + d(rng)));
            break;
        }
        default:
            if (!m.triangles.empty()) {
                // The duplicate copies the triangle's indices, so it refers to the same vertices
                // as the original and is geometrically identical. The empty check matters because
                // the first kind drawn may be this one, before any triangle exists.
                const neTerrainTriangle copy = m.triangles[rng() % m.triangles.size()];
                m.triangles.push_back(copy);
            }
            break;
        }
    }
    return m;
}

// maxDepth is the deepest level reached below the root, which sits at depth 0. reachable counts
// only the visited nodes taken from the pool, because the root is not one of them.
struct TreeStats {
    int maxDepth = 0;
    int reachable = 0;
};

// Index -1 names the root, and it is also the value of an absent child. A node holding triangles
// must be a leaf. Every other node recurses into its present children and checks that each child
// points back to it as its parent.
void Walk(const TTerrainTree& tree, int32_t index, int depth, TreeStats& stats) {
    const TTerrainNode* node = tree.GetNode(index);
    stats.maxDepth = std::max(stats.maxDepth, depth);
    if (index != -1) ++stats.reachable;
    if (node->triangles.count > 0) {
        for (int32_t c : node->children) EXPECT_EQ(c, -1) << "a leaf has no children";
        return;
    }
    for (int32_t c : node->children)
        if (c != -1) {
            EXPECT_EQ(tree.GetNode(c)->parent, index);
            Walk(tree, c, depth + 1, stats);
        }
}

// Gathers the leaves whose boxes the tree reports as meeting [lo, hi], then merges their triangle
// indices into a set. A triangle stored in several leaves is therefore counted once. The leaves
// themselves are optionally handed back so their bounds can be checked.
std::set<int32_t> Candidates(const TTerrainTree& tree, const neV3& lo, const neV3& hi,
                             std::vector<const TTerrainNode*>* leavesOut = nullptr) {
    TGrowableArray<TTerrainNode*> leaves;
    leaves.Reserve(4, nullptr, -1);
    tree.root.CollectLeaves(leaves, lo, hi);
    std::set<int32_t> result;
    for (int32_t i = 0; i < leaves.count; ++i) {
        if (leavesOut) leavesOut->push_back(leaves[i]);
        for (int32_t k = 0; k < leaves[i]->triangles.count; ++k) result.insert(leaves[i]->triangles[k]);
    }
    return result;
}

// The intervals are closed on all three axes, so boxes that only touch still overlap. For example,
// aMax.x == bMin.x passes.
bool BoxesOverlap(const neV3& aMin, const neV3& aMax, const neV3& bMin, const neV3& bMax) {
    for (int k = 0; k < 3; ++k)
        if (aMin[k] > bMax[k] || aMax[k] < bMin[k]) return false;
    return true;
}

// Random query boxes against the tree and against every triangle one by one.
void CheckAgainstBruteForce(const Mesh& m, const TTerrainTree& tree, uint32_t seed, int queries) {
    std::mt19937 rng(seed);
    neV3 lo = tree.root.minBound, hi = tree.root.maxBound;
    // Query centres range up to 2 units beyond the root's bounds, and half extents range from 0 to
    // 4. This mixes boxes inside, across and outside the tree.
    std::uniform_real_distribution<float> ux(lo.x - 2.0f, hi.x + 2.0f);
    std::uniform_real_distribution<float> uy(lo.y - 2.0f, hi.y + 2.0f);
    std::uniform_real_distribution<float> uz(lo.z - 2.0f, hi.z + 2.0f);
    std::uniform_real_distribution<float> ext(0.0f, 4.0f);
    const float eps = 1e-3f;
    int nonEmpty = 0;
    for (int q = 0; q < queries; ++q) {
        neV3 c = neMakeV3(ux(rng), uy(rng), uz(rng));
        neV3 h = neMakeV3(ext(rng), ext(rng), ext(rng));
        // Applies to every seventh query, including the first. A zero half height gives a box with
        // no thickness in y.
        if (q % 7 == 0) h.y = 0.0f;  // a flat query box
        const neV3 qMin = c - h, qMax = c + h;
        std::vector<const TTerrainNode*> leaves;
        const std::set<int32_t> found = Candidates(tree, qMin, qMax, &leaves);
        for (const TTerrainNode* leaf : leaves)
            ASSERT_TRUE(BoxesOverlap(leaf->minBound, leaf->maxBound, qMin, qMax)) << "returned leaf misses the box";
        // Every triangle that reaches into the box (by a margin, against float rounding) is found.
        const neV3 shrink = neMakeV3(std::min(eps, h.x), std::min(eps, h.y), std::min(eps, h.z));
        // The inner box is shrunk by at most the half extent on each axis, so it never turns
        // inside out. The flat boxes keep their zero height, because their shrink in y is zero.
        const neV3 inMin = qMin + shrink;
        const neV3 inMax = qMax - shrink;
        for (size_t t = 0; t < m.triangles.size(); ++t) {
            // Triangles that the tree declares unusable are not required to be found.
            if (!tree.IsUsableTriangle(int32_t(t))) continue;
            const neTerrainTriangle& tri = m.triangles[t];
            const bool meets = TriangleMeetsBox(m.vertices[tri.indices[0]], m.vertices[tri.indices[1]],
                                                m.vertices[tri.indices[2]], inMin, inMax);
            if (meets) {
                // Counts each meeting pair of triangle and query, not each query. The final check
                // therefore asks only that hits are frequent overall.
                ++nonEmpty;
                ASSERT_TRUE(found.count(int32_t(t))) << "triangle " << t << " meets query " << q << " but is missing";
            }
        }
    }
    EXPECT_GT(nonEmpty, queries / 4) << "the queries should hit triangles often";
}

TEST(TerrainTree, HeightFieldQueriesFindEveryTriangleUnderTheBox) {
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        // A 40 x 40 grid gives 3200 triangles over roughly 100 x 100 units. The query seeds are
        // 31, 62 and 93.
        Mesh m = JitteredHeightField(40, 2.5f, seed);
        TTerrainTree tree;
        ASSERT_EQ(BuildTree(tree, m), 1);
        CheckAgainstBruteForce(m, tree, seed * 31, 300);
    }
}

TEST(TerrainTree, SoupQueriesFindEveryTriangleInTheBox) {
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        // The soup also holds duplicates and axis-aligned planes on 0.5 steps. These are the cases
        // where a triangle lies exactly on a split plane or is stored twice.
        Mesh m = TriangleSoup(1500, seed);
        TTerrainTree tree;
        ASSERT_EQ(BuildTree(tree, m), 1);
        CheckAgainstBruteForce(m, tree, seed * 17, 300);
    }
}

TEST(TerrainTree, AFixedNodePoolThatRunsOutStillAnswersCompletely) {
    Mesh m = JitteredHeightField(30, 2.0f, 9);
    TTerrainTree tree;
    // The pool starts with seven nodes and may not grow. The build must still succeed, and the
    // brute-force check must still find every triangle.
    tree.nodesInitialCount = 7;
    tree.nodesGrowBy = 0;
    ASSERT_EQ(BuildTree(tree, m), 1);
    EXPECT_LE(tree.nodes.count, 7);
    CheckAgainstBruteForce(m, tree, 5, 200);
}

TEST(TerrainTree, DepthAndNodeCountStayWithinTheirLimits) {
    // The 120 x 120 grid gives 28800 triangles, and the soup gives 6000. Both are large enough to
    // force splitting down to the depth limit.
    for (const Mesh& m : {JitteredHeightField(120, 1.0f, 4), TriangleSoup(6000, 4)}) {
        TTerrainTree tree;
        ASSERT_EQ(BuildTree(tree, m), 1);
        TreeStats stats;
        Walk(tree, -1, 0, stats);
        EXPECT_LE(stats.maxDepth, 5);
        EXPECT_EQ(stats.maxDepth, 5) << "a large mesh is split all the way down";
        // This is the number of nodes below the root in a full four-way tree of depth 5: 4 + 16 +
        // 64 + 256 + 1024 = 1364.
        EXPECT_LE(tree.nodes.count, 4 + 16 + 64 + 256 + 1024);
        EXPECT_LE(stats.reachable, tree.nodes.count);
    }
}

TEST(TerrainTree, ChildrenSpanTheirQuadrantAndTheHeightOfTheirOwnTriangles) {
    Mesh m = JitteredHeightField(20, 3.0f, 2);
    TTerrainTree tree;
    ASSERT_EQ(BuildTree(tree, m), 1);
    const TTerrainNode& root = tree.root;
    // A 20 x 20 grid gives 800 triangles.
    ASSERT_EQ(root.triangles.count, 0) << "the root of 800 triangles is split";
    // The four children share one split point and tile the root's X-Z range.
    const TTerrainNode* q0 = tree.GetNode(root.children[0]);
    const TTerrainNode* q2 = tree.GetNode(root.children[2]);
    EXPECT_FLOAT_EQ(q0->minBound.x, root.minBound.x);
    EXPECT_FLOAT_EQ(q0->minBound.z, root.minBound.z);
    EXPECT_FLOAT_EQ(q2->maxBound.x, root.maxBound.x);
    EXPECT_FLOAT_EQ(q2->maxBound.z, root.maxBound.z);
    EXPECT_FLOAT_EQ(q0->maxBound.x, q2->minBound.x);
    EXPECT_FLOAT_EQ(q0->maxBound.z, q2->minBound.z);
    // A child of the root records -1, the root's index, as its parent. The root itself records -2.
    EXPECT_EQ(q0->parent, -1);
    EXPECT_EQ(root.parent, -2);
    // Y range: exactly that of the vertices of the child's triangles.
    for (int q = 0; q < 4; ++q) {
        const TTerrainNode* child = tree.GetNode(root.children[q]);
        std::set<int32_t> tris = Candidates(tree, child->minBound, child->maxBound);
        (void)tris;
        // Walks the child's whole subtree with an explicit stack. It takes the lowest and highest
        // vertex y over every triangle stored in that subtree, for comparison with the child's y
        // bounds.
        float lo = 1e9f, hi = -1e9f;
        std::vector<int32_t> stack = {root.children[q]};
        while (!stack.empty()) {
            const TTerrainNode* n = tree.GetNode(stack.back());
            stack.pop_back();
            for (int32_t k = 0; k < n->triangles.count; ++k)
                for (int v = 0; v < 3; ++v) {
                    lo = std::min(lo, m.vertices[m.triangles[n->triangles[k]].indices[v]].y);
                    hi = std::max(hi, m.vertices[m.triangles[n->triangles[k]].indices[v]].y);
                }
            for (int32_t c : n->children)
                if (c != -1) stack.push_back(c);
        }
        EXPECT_FLOAT_EQ(child->minBound.y, lo);
        EXPECT_FLOAT_EQ(child->maxBound.y, hi);
    }
}

TEST(TerrainTree, SmallMeshesAndFansStayInARootLeaf) {
    // Nine triangles or fewer: a root leaf and an empty node pool.
    Mesh small = JitteredHeightField(3, 1.0f, 1);
    // The 3 x 3 grid has 18 triangles, and only the first 9 are kept. All 16 vertices are still
    // passed to Build.
    small.triangles.resize(9);
    TTerrainTree tree;
    ASSERT_EQ(tree.Build(small.vertices.data(), int32_t(small.vertices.size()), small.triangles.data(), 9, nullptr), 1);
    EXPECT_EQ(tree.root.triangles.count, 9);
    // With so few triangles the root stays a leaf, and no pool node is taken.
    EXPECT_EQ(tree.nodes.count, 0);

    // Twelve triangles that all meet at the split point: every quadrant holds
    // all of them, so splitting gains nothing.
    Mesh fan;
    const int32_t centre = fan.AddVertex(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 12; ++i) {
        // Each of the twelve triangles spans 30 degrees of a radius-5 circle. Each adds its own
        // two rim vertices, giving 1 + 24 = 25 vertices in all.
        const float a0 = float(i) * 6.2831853f / 12.0f, a1 = float(i + 1) * 6.2831853f / 12.0f;
        const int32_t p = fan.AddVertex(5.0f * std::cos(a0), 0.0f, 5.0f * std::sin(a0));
        const int32_t r = fan.AddVertex(5.0f * std::cos(a1), 0.0f, 5.0f * std::sin(a1));
        fan.AddTriangle(centre, p, r);
    }
    // Twelve centre copies and symmetric rims keep the mean at the centre.
    TTerrainTree fanTree;
    ASSERT_EQ(fanTree.Build(fan.vertices.data(), int32_t(fan.vertices.size()), fan.triangles.data(), 12, nullptr), 1);
    EXPECT_EQ(fanTree.root.triangles.count, 12);
    // Every child slot is -1, so the fan never split.
    for (int32_t c : fanTree.root.children) EXPECT_EQ(c, -1);
}

TEST(TerrainTree, QueriesAtTheEdgesOfTheTree) {
    // A flat square at y = 0 made of 2 x 8 x 8 triangles.
    const Mesh m = physics_test::GridMesh(8, 1.0f, [](float, float) { return 0.0f; });
    TTerrainTree tree;
    ASSERT_EQ(BuildTree(tree, m), 1);
    // A box whose bottom is exactly at the surface touches the leaves: found.
    EXPECT_FALSE(Candidates(tree, neMakeV3(3.2f, 0.0f, 3.2f), neMakeV3(3.4f, 1.0f, 3.4f)).empty());
    // A box whose corner touches the root box's corner: found.
    EXPECT_FALSE(Candidates(tree, neMakeV3(8.0f, -1.0f, 8.0f), neMakeV3(9.0f, 1.0f, 9.0f)).empty());
    // Just above the surface, or beside the mesh: nothing.
    EXPECT_TRUE(Candidates(tree, neMakeV3(3.2f, 0.01f, 3.2f), neMakeV3(3.4f, 1.0f, 3.4f)).empty());
    // The box begins 0.01 past the mesh's x = 8 edge. It therefore overlaps no leaf, even though
    // it spans the full height and depth.
    EXPECT_TRUE(Candidates(tree, neMakeV3(8.01f, -1.0f, 0.0f), neMakeV3(9.0f, 1.0f, 8.0f)).empty());
}

TEST(TerrainTree, AVerticalTriangleInACellFacePlaneIsFoundOnBothSides) {
    // Triangles standing in the plane x = 4, plus enough ground to split on.
    Mesh m = JitteredHeightField(8, 1.0f, 3);
    // The walls stand in the x = 4 plane, one per unit of z from 0 to 4, and span y from -1 to 2.
    for (int i = 0; i < 4; ++i)
        m.AddTriangle(neMakeV3(4.0f, -1.0f, float(i)), neMakeV3(4.0f, 2.0f, float(i) + 0.5f),
                      neMakeV3(4.0f, -1.0f, float(i) + 1.0f));
    TTerrainTree tree;
    ASSERT_EQ(BuildTree(tree, m), 1);
    // The third wall, covering z from 2 to 3. At z = 2.3 its sloping edge from (y -1, z 2) to (y
    // 2, z 2.5) reaches y = -1 + 3 * 0.6 = 0.8. The query height of 0 to 0.1 therefore lies within
    // the wall.
    const int32_t wall = int32_t(m.triangles.size()) - 2;
    // From the low-x side, either a box stopping just short of x = 4 or one touching it may report
    // the wall. At least one of the two must report it.
    EXPECT_TRUE(Candidates(tree, neMakeV3(3.9f, 0.0f, 2.3f), neMakeV3(3.99f, 0.1f, 2.4f)).count(wall) ||
                Candidates(tree, neMakeV3(3.9f, 0.0f, 2.3f), neMakeV3(4.0f, 0.1f, 2.4f)).count(wall));
    // A box that starts exactly on the plane, on the high-x side, must find the wall.
    EXPECT_TRUE(Candidates(tree, neMakeV3(4.0f, 0.0f, 2.3f), neMakeV3(4.1f, 0.1f, 2.4f)).count(wall));
}

TEST(TerrainTree, RefusedInputLeavesTheTreeAsItWas) {
    Mesh m = JitteredHeightField(4, 1.0f, 1);
    TTerrainTree tree;
    const int32_t nv = int32_t(m.vertices.size()), nt = int32_t(m.triangles.size());
    // Each of the four calls leaves out exactly one input, as a null array or a zero count. Each
    // must return 0.
    EXPECT_EQ(tree.Build(nullptr, nv, m.triangles.data(), nt, nullptr), 0);
    EXPECT_EQ(tree.Build(m.vertices.data(), nv, nullptr, nt, nullptr), 0);
    EXPECT_EQ(tree.Build(m.vertices.data(), 0, m.triangles.data(), nt, nullptr), 0);
    EXPECT_EQ(tree.Build(m.vertices.data(), nv, m.triangles.data(), 0, nullptr), 0);
    EXPECT_FALSE(tree.IsBuilt());
    // An unbuilt tree answers every query with no leaves at all, even one spanning the whole mesh.
    EXPECT_TRUE(Candidates(tree, neMakeV3(-100, -100, -100), neMakeV3(100, 100, 100)).empty());

    ASSERT_EQ(tree.Build(m.vertices.data(), nv, m.triangles.data(), nt, nullptr), 1);
    const int32_t nodesBefore = tree.nodes.count;
    // A negative triangle count is refused after a good build. The node pool and the complete
    // answer of the earlier build must survive unchanged.
    EXPECT_EQ(tree.Build(m.vertices.data(), nv, m.triangles.data(), -3, nullptr), 0);
    EXPECT_EQ(tree.nodes.count, nodesBefore);
    // A 4 x 4 grid gives 32 triangles, and a box around everything must return each of them.
    EXPECT_EQ(Candidates(tree, neMakeV3(-100, -100, -100), neMakeV3(100, 100, 100)).size(), size_t(nt));
}

TEST(TerrainTree, TrianglesWithBadIndicesOrNoAreaAreNeverCandidates) {
    Mesh m = JitteredHeightField(6, 1.0f, 7);
    const int32_t n = int32_t(m.triangles.size());
    // The three points lie on the line x = y = z, so the triangle has no area.
    const int32_t a = m.AddVertex(0, 0, 0), b = m.AddVertex(1, 1, 1), c = m.AddVertex(2, 2, 2);
    m.AddTriangle(a, b, c);                                  // three corners on one line
    m.triangles[3].indices[1] = int32_t(m.vertices.size());  // one past the end
    m.triangles[5].indices[2] = -7;
    m.triangles[8].indices[0] = 1 << 30;
    m.triangles[11].indices[2] = m.triangles[11].indices[1];  // two equal corners
    TTerrainTree tree;
    // Passing n + 1 includes the collinear triangle, which gets index n.
    ASSERT_EQ(tree.Build(m.vertices.data(), int32_t(m.vertices.size()), m.triangles.data(), n + 1, nullptr), 1);
    const std::set<int32_t> all = Candidates(tree, neMakeV3(-100, -100, -100), neMakeV3(100, 100, 100));
    for (int32_t bad : {3, 5, 8, 11, n}) EXPECT_EQ(all.count(bad), 0u) << bad;
    // Of the n + 1 triangles passed, five are bad: indices 3, 5, 8, 11 and n. That leaves n - 4
    // candidates.
    EXPECT_EQ(all.size(), size_t(n - 4));
    // The copy keeps the caller's numbering: triangle 4 is still triangle 4.
    EXPECT_EQ(tree.triangles.count, n + 1);
    EXPECT_EQ(tree.triangles[4].indices[0], m.triangles[4].indices[0]);
}

TEST(TerrainTree, ASecondBuildKeepsNothingOfTheFirst) {
    Mesh big = JitteredHeightField(20, 1.0f, 1);
    Mesh small;
    small.AddTriangle(neMakeV3(100, 0, 100), neMakeV3(100, 0, 101), neMakeV3(101, 0, 100));
    TTerrainTree tree;
    ASSERT_EQ(BuildTree(tree, big), 1);
    ASSERT_EQ(tree.Build(small.vertices.data(), 3, small.triangles.data(), 1, nullptr), 1);
    // The single triangle fits in a root leaf, so the earlier build's pool is emptied.
    EXPECT_EQ(tree.nodes.count, 0);
    EXPECT_EQ(tree.vertexCount, 3);
    // This region was covered by the first mesh; after the rebuild it must return nothing.
    EXPECT_TRUE(Candidates(tree, neMakeV3(0, -5, 0), neMakeV3(20, 5, 20)).empty());
    EXPECT_EQ(Candidates(tree, neMakeV3(99, -1, 99), neMakeV3(102, 1, 102)), std::set<int32_t>{0});
}

TEST(TerrainTree, TheCopyIsIndependentOfTheCallersArrays) {
    Mesh m = JitteredHeightField(5, 1.0f, 2);
    TTerrainTree tree;
    ASSERT_EQ(BuildTree(tree, m), 1);
    const neV3 v0 = m.vertices[0];
    // The caller's arrays are overwritten and then freed. The tree's vertices must still hold the
    // values seen at build time.
    std::fill(m.vertices.begin(), m.vertices.end(), neMakeV3(999, 999, 999));
    m.triangles.clear();
    m.vertices.clear();
    m.vertices.shrink_to_fit();
    EXPECT_EQ(tree.vertices[0].x, v0.x);
    EXPECT_EQ(tree.vertices[0].z, v0.z);
}

TEST(TerrainTree, TriangleBoxOverlapAgreesWithClipping) {
    std::mt19937 rng(12);
    std::uniform_real_distribution<float> u(-2.0f, 2.0f);
    int hits = 0, misses = 0;
    const float eps = 1e-3f;
    for (int i = 0; i < 20000; ++i) {
        const neV3 a = neMakeV3(u(rng), u(rng), u(rng));
        // The other two corners lie within 1.4 units of a on each axis, so the triangles are small
        // relative to the 1 x 0.6 x 1.6 box.
        const neV3 b = a + neMakeV3(u(rng), u(rng), u(rng)) * 0.7f;
        const neV3 c = a + neMakeV3(u(rng), u(rng), u(rng)) * 0.7f;
        const float centre[3] = {0.0f, 0.0f, 0.0f};
        const float half[3] = {0.5f, 0.3f, 0.8f};
        const float verts[9] = {a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z};
        const int32_t got = TriangleBoxOverlap(centre, half, verts);
        const neV3 h = neMakeV3(half[0], half[1], half[2]);
        const neV3 e = neMakeV3(eps, eps, eps);
        // The reference is computed on a box shrunk by eps and on a box grown by eps. Only clear
        // results are checked: a meeting with the shrunk box demands 1, and a miss of the grown
        // box demands 0. Triangles within eps of the box's surface are skipped.
        if (TriangleMeetsBox(a, b, c, (h - e) * -1.0f, h - e)) {
            ++hits;
            ASSERT_EQ(got, 1) << i;
        } else if (!TriangleMeetsBox(a, b, c, (h + e) * -1.0f, h + e)) {
            ++misses;
            ASSERT_EQ(got, 0) << i;
        }
    }
    // Both outcomes must occur often, so that the agreement is tested on each side.
    EXPECT_GT(hits, 1000);
    EXPECT_GT(misses, 1000);
}

}  // namespace

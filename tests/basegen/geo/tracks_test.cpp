#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <cstring>

#include "tests/basegen/geo/model_checks.h"
#include "tests/basegen/geo/waypoint_turns.h"
#include "tools/basegen/tracks.h"

using namespace basegen::geo;
using testgeo::SharpBends;
using testgeo::TurnAt;

namespace {

// The grid positions and which track uses which.
const float kPositions[5][3] = {{-150.0f, 4.4f, -489.0f},
                                {-350.0f, 1.0f, 544.0f},
                                {-440.0f, 2.0f, -345.0f},
                                {110.0f, 2.0f, 472.5f},
                                {50.0f, 1.5f, -162.0f}};
const int kTrackPosition[15] = {1, 2, 3, 4, 5, 1, 1, 2, 4, 5, 3, 2, 4, 3, 5};

// The built track and its parsed map, made once per track for all checks.
struct Built {
    TrackBuild build;
    testgeo::ParsedMs3d map, forest;
    // Ground lookup: triangles (not walls) bucketed on a 16-unit grid.
    float x0 = 0, z0 = 0;
    int nx = 0, nz = 0;
    std::vector<std::vector<int>> buckets;
    std::vector<int> groupOf;

    explicit Built(int n) : build(BuildTrack(n)) {
        map = testgeo::Reparse(build.map);
        forest = testgeo::Reparse(build.forest);
        float x1 = -1e9f, z1 = -1e9f;
        x0 = z0 = 1e9f;
        for (const auto& v : map.vertices) {
            x0 = std::min(x0, v[0]);
            z0 = std::min(z0, v[2]);
            x1 = std::max(x1, v[0]);
            z1 = std::max(z1, v[2]);
        }
        nx = int((x1 - x0) / 16) + 1;
        nz = int((z1 - z0) / 16) + 1;
        buckets.resize(size_t(nx * nz));
        groupOf.assign(map.triangles.size(), -1);
        for (size_t g = 0; g < map.groups.size(); ++g)
            for (uint16_t t : map.groups[g].triangles) groupOf[t] = int(g);
        for (size_t t = 0; t < map.triangles.size(); ++t) {
            if (!IsGround(groupOf[t])) continue;
            float bx0 = 1e9f, bx1 = -1e9f, bz0 = 1e9f, bz1 = -1e9f;
            for (int k = 0; k < 3; ++k) {
                const auto& v = map.vertices[map.triangles[t].v[k]];
                bx0 = std::min(bx0, v[0]);
                bx1 = std::max(bx1, v[0]);
                bz0 = std::min(bz0, v[2]);
                bz1 = std::max(bz1, v[2]);
            }
            for (int i = int((bx0 - x0) / 16); i <= int((bx1 - x0) / 16); ++i)
                for (int j = int((bz0 - z0) / 16); j <= int((bz1 - z0) / 16); ++j)
                    if (i >= 0 && j >= 0 && i < nx && j < nz) buckets[size_t(j * nx + i)].push_back(int(t));
        }
    }

    // Height of the ground at (x, z) and the group of the triangle there.
    bool Ground(float x, float z, float* y, int* group) const {
        int i = int((x - x0) / 16), j = int((z - z0) / 16);
        if (i < 0 || j < 0 || i >= nx || j >= nz) return false;
        for (int t : buckets[size_t(j * nx + i)]) {
            const auto& tri = map.triangles[size_t(t)];
            const auto& a = map.vertices[tri.v[0]];
            const auto& b = map.vertices[tri.v[1]];
            const auto& c = map.vertices[tri.v[2]];
            float d = (b[0] - a[0]) * (c[2] - a[2]) - (b[2] - a[2]) * (c[0] - a[0]);
            if (std::fabs(d) < 1e-9f) continue;
            float u = ((x - a[0]) * (c[2] - a[2]) - (z - a[2]) * (c[0] - a[0])) / d;
            float v = ((b[0] - a[0]) * (z - a[2]) - (b[2] - a[2]) * (x - a[0])) / d;
            if (u < -1e-4f || v < -1e-4f || u + v > 1 + 1e-4f) continue;
            *y = a[1] + u * (b[1] - a[1]) + v * (c[1] - a[1]);
            *group = groupOf[size_t(t)];
            return true;
        }
        return false;
    }
    bool OnRoad(int group) const { return group == build.roadGroup || group == build.startLineGroup; }
    // The height field itself: not the walls round it or the start gantry.
    bool IsGround(int group) const {
        return group != build.wallGroup && group != build.gantryGroups[0] && group != build.gantryGroups[1];
    }
};

const Built& Track(int n) {
    static std::map<int, std::unique_ptr<Built>> cache;
    auto& slot = cache[n];
    if (!slot) slot = std::make_unique<Built>(n);
    return *slot;
}

// Calls f(a, b, d) for every point a of the closed centre line c, with b
// and d the points `step` and 2 * `step` further round it.
template <class F>
void ForEachSpacedTriple(const std::vector<Vec3>& c, size_t step, F f) {
    const size_t N = c.size();
    for (size_t i = 0; i < N; ++i) f(c[i], c[(i + step) % N], c[(i + 2 * step) % N]);
}

class EveryTrack : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(EveryTrack, ModelsAreWellFormedAndWithinBudget) {
    const Built& t = Track(GetParam());
    testgeo::ExpectWellFormed(t.map, "map");
    testgeo::ExpectWellFormed(t.forest, "forest");
    EXPECT_LE(t.map.triangles.size(), size_t(kMaxTrackTriangles));
    EXPECT_LE(t.forest.triangles.size(), size_t(kMaxTrees));
    EXPECT_GE(t.forest.triangles.size(), 150u) << "a bare track";
    EXPECT_GE(t.build.cellSize, 8.0f);
}

TEST_P(EveryTrack, GroundIsOneWatertightSurface) {
    // Every inner edge is shared by exactly two ground triangles, so there
    // are no cracks, overlaps or T-junctions for a wheel to catch on; edges
    // used once lie on the outer rim. No sliver triangles either.
    const Built& t = Track(GetParam());
    std::map<std::pair<int, int>, int> uses;
    float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
    for (size_t i = 0; i < t.map.triangles.size(); ++i) {
        if (!t.IsGround(t.groupOf[i])) continue;
        const auto& tri = t.map.triangles[i];
        for (int k = 0; k < 3; ++k) {
            int a = tri.v[k], b = tri.v[(k + 1) % 3];
            ++uses[{std::min(a, b), std::max(a, b)}];
            const auto& v = t.map.vertices[size_t(a)];
            x0 = std::min(x0, v[0]);
            x1 = std::max(x1, v[0]);
            z0 = std::min(z0, v[2]);
            z1 = std::max(z1, v[2]);
        }
        const auto& a = t.map.vertices[tri.v[0]];
        const auto& b = t.map.vertices[tri.v[1]];
        const auto& c = t.map.vertices[tri.v[2]];
        float area2 = std::fabs((b[0] - a[0]) * (c[2] - a[2]) - (b[2] - a[2]) * (c[0] - a[0]));
        float longest = std::max({std::hypot(b[0] - a[0], b[2] - a[2]), std::hypot(c[0] - b[0], c[2] - b[2]),
                                  std::hypot(a[0] - c[0], a[2] - c[2])});
        EXPECT_GT(area2 / longest, 0.02f) << "sliver triangle " << i;
    }
    // The invisible wall stands on every edge of the rim, so no car leaves
    // the ground through a gap: each rim edge lies along the foot of a wall
    // triangle whose third corner is high above it.
    using Point = std::array<float, 3>;
    std::vector<std::pair<Point, Point>> wallFeet;
    for (uint16_t i : t.map.groups[size_t(t.build.wallGroup)].triangles) {
        const auto& tri = t.map.triangles[i];
        for (int k = 0; k < 3; ++k) {
            const Point &a = t.map.vertices[tri.v[k]], &b = t.map.vertices[tri.v[(k + 1) % 3]],
                        &c = t.map.vertices[tri.v[(k + 2) % 3]];
            if (c[1] > std::max(a[1], b[1]) + 30) wallFeet.push_back({a, b});
        }
    }
    auto onFoot = [](const std::pair<Point, Point>& foot, const Point& p) {
        const Point &a = foot.first, &b = foot.second;
        float ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, ap[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
        float len2 = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
        float u = (ab[0] * ap[0] + ab[1] * ap[1] + ab[2] * ap[2]) / len2;
        if (u < -1e-4f || u > 1 + 1e-4f) return false;
        float off = std::hypot(ap[0] - u * ab[0], ap[1] - u * ab[1], ap[2] - u * ab[2]);
        return off < 0.01f;
    };
    int rimEdges = 0;
    for (const auto& [edge, count] : uses) {
        EXPECT_LE(count, 2);
        if (count == 2) continue;
        const auto& a = t.map.vertices[size_t(edge.first)];
        const auto& b = t.map.vertices[size_t(edge.second)];
        bool rim = (a[0] == x0 && b[0] == x0) || (a[0] == x1 && b[0] == x1) || (a[2] == z0 && b[2] == z0) ||
                   (a[2] == z1 && b[2] == z1);
        EXPECT_TRUE(rim) << "open edge at " << a[0] << " " << a[2] << " - " << b[0] << " " << b[2];
        bool walled = std::any_of(wallFeet.begin(), wallFeet.end(),
                                  [&](const auto& foot) { return onFoot(foot, a) && onFoot(foot, b); });
        EXPECT_TRUE(walled) << "no wall on the rim at " << a[0] << " " << a[2] << " - " << b[0] << " " << b[2];
        ++rimEdges;
    }
    EXPECT_GT(rimEdges, 0);
}

TEST_P(EveryTrack, SurfacesHaveTheirClassesAndTheWallsAreInvisible) {
    const Built& t = Track(GetParam());
    ASSERT_GE(t.build.roadGroup, 0);
    ASSERT_GE(t.build.wallGroup, 0);
    auto classOf = [&](int group) {
        return SurfaceClassOf(t.map.materials[size_t(t.map.groups[size_t(group)].material)].transparency);
    };
    EXPECT_EQ(classOf(t.build.roadGroup), 3);
    EXPECT_EQ(classOf(t.build.wallGroup), 0);
    std::set<int> visibleClasses;
    for (size_t g = 0; g < t.map.groups.size(); ++g)
        if (int(g) != t.build.wallGroup) visibleClasses.insert(classOf(int(g)));
    EXPECT_EQ(visibleClasses, (std::set<int>{1, 2, 3}));
    // Forest groups choose tree types 0..8 through their material index.
    for (const auto& g : t.forest.groups) {
        EXPECT_GE(g.material, 0);
        EXPECT_LE(g.material, 8);
    }
}

TEST_P(EveryTrack, CarsStartAtTheTablePositionOnAFlatClearGrid) {
    int n = GetParam();
    const Built& t = Track(n);
    Vec3 p = TrackStartPosition(n);
    if (n <= 15) {
        const float* want = kPositions[kTrackPosition[n - 1] - 1];
        EXPECT_EQ(p.x, want[0]);
        EXPECT_EQ(p.y, want[1]);
        EXPECT_EQ(p.z, want[2]);
    }
    // Flat at P.y - 1 from 10 behind the grid to 60 ahead, z - 8 to z + 22,
    // and all of it road where the four cars stand.
    for (float x = p.x - 10; x <= p.x + 60; x += 1.0f)
        for (float z = p.z - 8; z <= p.z + 22; z += 1.0f) {
            float y;
            int g;
            ASSERT_TRUE(t.Ground(x, z, &y, &g)) << x << " " << z;
            EXPECT_NEAR(y, p.y - 1.0f, 0.01f) << x << " " << z;
        }
    for (int car = 0; car < 4; ++car)
        for (float dx : {-3.0f, 0.0f, 3.0f})
            for (float dz : {-1.35f, 1.35f}) {
                float y;
                int g;
                ASSERT_TRUE(t.Ground(p.x + dx, p.z + 4.5f * car + dz, &y, &g));
                EXPECT_TRUE(t.OnRoad(g)) << "car " << car;
            }
    // No tree near the grid.
    for (const auto& tri : t.forest.triangles) {
        float x = 0, z = 0;
        for (int k = 0; k < 3; ++k) {
            x += t.forest.vertices[tri.v[k]][0] / 3;
            z += t.forest.vertices[tri.v[k]][2] / 3;
        }
        bool nearGrid = x > p.x - 30 && x < p.x + 80 && z > p.z - 20 && z < p.z + 34;
        EXPECT_FALSE(nearGrid) << "tree at " << x << " " << z;
    }
    // The road runs straight along +x for at least 60 from the grid.
    float zMid = p.z + 6.75f;
    for (const Vec3& c : t.build.centre) {
        if (c.x < p.x || c.x > p.x + 60 || std::fabs(c.z - zMid) > 30) continue;
        EXPECT_NEAR(c.z, zMid, 1e-3f);
    }
    ASSERT_FALSE(t.build.centre.empty());
    EXPECT_NEAR(t.build.centre[0].x, p.x, 1e-3f);
    EXPECT_GT(t.build.centre[60].x, t.build.centre[0].x + 59.0f);
}

TEST_P(EveryTrack, WaypointsAreCheckpointsOnTheRoadsCentreLine) {
    int n = GetParam();
    const Built& t = Track(n);
    const auto& w = t.build.waypoints;
    const auto& c = t.build.centre;
    ASSERT_GE(w.size(), 3u);
    ASSERT_LE(w.size(), 150u);
    Vec3 p = TrackStartPosition(n);
    EXPECT_NEAR(w[0].x, p.x + 20, 1.0f);
    EXPECT_NEAR(w[0].z, p.z + 6.75f, 1.0f);
    // Every car on the grid passes within 15 of waypoint 0.
    for (int car = 0; car < 4; ++car) EXPECT_LT(std::fabs(p.z + 4.5f * car - w[0].z), 15.0f);
    float total = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        const Waypoint& a = w[i];
        const Waypoint& b = w[(i + 1) % w.size()];
        float d = std::sqrt(float((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z)));
        total += d;
        // Whole-unit rounding moves each end by up to 0.9.
        EXPECT_GE(d, kMinWaypointGap - 2) << "after waypoint " << i;
        EXPECT_LE(d, kMaxWaypointGap + 2) << "after waypoint " << i;
        float y;
        int g;
        ASSERT_TRUE(t.Ground(float(a.x), float(a.z), &y, &g)) << "waypoint " << i;
        EXPECT_TRUE(t.OnRoad(g)) << "waypoint " << i << " is off the road";
        // Ground + 1 rounded to a whole unit, as the file stores it.
        EXPECT_NEAR(float(a.y), y + 1.0f, 0.8f) << "waypoint " << i;
        EXPECT_EQ(a.w, 0);
        EXPECT_EQ(a.flag, 0);
        // On the centre line, so that a car anywhere across the road, its
        // body 1 above the ground, passes within the 15 of the waypoint.
        size_t at = 0;
        float nearest = 1e9f;
        for (size_t k = 0; k < c.size(); ++k) {
            float e = std::hypot(c[k].x - float(a.x), c[k].z - float(a.z));
            if (e < nearest) {
                nearest = e;
                at = k;
            }
        }
        EXPECT_LT(nearest, 1.0f) << "waypoint " << i;
        const Vec3& before = c[(at + c.size() - 3) % c.size()];
        const Vec3& after = c[(at + 3) % c.size()];
        float run = std::hypot(after.x - before.x, after.z - before.z);
        float ax = (after.z - before.z) / run, az = -(after.x - before.x) / run;  // across the road
        for (float side : {-1.0f, 1.0f}) {
            float x = c[at].x + side * ax * t.build.roadHalfWidth, z = c[at].z + side * az * t.build.roadHalfWidth;
            float ground;
            ASSERT_TRUE(t.Ground(x, z, &ground, &g));
            float dy = ground + 1.0f - float(a.y);
            EXPECT_LT(std::sqrt((x - a.x) * (x - a.x) + dy * dy + (z - a.z) * (z - a.z)), 14.0f) << "waypoint " << i;
        }
    }
    // Checkpoints, not a trail: the chime marks progress.
    EXPECT_GE(total / float(w.size()), 45.0f);
    // The file: count, then five little-endian integers per waypoint.
    std::vector<uint8_t> bytes = SerializeLevelAi(w);
    ASSERT_EQ(bytes.size(), 4 + 20 * w.size());
    EXPECT_EQ(bytes[0] | (bytes[1] << 8), int(w.size()));
    int32_t x1;
    std::memcpy(&x1, &bytes[24], 4);
    EXPECT_EQ(x1, w[1].x);
}

TEST_P(EveryTrack, TheCircuitHasTheRightLengthBendsAndGradients) {
    const Built& t = Track(GetParam());
    const auto& c = t.build.centre;
    EXPECT_GE(t.build.length, 1500.0f);
    EXPECT_LE(t.build.length, 3000.0f);
    // Bend radius from points 12 apart along the centre line.
    size_t N = c.size();
    float minR = 1e9f;
    ForEachSpacedTriple(c, 12, [&](const Vec3& a, const Vec3& b, const Vec3& d) {
        float ab = std::hypot(b.x - a.x, b.z - a.z), bd = std::hypot(d.x - b.x, d.z - b.z),
              ad = std::hypot(d.x - a.x, d.z - a.z);
        float cross = std::fabs((b.x - a.x) * (d.z - a.z) - (b.z - a.z) * (d.x - a.x));
        if (cross > 1e-3f) minR = std::min(minR, ab * bd * ad / (2 * cross));
    });
    EXPECT_GE(minR, kMinCornerRadius * 0.98f);
    // Distinct parts of the course stay well apart.
    for (size_t i = 0; i < N; i += 5)
        for (size_t j = i + 5; j < N; j += 5) {
            size_t along = std::min(j - i, N - (j - i));
            if (along < 300) continue;
            EXPECT_GT(std::hypot(c[i].x - c[j].x, c[i].z - c[j].z), 2 * t.build.roadHalfWidth + 60) << i << " " << j;
        }
    // Gradient of the built ground along the centre line over 8 units, and
    // across the road.
    float worstAlong = 0, worstAcross = 0;
    for (size_t i = 0; i < N; i += 2) {
        const Vec3& a = c[i];
        const Vec3& b = c[(i + 8) % N];
        float ya, yb, yl, yr;
        int g;
        ASSERT_TRUE(t.Ground(a.x, a.z, &ya, &g));
        EXPECT_TRUE(t.OnRoad(g));
        ASSERT_TRUE(t.Ground(b.x, b.z, &yb, &g));
        float run = std::hypot(b.x - a.x, b.z - a.z);
        worstAlong = std::max(worstAlong, std::fabs(yb - ya) / run);
        float dx = (b.x - a.x) / run, dz = (b.z - a.z) / run;
        // The ground's cells follow the road's edge to within 1, and to
        // within 2 round the tightest corners.
        const Vec3& back = c[(i + N - 8) % N];
        float turn = std::fabs(std::atan2((a.x - back.x) * (b.z - a.z) - (a.z - back.z) * (b.x - a.x),
                                          (a.x - back.x) * (b.x - a.x) + (a.z - back.z) * (b.z - a.z)));
        float off = t.build.roadHalfWidth - (turn * 8 / run > 1 / kSharpRadius ? 2 : 1);
        ASSERT_TRUE(t.Ground(a.x - dz * off, a.z + dx * off, &yl, &g));
        EXPECT_TRUE(t.OnRoad(g)) << a.x - dz * off << " " << a.z + dx * off << " group " << g << " at " << i;
        ASSERT_TRUE(t.Ground(a.x + dz * off, a.z - dx * off, &yr, &g));
        EXPECT_TRUE(t.OnRoad(g)) << a.x + dz * off << " " << a.z - dx * off << " group " << g << " at " << i;
        worstAcross = std::max(worstAcross, std::fabs(yl - yr) / (2 * off));
    }
    EXPECT_LE(worstAlong, kMaxRoadGradient);
    EXPECT_LE(worstAcross, 0.06f);
}

TEST_P(EveryTrack, ComputerDriversBrakeOnlyForTheSharpBends) {
    // A driver switches to waypoint k + 1 when it comes within 15 of waypoint
    // k; it brakes hard while the new target lies more than 0.5 rad off its
    // direction of travel. Follow the centre line and measure that angle at
    // every switch: past 0.5 only at waypoints where the course turns by more
    // than 0.5, and on a career track at least twice a lap.
    const int n = GetParam();
    const Built& t = Track(n);
    const auto& c = t.build.centre;
    const auto& w = t.build.waypoints;
    size_t N = c.size();
    size_t k = 0;
    int switches = 0, braking = 0;
    for (size_t step = 0; step < 2 * N && switches < int(w.size()) + 2; ++step) {
        const Vec3& p = c[step % N];
        const Waypoint& target = w[k];
        float dx = target.x - p.x, dy = target.y - p.y, dz = target.z - p.z;
        if (std::sqrt(dx * dx + dy * dy + dz * dz) >= 15.0f) continue;
        const size_t passed = k;
        k = (k + 1) % w.size();
        ++switches;
        const Vec3& q = c[(step + 1) % N];
        float hx = q.x - p.x, hz = q.z - p.z;
        float nx = w[k].x - p.x, nz = w[k].z - p.z;
        float angle = std::fabs(std::atan2(hx * nz - hz * nx, hx * nx + hz * nz));
        if (angle <= 0.5f) continue;
        if (switches <= int(w.size())) ++braking;
        EXPECT_GT(std::fabs(TurnAt(w, passed)), 0.5f) << "a sweeping bend at waypoint " << passed;
    }
    EXPECT_GE(switches, int(w.size()));
    const int sharp = SharpBends(w);
    if (n <= 15) {
        EXPECT_GE(sharp, 2);
        EXPECT_GE(braking, 2);
    }
    RecordProperty("sharp_bends", sharp);
}

TEST_P(EveryTrack, AfterAWaypointWhereTheCourseTurnsTheNextLiesFarEnoughOnToTurnFor) {
    // A computer driver takes the next waypoint as its target 15 before it
    // reaches one. Where the course turns there by more than 0.5 it brakes
    // until it heads nearly toward the next; by less it does not brake, and
    // at speed 30 its tyres turn it on a radius of some 220. Either way,
    // after a turn of more than kGentleTurn the next waypoint must lie at
    // least kBrakeLeg on, or the driver passes it outside the 15 and turns
    // back for it (a turn of 0.47 with the next waypoint 49 on is too much).
    const auto& w = Track(GetParam()).build.waypoints;
    for (size_t i = 0; i < w.size(); ++i) {
        if (std::fabs(TurnAt(w, i)) <= kGentleTurn) continue;
        const Waypoint& a = w[i];
        const Waypoint& b = w[(i + 1) % w.size()];
        // Whole-unit rounding moves each end by up to 0.9.
        EXPECT_GE(std::hypot(float(b.x - a.x), float(b.z - a.z)), kBrakeLeg - 2)
            << "after waypoint " << i << ", which turns by " << TurnAt(w, i);
    }
}

TEST_P(EveryTrack, RoadCrestsAndDipsAreGentle) {
    // The body's lowest corner is 0.6 above the ground 3 ahead of the front
    // wheels: the gradient may change only slowly along the road.
    const Built& t = Track(GetParam());
    const auto& c = t.build.centre;
    float worst = 0;
    ForEachSpacedTriple(c, 6, [&](const Vec3& a, const Vec3& b, const Vec3& d) {
        float g1 = (b.y - a.y) / std::hypot(b.x - a.x, b.z - a.z), g2 = (d.y - b.y) / std::hypot(d.x - b.x, d.z - b.z);
        worst = std::max(worst, std::fabs(g2 - g1));
    });
    EXPECT_LT(worst, 0.03f);
}

TEST_P(EveryTrack, TreesStandBesideTheRoadAtBillboardHeight) {
    const Built& t = Track(GetParam());
    const auto& c = t.build.centre;
    for (const auto& tri : t.forest.triangles) {
        float x = 0, y = 0, z = 0;
        for (int k = 0; k < 3; ++k) {
            x += t.forest.vertices[tri.v[k]][0] / 3;
            y += t.forest.vertices[tri.v[k]][1] / 3;
            z += t.forest.vertices[tri.v[k]][2] / 3;
        }
        float best = 1e9f;
        for (size_t i = 0; i < c.size(); i += 2) best = std::min(best, std::hypot(c[i].x - x, c[i].z - z));
        EXPECT_GE(best, t.build.roadHalfWidth + 12) << "tree at " << x << " " << z << " overhangs the road";
        float ground;
        int g;
        ASSERT_TRUE(t.Ground(x, z, &ground, &g));
        EXPECT_NEAR(y - ground, 13.0f, 0.2f);
    }
}

TEST(Tracks, FifteenRacedTracksHaveDifferentLayoutsAndMoods) {
    std::set<std::string> looks;
    std::set<long> lengths;
    for (int n = 1; n <= 15; ++n) {
        const Built& t = Track(n);
        std::string look;
        for (const auto& m : t.map.materials) look += m.texture + ";";
        looks.insert(look);
        lengths.insert(std::lround(t.build.length));
    }
    EXPECT_EQ(lengths.size(), 15u);
    EXPECT_GE(looks.size(), 7u);
}

TEST(Tracks, CareerTracksHaveHairpinsSBendsLongStraightsAndClimbs) {
    int hairpins = 0, sBends = 0, straights = 0, climbs = 0;
    for (int n = 1; n <= 15; ++n) {
        const auto& c = Track(n).build.centre;
        const size_t N = c.size();
        // Heading along the centre line, unwrapped, one sample per unit.
        std::vector<float> heading(2 * N);
        for (size_t i = 0; i < 2 * N; ++i) {
            const Vec3& a = c[i % N];
            const Vec3& b = c[(i + 1) % N];
            float h = std::atan2(b.z - a.z, b.x - a.x);
            if (i > 0) {
                while (h - heading[i - 1] > 3.14159f) h -= 6.28319f;
                while (h - heading[i - 1] < -3.14159f) h += 6.28319f;
            }
            heading[i] = h;
        }
        bool hairpin = false, sBend = false, straight = false;
        for (size_t i = 0; i < N; ++i) {
            // A hairpin turns the course round within 200 of road; an S-bend
            // turns it by 0.8 rad one way and back again within 250.
            float lo = heading[i], hi = heading[i], turnedBack = 0;
            for (size_t j = i; j < i + 250; ++j) {
                lo = std::min(lo, heading[j]);
                hi = std::max(hi, heading[j]);
                if (j < i + 200 && std::fabs(heading[j] - heading[i]) > 2.6f) hairpin = true;
                turnedBack = std::max(turnedBack, std::min(hi - heading[i], hi - heading[j]));
                turnedBack = std::max(turnedBack, std::min(heading[i] - lo, heading[j] - lo));
            }
            sBend = sBend || turnedBack > 0.8f;
            // A long straight: 500 of road without a turn.
            float most = 0;
            for (size_t j = i; j < i + 500 && j < 2 * N; ++j) most = std::max(most, std::fabs(heading[j] - heading[i]));
            straight = straight || most < 0.01f;
        }
        float low = 1e9f, high = -1e9f;
        for (const Vec3& p : c) {
            low = std::min(low, p.y);
            high = std::max(high, p.y);
        }
        hairpins += hairpin;
        sBends += sBend;
        straights += straight;
        climbs += high - low > 15.0f;
        std::printf("track %d:%s%s%s climbs %.0f\n", n, hairpin ? " hairpin" : "", sBend ? " S-bend" : "",
                    straight ? " long straight" : "", high - low);
    }
    EXPECT_GE(hairpins, 3);
    EXPECT_GE(sBends, 3);
    EXPECT_GE(straights, 3);
    EXPECT_GE(climbs, 3);
}

INSTANTIATE_TEST_SUITE_P(Tracks, EveryTrack, ::testing::Range(1, kTrackCount + 1));

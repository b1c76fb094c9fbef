#include "tools/basegen/tracks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "tools/basegen/bytes.h"
#include "tools/basegen/texture_paths.h"
#include "tools/basegen/track_layouts.h"

namespace basegen {
namespace geo {

namespace {

constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------------------
// Deterministic noise

uint32_t Hash(int32_t x, int32_t z, uint32_t seed) {
    uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(z) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

double Lattice(int32_t x, int32_t z, uint32_t seed) { return (Hash(x, z, seed) & 0xffffff) / double(0xffffff); }

double SmoothT(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

double ValueNoise2(double x, double z, uint32_t seed) {
    double fx = std::floor(x), fz = std::floor(z);
    int32_t ix = int32_t(fx), iz = int32_t(fz);
    double tx = SmoothT(x - fx), tz = SmoothT(z - fz);
    double a = Lattice(ix, iz, seed), b = Lattice(ix + 1, iz, seed);
    double c = Lattice(ix, iz + 1, seed), d = Lattice(ix + 1, iz + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * tz;
}

// Sum of octaves in [0, 1].
double Fbm2(double x, double z, int octaves, uint32_t seed) {
    double sum = 0, weight = 1, total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += weight * ValueNoise2(x, z, seed + uint32_t(o) * 101u);
        total += weight;
        weight *= 0.5;
        x *= 2.03;
        z *= 2.03;
    }
    return sum / total;
}

double Smoothstep(double e0, double e1, double x) {
    double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

struct Random {
    uint64_t s;
    explicit Random(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x1234567ull) {}
    uint64_t Next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    double Uniform() { return double(Next() >> 11) / double(1ull << 53); }
};

// ---------------------------------------------------------------------------
// Centre line

struct P2 {
    double x, z;
};
P2 operator+(P2 a, P2 b) { return {a.x + b.x, a.z + b.z}; }
P2 operator-(P2 a, P2 b) { return {a.x - b.x, a.z - b.z}; }
P2 operator*(P2 a, double k) { return {a.x * k, a.z * k}; }
double Len(P2 a) { return std::sqrt(a.x * a.x + a.z * a.z); }
P2 Unit(P2 a) { return a * (1.0 / Len(a)); }
double Cross2(P2 a, P2 b) { return a.x * b.z - a.z * b.x; }
double Dot2(P2 a, P2 b) { return a.x * b.x + a.z * b.z; }

// A straight or an arc of the centre line, by arc position.
struct Piece {
    double s0 = 0, s1 = 0;  // where it begins and ends along the line
    double radius = 0;      // 0 for a straight
    double turn = 0;        // signed turn through it (positive to the left), 0 for a straight
};

struct CentreLine {
    std::vector<P2> p;    // samples, about 1 unit apart, p[0] = grid middle
    std::vector<P2> dir;  // unit direction of travel at each sample
    std::vector<double> s;
    std::vector<Piece> pieces;  // in order round the course from the grid
    double length = 0;
    bool valid = true;
};

// Rounds the layout's polygon: straights between corners, arcs of the given
// radii through them. Starts at the grid's middle (local origin) heading +x.
CentreLine BuildCentreLine(const TrackLayout& layout, P2 origin) {
    CentreLine c;
    const auto& k = layout.corners;
    size_t n = k.size();
    struct Arc {
        P2 a, b, centre;
        double r, turn;
    };
    std::vector<Arc> arcs(n);
    for (size_t i = 0; i < n; ++i) {
        P2 prev{k[(i + n - 1) % n].x, k[(i + n - 1) % n].z};
        P2 cur{k[i].x, k[i].z};
        P2 next{k[(i + 1) % n].x, k[(i + 1) % n].z};
        P2 din = Unit(cur - prev), dout = Unit(next - cur);
        double turn = std::atan2(Cross2(din, dout), Dot2(din, dout));
        double r = k[i].r;
        double t = r * std::tan(std::fabs(turn) / 2);
        Arc& arc = arcs[i];
        arc.a = cur - din * t;
        arc.b = cur + dout * t;
        P2 left{-din.z, din.x};
        arc.centre = arc.a + left * (turn > 0 ? r : -r);
        arc.r = r;
        arc.turn = turn;
    }
    // Each straight must have room for both tangents.
    for (size_t i = 0; i < n; ++i) {
        const Arc& a = arcs[i];
        const Arc& b = arcs[(i + 1) % n];
        P2 d = b.a - a.b;
        P2 edge{k[(i + 1) % n].x - k[i].x, k[(i + 1) % n].z - k[i].z};
        if (Dot2(d, edge) < 0) c.valid = false;
    }
    auto push = [&](P2 q, P2 d) {
        P2 w = q + origin;
        if (!c.p.empty()) c.length += Len(w - c.p.back());
        c.p.push_back(w);
        c.dir.push_back(d);
        c.s.push_back(c.length);
    };
    auto straight = [&](P2 from, P2 to, bool includeEnd) {
        double l = Len(to - from);
        if (l < 1e-9) return;
        int steps = std::max(1, int(std::ceil(l)));
        P2 d = Unit(to - from);
        for (int j = 0; j < steps + (includeEnd ? 1 : 0); ++j) push(from + (to - from) * (double(j) / steps), d);
    };
    auto arc = [&](const Arc& a) {
        double len = a.r * std::fabs(a.turn);
        int steps = std::max(1, int(std::ceil(len)));
        P2 r0 = a.a - a.centre;
        for (int j = 0; j < steps; ++j) {
            double ang = a.turn * double(j) / steps;
            double cs = std::cos(ang), sn = std::sin(ang);
            P2 r{r0.x * cs - r0.z * sn, r0.x * sn + r0.z * cs};
            P2 d = Unit(P2{-r.z, r.x} * (a.turn > 0 ? 1.0 : -1.0));
            push(a.centre + r, d);
        }
    };
    auto piece = [&](double s0, double radius, double turn) {
        Piece q{s0, 0, radius, turn};
        if (!c.pieces.empty()) c.pieces.back().s1 = s0;
        c.pieces.push_back(q);
    };
    piece(0, 0, 0);
    straight(P2{0, 0}, arcs[0].a, false);
    for (size_t i = 0; i < n; ++i) {
        piece(c.p.empty() ? 0 : c.length + Len(arcs[i].a + origin - c.p.back()), arcs[i].r, arcs[i].turn);
        arc(arcs[i]);
        P2 end = (i + 1 < n) ? arcs[i + 1].a : P2{0, 0};
        piece(c.length + Len(arcs[i].b + origin - c.p.back()), 0, 0);
        straight(arcs[i].b, end, false);
    }
    c.length += Len(c.p.front() - c.p.back());
    c.pieces.back().s1 = c.length;
    return c;
}

struct Nearest {
    double dist = 1e9;  // to the centre line
    double side = 0;    // signed distance, positive to the left of travel
    double s = 0;       // arc position of the foot point
};

class CentreQuery {
public:
    explicit CentreQuery(const CentreLine& c) : c_(c) {}
    Nearest Find(double x, double z) const {
        const size_t n = c_.p.size();
        const size_t step = 8;
        size_t best = 0;
        double bestD = 1e300;
        for (size_t i = 0; i < n; i += step) {
            double dx = c_.p[i].x - x, dz = c_.p[i].z - z;
            double d = dx * dx + dz * dz;
            if (d < bestD) {
                bestD = d;
                best = i;
            }
        }
        Nearest out;
        double bestSq = 1e300;
        for (long j = long(best) - 12; j <= long(best) + 12; ++j) {
            size_t i0 = size_t((j % long(n) + long(n)) % long(n));
            size_t i1 = (i0 + 1) % n;
            P2 a = c_.p[i0], b = c_.p[i1];
            P2 ab = b - a;
            double l2 = Dot2(ab, ab);
            double t = l2 > 0 ? std::clamp(Dot2(P2{x, z} - a, ab) / l2, 0.0, 1.0) : 0.0;
            P2 f = a + ab * t;
            double d2 = (x - f.x) * (x - f.x) + (z - f.z) * (z - f.z);
            if (d2 < bestSq) {
                bestSq = d2;
                double segLen = std::sqrt(l2);
                double s = c_.s[i0] + t * segLen;
                if (s >= c_.length) s -= c_.length;
                out.dist = std::sqrt(d2);
                out.side = Cross2(ab, P2{x, z} - a) >= 0 ? out.dist : -out.dist;
                out.s = s;
            }
        }
        return out;
    }

private:
    const CentreLine& c_;
};

// ---------------------------------------------------------------------------
// Heights

struct Terrain {
    const TrackLayout* layout = nullptr;
    const CentreLine* line = nullptr;
    double ground = 0;                              // height of the grid area
    P2 gridMiddle;                                  // world x, z of the grid's middle
    double minX = 0, maxX = 0, minZ = 0, maxZ = 0;  // mesh region
    std::vector<double> roadY;                      // road surface height per centre sample

    // The ground's own rise and fall: noise and the designed hills.
    double Rolling(double x, double z) const {
        double h = (Fbm2(x / 230.0, z / 230.0, 4, layout->seed) - 0.5) * 2.0 * layout->relief;
        for (const Rise& r : layout->rises) {
            double d = std::hypot(x - gridMiddle.x - r.x, z - gridMiddle.z - r.z) / r.radius;
            if (d < 1) h += r.height * 0.5 * (1 + std::cos(kPi * d));
        }
        return h;
    }
    // The natural ground, before the road is cut into it.
    double Natural(double x, double z, double distToRoad) const {
        double h = ground + Rolling(x, z);
        double hillShape = 0.45 + 1.1 * Fbm2(x / 140.0 + 17.0, z / 140.0 - 5.0, 3, layout->seed + 7);
        h += layout->hills * Smoothstep(45, 230, distToRoad) * hillShape;
        double edge = std::min({x - minX, maxX - x, z - minZ, maxZ - z});
        h += 28.0 * Smoothstep(80, 0, edge);
        return h;
    }
    double RoadAt(double s) const {
        double n = double(roadY.size());
        double f = s / line->length * n;
        size_t i = size_t(std::floor(f)) % roadY.size();
        double t = f - std::floor(f);
        return roadY[i] + (roadY[(i + 1) % roadY.size()] - roadY[i]) * t;
    }
    // Distance outside the flat grid pad (0 inside).
    double PadDistance(double x, double z) const {
        double lx = x - gridMiddle.x, lz = z - gridMiddle.z;
        double dx = std::max({-45.0 - lx, lx - 95.0, 0.0});
        double dz = std::max(std::fabs(lz) - 24.0, 0.0);
        return std::sqrt(dx * dx + dz * dz);
    }
    double Height(double x, double z, const Nearest& n) const {
        double road = RoadAt(n.s);
        double flatEnd = layout->halfWidth + 6.0;
        double t = Smoothstep(flatEnd, flatEnd + 42.0, n.dist);
        double h = road + t * (Natural(x, z, n.dist) - road);
        double tp = Smoothstep(0, 30, PadDistance(x, z));
        return ground + tp * (h - ground);
    }
};

// Road surface along the centre line: the natural ground smoothed, flat on
// the grid, its gradient scaled down to stay under the limit.
void BuildRoadProfile(Terrain& t) {
    const CentreLine& c = *t.line;
    size_t n = c.p.size();
    std::vector<double> raw(n);
    for (size_t i = 0; i < n; ++i) raw[i] = t.ground + t.Rolling(c.p[i].x, c.p[i].z);
    // Three passes of a cyclic moving average (~ a Gaussian of 50 units).
    int half = 45;
    for (int pass = 0; pass < 3; ++pass) {
        std::vector<double> out(n);
        double sum = 0;
        for (int j = -half; j <= half; ++j) sum += raw[size_t((long(j) % long(n) + long(n)) % long(n))];
        for (size_t i = 0; i < n; ++i) {
            out[i] = sum / (2 * half + 1);
            sum -= raw[size_t((long(i) - half + long(n)) % long(n))];
            sum += raw[size_t((long(i) + half + 1) % long(n))];
        }
        raw.swap(out);
    }
    // Flat from 50 behind the grid to 90 ahead of it, easing out over 90.
    for (size_t i = 0; i < n; ++i) {
        double s = c.s[i];
        double back = c.length - s;  // distance behind the grid
        double w = 1.0;
        if (s <= 90 || back <= 50)
            w = 0;
        else
            w = std::min(Smoothstep(90, 180, s), Smoothstep(50, 140, back));
        raw[i] = t.ground + w * (raw[i] - t.ground);
    }
    double maxGrad = 0;
    for (size_t i = 0; i < n; ++i) {
        size_t j = (i + 4) % n;
        double ds = c.s[j] - c.s[i];
        if (ds <= 0) ds += c.length;
        maxGrad = std::max(maxGrad, std::fabs(raw[j] - raw[i]) / ds);
    }
    const double target = 0.085;  // design value, under kMaxRoadGradient
    double k = maxGrad > target ? target / maxGrad : 1.0;
    t.roadY.resize(n);
    for (size_t i = 0; i < n; ++i) t.roadY[i] = t.ground + k * (raw[i] - t.ground);
}

// ---------------------------------------------------------------------------
// Mesh with level-set cuts

struct MeshVertex {
    double x, z, y;
    double side;   // signed distance from the centre line
    double dist;   // |side| as interpolated (the cut field)
    double s;      // arc position
    double lx;     // x relative to the grid's middle
    double patch;  // ground-patch field: patches where it is 0.6 or more
    double flat;   // up component of the ground's normal: rock where it is below 0.8
};

struct MeshBuilder {
    std::vector<MeshVertex> v;
    std::vector<std::array<int, 3>> tris;
    double length = 1;

    int Lerp(int a, int b, double t) {
        const MeshVertex& A = v[size_t(a)];
        const MeshVertex& B = v[size_t(b)];
        MeshVertex m;
        m.x = A.x + (B.x - A.x) * t;
        m.z = A.z + (B.z - A.z) * t;
        m.y = A.y + (B.y - A.y) * t;
        m.side = A.side + (B.side - A.side) * t;
        m.dist = A.dist + (B.dist - A.dist) * t;
        double ds = B.s - A.s;
        if (ds > length / 2) ds -= length;
        if (ds < -length / 2) ds += length;
        m.s = A.s + ds * t;
        if (m.s < 0) m.s += length;
        if (m.s >= length) m.s -= length;
        m.lx = A.lx + (B.lx - A.lx) * t;
        m.patch = A.patch + (B.patch - A.patch) * t;
        m.flat = A.flat + (B.flat - A.flat) * t;
        v.push_back(m);
        return int(v.size()) - 1;
    }

    // Splits every triangle crossed by field == level; new vertices are
    // shared along edges so the mesh stays watertight.
    template <typename Field>
    void Cut(Field field, double level, void (*setField)(MeshVertex&, double), bool signedNearRoad) {
        std::map<std::pair<int, int>, int> cache;
        auto crossing = [&](int a, int b) -> int {
            std::pair<int, int> key{std::min(a, b), std::max(a, b)};
            auto it = cache.find(key);
            if (it != cache.end()) return it->second;
            double fa = field(v[size_t(a)]), fb = field(v[size_t(b)]);
            double t = (level - fa) / (fb - fa);
            // The distance from the centre line folds where an edge crosses
            // it; near the road the signed distance is the straight one.
            const MeshVertex& A = v[size_t(a)];
            const MeshVertex& B = v[size_t(b)];
            if (signedNearRoad && (A.side < 0) != (B.side < 0) && A.dist < 3 * level && B.dist < 3 * level) {
                double target = (fa > fb ? (A.side < 0 ? -level : level) : (B.side < 0 ? -level : level));
                t = (target - A.side) / (B.side - A.side);
            }
            // A crossing within kSnap of an end uses that end instead, so the
            // cut leaves no sliver triangles (they upset contact normals).
            // The end keeps its side of the level; its value moves onto it.
            const double kSnap = 0.6;
            double edgeLen = std::hypot(B.x - A.x, B.z - A.z);
            int r;
            if (t * edgeLen <= kSnap || (1 - t) * edgeLen <= kSnap) {
                r = t * edgeLen <= kSnap ? a : b;
                MeshVertex& e = v[size_t(r)];
                bool below = field(e) < level;
                setField(e, below ? std::nextafter(level, -1e300) : level);
            } else {
                r = Lerp(a, b, t);
                setField(v[size_t(r)], level);
            }
            cache[key] = r;
            return r;
        };
        std::vector<std::array<int, 3>> out;
        out.reserve(tris.size() + 64);
        for (const auto& tri : tris) {
            bool below[3];
            int nb = 0;
            for (int k = 0; k < 3; ++k) {
                below[k] = field(v[size_t(tri[k])]) < level;
                nb += below[k];
            }
            if (nb == 0 || nb == 3) {
                out.push_back(tri);
                continue;
            }
            // The lone vertex is the one on the minority side.
            int lone = 0;
            for (int k = 0; k < 3; ++k)
                if (below[k] == (nb == 1)) lone = k;
            int a = tri[size_t(lone)], b = tri[size_t((lone + 1) % 3)], c = tri[size_t((lone + 2) % 3)];
            int pab = crossing(a, b), pac = crossing(a, c);
            auto area = [&](int i, int j, int k) {
                const MeshVertex &P = v[size_t(i)], &Q = v[size_t(j)], &R = v[size_t(k)];
                return std::fabs((Q.x - P.x) * (R.z - P.z) - (Q.z - P.z) * (R.x - P.x));
            };
            auto emit = [&](int i, int j, int k) {
                if (i != j && j != k && i != k && area(i, j, k) > 1e-6) out.push_back({i, j, k});
            };
            // The lone corner's piece, then the other side's quad; crossings
            // that were snapped onto corners shrink either to nothing or to
            // a triangle, and the quad takes whichever diagonal avoids slivers.
            emit(a, pab, pac);
            int q[4] = {pab, b, c, pac};
            std::vector<int> poly;
            for (int k = 0; k < 4; ++k)
                if (poly.empty() || poly.back() != q[k]) poly.push_back(q[k]);
            if (poly.size() > 1 && poly.front() == poly.back()) poly.pop_back();
            if (poly.size() == 3) {
                emit(poly[0], poly[1], poly[2]);
            } else if (poly.size() == 4) {
                double first = std::min(area(poly[0], poly[1], poly[2]), area(poly[0], poly[2], poly[3]));
                double second = std::min(area(poly[0], poly[1], poly[3]), area(poly[1], poly[2], poly[3]));
                if (first >= second) {
                    emit(poly[0], poly[1], poly[2]);
                    emit(poly[0], poly[2], poly[3]);
                } else {
                    emit(poly[0], poly[1], poly[3]);
                    emit(poly[1], poly[2], poly[3]);
                }
            }
        }
        tris.swap(out);
    }
};

void SetDist(MeshVertex& m, double level) {
    m.dist = level;
    m.side = m.side >= 0 ? level : -level;
}
void SetLx(MeshVertex& m, double level) { m.lx = level; }
void SetPatch(MeshVertex& m, double level) { m.patch = level; }
void SetFlat(MeshVertex& m, double level) { m.flat = level; }

constexpr double kRockLevel = 0.8;

constexpr double kPatchLevel = 0.6;

// ---------------------------------------------------------------------------

Ms3dMaterial MakeMaterial(const char* name, const char* texture, float transparency) {
    Ms3dMaterial m;
    m.name = name;
    m.texture = texture ? texture : "";
    m.transparency = transparency;
    float amb[4] = {0.55f, 0.55f, 0.55f, 1}, dif[4] = {0.9f, 0.9f, 0.9f, 1};
    std::copy(amb, amb + 4, m.ambient);
    std::copy(dif, dif + 4, m.diffuse);
    return m;
}

Vec3 ToVec(const MeshVertex& m) { return {float(m.x), float(m.y), float(m.z)}; }

}  // namespace

Vec3 TrackStartPosition(int track) {
    static const Vec3 positions[5] = {{-150.0f, 4.4f, -489.0f},
                                      {-350.0f, 1.0f, 544.0f},
                                      {-440.0f, 2.0f, -345.0f},
                                      {110.0f, 2.0f, 472.5f},
                                      {50.0f, 1.5f, -162.0f}};
    int index = LayoutOf(track).startIndex;
    return positions[index - 1];
}

int SurfaceClassOf(float t) {
    if (t < 0.1f) return 0;
    if (t < 0.333f) return 1;
    if (t < 0.666f) return 2;
    if (t <= 1.0f) return 3;
    return 0;
}

namespace {

// Everything one track's build works on, in the order it is made.
struct TrackWork {
    int track = 0;
    const TrackLayout* layout = nullptr;
    const Mood* mood = nullptr;
    Vec3 start;
    CentreLine line;
    std::unique_ptr<CentreQuery> query;
    Terrain terrain;
    MeshBuilder mesh;
    double cell = 8.0;   // grid spacing
    int nx = 0, nz = 0;  // grid cells; grid vertex (i, j) is mesh.v[j * (nx + 1) + i]
    double halfWidth = 0, vergeHalfWidth = 0;
};

// The centre line, the region the ground covers and the road's profile.
void LayOutCourse(TrackWork& w) {
    const TrackLayout& layout = *w.layout;
    P2 gridMiddle{w.start.x, w.start.z + 6.75};
    w.line = BuildCentreLine(layout, gridMiddle);
    if (!w.line.valid) std::fprintf(stderr, "basegen: track %d: corners too tight for their radii\n", w.track);
    w.query = std::make_unique<CentreQuery>(w.line);
    Terrain& terrain = w.terrain;
    terrain.layout = &layout;
    terrain.line = &w.line;
    terrain.ground = w.start.y - 1.0;
    terrain.gridMiddle = gridMiddle;
    double bx0 = 1e9, bx1 = -1e9, bz0 = 1e9, bz1 = -1e9;
    for (P2 p : w.line.p) {
        bx0 = std::min(bx0, p.x);
        bx1 = std::max(bx1, p.x);
        bz0 = std::min(bz0, p.z);
        bz1 = std::max(bz1, p.z);
    }
    const double margin = 115;  // room for the hills that close the course in
    terrain.minX = bx0 - margin;
    terrain.maxX = bx1 + margin;
    terrain.minZ = bz0 - margin;
    terrain.maxZ = bz1 + margin;
    BuildRoadProfile(terrain);
    w.halfWidth = layout.halfWidth;
    w.vergeHalfWidth = layout.halfWidth + 4.0;
}

// The height field, cut along the road's and verges' edges and across the
// start line. Grid vertices carry the exact heights; all later vertices
// interpolate along edges, so the surface stays the grid's own. The cells
// grow until the whole map fits the triangle budget.
void BuildGround(TrackWork& w) {
    const Terrain& terrain = w.terrain;
    for (int attempt = 0; attempt < 40; ++attempt, w.cell += 0.5) {
        double W = terrain.maxX - terrain.minX, H = terrain.maxZ - terrain.minZ;
        w.nx = int(std::ceil(W / w.cell));
        w.nz = int(std::ceil(H / w.cell));
        double ox = terrain.minX - (w.nx * w.cell - W) / 2, oz = terrain.minZ - (w.nz * w.cell - H) / 2;
        MeshBuilder& mesh = w.mesh;
        mesh = MeshBuilder();
        mesh.length = w.line.length;
        for (int j = 0; j <= w.nz; ++j)
            for (int i = 0; i <= w.nx; ++i) {
                double x = ox + i * w.cell, z = oz + j * w.cell;
                Nearest n = w.query->Find(x, z);
                MeshVertex m;
                m.x = x;
                m.z = z;
                m.y = terrain.Height(x, z, n);
                m.side = n.side;
                m.dist = n.dist;
                m.s = n.s;
                m.lx = x - terrain.gridMiddle.x;
                // Patches fade out before the verge so that the road keeps clean edges.
                m.patch = Fbm2(x / 70.0 + 3.3, z / 70.0 - 8.1, 3, w.layout->seed + 99) *
                          Smoothstep(w.vergeHalfWidth + 2, w.vergeHalfWidth + 16, n.dist);
                mesh.v.push_back(m);
            }
        // Steepness from the grid's own heights (central differences), so
        // that rock can be cut along a smooth outline too. Kept off the verge.
        for (int j = 0; j <= w.nz; ++j)
            for (int i = 0; i <= w.nx; ++i) {
                auto h = [&](int ii, int jj) {
                    ii = std::clamp(ii, 0, w.nx);
                    jj = std::clamp(jj, 0, w.nz);
                    return mesh.v[size_t(jj * (w.nx + 1) + ii)].y;
                };
                double gx = (h(i + 1, j) - h(i - 1, j)) / ((std::min(i + 1, w.nx) - std::max(i - 1, 0)) * w.cell);
                double gz = (h(i, j + 1) - h(i, j - 1)) / ((std::min(j + 1, w.nz) - std::max(j - 1, 0)) * w.cell);
                MeshVertex& m = mesh.v[size_t(j * (w.nx + 1) + i)];
                m.flat = 1.0 / std::sqrt(1 + gx * gx + gz * gz);
                if (m.dist < w.vergeHalfWidth + 10) m.flat = 1.0;
            }
        for (int j = 0; j < w.nz; ++j)
            for (int i = 0; i < w.nx; ++i) {
                int a = j * (w.nx + 1) + i, b = a + 1, c = a + w.nx + 1, d = c + 1;
                // Diagonals alternate; every triangle faces up.
                if ((i + j) % 2 == 0) {
                    mesh.tris.push_back({a, c, d});
                    mesh.tris.push_back({a, d, b});
                } else {
                    mesh.tris.push_back({a, c, b});
                    mesh.tris.push_back({b, c, d});
                }
            }
        auto distField = [](const MeshVertex& m) { return m.dist; };
        auto lxField = [](const MeshVertex& m) { return m.lx; };
        mesh.Cut(distField, w.halfWidth, SetDist, true);
        mesh.Cut(distField, w.vergeHalfWidth, SetDist, true);
        mesh.Cut(lxField, 18.5, SetLx, false);
        mesh.Cut(lxField, 21.5, SetLx, false);
        auto patchField = [](const MeshVertex& m) { return m.patch; };
        mesh.Cut(patchField, kPatchLevel, SetPatch, false);
        auto flatField = [](const MeshVertex& m) { return m.flat; };
        mesh.Cut(flatField, kRockLevel, SetFlat, false);
        size_t wallTris = size_t(4 * (w.nx + w.nz));
        if (mesh.tris.size() + wallTris <= size_t(kMaxTrackTriangles) - 300 && mesh.v.size() < 60000) break;
    }
    // Face every triangle up (+y), counter-clockwise seen from above.
    for (auto& tri : w.mesh.tris) {
        Vec3 a = ToVec(w.mesh.v[size_t(tri[0])]), b = ToVec(w.mesh.v[size_t(tri[1])]),
             c = ToVec(w.mesh.v[size_t(tri[2])]);
        if (Cross(b - a, c - a).y < 0) std::swap(tri[1], tri[2]);
    }
}

// Height of the built ground at (x, z), read from the grid's triangles.
double GroundHeight(const TrackWork& w, double x, double z) {
    const auto& v = w.mesh.v;
    double fx = (x - v[0].x) / w.cell, fz = (z - v[0].z) / w.cell;
    int i = std::clamp(int(std::floor(fx)), 0, w.nx - 1), j = std::clamp(int(std::floor(fz)), 0, w.nz - 1);
    double u = fx - i, t = fz - j;
    auto H = [&](int ii, int jj) { return v[size_t(jj * (w.nx + 1) + ii)].y; };
    double h00 = H(i, j), h10 = H(i + 1, j), h01 = H(i, j + 1), h11 = H(i + 1, j + 1);
    if ((i + j) % 2 == 0) {  // diagonal from (i, j) to (i + 1, j + 1)
        if (t >= u) return h00 + (h11 - h01) * u + (h01 - h00) * t;
        return h00 + (h10 - h00) * u + (h11 - h10) * t;
    }
    if (u + t <= 1) return h00 + (h10 - h00) * u + (h01 - h00) * t;
    return h11 + (h01 - h11) * (1 - u) + (h10 - h11) * (1 - t);
}

enum SurfaceKind { kRoad, kStart, kVerge, kGroundA, kGroundB, kRock, kWall, kKinds };

// Sorts the ground's triangles into surfaces and writes them, textured, into
// the map: the road mapped across and along itself, the rest in plan.
void FillMap(const TrackWork& w, TrackBuild& out) {
    const Mood& mood = *w.mood;
    const MeshBuilder& mesh = w.mesh;
    const double hw = w.halfWidth;
    const double length = w.line.length;

    std::vector<Vec3> normals(mesh.v.size(), Vec3{0, 0, 0});  // area weighted
    for (const auto& tri : mesh.tris) {
        Vec3 a = ToVec(mesh.v[size_t(tri[0])]), b = ToVec(mesh.v[size_t(tri[1])]), c = ToVec(mesh.v[size_t(tri[2])]);
        Vec3 n = Cross(b - a, c - a);
        for (int k = 0; k < 3; ++k) normals[size_t(tri[size_t(k)])] = normals[size_t(tri[size_t(k)])] + n;
    }

    const char* names[kKinds] = {"road", "startline", "verge", "ground", "patches", "rock", "walls"};
    Ms3dMaterial mats[kKinds] = {
        MakeMaterial("road", mood.road, 1.0f),
        MakeMaterial("startline", tex::kRoadStartLine, 1.0f),
        MakeMaterial("verge", mood.verge, 0.5f),
        MakeMaterial("ground", mood.groundA, 0.25f),
        MakeMaterial("patches", mood.groundB, mood.groundBTransparency),
        MakeMaterial("rock", mood.rock, 0.45f),
        MakeMaterial("walls", nullptr, 0.05f),
    };
    std::vector<std::array<int, 3>> byKind[kKinds];
    for (const auto& tri : mesh.tris) {
        const MeshVertex& A = mesh.v[size_t(tri[0])];
        const MeshVertex& B = mesh.v[size_t(tri[1])];
        const MeshVertex& C = mesh.v[size_t(tri[2])];
        double maxDist = std::max({A.dist, B.dist, C.dist});
        double clx = (A.lx + B.lx + C.lx) / 3;
        SurfaceKind kind;
        if (maxDist <= hw + 0.05) {  // cuts snap to a vertex within a hair of the edge
            bool nearGrid = A.s < 60 || A.s > length - 60;
            kind = (clx > 18.5 && clx < 21.5 && nearGrid) ? kStart : kRoad;
        } else if (maxDist <= w.vergeHalfWidth + 0.05) {
            kind = kVerge;
        } else {
            if (std::max({A.flat, B.flat, C.flat}) <= kRockLevel + 1e-9)
                kind = kRock;
            else if (std::min({A.patch, B.patch, C.patch}) >= kPatchLevel - 1e-9)
                kind = kGroundB;
            else
                kind = kGroundA;
        }
        byKind[kind].push_back(tri);
    }

    Ms3dModelData& map = out.map;
    for (const MeshVertex& m : mesh.v) map.AddVertex(ToVec(m));
    int groupOf[kKinds];
    for (int k = 0; k < kKinds; ++k) {
        groupOf[k] = -1;
        if (k != kWall && byKind[k].empty()) continue;
        groupOf[k] = map.AddGroup(names[k], map.AddMaterial(mats[k]));
    }
    out.roadGroup = groupOf[kRoad];
    out.startLineGroup = groupOf[kStart];
    out.wallGroup = groupOf[kWall];

    // One road texture tile is about a road width long, a whole number of
    // them round the course.
    double roadTile = length / std::max(1.0, std::round(length / (2 * hw)));
    for (int k = 0; k < kWall; ++k) {
        for (const auto& tri : byKind[k]) {
            float s[3], t[3];
            Vec3 ns[3];
            double s0 = mesh.v[size_t(tri[0])].s;
            for (int c = 0; c < 3; ++c) {
                const MeshVertex& m = mesh.v[size_t(tri[size_t(c)])];
                ns[c] = Normalized(normals[size_t(tri[size_t(c)])]);
                if (k == kRoad || k == kStart) {
                    double u = (m.side + hw) / (2 * hw);
                    double along = m.s;  // unwrapped next to the first corner's
                    if (along - s0 > length / 2) along -= length;
                    if (along - s0 < -length / 2) along += length;
                    s[c] = float(1.0 - u);
                    t[c] = k == kStart ? float((m.lx - 18.5) / 3.0) : float(along / roadTile);
                } else if (k == kRock) {
                    s[c] = float((m.x + m.z * 0.3) / 22.0);
                    t[c] = float((m.z - m.y * 0.9) / 22.0);
                } else {
                    s[c] = float(m.x / 26.0);
                    t[c] = float(m.z / 26.0);
                }
            }
            map.AddTriangle(groupOf[k], tri[0], tri[1], tri[2], ns, s, t);
        }
    }
}

// Invisible walls round the edge of the ground, 45 high, facing inwards.
void AddWalls(const TrackWork& w, TrackBuild& out) {
    Ms3dModelData& map = out.map;
    const int nx = w.nx, nz = w.nz;
    std::vector<int> ring;
    for (int i = 0; i < nx; ++i) ring.push_back(i);
    for (int j = 0; j < nz; ++j) ring.push_back(j * (nx + 1) + nx);
    for (int i = nx; i > 0; --i) ring.push_back(nz * (nx + 1) + i);
    for (int j = nz; j > 0; --j) ring.push_back(j * (nx + 1));
    size_t n = ring.size();
    std::vector<int> tops(n);
    for (size_t i = 0; i < n; ++i) {
        Vec3 p = map.vertices[size_t(ring[i])].position;
        p.y += 45.0f;
        tops[i] = map.AddVertex(p);
    }
    float zs[3] = {0, 0, 0};
    P2 mid{(w.terrain.minX + w.terrain.maxX) / 2, (w.terrain.minZ + w.terrain.maxZ) / 2};
    for (size_t i = 0; i < n; ++i) {
        size_t j = (i + 1) % n;
        // Each quad is wound so that its face looks towards the middle.
        int a = ring[i], b = ring[j], at = tops[i], bt = tops[j];
        Vec3 pa = map.vertices[size_t(a)].position, pb = map.vertices[size_t(b)].position;
        Vec3 pat = map.vertices[size_t(at)].position;
        Vec3 normal = Cross(pat - pa, pb - pa);
        Vec3 inward = Vec3{float(mid.x), pa.y, float(mid.z)} - pa;
        if (Dot(normal, inward) >= 0) {
            map.AddFlatTriangle(out.wallGroup, a, at, b, zs, zs);
            map.AddFlatTriangle(out.wallGroup, b, at, bt, zs, zs);
        } else {
            map.AddFlatTriangle(out.wallGroup, a, b, at, zs, zs);
            map.AddFlatTriangle(out.wallGroup, b, bt, at, zs, zs);
        }
    }
}

// A gantry over the start line: two steel posts beyond the verges and a
// chequered banner across the road, high above the cars.
void AddStartGantry(const TrackWork& w, TrackBuild& out) {
    Ms3dModelData& map = out.map;
    int posts = map.AddGroup("gantry posts", map.AddMaterial(MakeMaterial("gantry posts", tex::kGarageTrim, 1.0f)));
    int banner =
        map.AddGroup("gantry banner", map.AddMaterial(MakeMaterial("gantry banner", tex::kRoadStartLine, 1.0f)));
    out.gantryGroups[0] = posts;
    out.gantryGroups[1] = banner;
    const float x = float(w.terrain.gridMiddle.x + 20.0);
    const float zc = float(w.terrain.gridMiddle.z);
    const float ground = float(w.terrain.ground);
    const float reach = float(w.vergeHalfWidth + 3.0);
    for (float side : {-1.0f, 1.0f}) {
        float z = zc + side * reach;
        AddBox(map, posts, {x - 0.5f, ground - 0.5f, z - 0.5f}, {x + 0.5f, ground + 8.6f, z + 0.5f}, 2.0f);
    }
    // The banner's faces carry the chequer at the road's own scale: one
    // texture width per road width along it, two rows of squares up it.
    const float y0 = ground + 6.6f, y1 = ground + 8.4f, z0 = zc - reach, z1 = zc + reach;
    const float su = float(2 * reach / (2 * w.halfWidth));
    const Vec3 inside{x, (y0 + y1) / 2, zc};
    for (float fx : {x - 0.3f, x + 0.3f})
        AddQuad(map, banner, {fx, y0, z0}, {fx, y0, z1}, {fx, y1, z1}, {fx, y1, z0}, {0, 0}, {su, 0}, {su, 2}, {0, 2},
                inside);
    for (float fy : {y0, y1})
        AddQuad(map, banner, {x - 0.3f, fy, z0}, {x - 0.3f, fy, z1}, {x + 0.3f, fy, z1}, {x + 0.3f, fy, z0}, {0, 0},
                {su, 0}, {su, 0.3f}, {0, 0.3f}, inside);
    for (float fz : {z0, z1})
        AddQuad(map, banner, {x - 0.3f, y0, fz}, {x + 0.3f, y0, fz}, {x + 0.3f, y1, fz}, {x - 0.3f, y1, fz}, {0, 0},
                {0.05f, 0}, {0.05f, 2}, {0, 2}, inside);
}

// The centre line's facts and the waypoint loop: the checkpoints a player
// drives through, placed so that the computer drivers reach each one without
// passing it and turning back (see kFollowRadius):
// - a bend of kFollowRadius or wider gets one every kSweepStep of its turn;
// - a tighter bend that turns by kGentleTurn at most gets one in its middle,
//   which they reach cutting across its inside;
// - any other bend gets one waypoint in its middle, or one in the middle of
//   each of as many equal parts of up to kSharpStep as keep them at most
//   kMaxWaypointGap apart; one alone when parts would lie closer than
//   kBrakeLeg.
// The straights between get as few more as kMaxWaypointGap allows, kept out
// of the braking bends' arcs and kBrakeLeg clear after their waypoints.
// Waypoint 0 lies 20 ahead of the grid's middle, every one on the centre
// line 1 above the road.
void PlaceWaypoints(const TrackWork& w, TrackBuild& out) {
    const CentreLine& line = w.line;
    out.length = float(line.length);
    out.roadHalfWidth = float(w.halfWidth);
    out.cellSize = float(w.cell);
    for (size_t i = 0; i < line.p.size(); ++i)
        out.centre.push_back({float(line.p[i].x), float(w.terrain.roadY[i]), float(line.p[i].z)});

    // The point of the centre line at arc position s.
    auto pointAt = [&](double s) {
        s = std::fmod(s, line.length);
        size_t i = 0;
        while (i + 1 < line.s.size() && line.s[i + 1] <= s) ++i;
        size_t i1 = (i + 1) % line.p.size();
        double segEnd = i + 1 < line.s.size() ? line.s[i + 1] : line.length;
        double t = (s - line.s[i]) / std::max(1e-9, segEnd - line.s[i]);
        return line.p[i] + (line.p[i1] - line.p[i]) * t;
    };
    auto apart = [&](double s0, double s1) { return Len(pointAt(s1) - pointAt(s0)); };

    struct Anchor {
        double s;
        bool fixed;                 // waypoint 0 or a braking bend's
        bool brake = false;         // in a bend where the drivers brake
        double arc0 = 0, arc1 = 0;  // that bend's arc
    };
    std::vector<Anchor> anchors{{kFirstWaypointAhead, true}};
    for (const Piece& q : line.pieces) {
        if (q.radius == 0) continue;
        const double turn = std::fabs(q.turn);
        const bool brake = q.radius < kFollowRadius && turn > kGentleTurn;
        int parts = 1;
        if (q.radius >= kFollowRadius) {
            parts = int(std::ceil(turn / kSweepStep - 1e-9));
        } else if (brake) {
            auto chord = [&](int n) { return 2 * q.radius * std::sin(turn / (2 * n)); };
            parts = int(std::ceil(turn / kSharpStep - 1e-9));
            while (parts > 1 && chord(parts) > kMaxWaypointGap) ++parts;
            if (chord(parts) < kBrakeLeg) parts = 1;
        }
        parts = std::max(1, parts);
        for (int k = 0; k < parts; ++k) {
            anchors.push_back({q.s0 + (q.s1 - q.s0) * (k + 0.5) / parts, brake, brake, q.s0, q.s1});
        }
    }
    std::sort(anchors.begin(), anchors.end(), [](const Anchor& a, const Anchor& b) { return a.s < b.s; });
    // Two closer than kMinWaypointGap, or than kBrakeLeg after a braking
    // bend's, become one: the braking bend's (or waypoint 0) stands for both.
    for (size_t k = 0; k + 1 < anchors.size();) {
        Anchor& a = anchors[k];
        const Anchor& b = anchors[k + 1];
        if (b.s - a.s >= (a.brake ? kBrakeLeg : kMinWaypointGap)) {
            ++k;
            continue;
        }
        if (!a.fixed) a = b.fixed ? b : Anchor{(a.s + b.s) / 2, false};
        anchors.erase(anchors.begin() + long(k) + 1);
    }
    // The straights between them get as few more as the longest gap allows,
    // spread evenly but kept out of the braking bends and from just after them.
    std::vector<double> at;
    for (size_t k = 0; k < anchors.size(); ++k) {
        const Anchor& a = anchors[k];
        Anchor b = anchors[(k + 1) % anchors.size()];
        if (k + 1 == anchors.size()) {
            b.s += line.length;
            b.arc0 += line.length;
        }
        at.push_back(a.s);
        const int gaps = int(std::ceil(apart(a.s, b.s) / kMaxWaypointGap - 1e-9));
        if (gaps < 2) continue;
        const double lo = a.brake ? std::max(a.arc1, a.s + kBrakeLeg) : a.s;
        const double hi = b.brake ? std::min(b.arc0, b.s - kMinWaypointGap) : b.s;
        std::vector<double> fill;
        for (int g = 1; g < gaps; ++g) {
            const double s = std::clamp(a.s + (b.s - a.s) * g / gaps, std::min(lo, hi), hi);
            if (!fill.empty() && s - fill.back() < kMinWaypointGap)
                fill.back() = (fill.back() + s) / 2;
            else
                fill.push_back(s);
        }
        at.insert(at.end(), fill.begin(), fill.end());
    }
    for (double s : at) {
        P2 p = pointAt(s);
        double y = w.terrain.RoadAt(std::fmod(s, line.length)) + 1.0;
        out.waypoints.push_back({int32_t(std::lround(p.x)), int32_t(std::lround(y)), int32_t(std::lround(p.z)), 0, 0});
    }
}

// Trees in clusters from a noise field, clear of the road and the grid, the
// nearest to the road kept when there are too many; one small triangle each
// in the group of its type, its centroid 13 above the ground.
void PlantTrees(const TrackWork& w, TrackBuild& out) {
    const TrackLayout& layout = *w.layout;
    const Mood& mood = *w.mood;
    const Terrain& terrain = w.terrain;
    Random rng(layout.seed * 31u + 5u);
    struct Candidate {
        double x, z, key;
        int type;
    };
    std::vector<Candidate> cands;
    const double spacing = 11.0;
    float weightSum = 0;
    for (int k = 0; k < 4; ++k)
        if (mood.treeTypes[k] >= 0) weightSum += mood.treeWeights[k];
    double W = terrain.maxX - terrain.minX, H = terrain.maxZ - terrain.minZ;
    int cx = int(W / spacing), cz = int(H / spacing);
    for (int j = 0; j < cz; ++j)
        for (int i = 0; i < cx; ++i) {
            double x = terrain.minX + (i + 0.15 + 0.7 * rng.Uniform()) * spacing;
            double z = terrain.minZ + (j + 0.15 + 0.7 * rng.Uniform()) * spacing;
            double roll = rng.Uniform(), pick = rng.Uniform();
            double edge = std::min({x - terrain.minX, terrain.maxX - x, z - terrain.minZ, terrain.maxZ - z});
            if (edge < 6) continue;
            if (terrain.PadDistance(x, z) < 16) continue;
            Nearest n = w.query->Find(x, z);
            if (n.dist < w.halfWidth + 15 || n.dist > 300) continue;
            double forest = Fbm2(x / 110.0 - 40.0, z / 110.0 + 12.0, 3, layout.seed + 555);
            double density =
                layout.treeDensity * Smoothstep(0.32, 0.62, forest) * (0.35 + 0.65 * Smoothstep(260, 40, n.dist));
            if (n.dist < w.halfWidth + 30) density *= 0.5;  // sparse right beside the road
            if (roll >= density) continue;
            // Tree type: a slowly changing choice, so kinds grow in groups.
            double typeNoise = Fbm2(x / 90.0 + 9.0, z / 90.0 + 9.0, 2, layout.seed + 77);
            double choice = std::fmod(typeNoise * 0.8 + pick * 0.45, 1.0) * weightSum;
            int type = mood.treeTypes[0];
            for (int k = 0; k < 4; ++k) {
                if (mood.treeTypes[k] < 0) continue;
                type = mood.treeTypes[k];
                if (choice < mood.treeWeights[k]) break;
                choice -= mood.treeWeights[k];
            }
            cands.push_back({x, z, n.dist + rng.Uniform() * 90.0, type});
        }
    std::stable_sort(cands.begin(), cands.end(), [](const Candidate& a, const Candidate& b) { return a.key < b.key; });
    if (cands.size() > size_t(kMaxTrees) - 10) cands.resize(size_t(kMaxTrees) - 10);

    Ms3dModelData& forest = out.forest;
    for (int k = 0; k < 9; ++k) forest.AddMaterial(MakeMaterial(("tree" + std::to_string(k)).c_str(), nullptr, 0.0f));
    bool used[9] = {};
    for (const Candidate& c : cands) used[c.type] = true;
    int groupOfType[9];
    for (int k = 0; k < 9; ++k) groupOfType[k] = used[k] ? forest.AddGroup("trees" + std::to_string(k), k) : -1;
    float zs[3] = {0, 0, 0};
    for (const Candidate& c : cands) {
        float y = float(GroundHeight(w, c.x, c.z) + 13.0);
        float x = float(c.x), z = float(c.z);
        // Corners around the point; their centroid is the point itself.
        int a = forest.AddVertex({x - 0.5f, y, z + 0.25f});
        int b = forest.AddVertex({x + 0.5f, y, z + 0.25f});
        int d = forest.AddVertex({x, y, z - 0.5f});
        forest.AddFlatTriangle(groupOfType[c.type], a, b, d, zs, zs);
    }
}

}  // namespace

TrackBuild BuildTrack(int track) {
    TrackWork w;
    w.track = track;
    w.layout = &LayoutOf(track);
    w.mood = &MoodOf(w.layout->mood);
    w.start = TrackStartPosition(track);
    LayOutCourse(w);
    BuildGround(w);
    TrackBuild out;
    FillMap(w, out);
    AddWalls(w, out);
    AddStartGantry(w, out);
    PlaceWaypoints(w, out);
    PlantTrees(w, out);
    return out;
}

std::vector<uint8_t> SerializeLevelAi(const std::vector<Waypoint>& waypoints) {
    std::vector<uint8_t> out;
    Put32(out, uint32_t(waypoints.size()));
    for (const Waypoint& w : waypoints)
        for (int32_t v : {w.x, w.y, w.z, w.w, w.flag}) Put32(out, uint32_t(v));
    return out;
}

bool WriteTrack(const std::string& runDir, int track) {
    TrackBuild t = BuildTrack(track);
    std::string dir = runDir + "/base/maps/" + std::to_string(track);
    bool ok = WriteMs3d(dir + "/map.ms3d", t.map);
    ok = WriteMs3d(dir + "/forest.ms3d", t.forest) && ok;
    return WriteFile(dir + "/points/level.ai", SerializeLevelAi(t.waypoints)) && ok;
}

bool WriteTracks(const std::string& runDir) {
    bool ok = true;
    for (int n = 1; n <= kTrackCount; ++n) ok = WriteTrack(runDir, n) && ok;
    return ok;
}

}  // namespace geo
}  // namespace basegen

// Helpers of the contact tests: transforms, random shapes and a brute-force
// intersection reference (a vertex of one shape inside the other, or an edge
// of one crossing the other) that shares nothing with the axis tests.
#pragma once

#include <array>
#include <cmath>
#include <random>

#include "math/ne_math.h"
#include "physics/collision/narrow_phase.h"
#include "tests/physics/physics_test_support.h"

namespace contact_test {

using physics_test::V;

// A transform turned by the angles (about X, then Y, then Z) and placed at pos.
inline neTransform MakeTransform(const neV3& angles, const neV3& pos) {
    neTransform t;
    t.rot.RotateXYZ(angles);
    t.pos = pos;
    t.SetHomogeneous();
    return t;
}

inline neTransform Placed(float x, float y, float z) { return MakeTransform(V(0, 0, 0), V(x, y, z)); }

// A box for the tests: extents and frame kept together so the prepared
// record's transform pointer stays valid.
struct Box {
    neTransform frame;
    neV3 half;
    TTestBox test;

    Box(const neTransform& t, const neV3& h) : frame(t), half(h) { SetUpTestBox(test, nullptr, frame, half); }
    Box(const Box& o) : frame(o.frame), half(o.half) { SetUpTestBox(test, nullptr, frame, half); }
    Box& operator=(const Box& o) {
        frame = o.frame;
        half = o.half;
        SetUpTestBox(test, nullptr, frame, half);
        return *this;
    }
    // The same box moved by d.
    Box Moved(const neV3& d) const {
        neTransform t = frame;
        t.pos += d;
        return Box(t, half);
    }
    // The same box with its half extents grown by g (negative shrinks).
    Box Grown(float g) const { return Box(frame, half + V(g, g, g)); }
};

// Point in the box's local frame.
inline neV3 ToLocal(const Box& b, const neV3& p) { return b.frame.rot.Transpose() * (p - b.frame.pos); }

inline bool PointInBox(const Box& b, const neV3& p) {
    neV3 l = ToLocal(b, p);
    return std::fabs(l.x) <= b.half.x && std::fabs(l.y) <= b.half.y && std::fabs(l.z) <= b.half.z;
}

// Segment p..q against the box: slab clipping in the box's frame.
inline bool SegmentHitsBox(const Box& b, const neV3& p, const neV3& q) {
    neV3 lp = ToLocal(b, p);
    neV3 lq = ToLocal(b, q);
    double t0 = 0.0, t1 = 1.0;
    for (int k = 0; k < 3; ++k) {
        double a = lp[k], d = double(lq[k]) - double(lp[k]), h = b.half[k];
        if (std::fabs(d) < 1e-12) {
            if (a < -h || a > h) return false;
            continue;
        }
        double ta = (-h - a) / d, tb = (h - a) / d;
        if (ta > tb) std::swap(ta, tb);
        if (ta > t0) t0 = ta;
        if (tb < t1) t1 = tb;
        if (t0 > t1) return false;
    }
    return true;
}

inline void Corners(const Box& b, neV3 out[8]) {
    for (int k = 0; k < 8; ++k) {
        neV3 l = V((k & 4) ? -b.half.x : b.half.x, (k & 2) ? -b.half.y : b.half.y, (k & 1) ? -b.half.z : b.half.z);
        out[k] = b.frame * l;
    }
}

// The twelve edges of a box as corner index pairs (corners differ in one bit).
inline int BoxEdges(int pairs[12][2]) {
    int n = 0;
    for (int a = 0; a < 8; ++a)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(a & bit)) {
                pairs[n][0] = a;
                pairs[n][1] = a | bit;
                ++n;
            }
    return n;
}

inline bool BoxesIntersect(const Box& a, const Box& b) {
    neV3 ca[8], cb[8];
    Corners(a, ca);
    Corners(b, cb);
    for (int k = 0; k < 8; ++k)
        if (PointInBox(b, ca[k]) || PointInBox(a, cb[k])) return true;
    int e[12][2];
    BoxEdges(e);
    for (int k = 0; k < 12; ++k)
        if (SegmentHitsBox(b, ca[e[k][0]], ca[e[k][1]]) || SegmentHitsBox(a, cb[e[k][0]], cb[e[k][1]])) return true;
    return false;
}

// Segment p..q against triangle (double precision, closed).
inline bool SegmentHitsTriangle(const neV3& p, const neV3& q, const neV3 t[3]) {
    auto sub = [](const neV3& a, const neV3& b) {
        return std::array<double, 3>{double(a.x) - b.x, double(a.y) - b.y, double(a.z) - b.z};
    };
    auto cross = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
        return std::array<double, 3>{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    };
    auto dot = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
        return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    };
    auto e1 = sub(t[1], t[0]), e2 = sub(t[2], t[0]);
    auto n = cross(e1, e2);
    double dp = dot(n, sub(p, t[0])), dq = dot(n, sub(q, t[0]));
    if ((dp > 0 && dq > 0) || (dp < 0 && dq < 0)) return false;
    if (dp == dq) return false;  // in the plane: left to the other edge tests
    double s = dp / (dp - dq);
    std::array<double, 3> x = {p.x + s * (double(q.x) - p.x), p.y + s * (double(q.y) - p.y),
                               p.z + s * (double(q.z) - p.z)};
    for (int k = 0; k < 3; ++k) {
        std::array<double, 3> a = {t[k].x, t[k].y, t[k].z};
        const neV3& nb = t[(k + 1) % 3];
        std::array<double, 3> b = {nb.x, nb.y, nb.z};
        std::array<double, 3> ab = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        std::array<double, 3> ax = {x[0] - a[0], x[1] - a[1], x[2] - a[2]};
        if (dot(cross(ab, ax), n) < 0) return false;
    }
    return true;
}

inline bool BoxTriangleIntersect(const Box& b, const neV3 t[3]) {
    for (int k = 0; k < 3; ++k)
        if (PointInBox(b, t[k]) || SegmentHitsBox(b, t[k], t[(k + 1) % 3])) return true;
    neV3 c[8];
    Corners(b, c);
    int e[12][2];
    BoxEdges(e);
    for (int k = 0; k < 12; ++k)
        if (SegmentHitsTriangle(c[e[k][0]], c[e[k][1]], t)) return true;
    return false;
}

// Three-valued answer of the reference near the boundary: 1 surely
// intersecting (still so when both shapes shrink by eps), 0 surely apart
// (still so when they grow by eps), -1 too close to call.
inline int BoxesIntersectClear(const Box& a, const Box& b, float eps) {
    if (BoxesIntersect(a.Grown(-eps), b.Grown(-eps))) return 1;
    if (!BoxesIntersect(a.Grown(eps), b.Grown(eps))) return 0;
    return -1;
}

inline int BoxTriangleIntersectClear(const Box& b, const neV3 t[3], float eps) {
    if (BoxTriangleIntersect(b.Grown(-eps), t)) {
        // The triangle itself cannot shrink; a thin margin is kept by also
        // asking that it still meets the box when moved off by eps along its
        // normal both ways.
        neV3 n = (t[1] - t[0]).Cross(t[2] - t[0]);
        n.Normalize();
        neV3 up[3] = {t[0] + n * eps, t[1] + n * eps, t[2] + n * eps};
        neV3 dn[3] = {t[0] - n * eps, t[1] - n * eps, t[2] - n * eps};
        if (BoxTriangleIntersect(b.Grown(-eps), up) && BoxTriangleIntersect(b.Grown(-eps), dn)) return 1;
        return -1;
    }
    if (!BoxTriangleIntersect(b.Grown(eps), t)) return 0;
    return -1;
}

// How many samples of a property test touched and how many stayed apart.
struct Tally {
    int contacts = 0;
    int apart = 0;
    // Counts one sample; true when it touched.
    bool Count(bool hit) {
        ++(hit ? contacts : apart);
        return hit;
    }
};

struct Random {
    std::mt19937 gen;
    explicit Random(unsigned seed) : gen(seed) {}
    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(gen); }
    neV3 Vector(float lo, float hi) { return V(Uniform(lo, hi), Uniform(lo, hi), Uniform(lo, hi)); }
    neTransform Frame(float reach) { return MakeTransform(Vector(-3.2f, 3.2f), Vector(-reach, reach)); }
    Box RandomBox(float reach) { return Box(Frame(reach), Vector(0.1f, 1.2f)); }
};

}  // namespace contact_test

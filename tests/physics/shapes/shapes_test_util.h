// Helpers of the sphere and capsule tests: primitives, their placements and
// brute-force distance references in double precision that share nothing
// with the engine's tests (clamping into the box, onto a segment or into a
// triangle, and a ternary search along a segment, whose distance to any
// convex shape is a convex function of the position along it).
#pragma once

#include <cmath>
#include <functional>
#include <vector>

#include "ne_physics.h"
#include "physics/collision/convex.h"
#include "physics/collision/narrow_phase.h"
#include "physics/solver/contact_record.h"
#include "tests/physics/contact/contact_test_util.h"

namespace shapes_test {

using contact_test::MakeTransform;
using contact_test::Placed;
using contact_test::Random;
using physics_test::V;

const neV3 kX = V(1, 0, 0), kY = V(0, 1, 0), kZ = V(0, 0, 1);

inline TConvex SphereShape(float r) {
    TConvex c{};
    c.Reset();
    c.SetSphere(r);
    return c;
}
inline TConvex CapsuleShape(float r, float halfLength) {
    TConvex c{};
    c.Reset();
    c.SetCapsule(r, halfLength);
    return c;
}
inline TConvex BoxShape(const neV3& half) {
    TConvex c{};
    c.Reset();
    c.boxHalf = half;
    return c;
}

// A frame whose local Y (a capsule's axis) points along `axis` at `pos`.
inline neTransform AlongAxis(const neV3& axis, const neV3& pos) {
    neV3 y = axis;
    y.Normalize();
    neV3 helper = std::fabs(y.x) < 0.9f ? V(1, 0, 0) : V(0, 0, 1);
    neV3 z = helper.Cross(y);
    z.Normalize();
    neV3 x = y.Cross(z);
    neTransform t;
    t.rot[0] = x;
    t.rot[1] = y;
    t.rot[2] = z;
    t.pos = pos;
    t.SetHomogeneous();
    return t;
}

// Double-precision vectors for the references.
struct D3 {
    double x, y, z;
    D3(double a = 0, double b = 0, double c = 0) : x(a), y(b), z(c) {}
    D3(const neV3& v) : x(v.x), y(v.y), z(v.z) {}
    D3 operator+(const D3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    D3 operator-(const D3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    D3 operator*(double f) const { return {x * f, y * f, z * f}; }
    double Dot(const D3& o) const { return x * o.x + y * o.y + z * o.z; }
    D3 Cross(const D3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    double Length() const { return std::sqrt(Dot(*this)); }
};

// Segment a..b as the capsule's axis.
struct Segment {
    D3 a, b;
    D3 At(double s) const { return a + (b - a) * s; }
};
inline Segment AxisOf(const TConvex& capsule, const neTransform& t) {
    D3 c(t.pos), y(t.rot[1]);
    return {c + y * capsule.halfLength, c - y * capsule.halfLength};
}

inline double Clamp01(double s) { return s < 0 ? 0 : (s > 1 ? 1 : s); }

inline double PointSegmentDistance(const D3& p, const Segment& g) {
    D3 d = g.b - g.a;
    double len2 = d.Dot(d);
    double s = len2 > 0 ? Clamp01((p - g.a).Dot(d) / len2) : 0.0;
    return (p - g.At(s)).Length();
}

// Distance from p to a box (0 inside): p clamped into the box in its frame.
inline double PointBoxDistance(const D3& p, const neTransform& frame, const neV3& half) {
    D3 r = p - D3(frame.pos);
    double sum = 0;
    for (int i = 0; i < 3; ++i) {
        double l = r.Dot(D3(frame.rot[i]));
        double h = half[i];
        double out = l > h ? l - h : (l < -h ? -h - l : 0.0);
        sum += out * out;
    }
    return std::sqrt(sum);
}

// Distance from p to the closed triangle t0 t1 t2 (not degenerate).
inline double PointTriangleDistance(const D3& p, const D3& t0, const D3& t1, const D3& t2) {
    D3 n = (t1 - t0).Cross(t2 - t0);
    double nn = n.Dot(n);
    double h = (p - t0).Dot(n) / nn;
    D3 foot = p - n * h;
    const D3* v[3] = {&t0, &t1, &t2};
    bool inside = true;
    for (int k = 0; k < 3; ++k) {
        const D3& a = *v[k];
        const D3& b = *v[(k + 1) % 3];
        if ((b - a).Cross(foot - a).Dot(n) < 0) inside = false;
    }
    if (inside) return std::fabs(h) * std::sqrt(nn);
    double best = 1e300;
    for (int k = 0; k < 3; ++k) best = std::fmin(best, PointSegmentDistance(p, {*v[k], *v[(k + 1) % 3]}));
    return best;
}

// The smallest of f over the segment's parameter [0, 1], for f convex.
inline double MinAlong(const std::function<double(double)>& f) {
    double lo = 0, hi = 1;
    for (int k = 0; k < 200 && hi - lo > 1e-12; ++k) {
        double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        if (f(m1) <= f(m2))
            hi = m2;
        else
            lo = m1;
    }
    return std::fmin(f(0.5 * (lo + hi)), std::fmin(f(0), f(1)));
}

inline double SegmentSegmentDistance(const Segment& a, const Segment& b) {
    return MinAlong([&](double s) { return PointSegmentDistance(a.At(s), b); });
}
inline double SegmentBoxDistance(const Segment& g, const neTransform& frame, const neV3& half) {
    return MinAlong([&](double s) { return PointBoxDistance(g.At(s), frame, half); });
}
// The segment's distance to a triangle (0 when it passes through it).
inline double SegmentTriangleDistance(const Segment& g, const D3& t0, const D3& t1, const D3& t2) {
    return MinAlong([&](double s) { return PointTriangleDistance(g.At(s), t0, t1, t2); });
}

// A pair through the narrow-phase dispatch.
inline TContactRecord Collide(const TConvex& a, const neTransform& ta, const TConvex& b, const neTransform& tb) {
    TContactRecord rec{};
    CollidePrimitives(rec, a, ta, b, tb);
    return rec;
}

inline TTestTriangle Triangle(const neV3& a, const neV3& b, const neV3& c) {
    TTestTriangle t;
    SetUpTestTriangle(t, a, b, c);
    return t;
}

// A triangle-list primitive over triangles of their own vertices, each with
// its material and flag, taken in a chosen candidate order.
struct TriangleList {
    physics_test::TerrainMesh mesh;
    std::vector<int32_t> orderStore;
    TGrowableArray<int32_t> order;
    TGrowableArray<neTerrainTriangle> triangles;
    TConvex list{};

    TriangleList() = default;
    TriangleList(const neV3& a, const neV3& b, const neV3& c) {
        Add(a, b, c, 0);
        In({0});
    }
    void Add(const neV3& a, const neV3& b, const neV3& c, int32_t material, int32_t flag = 0) {
        mesh.AddTriangle(a, b, c);
        mesh.triangles.back().materialID = material;
        mesh.triangles.back().flag = flag;
    }
    const TConvex& In(std::vector<int32_t> candidates) {
        orderStore = candidates;
        order.View(orderStore.data(), int32_t(orderStore.size()));
        triangles.View(mesh.triangles.data(), int32_t(mesh.triangles.size()));
        list.Reset();
        list.SetTriangleList(&order, &triangles, mesh.vertices.data());
        return list;
    }
};

inline bool IsUnit(const neV3& n, float tol = 1e-4f) {
    return std::fabs(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z) - 1.0f) <= tol;
}
inline bool IsFiniteRecord(const TContactRecord& r) {
    return std::isfinite(r.depth) && neIsFinite(r.Normal()) && neIsFinite(r.pointA) && neIsFinite(r.pointB);
}

}  // namespace shapes_test

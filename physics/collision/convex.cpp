/*
 * Sets up and queries TConvex collision primitives. Each setter switches `kind` and fills only the
 * shape fields that kind reads, and the queries branch on `kind`. BuildBodyBoundingBox turns a
 * body's embedded record into one box around the geometries listed from `first`: GetExtend gives
 * the radius and GetLocalBox gives the bounds. CalcMassAndInertia rotates a box's inertia into the
 * body frame and shifts it with AddParallelAxisInertia. The neGeometry methods cast the handle to
 * its TConvex and forward, halving diameters and heights on the way in and doubling them on the
 * way out.
 */
#include "physics/collision/convex.h"

#include <cstdio>

// Leaves next, prev and inUse as they are, so the pool and list links survive a reset.
void TConvex::Reset() {
    boxHalf = neMakeV3(0.5f, 0.5f, 0.5f);
    radius = radiusSq = halfLength = 0.0f;
    triangleIndex[0] = triangleIndex[1] = triangleIndex[2] = 0;
    listCandidates = nullptr;
    listTriangles = nullptr;
    localTransform.SetIdentity();
    kind = PrimitiveBox;
    materialIndex = 0;
    userData = 0;
    // The inertia of a unit cube of mass 1 by the box inertia helper: 2/3.
    breakInertia = neMakeV3(2.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f);
    breakPlane = neMakeV3(0.0f, 0.0f, 0.0f);
    breakMass = 1.0f;
    breakMagnitude = 0.0f;
    breakAbsorption = 0.5f;
    breakNeighbourRadius = 0.0f;
    breakFlag = 0;
    vertices = nullptr;
}

// Stores half extents: sizes 2, 4, 6 give boxHalf (1, 2, 3). Other shape fields keep stale values
// that only their own kinds read.
void TConvex::SetBoxSize(float x, float y, float z) {
    kind = PrimitiveBox;
    boxHalf.Set(0.5f * x, 0.5f * y, 0.5f * z);
}

void TConvex::SetSphere(float r) {
    kind = PrimitiveSphere;
    radius = r;
    radiusSq = r * r;
}

void TConvex::SetCapsule(float r, float h) {
    kind = PrimitiveCapsule;
    radius = r;
    radiusSq = r * r;
    halfLength = h;
}

// Stores the pointer, not a copy, so the vertex array must stay alive while this triangle is
// tested.
void TConvex::SetTriangle(int32_t i0, int32_t i1, int32_t i2, neV3* vertexArray) {
    kind = PrimitiveTriangle;
    triangleIndex[0] = i0;
    triangleIndex[1] = i1;
    triangleIndex[2] = i2;
    vertices = vertexArray;
}

void TConvex::SetTriangleList(TGrowableArray<int32_t>* candidates, TGrowableArray<neTerrainTriangle>* triangles,
                              neV3* vertexArray) {
    kind = PrimitiveTriangleList;
    listCandidates = candidates;
    listTriangles = triangles;
    vertices = vertexArray;
}

// Triangle kinds use their vertices as stored and ignore localTransform.
neTransform TConvex::GetTransform() const {
    if (kind == PrimitiveBox || kind == PrimitiveSphere || kind == PrimitiveCapsule) return localTransform;
    neTransform t;
    t.SetIdentity();
    return t;
}

// For body axis i, reach sums each local axis R.M[k] projected onto i, times that axis's half
// extent. With an identity rotation and boxHalf (1, 2, 3) the reaches are 1, 2, 3. A capsule's
// local Y axis reaches halfLength + radius because of its end caps.
void TConvex::GetLocalBox(neV3& boxMin, neV3& boxMax) const {
    const neM3& R = localTransform.rot;
    const neV3& p = localTransform.pos;
    for (int i = 0; i < 3; ++i) {
        float reach;
        switch (kind) {
        case PrimitiveBox:
            reach = neAbs(R.M[0][i]) * boxHalf.x + neAbs(R.M[1][i]) * boxHalf.y + neAbs(R.M[2][i]) * boxHalf.z;
            break;
        case PrimitiveSphere: reach = radius; break;
        case PrimitiveCapsule:
            reach = radius * (neAbs(R.M[0][i]) + neAbs(R.M[2][i])) + (halfLength + radius) * neAbs(R.M[1][i]);
            break;
        // Unrecognised kinds return at i = 0, before any bound is written.
        default: return;
        }
        boxMax[i] = p[i] + reach;
        boxMin[i] = p[i] - reach;
    }
}

// The distance to the primitive's centre plus its own farthest point bounds the reach. A box with
// boxHalf (1, 2, 2) at (3, 0, 4) gives 3 + 3 = 6.
float TConvex::GetExtend() const {
    float p = localTransform.pos.Length();
    switch (kind) {
    case PrimitiveBox: return boxHalf.Length() + p;
    case PrimitiveSphere: return radius + p;
    case PrimitiveCapsule: return halfLength + radius + p;
    default: std::fprintf(stderr, "TConvex::GetExtend - error: unrecongised primitive type\n"); return 0.0f;
    }
}

float TConvex::BuildBodyBoundingBox(const TConvex* first, int32_t count) {
    if (count <= 0 || !first) return 0.0f;
    float reach = 0.0f;
    // The loops follow next links; `count` only picks the single-box case.
    for (const TConvex* g = first; g; g = g->next) {
        float e = g->GetExtend();
        if (e > reach) reach = e;
    }
    if (count == 1 && first->kind == PrimitiveBox) {
        // The bounding box is that box; the embedded record keeps its own links.
        TConvex* keepNext = next;
        TConvex* keepPrev = prev;
        uint8_t keepInUse = inUse;
        *this = *first;
        next = keepNext;
        prev = keepPrev;
        inUse = keepInUse;
        return reach;
    }
    // These seeds are replaced by the first geometry's bounds on every axis.
    neV3 lo = neMakeV3(1.0e6f, 1.0e6f, 1.0e6f);
    neV3 hi = neMakeV3(-1.0e6f, -1.0e6f, -1.0e6f);
    for (const TConvex* g = first; g; g = g->next) {
        // Seeding with the running bounds means a kind that GetLocalBox leaves untouched adds
        // nothing to the union.
        neV3 gMin = lo, gMax = hi;
        g->GetLocalBox(gMin, gMax);
        for (int i = 0; i < 3; ++i) {
            if (gMin[i] < lo[i]) lo[i] = gMin[i];
            if (gMax[i] > hi[i]) hi[i] = gMax[i];
        }
    }
    kind = PrimitiveBox;
    localTransform.rot.SetIdentity();
    // With lo (-1, -2, 0) and hi (3, 2, 4), boxHalf is (2, 2, 2) and the centre is (1, 0, 2).
    boxHalf = (hi - lo) * 0.5f;
    localTransform.pos = (hi + lo) * 0.5f;
    localTransform.SetHomogeneous();
    return reach;
}

neM3 TConvex::CalcMassAndInertia(float density, float& mass) const {
    neM3 local;
    local.SetZero();
    if (kind == PrimitiveBox) {
        float hx = boxHalf.x, hy = boxHalf.y, hz = boxHalf.z;
        // The volume is (2hx)(2hy)(2hz). About the centre, Ixx = m(hy² + hz²)/3, so a cube with
        // half extents 0.5 and mass 1 gets 1/6.
        mass = 8.0f * hx * hy * hz * density;
        const float third = 0.33333334f;
        local.M[0].x = (hy * hy + hz * hz) * mass * third;
        local.M[1].y = (hx * hx + hz * hz) * mass * third;
        local.M[2].z = (hx * hx + hy * hy) * mass * third;
    }
    // Rotates the tensor into body axes, then shifts it to the body origin. For kinds other than
    // box, the shift uses whatever value `mass` already holds.
    const neM3& R = localTransform.rot;
    neM3 I = R * local * R.Transpose();
    AddParallelAxisInertia(I, localTransform.pos, mass, 1.0f);
    return I;
}

// Adds m·s·(|r|²·δij − ri·rj). For r = (1, 0, 0), m = 2 and s = 1, Iyy and Izz each gain 2, while
// Ixx and the off-diagonals stay unchanged.
void AddParallelAxisInertia(neM3& I, const neV3& r, float m, float s) {
    float r2 = r.Dot(r);
    for (int i = 0; i < 3; ++i) {
        I.M[i][i] += m * s * (r2 - r[i] * r[i]);
        for (int j = 0; j < 3; ++j)
            if (j != i) I.M[j][i] += -m * s * r[i] * r[j];
    }
}

// ---- The public geometry handle -------------------------------------------

static TConvex* Convex(neGeometry* g) { return static_cast<TConvex*>(g); }

void neGeometry::SetBoxSize(float x, float y, float z) { Convex(this)->SetBoxSize(x, y, z); }
void neGeometry::SetBoxSize(const neV3& size) { Convex(this)->SetBoxSize(size.x, size.y, size.z); }
// Returns full sizes; for other kinds it returns false and leaves `size` unchanged.
bool neGeometry::GetBoxSize(neV3& size) {
    TConvex* c = Convex(this);
    if (c->kind != PrimitiveBox) return false;
    size = c->boxHalf * 2.0f;
    return true;
}
// Takes a diameter: 1 stores radius 0.5 and radiusSq 0.25.
void neGeometry::SetSphere(float diameter) { Convex(this)->SetSphere(diameter * 0.5f); }
bool neGeometry::GetSphere(float& diameter) {
    TConvex* c = Convex(this);
    if (c->kind != PrimitiveSphere) return false;
    diameter = c->radius * 2.0f;
    return true;
}
// Diameter 1 and height 2 give radius 0.5 and halfLength 1, so the capsule spans 3 along its axis.
void neGeometry::SetCapsule(float diameter, float height) { Convex(this)->SetCapsule(diameter * 0.5f, height * 0.5f); }
bool neGeometry::GetCapsule(float& diameter, float& height) {
    TConvex* c = Convex(this);
    if (c->kind != PrimitiveCapsule) return false;
    diameter = c->radius * 2.0f;
    height = c->halfLength * 2.0f;
    return true;
}
void neGeometry::SetTransform(neTransform& t) { Convex(this)->SetTransform(t); }
// Returns localTransform for every kind, unlike TConvex::GetTransform, which gives the identity
// for triangle kinds.
neTransform neGeometry::GetTransform() { return Convex(this)->localTransform; }
void neGeometry::SetMaterialIndex(int32_t index) { Convex(this)->materialIndex = index; }
int32_t neGeometry::GetMaterialIndex() { return Convex(this)->materialIndex; }
void neGeometry::SetUserData(uintptr_t userData) { Convex(this)->userData = userData; }
uintptr_t neGeometry::GetUserData() { return Convex(this)->userData; }
void neGeometry::SetBreakFlag(int32_t flag) { Convex(this)->breakFlag = flag; }
int32_t neGeometry::GetBreakFlag() { return Convex(this)->breakFlag; }
void neGeometry::SetBreakMass(float mass) { Convex(this)->breakMass = mass; }
float neGeometry::GetBreakMass() { return Convex(this)->breakMass; }
void neGeometry::SetBreakInertia(const neV3& inertia) { Convex(this)->breakInertia = inertia; }
void neGeometry::SetBreakMagnitude(float magnitude) { Convex(this)->breakMagnitude = magnitude; }
float neGeometry::GetBreakMagnitude() { return Convex(this)->breakMagnitude; }
void neGeometry::SetBreakAbsorption(float absorption) { Convex(this)->breakAbsorption = absorption; }
float neGeometry::GetBreakAbsorption() { return Convex(this)->breakAbsorption; }
void neGeometry::SetBreakPlane(const neV3& plane) { Convex(this)->breakPlane = plane; }
void neGeometry::SetBreakNeighbourRadius(float r) { Convex(this)->breakNeighbourRadius = r; }
float neGeometry::GetBreakNeighbourRadius() { return Convex(this)->breakNeighbourRadius; }

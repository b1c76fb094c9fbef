/*
 * Tests the convex primitive on its own, without a world: reset defaults, the public setters that
 * take full sizes, getters that answer only for their own kind, and the identity transform of
 * terrain kinds. It also covers extents from the body origin, tight local boxes, the body bounding
 * box, box mass and inertia, and the parallel-axis helper. Fresh supplies a reset primitive and At
 * a posed transform.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core_test_util.h"
#include "physics/collision/convex.h"

namespace {

// Value-initialising first makes any field that Reset leaves alone start at zero.
TConvex Fresh() {
    TConvex c{};
    c.Reset();
    return c;
}

neTransform At(float x, float y, float z, neV3 angles = neMakeV3(0, 0, 0)) {
    neTransform t;
    t.SetIdentity();
    t.rot.RotateXYZ(angles);
    t.pos.Set(x, y, z);
    return t;
}

}  // namespace

// A reset primitive is a box of half size 0.5 with identity local transform and the breakage
// defaults.
TEST(ConvexPrimitive, ResetGivesAUnitBoxWithTheBreakageDefaults) {
    TConvex c = Fresh();
    EXPECT_EQ(c.GetKind(), PrimitiveBox);
    EXPECT_EQ(c.boxHalf.x, 0.5f);
    EXPECT_EQ(c.materialIndex, 0);
    EXPECT_EQ(c.localTransform.pos.w, 1.0f);
    EXPECT_FLOAT_EQ(c.breakInertia.y, 2.0f / 3.0f);
    EXPECT_EQ(c.breakMass, 1.0f);
    EXPECT_EQ(c.breakAbsorption, 0.5f);
    EXPECT_EQ(c.breakFlag, 0);
}

// The public setters store half values: box 2, 1, 4 becomes half 1, 0.5, 2, and sphere 3 becomes
// radius 1.5 and radiusSq 2.25. The getters convert back. A getter of another kind returns false
// and leaves its outputs unchanged.
TEST(ConvexPrimitive, PublicShapeSettersUseFullSizesAndGettersCheckTheKind) {
    TConvex c = Fresh();
    neGeometry* g = &c;
    g->SetBoxSize(2, 1, 4);
    EXPECT_EQ(c.boxHalf.x, 1.0f);
    EXPECT_EQ(c.boxHalf.y, 0.5f);
    EXPECT_EQ(c.boxHalf.z, 2.0f);
    neV3 size = neMakeV3(0, 0, 0);
    ASSERT_TRUE(g->GetBoxSize(size));
    EXPECT_EQ(size.z, 4.0f);
    float d = -1, h = -1;
    EXPECT_FALSE(g->GetSphere(d));
    EXPECT_FALSE(g->GetCapsule(d, h));
    EXPECT_EQ(d, -1.0f);  // untouched

    g->SetSphere(3);
    EXPECT_EQ(c.radius, 1.5f);
    EXPECT_EQ(c.radiusSq, 2.25f);
    ASSERT_TRUE(g->GetSphere(d));
    EXPECT_EQ(d, 3.0f);
    EXPECT_FALSE(g->GetBoxSize(size));

    g->SetCapsule(1, 2);
    ASSERT_TRUE(g->GetCapsule(d, h));
    EXPECT_EQ(d, 1.0f);
    EXPECT_EQ(h, 2.0f);
    EXPECT_EQ(c.halfLength, 1.0f);
}

// Setting a triangle switches to a terrain kind, whose internal transform is the identity, while
// the stored transform stays.
TEST(ConvexPrimitive, TransformOfTerrainKindsIsTheIdentity) {
    TConvex c = Fresh();
    neTransform t = At(1, 2, 3);
    c.SetTransform(t);
    EXPECT_EQ(c.GetTransform().pos.y, 2.0f);
    neV3 verts[3] = {};
    c.SetTriangle(0, 1, 2, verts);
    EXPECT_EQ(c.GetTransform().pos.y, 0.0f);
    EXPECT_EQ(static_cast<neGeometry&>(c).GetTransform().pos.y, 2.0f);  // the public getter copies it
}

// Each extent is the farthest reach from the body origin. The sphere gives offset 3 plus radius 1,
// which is 4. The capsule gives half-length 1 plus radius 0.5. The box's half diagonal of (1, 2,
// 2) is 3.
TEST(ConvexPrimitive, ExtentsReachFromTheBodyOrigin) {
    TConvex sphere = Fresh();
    sphere.SetSphere(1.0f);
    sphere.SetTransform(At(3, 0, 0));
    EXPECT_FLOAT_EQ(sphere.GetExtend(), 4.0f);

    TConvex capsule = Fresh();
    static_cast<neGeometry&>(capsule).SetCapsule(1, 2);
    EXPECT_FLOAT_EQ(capsule.GetExtend(), 1.5f);

    TConvex box = Fresh();
    box.SetBoxSize(2, 4, 4);
    box.SetTransform(At(0, 0.0005f, 0));  // an offset shorter than 1e-3 counts as none
    EXPECT_FLOAT_EQ(box.GetExtend(), 3.0f);

    TConvex odd = Fresh();
    odd.kind = 9;
    testing::internal::CaptureStderr();
    // An unknown kind returns 0 and writes its error line to stderr.
    EXPECT_EQ(odd.GetExtend(), 0.0f);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "TConvex::GetExtend - error: unrecongised primitive type\n");
}

// GetLocalBox must equal the min and max of the eight corners after the local transform.
TEST(ConvexPrimitive, ATurnedBoxHasTheTightBoxOfItsCorners) {
    TConvex box = Fresh();
    box.SetBoxSize(2, 1, 0.5f);
    box.SetTransform(At(1, -2, 0.5f, neMakeV3(0.4f, -0.9f, 1.3f)));
    neV3 lo, hi;
    box.GetLocalBox(lo, hi);
    neV3 cornerMin = neMakeV3(1e9f, 1e9f, 1e9f), cornerMax = -cornerMin;
    for (int i = 0; i < 8; ++i) {
        neV3 local = neMakeV3(i & 1 ? 1.0f : -1.0f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.25f : -0.25f);
        neV3 p = box.localTransform * local;
        for (int k = 0; k < 3; ++k) {
            cornerMin[k] = std::fmin(cornerMin[k], p[k]);
            cornerMax[k] = std::fmax(cornerMax[k], p[k]);
        }
    }
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(lo[k], cornerMin[k], 1e-5f);
        EXPECT_NEAR(hi[k], cornerMax[k], 1e-5f);
    }

    TConvex capsule = Fresh();
    capsule.SetCapsule(0.5f, 1.0f);
    capsule.SetTransform(At(0, 0, 0, neMakeV3(0, 0, NE_PI / 2)));  // axis along -X
    capsule.GetLocalBox(lo, hi);
    // Turned onto the X axis, the capsule reaches half-length 1 plus radius 0.5 along x, and 0.5
    // across.
    EXPECT_NEAR(hi.x, 1.5f, 1e-5f);
    EXPECT_NEAR(hi.y, 0.5f, 1e-5f);
    EXPECT_NEAR(lo.z, -0.5f, 1e-5f);

    TConvex triangle = Fresh();
    triangle.SetTriangle(0, 1, 2, nullptr);
    lo.Set(7);
    // A triangle writes nothing, so the sentinel 7 survives.
    triangle.GetLocalBox(lo, hi);
    EXPECT_EQ(lo.x, 7.0f);  // not written
}

// A single box is copied as the bounding box, turn included, with its own extent as radius. For a
// list, the union of sphere -3.5 .. -2.5 and unit box -0.5 .. 0.5 is half 2 around -1.5,
// axis-aligned. The radius 3.5 is the sphere's reach.
TEST(ConvexPrimitive, BodyBoundingBoxIsTheSingleBoxOrTheBoxAroundAll) {
    TConvex bounding = Fresh();
    TConvex box = Fresh();
    box.SetBoxSize(2, 1, 4);
    box.SetTransform(At(1, 0, 0, neMakeV3(0, 0.5f, 0)));
    box.next = nullptr;
    float radius = bounding.BuildBodyBoundingBox(&box, 1);
    EXPECT_FLOAT_EQ(radius, box.GetExtend());
    EXPECT_EQ(bounding.boxHalf.z, 2.0f);
    EXPECT_EQ(bounding.localTransform.rot.M[0].z, box.localTransform.rot.M[0].z);  // turn included

    TConvex sphere = Fresh();
    sphere.SetSphere(0.5f);
    sphere.SetTransform(At(-3, 0, 0));
    TConvex plain = Fresh();  // unit box at the origin
    sphere.next = &plain;
    plain.next = nullptr;
    radius = bounding.BuildBodyBoundingBox(&sphere, 2);
    EXPECT_FLOAT_EQ(radius, 3.5f);
    EXPECT_EQ(bounding.GetKind(), PrimitiveBox);
    EXPECT_FLOAT_EQ(bounding.boxHalf.x, 2.0f);  // -3.5 .. 0.5
    EXPECT_FLOAT_EQ(bounding.boxHalf.y, 0.5f);
    EXPECT_FLOAT_EQ(bounding.localTransform.pos.x, -1.5f);
    EXPECT_EQ(bounding.localTransform.rot.M[0].x, 1.0f);

    EXPECT_EQ(bounding.BuildBodyBoundingBox(nullptr, 0), 0.0f);
}

// With density 1 the unit box has mass equal to its volume of 1, and inertia m(b² + c²)/12 = 2/12.
TEST(ConvexPrimitive, UnitBoxOfDensityOneHasMassOneAndInertiaOneSixth) {
    TConvex box = Fresh();
    float mass = 0;
    neM3 I = box.CalcMassAndInertia(1.0f, mass);
    EXPECT_FLOAT_EQ(mass, 1.0f);
    EXPECT_NEAR(I.M[0].x, 1.0f / 6, 1e-6f);
    EXPECT_NEAR(I.M[1].y, 1.0f / 6, 1e-6f);
    EXPECT_NEAR(I.M[2].z, 1.0f / 6, 1e-6f);
    EXPECT_EQ(I.M[0].y, 0.0f);

    // Moved to (1, 0, 0): Iyy and Izz grow by m r^2 = 1, Ixx stays.
    box.SetTransform(At(1, 0, 0));
    I = box.CalcMassAndInertia(1.0f, mass);
    EXPECT_NEAR(I.M[0].x, 1.0f / 6, 1e-6f);
    EXPECT_NEAR(I.M[1].y, 1.0f / 6 + 1, 1e-6f);
    EXPECT_NEAR(I.M[2].z, 1.0f / 6 + 1, 1e-6f);
    EXPECT_EQ(I.M[1].x, 0.0f);

    // A turned box has the same tensor turned: R diag R^T.
    TConvex slab = Fresh();
    slab.SetBoxSize(4, 1, 2);
    slab.SetTransform(At(0, 0, 0, neMakeV3(0, 0, NE_PI / 2)));
    I = slab.CalcMassAndInertia(0.5f, mass);
    EXPECT_FLOAT_EQ(mass, 4.0f);
    // Local X turns to world Y and local Y to world -X: the two swap.
    EXPECT_NEAR(I.M[0].x, (4 + 1) * 4 / 3.0f, 1e-4f);
    EXPECT_NEAR(I.M[1].y, (0.25f + 1) * 4 / 3.0f, 1e-4f);
    EXPECT_NEAR(I.M[2].z, (4 + 0.25f) * 4 / 3.0f, 1e-4f);
    EXPECT_NEAR(I.M[1].x, 0.0f, 1e-5f);
}

// Non-boxes add only m r² for the caller's mass: 3 × 2² = 12 about x, and nothing about y, the
// offset axis.
TEST(ConvexPrimitive, NonBoxesHaveNoMassButKeepTheCallersMass) {
    TConvex sphere = Fresh();
    sphere.SetSphere(1);
    sphere.SetTransform(At(0, 2, 0));
    float mass = 3.0f;
    neM3 I = sphere.CalcMassAndInertia(1.0f, mass);
    EXPECT_EQ(mass, 3.0f);
    EXPECT_FLOAT_EQ(I.M[0].x, 12.0f);  // only the parallel-axis part of the given mass
    EXPECT_FLOAT_EQ(I.M[1].y, 0.0f);
}

// For offset (1, 1, 0) and mass 1, the diagonal gains y² + z², x² + z² and x² + y², and xy gains
// -1 on both sides. Repeating the call with the last argument negated subtracts the same terms,
// back to zero.
TEST(ConvexPrimitive, ParallelAxisTermsIncludeTheOffDiagonals) {
    neM3 I;
    I.SetZero();
    AddParallelAxisInertia(I, neMakeV3(1, 1, 0), 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(I.M[1].x, -1.0f);  // xy
    EXPECT_FLOAT_EQ(I.M[0].y, -1.0f);  // yx
    EXPECT_FLOAT_EQ(I.M[0].x, 1.0f);
    EXPECT_FLOAT_EQ(I.M[1].y, 1.0f);
    EXPECT_FLOAT_EQ(I.M[2].z, 2.0f);
    EXPECT_FLOAT_EQ(I.M[2].x, 0.0f);
    AddParallelAxisInertia(I, neMakeV3(1, 1, 0), 1.0f, -1.0f);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) EXPECT_FLOAT_EQ(I.M[c][r], 0.0f);
}

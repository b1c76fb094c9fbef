// Line sensors: hits against boxes and terrain triangles, the rules at the
// ends of the segment, and the deepest hit over several targets.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "physics/collision/convex.h"
#include "physics/collision/line_sensor.h"
#include "physics/collision/narrow_phase.h"
#include "physics/collision/sensor.h"
#include "physics/world/world.h"
#include "tests/physics/physics_expect.h"

namespace {

// Every case uses this as the box frame or the sensor's body frame, so local and world coordinates
// are the same and expected points can be written directly.
neTransform Identity() {
    neTransform t;
    t.SetIdentity();
    return t;
}

// Reset comes first so that every field except size and material starts from its default.
// SetBoxSize takes full sizes: Box(2, 2, 2) has faces at ±1, which the box cases below rely on.
// The material index is what a hit reports back as its material.
TConvex Box(float sx, float sy, float sz, int32_t material = 0) {
    TConvex c;
    c.Reset();
    c.SetBoxSize(sx, sy, sz);
    c.materialIndex = material;
    return c;
}

// The line is set through the public neSensor call, so lineUnitVector and lineLength are derived
// the way the world derives them. With a zero vector both come out zero, as the zero-length test
// checks.
TSensor Sensor(const neV3& start, const neV3& vector) {
    TSensor s;
    s.Clear();
    reinterpret_cast<neSensor*>(&s)->SetLineSensor(start, vector);
    return s;
}

using physics_test::ExpectNear;

// One row per segment. Depth, normal and point are read only when `hits` is true; the miss rows
// leave them empty.
struct BoxCase {
    const char* name;
    neV3 start, vector;
    bool hits;
    float depth;
    neV3 normal, point;
};

TEST(LineSensor, SegmentsAgainstABox) {
    // Depth is the segment's length minus the distance to the hit. For example, the slanted row
    // has length sqrt(5) ≈ 2.236 and meets the top face y = 1 halfway along, at (0.5, 1, 0),
    // giving 2.236 * 0.5 ≈ 1.118. The row going down onto the top face runs 4 and meets the face
    // after 2, giving 2.
    const BoxCase cases[] = {
        {"down onto the top face", neMakeV3(0, 3, 0), neMakeV3(0, -4, 0), true, 2.0f, neMakeV3(0, 1, 0),
         neMakeV3(0, 1, 0)},
        {"up into the bottom face", neMakeV3(0, -3, 0), neMakeV3(0, 4, 0), true, 2.0f, neMakeV3(0, -1, 0),
         neMakeV3(0, -1, 0)},
        {"sideways into the +x face", neMakeV3(3, 0.5f, 0.2f), neMakeV3(-3, 0, 0), true, 1.0f, neMakeV3(1, 0, 0),
         neMakeV3(1, 0.5f, 0.2f)},
        {"slanted through the top face", neMakeV3(0, 2, 0), neMakeV3(1, -2, 0), true, 1.1180340f, neMakeV3(0, 1, 0),
         neMakeV3(0.5f, 1, 0)},
        {"starting inside", neMakeV3(0, 0.5f, 0), neMakeV3(0, -4, 0), false, 0, {}, {}},
        {"parallel to a face, outside", neMakeV3(1.5f, 3, 0), neMakeV3(0, -6, 0), false, 0, {}, {}},
        {"stopping short of the face", neMakeV3(0, 3, 0), neMakeV3(0, -1.5f, 0), false, 0, {}, {}},
        {"passing beside the box", neMakeV3(0, 3, 1.5f), neMakeV3(0.2f, -6, 0), false, 0, {}, {}},
    };
    const TConvex box = Box(2, 2, 2, 7);
    const neTransform P = Identity();
    for (const BoxCase& c : cases) {
        TSensorHit hit;
        // The length is passed separately from the vector, computed here as the vector's norm.
        const bool got = TestSensorPrimitive(c.start, c.vector, std::sqrt(c.vector.Dot(c.vector)), box, P, hit);
        EXPECT_EQ(got, c.hits) << c.name;
        // Rows that should miss, or that missed unexpectedly, have nothing more to compare; a
        // wrong miss has already been reported by the check above.
        if (!got || !c.hits) continue;
        EXPECT_NEAR(hit.depth, c.depth, 1e-5f) << c.name;
        ExpectNear(hit.normal, c.normal);
        ExpectNear(hit.point, c.point);
        EXPECT_EQ(hit.material, 7) << c.name;
    }
}

// The segment runs from y = 3 to y = 1, exactly the top face, so the hit would have depth 0. A
// sensor's depth stays at its cleared 0 in that case.
TEST(LineSensor, ASegmentEndingExactlyOnAFaceReportsNothing) {
    TConvex box = Box(2, 2, 2);
    neTransform boxFrame = Identity();
    TSensor s = Sensor(neMakeV3(0, 3, 0), neMakeV3(0, -2, 0));
    neTransform body = Identity();
    TestSensors(&s, body, PrimitiveSide(box, boxFrame), nullptr);
    EXPECT_EQ(s.detectDepth, 0.0f);
}

TEST(LineSensor, ABoxTurnedAndMovedIsHitInItsOwnFrame) {
    // A box of half extents (2, 0.5, 2) turned 90 degrees about z and moved
    // to (5, 0, 0): its +y face now faces -x, at x = 4.5.
    TConvex box = Box(4, 1, 4, 3);
    neTransform frame = Identity();
    frame.rot.RotateXYZ(neMakeV3(0, 0, 1.5707964f));
    frame.pos = neMakeV3(5, 0, 0);
    // The sensor's body sits at (2, 1, 0); the line runs along its x axis.
    neTransform body = Identity();
    body.pos = neMakeV3(2, 1, 0);
    // The sensor starts at the body's origin (2, 1, 0) and reaches x = 6. It meets the face at x =
    // 4.5 after 2.5, so the depth is 4 - 2.5 = 1.5. The point is reported in world coordinates,
    // with y = 1.
    TSensor s = Sensor(neMakeV3(0, 0, 0), neMakeV3(4, 0, 0));
    TestSensors(&s, body, PrimitiveSide(box, frame), nullptr);
    EXPECT_NEAR(s.detectDepth, 1.5f, 1e-5f);
    ExpectNear(s.detectNormal, neMakeV3(-1, 0, 0));
    ExpectNear(s.detectPoint, neMakeV3(4.5f, 1, 0));
    EXPECT_EQ(s.detectMaterial, 3);
}

// A triangle list over plain arrays.
struct TriangleList {
    // Each Add pushes three fresh vertices, so no two triangles share a corner, and every triangle
    // is also appended as a candidate.
    std::vector<neV3> vertices;
    TGrowableArray<neTerrainTriangle> triangles;
    TGrowableArray<int32_t> candidates;
    TConvex list;

    TriangleList() {
        triangles.Reserve(8, nullptr, -1);
        candidates.Reserve(8, nullptr, -1);
    }
    void Add(const neV3& a, const neV3& b, const neV3& c, int32_t material) {
        const int32_t i = int32_t(vertices.size());
        vertices.push_back(a);
        vertices.push_back(b);
        vertices.push_back(c);
        neTerrainTriangle t;
        t.indices[0] = i;
        t.indices[1] = i + 1;
        t.indices[2] = i + 2;
        t.materialID = material;
        candidates.Append(triangles.count);
        triangles.Append(t);
    }
    // The list is reset and re-pointed on every call because push_back can move the vertex
    // vector's storage; a pointer taken before a later Add could be stale.
    const TConvex& Primitive() {
        list.Reset();
        list.SetTriangleList(&candidates, &triangles, vertices.data());
        return list;
    }
};

TEST(LineSensor, AFlatTriangleFacesUpWhicheverWayItIsWound) {
    for (int winding = 0; winding < 2; ++winding) {
        TriangleList tl;
        const neV3 a = neMakeV3(-5, 0, -5), b = neMakeV3(5, 0, -5), c = neMakeV3(0, 0, 5);
        if (winding == 0)
            tl.Add(a, b, c, 4);
        else
            tl.Add(a, c, b, 4);
        TSensorHit hit;
        ASSERT_TRUE(TestSensorPrimitive(neMakeV3(0.5f, 0.25f, 0.5f), neMakeV3(0, -1, 0), 1.0f, tl.Primitive(),
                                        Identity(), hit));
        EXPECT_NEAR(hit.depth, 0.75f, 1e-6f);
        ExpectNear(hit.normal, neMakeV3(0, 1, 0));
        ExpectNear(hit.point, neMakeV3(0.5f, 0, 0.5f));
        EXPECT_EQ(hit.material, 4);
    }
}

TEST(LineSensor, TheNearestSurfaceWinsWhateverTheCandidateOrder) {
    // Two floors, at y = 0 (material 1) and y = 0.5 (material 2); the
    // segment from y = 2 down to y = -1 meets the upper one first.
    for (int order = 0; order < 2; ++order) {
        TriangleList tl;
        const neV3 a = neMakeV3(-5, 0, -5), b = neMakeV3(5, 0, -5), c = neMakeV3(0, 0, 5);
        const neV3 up = neMakeV3(0, 0.5f, 0);
        if (order == 0) {
            tl.Add(a, b, c, 1);
            tl.Add(a + up, b + up, c + up, 2);
        } else {
            tl.Add(a + up, b + up, c + up, 2);
            tl.Add(a, b, c, 1);
        }
        TSensorHit hit;
        ASSERT_TRUE(TestSensorPrimitive(neMakeV3(0, 2, 0), neMakeV3(0, -3, 0), 3.0f, tl.Primitive(), Identity(), hit));
        EXPECT_NEAR(hit.depth, 1.5f, 1e-5f) << order;
        EXPECT_EQ(hit.material, 2) << order;
    }
}

TEST(LineSensor, DegenerateTrianglesAndParallelSegmentsNeverHit) {
    // Both triangles have zero area; the segment drops through z = 0.5, onto the first one's line.
    TriangleList degenerate;
    degenerate.Add(neMakeV3(-1, 0, 0.5f), neMakeV3(0, 0, 0.5f), neMakeV3(1, 0, 0.5f), 1);  // on one line
    degenerate.Add(neMakeV3(0, 0, 0), neMakeV3(0, 0, 0), neMakeV3(0, 0, 1), 1);            // two equal corners
    TSensorHit hit;
    EXPECT_FALSE(
        TestSensorPrimitive(neMakeV3(0, 1, 0.5f), neMakeV3(0, -2, 0), 2.0f, degenerate.Primitive(), Identity(), hit));

    TriangleList plane;
    plane.Add(neMakeV3(-5, 1, -5), neMakeV3(5, 1, -5), neMakeV3(0, 1, 5), 1);
    EXPECT_FALSE(TestSensorPrimitive(neMakeV3(0, 1, -2), neMakeV3(0, 0, 4), 4.0f, plane.Primitive(), Identity(), hit))
        << "a segment lying in the plane";
}

// The sensor runs from y = 3 down 3 to y = 0. The low box's top is reached after 2.5 (depth 0.5)
// and the high box's after 1.5 (depth 1.5). A later hit replaces the stored one only when strictly
// deeper, so the equal hit from `third` does not.
TEST(LineSensor, TheDeeperOfTwoBodiesStays) {
    TBodyBase first{}, second{}, third{};
    TConvex low = Box(10, 1, 10);  // top at y = 0.5
    TConvex high = Box(10, 1, 10);
    neTransform lowFrame = Identity(), highFrame = Identity();
    highFrame.pos = neMakeV3(0, 1, 0);  // top at y = 1.5
    neTransform body = Identity();
    TSensor s = Sensor(neMakeV3(0, 3, 0), neMakeV3(0, -3, 0));

    TestSensors(&s, body, PrimitiveSide(low, lowFrame), &first);
    EXPECT_NEAR(s.detectDepth, 0.5f, 1e-5f);
    EXPECT_EQ(s.detectBody, &first);
    TestSensors(&s, body, PrimitiveSide(high, highFrame), &second);
    EXPECT_NEAR(s.detectDepth, 1.5f, 1e-5f);
    EXPECT_EQ(s.detectBody, &second);
    TestSensors(&s, body, PrimitiveSide(low, lowFrame), &first);  // shallower: ignored
    EXPECT_EQ(s.detectBody, &second);
    TestSensors(&s, body, PrimitiveSide(high, highFrame), &third);  // equally deep: the first stays
    EXPECT_EQ(s.detectBody, &second);
}

TEST(LineSensor, AZeroLengthSensorNeverHits) {
    TSensor s = Sensor(neMakeV3(0, 0.5f, 0), neMakeV3(0, 0, 0));
    ExpectNear(s.lineUnitVector, neMakeV3(0, 0, 0));
    EXPECT_EQ(s.lineLength, 0.0f);
    TConvex box = Box(2, 2, 2);
    neTransform frame = Identity(), body = Identity();
    // The start point sits at y = 1.7, above the box top at 1, and the length is 0, so there is
    // nothing to cross.
    body.pos = neMakeV3(0, 1.2f, 0);
    TestSensors(&s, body, PrimitiveSide(box, frame), nullptr);
    EXPECT_EQ(s.detectDepth, 0.0f);
}

TEST(LineSensor, ABodyIsHitOnItsBoxesOnlyAndOnASingleSpheresBoundingBox) {
    neWorldLimits limits;
    TWorld* w = TWorld::Create(limits, nullptr, nullptr);
    ASSERT_TRUE(w);
    // A body of a sphere (radius 1, at the origin) and a small box at x = 5.
    TRigidBody* two = w->CreateRigidBody(0);
    TConvex* sphere = two->AddGeometry();
    sphere->SetSphere(1.0f);
    TConvex* box = two->AddGeometry();
    box->SetBoxSize(1, 1, 1);
    neTransform at = Identity();
    at.pos = neMakeV3(5, 0, 0);
    box->SetTransform(at);
    two->UpdateBoundingInfo();
    // A body of one sphere.
    TRigidBody* one = w->CreateRigidBody(0);
    one->AddGeometry()->SetSphere(1.0f);
    one->UpdateBoundingInfo();

    neTransform sensorBody = Identity();
    const neTransform& frame = two->state.transform;
    // (0.7, 0.7) is inside the sphere's bounding box, so ending at y = 0 would reach that box's
    // top at y = 1. The body has two geometries, so no hit is expected there.
    TSensor overSphere = Sensor(neMakeV3(0.7f, 3, 0.7f), neMakeV3(0, -3, 0));
    TestSensors(&overSphere, sensorBody, BodySide(*two, frame), two);
    EXPECT_EQ(overSphere.detectDepth, 0.0f) << "a sphere among several geometries is never hit";
    // The unit box at x = 5 has its top at 0.5, reached after 2.5 of 3, so the depth is 0.5.
    TSensor overBox = Sensor(neMakeV3(5, 3, 0), neMakeV3(0, -3, 0));
    TestSensors(&overBox, sensorBody, BodySide(*two, frame), two);
    EXPECT_NEAR(overBox.detectDepth, 0.5f, 1e-5f);

    // (0.9, 0.9) lies outside the sphere itself, since 0.81 + 0.81 > 1, but inside its bounding
    // box. Depth 1.0 therefore shows the box's top at y = 1 was hit.
    TSensor overCorner = Sensor(neMakeV3(0.9f, 3, 0.9f), neMakeV3(0, -3, 0));
    TestSensors(&overCorner, sensorBody, BodySide(*one, one->state.transform), one);
    EXPECT_NEAR(overCorner.detectDepth, 1.0f, 1e-5f) << "the lone sphere's bounding box is hit at its corner";
    TWorld::Destroy(w);
}

// Reads, in each sub-step, the deepest hit of its body's first sensor.
struct SensorReader : neControllerCallback {
    // The reader keeps the largest depth over all sub-steps. Starting at 0 means a zero reading
    // never records a body, so `hit` stays null when nothing was met.
    float depth = 0.0f;
    neRigidBody* hit = nullptr;
    void OnControllerStep(neBodyController* c) override {
        neRigidBody* body = c->GetRigidBody();
        body->BeginIterateSensor();
        neSensor* s = body->GetNextSensor();
        if (s->GetDetectDepth() > depth) {
            depth = s->GetDetectDepth();
            hit = s->GetDetectRigidBody();
        }
    }
};

// A body of one unit box at (0, 5, 0) whose own sensor reaches 2 down, and a
// second body whose sensor runs 4 along -x from x = 2 at a given height: it
// meets the box only where the box is, not where the box's sensor reaches.
TEST(LineSensor, ALoneBoxIsSensedOnItselfNotWhereItsOwnSensorReaches) {
    struct Case {
        const char* what;
        float height;
        float depth;  // 0: no hit
    } cases[] = {
        {"through the box", 5.0f, 2.5f},
        {"under the box, beside its sensor line", 4.0f, 0.0f},
        {"under the box, across its sensor line's end", 3.2f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const neV3 noGravity = neMakeV3(0, 0, 0);
        neWorldLimits limits;
        // Each case builds its own world without gravity, so the bodies stay where they are placed
        // and nothing from the last case remains.
        neWorld* world = neWorld::CreateWorld(&limits, nullptr, &noGravity);
        neRigidBody* target = world->CreateRigidBody();
        target->AddGeometry()->SetBoxSize(1, 1, 1);
        target->AddSensor()->SetLineSensor(neMakeV3(0, 0, 0), neMakeV3(0, -2, 0));
        target->UpdateBoundingInfo();
        target->SetPos(neMakeV3(0, 5, 0));
        neRigidBody* prober = world->CreateRigidBody();
        prober->AddGeometry()->SetBoxSize(0.2f, 0.2f, 0.2f);
        prober->AddSensor()->SetLineSensor(neMakeV3(0, 0, 0), neMakeV3(-4, 0, 0));
        prober->UpdateBoundingInfo();
        prober->SetPos(neMakeV3(2, c.height, 0));
        SensorReader reader;
        prober->AddController(&reader, 0);
        world->Step(0.04f, 4);
        EXPECT_NEAR(reader.depth, c.depth, 1e-5f);
        // With no hit expected, the reader must never have seen a depth above 0, and so still
        // holds null.
        EXPECT_EQ(reader.hit, c.depth > 0.0f ? target : nullptr);
        neWorld::DestroyWorld(world);
    }
}

}  // namespace

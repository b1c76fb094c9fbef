// Body pairs through the narrow phase, the pair stage's response table and
// sleep rules, the impulse response with its push-apart, and breakage.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "physics/collision/narrow_phase.h"
#include "physics/solver/contact_record.h"
#include "physics/solver/impulse_solver.h"
#include "physics/world/collision_stage.h"
#include "physics/world/step_phases.h"
#include "physics/world/world.h"
#include "tests/physics/contact/world_fixture.h"
#include "tests/physics/physics_expect.h"
#include "tests/physics/physics_test_support.h"

namespace {

using physics_test::V;

using physics_test::ExpectNear;

// Starts from the identity, then takes its rotation from RotateXYZ of the angles and its
// translation from pos.
neTransform Frame(const neV3& angles, const neV3& pos) {
    neTransform t;
    t.SetIdentity();
    t.rot.RotateXYZ(angles);
    t.pos = pos;
    return t;
}

// Returns the body as its base type TBodyBase; geometry, sensor and bounding-info calls in these
// tests go through it.
TBodyBase& Base(TRigidBody* b) { return *b; }

// Adds a box of full size (x, y, z) to the body, placed at `pos` in its frame
// and turned by `angles`.
TConvex* AddBox(TRigidBody* b, float x, float y, float z, const neV3& pos, const neV3& angles = V(0, 0, 0)) {
    TConvex* g = Base(b).AddGeometry();
    g->SetBoxSize(x, y, z);
    // Bounding info is not refreshed here, so callers run UpdateBoundingInfo once, after adding
    // all of a body's geometries.
    g->localTransform = Frame(angles, pos);
    return g;
}

// The narrow phase of two bodies under their current transforms.
TContactRecord CollideBoth(TRigidBody* a, TRigidBody* b) {
    // Side A is always the first argument; each side pairs the body with its current state
    // transform, so callers run UpdateDerived after moving or turning a body.
    TContactRecord rec{};
    CollideBodies(rec, BodySide(Base(a), a->state.transform), BodySide(Base(b), b->state.transform));
    return rec;
}

// Copies of every report that RecordReport receives; tests clear it before the pass they count.
std::vector<neContactReport> g_reports;
// Velocity of g_watched at the moment of each callback, so a test can tell whether an impulse had
// already been applied when the report was made.
std::vector<neV3> g_velocityAtCallback;
// Body whose velocity RecordReport samples; while it is null nothing is sampled.
TRigidBody* g_watched = nullptr;

// Stores the report by value, so the test can still read it after the pass.
void RecordReport(neContactReport* report) {
    g_reports.push_back(*report);
    if (g_watched) g_velocityAtCallback.push_back(g_watched->velocity);
}

// Helpers on top of contact_test::WorldTest, all acting on its world member.
struct Stage : contact_test::WorldTest {
    // A rigid body with one box geometry of full size `size` at `pos`.
    TRigidBody* BoxBody(const neV3& pos, const neV3& size, int material = 0) {
        TRigidBody* b = world->CreateRigidBody(0);
        TConvex* g = Base(b).AddGeometry();
        g->SetBoxSize(size.x, size.y, size.z);
        g->SetMaterialIndex(material);
        // Bounds are taken from the geometry before the body is moved; UpdateDerived then brings
        // the state transform, which CollideBoth reads, in line with pos.
        Base(b).UpdateBoundingInfo();
        b->Position() = pos;
        b->UpdateDerived();
        return b;
    }
    // One sub-step's bounds, broad phase and pair stage.
    void FindPairs() {
        // Bounds are refreshed before the broad phase reads them, and CheckCollisions works on the
        // pairs the broad phase holds.
        world->UpdateAllAABBs();
        BroadPhaseUpdate(world);
        CheckCollisions(world);
    }
    // Reports made by one pass of the pair stage.
    size_t ReportsOfOnePass() {
        // Cleared first so that the count covers this pass alone.
        g_reports.clear();
        FindPairs();
        return g_reports.size();
    }
    // A unit box sunk 0.05 into a wide slab, without gravity; their pair
    // asks only for the contact callback.
    void ReportingPair(TRigidBody*& box, TRigidBody*& slab) {
        world->SetGravity(V(0, 0, 0));
        world->SetCollisionCallback(RecordReport);
        // The box bottom is at 0.95 - 0.5 = 0.45 and the slab top is at 0.5, which gives 0.05 of
        // overlap.
        box = BoxBody(V(0, 0.95f, 0), V(1, 1, 1));
        slab = BoxBody(V(0, 0, 0), V(4, 1, 4));
        // Response 2 is the callback-only case of the response-table test, so passes report
        // contacts without any impulse moving the bodies.
        world->responseTable.Set(0, 0, 2);
    }
};

}  // namespace

TEST_F(Stage, ABodyWithoutGeometriesNeverTouches) {
    TRigidBody* empty = world->CreateRigidBody(0);
    TRigidBody* box = BoxBody(V(0, 0, 0), V(1, 1, 1));
    // Touching is preset to 1 in both orders, so the checks show that CollideBodies clears it when
    // either side has no geometry.
    TContactRecord rec{};
    rec.touching = 1;
    CollideBodies(rec, BodySide(Base(empty), empty->state.transform), BodySide(Base(box), box->state.transform));
    EXPECT_EQ(rec.touching, 0);
    rec.touching = 1;
    CollideBodies(rec, BodySide(Base(box), box->state.transform), BodySide(Base(empty), empty->state.transform));
    EXPECT_EQ(rec.touching, 0);
}

TEST_F(Stage, TwoBoxBodiesGiveOffsetsFramesMaterialsAndGeometries) {
    // A's bottom at 0.99 - 0.5 = 0.49 lies under B's top at 0.5, giving depth 0.01; a quarter turn
    // of pi/4 about y keeps A's bottom face flat, so the normal stays +y.
    TRigidBody* a = BoxBody(V(0, 0.99f, 0), V(1, 1, 1), 4);
    TRigidBody* b = BoxBody(V(0, 0, 0), V(4, 1, 4), 9);
    a->state.orientation.FromMatrix(Frame(V(0, 0.785398163f, 0), V(0, 0, 0)).rot);
    a->UpdateDerived();
    TContactRecord rec = CollideBoth(a, b);
    ASSERT_EQ(rec.touching, 1);
    ExpectNear(rec.Normal(), V(0, 1, 0), 1e-5f);
    EXPECT_NEAR(rec.depth, 0.01f, 1e-5f);
    EXPECT_EQ(rec.materialA, 4);
    EXPECT_EQ(rec.materialB, 9);
    EXPECT_EQ(rec.geometryA, a->geometryList);
    EXPECT_EQ(rec.geometryB, b->geometryList);
    // pointA and pointB are the contact points as offsets from each body's position; vectorA and
    // vectorB are the same offsets in body axes, so rotating them gives pointA and pointB back.
    ExpectNear(rec.pointA, rec.worldPointA - a->Position(), 1e-6f);
    ExpectNear(rec.pointB, rec.worldPointB - b->Position(), 1e-6f);
    ExpectNear(a->Rotation() * rec.vectorA, rec.pointA, 1e-5f);
    ExpectNear(b->Rotation() * rec.vectorB, rec.pointB, 1e-5f);
}

TEST_F(Stage, ASingleGeometryIsTestedUnderItsOwnWorldFrame) {
    // A's only box sits off its body origin and turned; a sensor line makes
    // A's bounding box larger than the box. B has two boxes.
    TRigidBody* a = world->CreateRigidBody(0);
    TConvex* ga = AddBox(a, 1, 1, 1, V(1.0f, 0, 0), V(0, 0.6f, 0));
    TSensor* s = Base(a).AddSensor();
    s->linePos = V(-2, 0, 0);
    s->lineVector = V(0, -3, 0);
    Base(a).UpdateBoundingInfo();
    a->Position() = V(0, 0.95f, 0);
    a->UpdateDerived();

    TRigidBody* b = world->CreateRigidBody(0);
    // This box at x = -2 lies inside A's bounding box, which the sensor stretches down to y =
    // -2.05, but not under A's box, so only g2 may be reported.
    AddBox(b, 1, 1, 1, V(-2, 0, 0));
    TConvex* g2 = AddBox(b, 2, 1, 2, V(1, 0, 0));
    Base(b).UpdateBoundingInfo();

    TContactRecord rec = CollideBoth(a, b);
    ASSERT_EQ(rec.touching, 1);
    EXPECT_EQ(rec.geometryA, ga);
    EXPECT_EQ(rec.geometryB, g2);

    // The same pair tested directly, each box under its world frame.
    neTransform wa = a->state.transform * ga->localTransform;
    neTransform wb = b->state.transform * g2->localTransform;
    TContactRecord direct{};
    CollidePrimitives(direct, *ga, wa, *g2, wb);
    ASSERT_EQ(direct.touching, 1);
    EXPECT_EQ(rec.depth, direct.depth);
    ExpectNear(rec.Normal(), direct.Normal(), 0);
    ExpectNear(rec.worldPointA, direct.pointA, 0);
}

TEST_F(Stage, OfSeveralGeometryPairsTheDeepestWinsAndTheFirstOfEqualOnes) {
    TRigidBody* a = world->CreateRigidBody(0);
    TConvex* left = AddBox(a, 1, 1, 1, V(-2, 0, 0));
    TConvex* right = AddBox(a, 1, 1, 1, V(2, 0, 0));
    Base(a).UpdateBoundingInfo();

    TRigidBody* b = world->CreateRigidBody(0);
    TConvex* floorL = AddBox(b, 2, 1, 2, V(-2, 0, 0));
    TConvex* floorR = AddBox(b, 2, 1, 2, V(2, 0, 0));
    Base(b).UpdateBoundingInfo();

    // Equal depths: the first A geometry against the first B geometry.
    a->Position() = V(0, 0.95f, 0);
    a->UpdateDerived();
    TContactRecord rec = CollideBoth(a, b);
    ASSERT_EQ(rec.touching, 1);
    EXPECT_EQ(rec.geometryA, left);
    EXPECT_EQ(rec.geometryB, floorL);

    // Tilted so that the right box sinks deeper.
    a->state.orientation.FromMatrix(Frame(V(0, 0, -0.02f), V(0, 0, 0)).rot);
    a->UpdateDerived();
    rec = CollideBoth(a, b);
    ASSERT_EQ(rec.touching, 1);
    EXPECT_EQ(rec.geometryA, right);
    EXPECT_EQ(rec.geometryB, floorR);
}

TEST(StageGeometries, BodiesOfMoreThanAHundredGeometriesStillFindTheirDeepestPair) {
    neWorldLimits limits;
    // Raised so that all 122 geometries of the two bodies fit.
    limits.geometriesCount = 200;
    TWorld* world = TWorld::Create(limits, nullptr, nullptr);
    ASSERT_NE(world, nullptr);
    // A: 120 unit boxes in a row sunk 0.05 into B's long slab, but the
    // 111th sunk 0.25; B: the slab and a box far away.
    TRigidBody* a = world->CreateRigidBody(0);
    TConvex* deepest = nullptr;
    for (int k = 0; k < 120; ++k) {
        // Boxes are 3 apart; the one at k = 110 is 0.2 lower, so its depth is 0.05 + 0.2 = 0.25.
        TConvex* g = AddBox(a, 1, 1, 1, V(3.0f * k, k == 110 ? -0.2f : 0.0f, 0));
        if (k == 110) deepest = g;
    }
    a->Position() = V(0, 0.95f, 0);
    TRigidBody* b = world->CreateRigidBody(0);
    // A length of 400 centred at 180 spans x from -20 to 380, which covers every box from 0 to
    // 357.
    TConvex* slab = AddBox(b, 400, 1, 4, V(180, 0, 0));
    // Far below, this box touches nothing; it only gives B a second geometry.
    AddBox(b, 1, 1, 1, V(0, -50, 0));
    for (TRigidBody* body : {a, b}) {
        Base(body).UpdateBoundingInfo();
        body->UpdateDerived();
    }

    const TContactRecord rec = CollideBoth(a, b);
    ASSERT_EQ(rec.touching, 1);
    EXPECT_NEAR(rec.depth, 0.25f, 1e-5f);
    EXPECT_EQ(rec.geometryA, deepest);
    EXPECT_EQ(rec.geometryB, slab);
    TWorld::Destroy(world);
}

TEST_F(Stage, ResponseTableDecidesBetweenImpulseAndCallback) {
    world->SetGravity(V(0, 0, 0));
    world->SetCollisionCallback(RecordReport);
    struct Case {
        const char* what;
        int response;
        bool impulse;
        size_t callbacks;
    } cases[] = {{"ignored", 0, false, 0},
                 {"impulse only", 1, true, 0},
                 {"callback only", 2, false, 1},
                 {"both, impulse first", 3, true, 1}};
    for (const Case& k : cases) {
        TRigidBody* a = BoxBody(V(0, 0.95f, 0), V(1, 1, 1));
        TRigidBody* b = BoxBody(V(0, 0, 0), V(4, 1, 4));
        // Collision ids 1 and 2 select the table entry; both orders are set so the outcome does
        // not depend on which body the pair lists first.
        a->collisionID = 1;
        b->collisionID = 2;
        world->responseTable.Set(1, 2, k.response);
        world->responseTable.Set(2, 1, k.response);
        // A moves down at 1 into a resting B; a y velocity above -1 afterwards shows that an
        // impulse ran.
        a->velocity = V(0, -1, 0);
        b->velocity = V(0, 0, 0);
        g_reports.clear();
        g_velocityAtCallback.clear();
        g_watched = a;
        // The broad phase holds A before B (created first).
        FindPairs();
        EXPECT_EQ(g_reports.size(), k.callbacks) << k.what;
        EXPECT_EQ(a->velocity.y > -1.0f, k.impulse) << k.what;
        if (!g_reports.empty()) {
            const neContactReport& r = g_reports[0];
            // The normal points from the pair's body B towards its body A.
            void* handleA = static_cast<neRigidBody*>(a);
            void* handleB = static_cast<neRigidBody*>(b);
            bool aFirst = r.bodyA == handleA;
            EXPECT_EQ(aFirst ? r.bodyB : r.bodyA, handleB) << k.what;
            EXPECT_EQ(r.typeA, 1);
            EXPECT_EQ(r.typeB, 1);
            ExpectNear(r.normal, V(0, aFirst ? 1.0f : -1.0f, 0), 1e-5f);
            // The velocity sampled inside the callback shows whether the impulse came before the
            // report.
            EXPECT_EQ(g_velocityAtCallback[0].y > -1.0f, k.impulse) << k.what;
            // A at -1 against a resting B (before any impulse), seen from the pair's A.
            if (!k.impulse) ExpectNear(r.relativeVelocity, V(0, aFirst ? -1.0f : 1.0f, 0), 1e-5f);
        }
        // Freed so that the next case starts with only its own pair.
        world->FreeBody(a);
        world->FreeBody(b);
    }
    g_watched = nullptr;
}

TEST_F(Stage, IdleBodiesAreTestedOnlyAfterAPush) {
    TRigidBody *a, *b;
    ReportingPair(a, b);
    // With both bodies idle the pair is skipped until one of them has pushedLastStep set.
    a->restState = 1;
    b->restState = 1;
    EXPECT_EQ(ReportsOfOnePass(), 0u);
    b->pushedLastStep = 1;
    EXPECT_EQ(ReportsOfOnePass(), 1u);
}

TEST_F(Stage, JoinedSetsCollideOnlyWhenBothAsk) {
    TRigidBody *a, *b;
    ReportingPair(a, b);
    // Both bodies share one constraint set; the pair is tested only once collideConnected is set
    // on both.
    TConstraintSet* set = world->NewConstraintSet();
    ASSERT_NE(set, nullptr);
    a->constraintSet = set;
    b->constraintSet = set;
    a->collideConnected = 1;
    EXPECT_EQ(ReportsOfOnePass(), 0u);
    b->collideConnected = 1;
    EXPECT_EQ(ReportsOfOnePass(), 1u);
    a->constraintSet = b->constraintSet = nullptr;
}

TEST_F(Stage, PushApartSharesTheDepthByTheOtherBodysMass) {
    TRigidBody* a = BoxBody(V(0, 1, 0), V(1, 1, 1));
    // Depth 0.4 is shared by the other body's mass: A moves 0.4 * 3 / 4 = 0.3 up and B moves 0.4 *
    // 1 / 4 = 0.1 down, along the normal from B to A.
    TRigidBody* b = BoxBody(V(0, 0, 0), V(1, 1, 1));
    a->SetMass(1.0f);
    b->SetMass(3.0f);
    TContactRecord rec{};
    rec.bodyA = a;
    rec.bodyB = b;
    rec.Normal() = V(0, 1, 0);
    rec.depth = 0.4f;
    SeparatePenetration(world, rec);
    ExpectNear(a->Position(), V(0, 1.3f, 0), 1e-6f);
    ExpectNear(b->Position(), V(0, -0.1f, 0), 1e-6f);
    // Both bodies are flagged as pushed.
    EXPECT_EQ(a->pushed, 1);
    EXPECT_EQ(b->pushed, 1);
}

TEST_F(Stage, ABoxUnderTheTerrainIsPushedOutAlongTheNormalAndBounced) {
    // The box lies below the terrain and rises at 2; with the normal at -y it is pushed down by
    // the depth, from -1 to -1.05.
    TRigidBody* a = BoxBody(V(0, -1, 0), V(1, 1, 1));
    a->velocity = V(0, 2, 0);
    TContactRecord rec{};
    rec.kind = kRecordCollision;
    rec.touching = 1;
    rec.bodyA = a;
    rec.bodyB = &world->staticBody;
    rec.Normal() = V(0, -1, 0);  // from the terrain down to the box
    rec.depth = 0.05f;
    RegisterCollision(world, a, &world->staticBody, rec);
    ExpectNear(a->Position(), V(0, -1.05f, 0), 1e-6f);
    EXPECT_EQ(a->pushed, 1);
    // The upward 2 is reversed and scaled by 0.4 to give -0.8.
    EXPECT_NEAR(a->velocity.y, -0.8f, 1e-5f);
}

TEST_F(Stage, ABoxOnTheTerrainIsBouncedWithoutBeingMoved) {
    // The box falls at 2 onto the terrain with the normal at +y; it is not moved and pushed stays
    // 0, while its velocity is reversed to 0.8.
    TRigidBody* a = BoxBody(V(0, 0.45f, 0), V(1, 1, 1));
    a->velocity = V(0, -2, 0);
    TContactRecord rec{};
    rec.kind = kRecordCollision;
    rec.touching = 1;
    rec.bodyA = a;
    rec.bodyB = &world->staticBody;
    rec.Normal() = V(0, 1, 0);
    rec.depth = 0.05f;
    RegisterCollision(world, a, &world->staticBody, rec);
    ExpectNear(a->Position(), V(0, 0.45f, 0), 0);
    EXPECT_EQ(a->pushed, 0);
    EXPECT_NEAR(a->velocity.y, 0.8f, 1e-5f);
}

namespace {

std::vector<TRigidBody*> g_pieces;
// Breakage callback that keeps each new piece body so the test can inspect it.
void RecordBreak(void*, int32_t, neGeometry*, neRigidBody* piece) {
    g_pieces.push_back(static_cast<TRigidBody*>(piece));
}

}  // namespace

TEST_F(Stage, ABreakingImpactIsCutToItsMagnitudeAndHalfOfItGoesToThePiece) {
    world->breakageCallback = RecordBreak;
    g_pieces.clear();
    TRigidBody* body = world->CreateRigidBody(0);
    TConvex* keep = Base(body).AddGeometry();
    keep->SetBoxSize(1, 1, 1);
    TConvex* piece = AddBox(body, 1, 1, 1, V(2, 0, 0));
    piece->breakFlag = 1;
    piece->breakMagnitude = 5.0f;
    piece->breakAbsorption = 0.5f;
    piece->breakMass = 2.0f;
    piece->breakPlane = V(0, 1, 0);
    Base(body).UpdateBoundingInfo();

    neV3 impulse = V(10, 3, 0);  // 10 across the plane direction, 3 along it
    // The component across the plane direction, 10, is cut to breakMagnitude 5; breakAbsorption
    // 0.5 gives half of that, 2.5, to the piece, which has mass 2 and so moves at 1.25. The
    // impulse keeps the other 2.5, and the 3 along the plane is left untouched.
    EXPECT_EQ(CheckBreakage(*world, body, piece, V(2, 0, 0), impulse), 1);
    ExpectNear(impulse, V(2.5f, 3, 0), 1e-5f);
    ASSERT_EQ(g_pieces.size(), 1u);
    TRigidBody* p = g_pieces[0];
    // The piece geometry moves to the new body, while the original body keeps only its first
    // geometry.
    EXPECT_EQ(p->geometryList, piece);
    EXPECT_EQ(p->geometryCount, 1);
    EXPECT_EQ(body->geometryCount, 1);
    EXPECT_EQ(body->geometryList, keep);
    // The flag is cleared on the geometry once it has split.
    EXPECT_EQ(piece->breakFlag, 0);
    ExpectNear(p->Position(), V(2, 0, 0), 1e-6f);
    EXPECT_FLOAT_EQ(p->mass, 2.0f);
    ExpectNear(p->velocity, V(1.25f, 0, 0), 1e-5f);  // 2.5 absorbed over mass 2

    // A body of one geometry never splits.
    neV3 again = V(10, 0, 0);
    keep->breakFlag = 1;
    keep->breakMagnitude = 5.0f;
    keep->breakPlane = V(0, 1, 0);
    EXPECT_EQ(CheckBreakage(*world, body, keep, V(0, 0, 0), again), 0);
    EXPECT_EQ(g_pieces.size(), 1u);
}

TEST_F(Stage, AnImpactWithNothingAcrossThePlaneGivesThePieceNothing) {
    world->breakageCallback = RecordBreak;
    g_pieces.clear();
    TRigidBody* body = world->CreateRigidBody(0);
    Base(body).AddGeometry()->SetBoxSize(1, 1, 1);
    TConvex* piece = AddBox(body, 1, 1, 1, V(2, 0, 0));
    piece->breakFlag = 1;
    // Magnitude 0 with an impulse only along the plane direction: the part across the plane is
    // zero, yet the piece still splits.
    piece->breakMagnitude = 0.0f;
    piece->breakPlane = V(0, 1, 0);
    Base(body).UpdateBoundingInfo();

    neV3 impulse = V(0, 4, 0);
    EXPECT_EQ(CheckBreakage(*world, body, piece, V(2, 0, 0), impulse), 1);
    ExpectNear(impulse, V(0, 4, 0), 0);
    ASSERT_EQ(g_pieces.size(), 1u);
    // With nothing across the plane the piece gets no velocity, and its angular momentum stays
    // finite.
    ExpectNear(g_pieces[0]->velocity, V(0, 0, 0), 0);
    EXPECT_TRUE(std::isfinite(g_pieces[0]->state.angularMomentum.x));
}

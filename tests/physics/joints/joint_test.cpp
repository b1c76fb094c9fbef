// Joints as records: their defaults, frames and anchors, the constraint sets
// they place their bodies in, the angles and limit rows they make, and their
// controllers.
#include <string>
#include <vector>

#include "tests/physics/core/core_test_util.h"
#include "tests/physics/joints/joint_fixture.h"

namespace joint_test {
namespace {

using physics_test::ExpectNear;

constexpr float kPi = 3.1415927f;

// From here on every message of the world goes to LoggedMessages (emptied).
void RecordMessages(neWorld* world) {
    // The log is emptied before the callback is hooked, so the tests count only messages raised
    // after this call.
    LoggedMessages().clear();
    world->SetLogOutputCallback(RecordMessage);
    world->SetLogOutputLevel(1);
}

// Rotations are compared row by row, together with the position, all within tol. A tol of 0
// requires exact equality.
void ExpectFrameNear(const neTransform& got, const neTransform& want, float tol = 1e-5f) {
    for (int c = 0; c < 3; ++c) ExpectNear(got.rot[c], want.rot[c], tol);
    ExpectNear(got.pos, want.pos, tol);
}

// A joint to the world alone, straight from CreateJoint, reads back every default without being
// enabled.
TEST_F(JointWorld, AFreshJointIsADisabledBallJointOfLengthOneWithEverythingOff) {
    neConstraint* j = world->CreateJoint(Box(V(0, 0, 0)));
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->GetType(), neConstraint::BALL);
    EXPECT_FLOAT_EQ(j->GetTimeStep(), 0.001f) << "no time step set reads as 0.001";
    EXPECT_EQ(j->GetIterationCount(), -1);
    EXPECT_FLOAT_EQ(j->GetJointLength(), 1.0f);
    EXPECT_FLOAT_EQ(j->GetDamping(), 0.0f);
    EXPECT_FALSE(j->IsEnabled());
    EXPECT_FALSE(j->IsLimitEnabled());
    EXPECT_FALSE(j->IsTwistLimitEnabled());
    EXPECT_FALSE(j->IsMotorEnabled());
    int32_t mode = -1;
    float speed = -1, torque = -1;
    j->GetMotor(mode, speed, torque);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(speed, 0.0f);
    EXPECT_EQ(torque, 0.0f);
    EXPECT_EQ(j->GetRigidBodyB(), nullptr);
    EXPECT_EQ(j->GetAnimatedBodyB(), nullptr);
    // The test expects 1 not to be an accepted type, so the joint keeps BALL until a known type is
    // given.
    j->SetType(1);
    EXPECT_EQ(j->GetType(), neConstraint::BALL) << "an unknown type changes nothing";
    j->SetType(neConstraint::HINGE);
    EXPECT_EQ(j->GetType(), neConstraint::HINGE);
}

// Joining a body to itself and joining a null body both return null, and neither takes a record
// from the constraint pool.
TEST_F(JointWorld, ABodyIsNotJoinedToItself) {
    neRigidBody* a = Box(V(0, 0, 0));
    EXPECT_EQ(world->CreateJoint(a, a), nullptr);
    EXPECT_EQ(world->CreateJoint(static_cast<neRigidBody*>(nullptr)), nullptr);
    EXPECT_EQ(world->GetCurrentSizeInfo().constraintsCount, 0);
}

// Body A takes several poses and body B sits at the swapped coordinates, so the two bodies differ.
// A frame set in world space must read back as the same world frame from each body, whatever its
// pose, to within 1e-5.
TEST_F(JointWorld, AWorldFrameReadsBackFromEitherBodyInAnyPose) {
    struct Pose {
        neV3 position, angles;
    } poses[] = {
        {V(0, 0, 0), V(0, 0, 0)},
        {V(3, -2, 5), V(0.3f, 0, 0)},
        {V(-1, 4, 2), V(0.4f, -1.2f, 2.5f)},
        {V(10, 0, -7), V(kPi, 0.5f, -0.5f)},
    };
    // The frame is turned about all three axes, so a mix-up of rotation order or transpose would
    // show in the comparison.
    const neTransform frame = Frame(V(1, 2, 3), V(-0.2f, 0.7f, 0.1f));
    for (const Pose& p : poses) {
        SCOPED_TRACE(p.angles.z);
        neRigidBody* a = Box(p.position);
        neM3 r;
        r.RotateXYZ(p.angles);
        a->SetRotation(r);
        neRigidBody* b = Box(V(p.position.y, 1, p.position.x));
        neConstraint* j = world->CreateJoint(a, b);
        j->SetWorldFrame(frame);
        ExpectFrameNear(j->GetWorldFrameA(), frame);
        ExpectFrameNear(j->GetWorldFrameB(), frame);
        world->FreeJoint(j);
    }
}

// With no body B, frame B stays fixed in world space. Moving body A leaves it exactly as it was,
// while SetWorldFrame replaces it.
TEST_F(JointWorld, AJointToTheWorldKeepsItsSecondFrameInWorldSpace) {
    neRigidBody* a = Box(V(2, 3, 4));
    neConstraint* j = world->CreateJoint(a);
    const neTransform frame = Frame(V(5, 6, 7), V(0.1f, 0.2f, 0.3f));
    j->SetFrameB(frame);
    ExpectFrameNear(j->GetWorldFrameB(), frame, 0.0f);
    a->SetPos(V(-3, 0, 0));
    ExpectFrameNear(j->GetWorldFrameB(), frame, 0.0f);
    j->SetWorldFrame(Frame(V(1, 1, 1)));
    ExpectFrameNear(j->GetWorldFrameB(), Frame(V(1, 1, 1)), 0.0f);
}

// For a hinge of length 2, each body gets two anchors half the length away along local y, at +1
// and -1.
TEST_F(JointWorld, AHingeOfLengthTwoHasItsAnchorsOneAboveAndOneBelowOnBothBodies) {
    neConstraint* j = world->CreateJoint(Box(V(0, 0, 0)), Box(V(3, 0, 0)));
    j->SetType(neConstraint::HINGE);
    j->SetJointLength(2.0f);
    j->Enable(true);
    TConstraint* r = Record(j);
    ASSERT_EQ(r->anchorCount, 2);
    ExpectNear(r->anchorsA[0].local, V(0, 1, 0), 0.0f);
    ExpectNear(r->anchorsA[1].local, V(0, -1, 0), 0.0f);
    ExpectNear(r->anchorsB[0].local, V(0, 1, 0), 0.0f);
    ExpectNear(r->anchorsB[1].local, V(0, -1, 0), 0.0f);
    // The anchors stay those of the first enable.
    j->SetJointLength(4.0f);
    j->Enable(false);
    j->Enable(true);
    // Even after the length is changed to 4 and the joint is disabled and re-enabled, the anchor
    // still reads +1 rather than +2.
    ExpectNear(r->anchorsA[0].local, V(0, 1, 0), 0.0f);
}

// A joint joins a constraint set only on its first enable, and body A heads the set's body list.
// The second joint brings in the animated post, so bodyCount rises from 2 to 3.
TEST_F(JointWorld, EnablingPlacesTheJointAndItsBodiesInOneSetOnce) {
    neRigidBody* a = Box(V(0, 0, 0));
    neRigidBody* b = Box(V(2, 0, 0));
    neAnimatedBody* post = world->CreateAnimatedBody();
    neConstraint* ab = world->CreateJoint(a, b);
    neConstraint* bp = world->CreateJoint(b, post);
    EXPECT_EQ(Record(a)->constraintSet, nullptr) << "a joint joins a set only when first enabled";
    ab->Enable(true);
    TConstraintSet* set = Record(a)->constraintSet;
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->firstBody->owner, static_cast<TBodyBase*>(Record(a))) << "body A first";
    EXPECT_EQ(set->bodyCount, 2);
    bp->Enable(true);
    EXPECT_EQ(static_cast<TAnimatedBody*>(post)->constraintSet, set) << "an animated body B joins the set";
    EXPECT_EQ(set->bodyCount, 3);
    // Enabling an enabled joint changes nothing and wakes nobody.
    Record(a)->BecomeIdle();
    ab->Enable(true);
    EXPECT_TRUE(a->IsIdle());
    // Off and on again: still one joint entry each, one set in use.
    ab->Enable(false);
    EXPECT_FALSE(ab->IsEnabled());
    ab->Enable(true);
    // Two joints are counted, ab and bp: re-enabling ab did not link it into the set a second
    // time.
    int joints = 0;
    for (TConstraint* j = set->firstJoint; j; j = j->next) ++joints;
    EXPECT_EQ(joints, 2);
    EXPECT_EQ(world->GetCurrentSizeInfo().constraintSetsCount, 1);
}

// Each world joint opens its own set. The bridge then merges them into one set holding both
// bodies, where the world is not counted as a body, and all 3 joints point at the merged set.
TEST_F(JointWorld, AJointBetweenTwoSetsMergesThemIntoOne) {
    neRigidBody* a = Box(V(0, 0, 0));
    neRigidBody* b = Box(V(2, 0, 0));
    Join(a, nullptr, Frame(V(0, 1, 0)));
    Join(b, nullptr, Frame(V(2, 1, 0)));
    ASSERT_EQ(world->GetCurrentSizeInfo().constraintSetsCount, 2);
    neConstraint* bridge = Join(a, b, Frame(V(1, 0, 0)));
    EXPECT_TRUE(bridge->IsEnabled());
    EXPECT_EQ(world->GetCurrentSizeInfo().constraintSetsCount, 1);
    TConstraintSet* set = Record(a)->constraintSet;
    EXPECT_EQ(Record(b)->constraintSet, set);
    EXPECT_EQ(set->bodyCount, 2);
    int joints = 0;
    for (TConstraint* j = set->firstJoint; j; j = j->next) {
        EXPECT_EQ(j->constraintSet, set);
        ++joints;
    }
    EXPECT_EQ(joints, 3);
}

TEST_F(JointWorld, WithoutAFreeSetTheJointIsRefusedAndStaysOff) {
    neWorldLimits limits;
    limits.constraintSetsCount = 1;
    // With room for a single set, the second world joint would need a new set because b is not in
    // a's set, so the joint is refused.
    Create(limits, V(0, -10, 0));
    RecordMessages(world);
    neRigidBody* a = Box(V(0, 0, 0));
    neRigidBody* b = Box(V(5, 0, 0));
    ASSERT_TRUE(Join(a, nullptr, Frame(V(0, 1, 0)))->IsEnabled());
    neConstraint* refused = Join(b, nullptr, Frame(V(5, 1, 0)));
    EXPECT_FALSE(refused->IsEnabled());
    EXPECT_EQ(Record(b)->constraintSet, nullptr);
    ASSERT_EQ(LoggedMessages().size(), 1u);
    EXPECT_EQ(LoggedMessages()[0], "Run out of Constraint Sets. Increase 'constraintSetsCount'.\n");
    // b falls freely: nothing holds it.
    Run(0.4f);
    // With nothing holding it, b falls about 0.5 · 10 · 0.16 = 0.8 in 0.4 s, ending below -0.5.
    EXPECT_LT(b->GetPos().y, -0.5f);
}

// Joints made, enabled and freed over and over in a world of two sets: each
// set that no joint ties any more goes back, so every joint is enabled.
TEST_F(JointWorld, ASetThatNoJointTiesGoesBackSoTwoSetsServeAThousandJoints) {
    // FreshBodiesFreed frees each new pair after its joint. FreshBodiesKept frees the old pair
    // before making a new one. SameBodies reuses a and b throughout, and ToTheWorld joins a alone
    // to the world.
    enum Round { FreshBodiesFreed, FreshBodiesKept, SameBodies, ToTheWorld };
    neWorldLimits limits;
    limits.constraintSetsCount = 2;
    limits.rigidBodiesCount = 8;
    for (Round round : {FreshBodiesFreed, FreshBodiesKept, SameBodies, ToTheWorld}) {
        SCOPED_TRACE(round);
        Create(limits, V(0, -10, 0));
        RecordMessages(world);
        neRigidBody* a = Box(V(0, 0, 0));
        neRigidBody* b = Box(V(2, 0, 0));
        int enabled = 0;
        for (int i = 0; i < 1000; ++i) {
            if (round == FreshBodiesFreed || round == FreshBodiesKept) {
                if (round == FreshBodiesKept) {
                    world->FreeRigidBody(a);  // the pool holds 8 bodies
                    world->FreeRigidBody(b);
                }
                a = Box(V(0, 0, 0));
                b = Box(V(2, 0, 0));
            }
            neConstraint* j = Join(a, round == ToTheWorld ? nullptr : b, Frame(V(1, 0, 0)));
            ASSERT_NE(j, nullptr);
            enabled += j->IsEnabled() ? 1 : 0;
            // The step runs between enable and free, so freeing a joint from a set that has been
            // stepped also returns the set.
            world->Step(kFrame, kSubSteps);
            world->FreeJoint(j);
            if (round == FreshBodiesFreed) {
                world->FreeRigidBody(a);
                world->FreeRigidBody(b);
            }
            // With its only joint freed, no set remains in use; otherwise the second of the
            // two-set limit would run out within three rounds.
            ASSERT_EQ(world->GetCurrentSizeInfo().constraintSetsCount, 0) << "round " << i;
        }
        EXPECT_EQ(enabled, 1000);
        EXPECT_TRUE(LoggedMessages().empty());
    }
}

// The loose joint was never enabled, so freeing it must leave the set's joint list untouched.
// Freeing hang then empties the list and also returns both controllers that used the same
// callback. A second free of hang only logs a message, and the pool still hands out two records.
TEST_F(JointWorld, FreeingAJointUnlinksItFromItsOwnSetAndAFreedJointIsOnlyReported) {
    neRigidBody* a = Box(V(0, 0, 0));
    neRigidBody* b = Box(V(2, 0, 0));
    neConstraint* hang = Join(a, nullptr, Frame(V(0, 1, 0)));
    neConstraint* loose = world->CreateJoint(a, b);  // never enabled: in no set
    struct Quiet : neControllerCallback {
    } quiet;
    hang->AddController(&quiet, 0);
    hang->AddController(&quiet, 0);
    ASSERT_EQ(world->GetCurrentSizeInfo().controllersCount, 2);
    TConstraintSet* set = Record(a)->constraintSet;

    world->FreeJoint(loose);
    EXPECT_EQ(set->firstJoint, Record(hang)) << "the set's joint stays";
    world->FreeJoint(hang);
    EXPECT_EQ(set->firstJoint, nullptr);
    // The test expects the set's changes counter to read 2 at this point.
    EXPECT_EQ(set->changes, 2);
    EXPECT_EQ(world->GetCurrentSizeInfo().constraintsCount, 0);
    EXPECT_EQ(world->GetCurrentSizeInfo().controllersCount, 0) << "its controllers go back too";

    RecordMessages(world);
    world->FreeJoint(hang);
    EXPECT_EQ(world->GetCurrentSizeInfo().constraintsCount, 0);
    ASSERT_EQ(LoggedMessages().size(), 1u);
    EXPECT_EQ(LoggedMessages()[0], "Trying to Free invalid Constraint.\n");
    // The pool is whole: both records are handed out again.
    EXPECT_NE(world->CreateJoint(a), nullptr);
    EXPECT_NE(world->CreateJoint(b), nullptr);
    EXPECT_EQ(world->GetCurrentSizeInfo().constraintsCount, 2);
}

// The hinge angles of body B turned about the shared Y axis by `turn`.
TEST_F(JointWorld, AHingeReadsItsAngleOnBothRanges) {
    // angle reads on 0 to 2pi and signedAngle on -pi to pi, with a half turn reading -pi. Turning
    // B by pi/2 reads 3pi/2 and -pi/2, the opposite way round from the turn.
    struct Case {
        float turn, angle, signedAngle;
    } cases[] = {
        {0.0f, 0.0f, 0.0f},
        {kPi / 2, 3 * kPi / 2, -kPi / 2},
        {-kPi / 2, kPi / 2, kPi / 2},
        {kPi, kPi, -kPi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turn);
        neRigidBody* a = Box(V(0, 0, 0));
        neRigidBody* b = Box(V(0, 3, 0));
        neConstraint* j = world->CreateJoint(a, b);
        j->SetType(neConstraint::HINGE);
        neTransform turned = Frame(V(0, 0, 0), V(0, c.turn, 0));
        j->SetFrameB(turned);
        TConstraint* r = Record(j);
        // ComputeAngles is called directly because the joint is never enabled or stepped.
        r->ComputeAngles();
        EXPECT_NEAR(r->angle, c.angle, 1e-5f);
        EXPECT_NEAR(r->signedAngle, c.signedAngle, 1e-5f);
        world->FreeJoint(j);
    }
}

// The rows a joint pushes in one update of its set.
struct Rows {
    // Only the first 8 rows are copied, while count keeps the full number pushed.
    int32_t count = 0;
    int32_t kinds[8] = {};
    float depths[8] = {};
};

// Clearing before and after ensures the capture holds only this set's rows and leaves no rows
// behind for the next step. step and iterations are filled in by UpdateJoints and are not checked
// here.
Rows UpdateOnce(TWorld* w, neConstraint* j) {
    w->jointRows.Clear();
    float step = -1.0f;
    int32_t iterations = -1;
    static_cast<TConstraint*>(j)->constraintSet->UpdateJoints(step, iterations);
    Rows r;
    for (int32_t i = 0; i < w->jointRows.count && i < 8; ++i) {
        r.kinds[i] = w->jointRows[i].kind;
        r.depths[i] = w->jointRows[i].depth;
    }
    r.count = w->jointRows.count;
    w->jointRows.Clear();
    return r;
}

TEST_F(JointWorld, AHingeLimitRowMeasuresHowFarTheAngleIsOutside) {
    struct Case {
        float lower, upper, turn;  // B turned by -turn: signedAngle = turn
        int32_t rows;
        float error;
    } cases[] = {
        {-0.5f, 0.5f, 0.3f, 2, 0.0f},            // inside: the two point rows only
        {-0.5f, 0.5f, 0.7f, 3, 0.2f},            // above the upper limit
        {-0.5f, 0.5f, -0.8f, 3, -0.3f},          // below the lower limit
        {0.2f, 0.5f, -0.1f, 3, 2 * kPi - 0.6f},  // a range above 0 reads 2pi - 0.1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turn);
        neRigidBody* a = Box(V(0, 0, 0));
        neConstraint* j = world->CreateJoint(a);
        j->SetType(neConstraint::HINGE);
        j->SetFrameB(Frame(V(0, 0, 0), V(0, -c.turn, 0)));
        j->EnableLimit(true);
        j->SetLowerLimit(c.lower);
        j->SetUpperLimit(c.upper);
        j->Enable(true);
        Rows r = UpdateOnce(Engine(), j);
        ASSERT_EQ(r.count, c.rows);
        // The hinge's two anchors always give the first two rows; a limit row, if any, comes
        // third.
        EXPECT_EQ(r.kinds[0], kRecordPoint);
        EXPECT_EQ(r.kinds[1], kRecordPoint);
        if (c.rows == 3) {
            EXPECT_EQ(r.kinds[2], kRecordAxis);
            EXPECT_NEAR(r.depths[2], c.error, 1e-5f);
        }
        world->FreeRigidBody(a);
    }
}

// A ball joint always gives one point row. A twist past the 0.3 limit adds a second row whose
// depth is the excess with its sign: 0.5 gives 0.2 and -0.5 gives -0.2. A twist of 0.25 adds
// nothing.
TEST_F(JointWorld, ABallJointTwistRowMeasuresTwistBeyondItsLimit) {
    struct Case {
        float twist;
        int32_t rows;
        float error;
    } cases[] = {{0.5f, 2, 0.2f}, {-0.5f, 2, -0.2f}, {0.25f, 1, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.twist);
        neRigidBody* a = Box(V(0, 0, 0));
        neConstraint* j = world->CreateJoint(a);
        j->SetFrameA(Frame(V(0, 0, 0), V(c.twist, 0, 0)));  // turned about the shared X axis
        j->EnableTwistLimit(true);
        j->SetTwistLowerLimit(0.3f);
        j->Enable(true);
        Rows r = UpdateOnce(Engine(), j);
        ASSERT_EQ(r.count, c.rows);
        if (c.rows == 2) {
            EXPECT_EQ(r.kinds[1], kRecordTwoAxis);
            EXPECT_NEAR(r.depths[1], c.error, 1e-5f);
        }
        world->FreeRigidBody(a);
    }
    // Y axes pointing apart: no twist is measured.
    neRigidBody* a = Box(V(0, 0, 0));
    neConstraint* j = world->CreateJoint(a);
    j->SetFrameA(Frame(V(0, 0, 0), V(kPi - 0.2f, 0, 0)));
    j->EnableTwistLimit(true);
    j->SetTwistLowerLimit(0.3f);
    j->Enable(true);
    // The turn of pi - 0.2 is far beyond the 0.3 limit, yet only the point row comes out.
    EXPECT_EQ(UpdateOnce(Engine(), j).count, 1);
}

// The limit rows of one sub-step, for a joint whose frame A is twisted by
// 0.5 about X and swung by 0.6 about Z: the swing limit 0..0.3's row first,
// then the twist limit 0.3's, each only while enabled, and the twist only
// for a ball joint.
TEST_F(JointWorld, TheLimitRowsComeSwingFirstThenTwistAndOnlyABallJointTwists) {
    struct Case {
        const char* what;
        int32_t type;
        bool limit, twist;
        std::vector<int32_t> kinds;
    } cases[] = {
        {"both limits", neConstraint::BALL, true, true, {kRecordAxis, kRecordTwoAxis}},
        {"the swing limit", neConstraint::BALL, true, false, {kRecordAxis}},
        {"the twist limit", neConstraint::BALL, false, true, {kRecordTwoAxis}},
        {"no limit", neConstraint::BALL, false, false, {}},
        {"a hinge's twist limit", neConstraint::HINGE, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        neRigidBody* a = Box(V(0, 0, 0));
        neConstraint* j = world->CreateJoint(a);
        j->SetType(c.type);
        j->SetFrameA(Frame(V(0, 0, 0), V(0.5f, 0, 0.6f)));
        j->EnableLimit(c.limit);
        j->SetLowerLimit(0.0f);
        j->SetUpperLimit(0.3f);
        j->EnableTwistLimit(c.twist);
        j->SetTwistLowerLimit(0.3f);
        TConstraint* r = Record(j);
        // Angles are computed and only UpdateLimits is run, so the captured rows are the limit
        // rows alone, without the point rows.
        r->ComputeAngles();
        Engine()->jointRows.Clear();
        r->UpdateLimits();
        std::vector<int32_t> kinds;
        for (int32_t i = 0; i < Engine()->jointRows.count; ++i) {
            kinds.push_back(Engine()->jointRows[i].kind);
            // The swing of 0.6 is past its upper bound of 0.3 and the twist of 0.5 past its limit
            // of 0.3, so each row's depth is positive.
            EXPECT_GT(Engine()->jointRows[i].depth, 0.0f) << "beyond the upper bound";
        }
        EXPECT_EQ(kinds, c.kinds);
        Engine()->jointRows.Clear();
        world->FreeRigidBody(a);
    }
}

// Frame B of a joint to an animated body is carried by that body: it
// follows the body's moves and turns, while frame A stays with body A.
TEST_F(JointWorld, TheSecondWorldFrameFollowsAnAnimatedBodyB) {
    // The post starts at (0, 2, 0), so the frame at (0, 1, 0) sits 1 below it. When the post is
    // turned a quarter about y and moved to (5, 2, 0), frame B turns by the same quarter and lands
    // at (5, 1, 0). Frame A is unchanged because body A never moved.
    neRigidBody* a = Box(V(0, 0, 0));
    neAnimatedBody* post = world->CreateAnimatedBody();
    post->SetPos(V(0, 2, 0));
    neConstraint* j = world->CreateJoint(a, post);
    const neTransform frame = Frame(V(0, 1, 0), V(0.2f, 0, 0));
    j->SetWorldFrame(frame);
    ExpectFrameNear(j->GetWorldFrameB(), frame);
    neM3 quarter;
    quarter.RotateXYZ(V(0, kPi / 2, 0));
    post->SetRotation(quarter);
    post->SetPos(V(5, 2, 0));
    neTransform want;
    want.rot = quarter * frame.rot;
    want.pos = V(5, 1, 0);  // 1 below the post, which a turn about y keeps
    ExpectFrameNear(j->GetWorldFrameB(), want);
    ExpectFrameNear(j->GetWorldFrameA(), frame);
}

// Only a hinge with its motor on adds a third row, of kind kRecordMotor, whose depth is the torque
// bound 5. A ball joint gives its single point row even with the motor on.
TEST_F(JointWorld, OnlyAHingeMotorMakesARow) {
    for (int32_t type : {neConstraint::BALL, neConstraint::HINGE}) {
        neRigidBody* a = Box(V(0, 0, 0));
        neConstraint* j = world->CreateJoint(a);
        j->SetType(type);
        j->EnableMotor(true);
        j->SetMotor(0, 2.0f, 5.0f);
        j->Enable(true);
        Rows r = UpdateOnce(Engine(), j);
        if (type == neConstraint::HINGE) {
            ASSERT_EQ(r.count, 3);
            EXPECT_EQ(r.kinds[2], kRecordMotor);
            EXPECT_EQ(r.depths[2], 5.0f) << "the largest torque";
        } else {
            EXPECT_EQ(r.count, 1);
        }
        world->FreeRigidBody(a);
    }
}

// Within one set, UpdateJoints reports the smallest time step and the largest iteration count
// among its joints: 0.01 and 7 here.
TEST_F(JointWorld, TheGroupRunsOnTheSmallestTimeStepAndTheMostIterationsOfItsJoints) {
    neRigidBody* a = Box(V(0, 0, 0));
    neRigidBody* b = Box(V(0, -2, 0));
    neConstraint* first = Join(a, nullptr, Frame(V(0, 1, 0)));
    neConstraint* second = Join(b, a, Frame(V(0, -1, 0)));
    first->SetTimeStep(0.02f);
    second->SetTimeStep(0.01f);
    first->SetIterationCount(3);
    second->SetIterationCount(7);
    float step = -1.0f;
    int32_t iterations = -1;
    Record(first)->constraintSet->UpdateJoints(step, iterations);
    // The rows this update pushed are cleared so that they do not reach later steps.
    Engine()->jointRows.Clear();
    EXPECT_FLOAT_EQ(step, 0.01f);
    EXPECT_EQ(iterations, 7);
}

// A joint controller callback that logs its calls and pushes both bodies.
struct Pusher : neControllerCallback {
    std::vector<int>* log;
    // id serves both as the log tag and as the force along x that the controller sets.
    int id;
    Pusher(std::vector<int>* l, int i) : log(l), id(i) {}
    void OnControllerStep(neBodyController* c) override {
        log->push_back(id);
        c->SetControllerForce(V(float(id), 0, 0));
    }
};

TEST_F(JointWorld, JointControllersRunFirstThenNewestFirstAndPushBothBodies) {
    // Gravity is zero, so only the controller forces change the velocities.
    Create(neWorldLimits(), V(0, 0, 0));
    neRigidBody* a = Box(V(0, 0, 0));
    neRigidBody* b = Box(V(0, 0, 5));
    neConstraint* j = world->CreateJoint(a, b);
    j->SetWorldFrame(Frame(V(0, 0, 2.5f)));
    j->Enable(true);
    std::vector<int> log;
    Pusher p1(&log, 1), p2(&log, 2), p3(&log, 3);
    neConstraintController* c1 = j->AddController(&p1, 0);
    neConstraintController* c2 = j->AddController(&p2, 0);
    neConstraintController* c3 = j->AddController(&p3, 0);
    EXPECT_EQ(j->AddController(nullptr, 0), nullptr);
    // Iteration returns c1, c3, c2: the first controller added stays first, and later ones come
    // newest first. Steps run them in that same order.
    j->BeginIterateController();
    EXPECT_EQ(j->GetNextController(), c1);
    EXPECT_EQ(j->GetNextController(), c3);
    EXPECT_EQ(j->GetNextController(), c2);
    EXPECT_EQ(j->GetNextController(), nullptr);
    c2->SetControllerForceBodyB(V(0, 4, 0));

    world->Step(0.01f, 1);
    EXPECT_EQ(log, (std::vector<int>{1, 3, 2}));
    // Forces 1 + 2 + 3 along x act on A, 4 along y on B, from the next
    // sub-step: the joined pair gains their impulse over 0.01 s.
    world->Step(0.01f, 1);
    const neV3 momentum = a->GetVelocity() + b->GetVelocity();
    // Both masses are 1 and the joint's internal forces cancel, so the summed velocity is the
    // total impulse: (1 + 2 + 3) · 0.01 = 0.06 along x and 4 · 0.01 = 0.04 along y.
    ExpectNear(momentum, V(0.06f, 0.04f, 0), 1e-4f);
    EXPECT_GT(a->GetVelocity().x, 0.03f) << "A is pushed along x";
    EXPECT_GT(b->GetVelocity().y, 0.0f) << "B is pushed along y";

    EXPECT_TRUE(j->DetachController(c3));
    // A controller that is already detached is refused with false.
    EXPECT_FALSE(j->DetachController(c3));
    log.clear();
    world->Step(0.01f, 1);
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
}

TEST_F(JointWorld, AControllerOfPeriodTwoRunsInEveryThirdSubStep) {
    neConstraint* j = Join(Box(V(0, 0, 0)), nullptr, Frame(V(0, 1, 0)));
    std::vector<int> log;
    Pusher p(&log, 0);
    // With a period of 2, a call runs once every third sub-step; each Step below has one sub-step,
    // so calls land in steps 3, 6 and 9.
    j->AddController(&p, 2);
    std::vector<int> calledIn;
    for (int s = 1; s <= 9; ++s) {
        size_t before = log.size();
        world->Step(0.01f, 1);
        if (log.size() > before) calledIn.push_back(s);
    }
    EXPECT_EQ(calledIn, (std::vector<int>{3, 6, 9}));
}

TEST_F(JointWorld, ATorqueOnBodyBFromAForceAtAPointNeedsARigidBodyB) {
    neRigidBody* a = Box(V(0, 0, 0));
    neRigidBody* b = Box(V(0, 0, 4));
    neAnimatedBody* post = world->CreateAnimatedBody();
    struct Quiet : neControllerCallback {
    } quiet;
    neConstraintController* rigid = world->CreateJoint(a, b)->AddController(&quiet, 0);
    neConstraintController* animated = world->CreateJoint(a, post)->AddController(&quiet, 0);
    // The force (0, 2, 0) acts at (1, 0, 4), while B sits at (0, 0, 4), so the lever arm is (1, 0,
    // 0). The torque is (1, 0, 0) × (0, 2, 0) = (0, 0, 2). An animated B keeps the force but gets
    // zero torque.
    rigid->SetControllerForceWithTorqueBodyB(V(0, 2, 0), V(1, 0, 4));
    ExpectNear(rigid->GetControllerForceBodyB(), V(0, 2, 0), 0.0f);
    ExpectNear(rigid->GetControllerTorqueBodyB(), V(0, 0, 2), 1e-6f);
    animated->SetControllerForceWithTorqueBodyB(V(0, 2, 0), V(1, 0, 4));
    ExpectNear(animated->GetControllerForceBodyB(), V(0, 2, 0), 0.0f);
    ExpectNear(animated->GetControllerTorqueBodyB(), V(0, 0, 0), 0.0f);
}

TEST_F(JointWorld, RowsThatFindNoRoomAreDroppedAndReportedOnce) {
    // Every block after the world's own fails: the joint rows cannot grow
    // past their first 100.
    CountingAllocator allocator;
    neWorldLimits limits = physics_test::BodyLimits(60, 0, 0);
    limits.geometriesCount = 60;
    Create(limits, V(0, -10, 0), &allocator);
    // failFrom is set to the number of allocations so far, so every later allocation fails.
    allocator.failFrom = allocator.allocs;
    RecordMessages(world);
    neRigidBody* top = Box(V(0, 0, 0));
    Join(top, nullptr, Frame(V(0, 0.5f, 0)), neConstraint::HINGE);
    neRigidBody* above = top;
    // Sixty hinges, with two point rows each, push 120 rows against a capacity of 100.
    for (int i = 1; i < 60; ++i) {  // 120 point rows
        neRigidBody* b = Box(V(0, -1.2f * i, 0), V(0.2f, 0.2f, 0.2f));
        Join(b, above, Frame(V(0, -1.2f * i + 0.6f, 0)), neConstraint::HINGE);
        above = b;
    }
    // 0.2 s is 5 frames of 4 sub-steps, so the overflow happens repeatedly, yet only one message
    // is logged.
    Run(0.2f);
    EXPECT_EQ(Engine()->jointRows.capacity, 100);
    ASSERT_EQ(LoggedMessages().size(), 1u);
    EXPECT_EQ(LoggedMessages()[0], "Run out of memory for joint rows: rows are dropped.\n");
    neWorld::DestroyWorld(world);
    world = nullptr;
    // Equal counts show that every block the world obtained was given back on destroy, including
    // after the failed allocations.
    EXPECT_EQ(allocator.allocs, allocator.frees);
}

}  // namespace
}  // namespace joint_test

// Contact records and the impulse solver: the contact frame, the response
// matrix against unit impulses, restitution, the friction cone, energy, the
// row solvers and the two-pass iteration.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "physics/solver/contact_record.h"
#include "physics/solver/impulse_solver.h"
#include "physics/world/rigid_body.h"
#include "physics/world/world.h"
#include "tests/physics/contact/world_fixture.h"
#include "tests/physics/physics_expect.h"
#include "tests/physics/physics_test_support.h"

namespace {

using physics_test::V;

using physics_test::ExpectNear;

struct WorldFixture : contact_test::WorldTest {
    std::mt19937 gen{1234u};

    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(gen); }
    neV3 RandomVector(float r) { return V(Uniform(-r, r), Uniform(-r, r), Uniform(-r, r)); }
    neV3 RandomUnit() {
        neV3 v;
        do v = RandomVector(1.0f);
        while (v.Dot(v) < 0.05f);
        return v.Normalize();
    }

    // A body of the given mass with a diagonal inertia, turned at random and
    // moving at random.
    TRigidBody* RandomBody() {
        TRigidBody* b = world->CreateRigidBody(0);
        b->SetMass(Uniform(0.5f, 5.0f));
        neM3 inertia;
        inertia.SetZero();
        inertia[0].x = Uniform(0.2f, 3.0f);
        inertia[1].y = Uniform(0.2f, 3.0f);
        inertia[2].z = Uniform(0.2f, 3.0f);
        b->SetInertiaTensor(inertia);
        b->state.orientation.x = Uniform(-1, 1);
        b->state.orientation.y = Uniform(-1, 1);
        b->state.orientation.z = Uniform(-1, 1);
        b->state.orientation.w = Uniform(-1, 1);
        b->state.angularMomentum = RandomVector(2.0f);
        b->velocity = RandomVector(3.0f);
        b->UpdateDerived();
        return b;
    }

    // A collision record between a and b (either may be null) at random arms.
    TContactRecord RandomContact(TRigidBody* a, TRigidBody* b) {
        TContactRecord rec{};
        rec.kind = kRecordCollision;
        rec.bodyA = a;
        rec.bodyB = b ? static_cast<TBodyBase*>(b) : &world->staticBody;
        rec.pointA = RandomVector(1.5f);
        rec.pointB = RandomVector(1.5f);
        rec.Normal() = RandomUnit();
        rec.PrepareForSolver(0, 0);
        return rec;
    }

    // A prepared record of the given kind between a and the static world at
    // a's centre, with the normal n and the depth.
    TContactRecord WorldContact(TRigidBody* a, int32_t kind, const neV3& n, float depth = 0.0f) {
        TContactRecord rec{};
        rec.kind = kind;
        rec.bodyA = a;
        rec.bodyB = &world->staticBody;
        rec.Normal() = n;
        rec.depth = depth;
        rec.PrepareForSolver(0, 0);
        return rec;
    }

    neV3 RelativeVelocity(const TContactRecord& rec) {
        neV3 va, vb;
        VelocityAtPoint(rec.bodyA, va, rec.pointA);
        VelocityAtPoint(rec.bodyB, vb, rec.pointB);
        return va - vb;
    }
};

using ContactRecordTest = WorldFixture;
using ImpulseSolverTest = WorldFixture;

}  // namespace

TEST(PerpendicularBasis, CompletesTheFrameAsTheComponentRuleSays) {
    neV3 u, v;
    MakePerpendicularBasis(u, v, V(0, 0, 1));
    ExpectNear(u, V(0.70710678f, 0.70710678f, 0), 1e-6f);
    ExpectNear(v, V(-0.70710678f, 0.70710678f, 0), 1e-6f);
    MakePerpendicularBasis(u, v, V(1, 0, 0));
    ExpectNear(u, V(0, 0.70710678f, 0.70710678f), 1e-6f);
    // |n.x| = |n.y| above |n.z|: the y component is the one solved for.
    neV3 n = V(0.6f, 0.6f, 0.52915026f);
    MakePerpendicularBasis(u, v, n);
    EXPECT_NEAR(u.x, u.z, 1e-6f);  // the two free components stay equal
    EXPECT_NEAR(u.Dot(n), 0.0f, 1e-6f);
}

TEST(PerpendicularBasis, IsOrthonormalForAnyNormal) {
    std::mt19937 gen(99u);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    for (int k = 0; k < 5000; ++k) {
        neV3 n = V(d(gen), d(gen), d(gen));
        if (n.Dot(n) < 0.01f) continue;
        n.Normalize();
        neV3 u, v;
        MakePerpendicularBasis(u, v, n);
        ASSERT_NEAR(u.Dot(u), 1.0f, 1e-5f);
        ASSERT_NEAR(v.Dot(v), 1.0f, 1e-5f);
        ASSERT_NEAR(u.Dot(n), 0.0f, 1e-5f);
        ASSERT_NEAR(v.Dot(n), 0.0f, 1e-5f);
        ASSERT_NEAR(u.Dot(v), 0.0f, 1e-5f);
        ExpectNear(u.Cross(v), n, 1e-5f);  // right-handed: u x v = n
    }
}

TEST_F(ContactRecordTest, ResponseMatrixIsSymmetricPositiveDefiniteAndMatchesUnitImpulses) {
    for (int k = 0; k < 300; ++k) {
        TRigidBody* a = RandomBody();
        TRigidBody* b = k % 3 == 0 ? nullptr : RandomBody();
        TContactRecord rec = RandomContact(a, b);
        const neM3& K = rec.responseMatrix;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) ASSERT_NEAR(K[j][i], K[i][j], 1e-4f * (1.0f + std::fabs(K[i][j])));
        // Leading minors positive.
        float m1 = K[0][0];
        float m2 = K[0][0] * K[1][1] - K[1][0] * K[0][1];
        ASSERT_GT(m1, 0.0f);
        ASSERT_GT(m2, 0.0f);
        ASSERT_GT(K.Determinant(), 0.0f);
        // K times its inverse is the identity.
        neM3 product = K * rec.responseInverse;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) ASSERT_NEAR(product[j][i], i == j ? 1.0f : 0.0f, 2e-3f);

        // Column j is the change of the relative point velocity (frame axes)
        // under a unit impulse along frame axis j.
        for (int j = 0; j < 3; ++j) {
            neV3 before = rec.frameT * RelativeVelocity(rec);
            TRigidBody saveA = *a;
            TRigidBody saveB = b ? *b : *a;
            neV3 impulse = rec.frame[j];
            a->ApplyCollisionImpulse(impulse, rec.pointA, 1);
            if (b) b->ApplyCollisionImpulse(-impulse, rec.pointB, 1);
            neV3 change = rec.frameT * RelativeVelocity(rec) - before;
            ExpectNear(change, K[j], 2e-3f * (1.0f + std::sqrt(K[j].Dot(K[j]))));
            *a = saveA;
            if (b) *b = saveB;
        }
        world->FreeBody(a);
        if (b) world->FreeBody(b);
    }
}

TEST_F(ContactRecordTest, ABodyAgainstTheWorldAtItsCentreRespondsWithItsInverseMass) {
    TRigidBody* a = RandomBody();
    a->SetMass(4.0f);
    TContactRecord rec = WorldContact(a, kRecordCollision, V(0.6f, 0.8f, 0));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(rec.responseMatrix[j][i], i == j ? 0.25f : 0.0f, 1e-6f);
            EXPECT_NEAR(rec.responseInverse[j][i], i == j ? 4.0f : 0.0f, 1e-5f);
        }
}

TEST_F(ContactRecordTest, ASingularResponseGivesAZeroInverse) {
    // Both sides immovable: K = 0 and its inverse is zero, not left over.
    TContactRecord rec{};
    rec.kind = kRecordPoint;
    rec.bodyA = &world->staticBody;
    rec.bodyB = nullptr;
    rec.responseInverse[0] = V(7, 7, 7);
    rec.responseInverse[1] = V(7, 7, 7);
    rec.responseInverse[2] = V(7, 7, 7);
    rec.PrepareForSolver(0, 0);
    for (int j = 0; j < 3; ++j) ExpectNear(rec.responseInverse[j], V(0, 0, 0), 0);
}

TEST_F(ContactRecordTest, IgnoringASideLeavesItOutOfTheResponse) {
    TRigidBody* a = RandomBody();
    TRigidBody* b = RandomBody();
    TContactRecord both = RandomContact(a, b);
    TContactRecord onlyA = both;
    onlyA.PrepareForSolver(0, 1);
    TContactRecord alone = both;
    alone.bodyB = nullptr;
    alone.PrepareForSolver(0, 0);
    for (int j = 0; j < 3; ++j) ExpectNear(onlyA.responseMatrix[j], alone.responseMatrix[j], 1e-6f);
    EXPECT_GT(both.responseMatrix[2].z, onlyA.responseMatrix[2].z);
}

TEST_F(ContactRecordTest, IdleSidesAreDroppedFromRestingRows) {
    TRigidBody* a = RandomBody();
    TRigidBody* b = RandomBody();
    TContactRecord rec = RandomContact(a, b);
    rec.kind = kRecordResting;
    rec.speed = 0.0f;

    a->restState = 1;
    b->restState = 1;
    EXPECT_EQ(rec.CheckIdleSides(), 1);
    EXPECT_EQ(rec.bodyA, a);

    b->restState = 0;
    TContactRecord idleA = rec;
    EXPECT_EQ(idleA.CheckIdleSides(), 0);
    EXPECT_EQ(idleA.bodyA, nullptr);

    a->restState = 0;
    b->restState = 1;
    TContactRecord idleB = rec;
    EXPECT_EQ(idleB.CheckIdleSides(), 0);
    EXPECT_EQ(idleB.bodyB, nullptr);

    TContactRecord fast = rec;
    fast.speed = 1.5f;
    a->restState = 1;
    EXPECT_EQ(fast.CheckIdleSides(), 0);
    EXPECT_EQ(fast.bodyA, a);
    EXPECT_EQ(fast.bodyB, b);
}

TEST_F(ImpulseSolverTest, AHeadOnContactAtSpeedThreeLeavesOnePointTwoWithRestitutionPointFour) {
    TRigidBody* a = RandomBody();
    a->velocity = V(0, -3, 0);
    a->SetAngularMomentum(V(0, 0, 0));
    TContactRecord rec = WorldContact(a, kRecordCollision, V(0, 1, 0));
    ResolveContact(*world, a, &world->staticBody, rec, 1, 1.0f);
    ExpectNear(a->velocity, V(0, 1.2f, 0), 1e-5f);
    ExpectNear(a->angularVelocity, V(0, 0, 0), 1e-6f);
}

TEST_F(ImpulseSolverTest, AnOffCentreContactInsideTheConeReversesItsNormalSpeedTimesRestitution) {
    int inside = 0;
    for (int k = 0; k < 300; ++k) {
        TRigidBody* a = RandomBody();
        TRigidBody* b = RandomBody();
        TContactRecord rec = RandomContact(a, b);
        neV3 rel = rec.frameT * RelativeVelocity(rec);
        if (rel.z >= 0.0f) {
            world->FreeBody(a);
            world->FreeBody(b);
            continue;
        }
        rec.relVelocityLocal = rel;
        neV3 j = ComputeContactImpulse(*world, rec, 0);
        float mu = 0.5f;
        // Well inside the cone (not projected onto its surface).
        bool inCone = (mu * j.z) * (mu * j.z) > 1.01f * (j.x * j.x + j.y * j.y);
        ResolveContact(*world, a, b, rec, 1, 1.0f);
        neV3 after = rec.frameT * RelativeVelocity(rec);
        if (inCone) {
            ++inside;
            // Friction 0.5 of both materials makes 2 mu = 1: the impulse stops
            // all relative motion and adds the rebound e jn along n, which
            // leaves -e v.z along the normal.
            EXPECT_NEAR(after.z, -0.4f * rel.z, 2e-3f * (1.0f + std::fabs(rel.z)));
            float jn = -rel.z / rec.responseMatrix[2].z;
            ExpectNear(after, rec.responseMatrix[2] * (0.4f * jn), 2e-3f * (1.0f + std::sqrt(rel.Dot(rel))));
        } else {
            EXPECT_GT(after.z, rel.z);  // never pulled together
        }
        world->FreeBody(a);
        world->FreeBody(b);
    }
    EXPECT_GT(inside, 20);
}

TEST_F(ImpulseSolverTest, WithoutFrictionOnlyTheNormalImpulseActs) {
    world->SetMaterial(0, 0.0f, 0.4f, 1.0f);
    TRigidBody* a = RandomBody();
    TContactRecord rec = RandomContact(a, nullptr);
    rec.relVelocityLocal = V(2.0f, -1.0f, -3.0f);
    neV3 j = ComputeContactImpulse(*world, rec, 0);
    float jn = 3.0f / rec.responseMatrix[2].z;
    ExpectNear(j, V(0, 0, 1.4f * jn), 1e-5f * (1.0f + jn));
}

TEST_F(ImpulseSolverTest, RestingRowsRaiseFrictionUpToOne) {
    struct Case {
        float friction;
        float expected;
    } cases[] = {{0.5f, 0.6f}, {0.9f, 1.0f}};
    for (const Case& c : cases) {
        world->SetMaterial(0, c.friction, 0.4f, 1.0f);
        // A unit response: the impulse that stops everything is -v, and the
        // cone decides how much of the tangential part survives.
        TContactRecord rec{};
        rec.responseMatrix.SetIdentity();
        rec.responseInverse.SetIdentity();
        rec.relVelocityLocal = V(10.0f, 0.0f, -1.0f);
        neV3 j = ComputeContactImpulse(*world, rec, 1);
        // No restitution in resting rows; the result lies on the cone.
        EXPECT_NEAR(std::fabs(j.x), c.expected * j.z, 1e-5f) << c.friction;
        EXPECT_NEAR(j.z, 1.0f, 1e-5f) << c.friction;
    }
}

TEST_F(ImpulseSolverTest, ImpulsesStayInTheConeAndAddNoEnergyForFrictionUpToOne) {
    int onSurface = 0;
    for (int k = 0; k < 4000; ++k) {
        float mu = Uniform(0.0f, 1.0f);
        float e = Uniform(0.0f, 1.0f);
        world->SetMaterial(0, mu, e, 1.0f);
        TRigidBody* a = RandomBody();
        TRigidBody* b = k % 2 ? RandomBody() : nullptr;
        TContactRecord rec = RandomContact(a, b);
        neV3 v = RandomVector(4.0f);
        v.z = -std::fabs(v.z) - 0.01f;
        rec.relVelocityLocal = v;
        for (int resting = 0; resting < 2; ++resting) {
            neV3 j = ComputeContactImpulse(*world, rec, resting);
            float muUsed = resting ? std::min(mu * 1.2f, 1.0f) : mu;
            float tangential = std::sqrt(j.x * j.x + j.y * j.y);
            ASSERT_GE(j.z, 0.0f) << k;
            ASSERT_LE(tangential, muUsed * j.z * (1.0f + 1e-4f) + 1e-5f) << k;
            if (tangential > 0.999f * muUsed * j.z) ++onSurface;
            // Kinetic energy change of the pair: j.v + j.Kj / 2.
            neV3 kj = rec.responseMatrix * j;
            float dE = j.Dot(v) + 0.5f * j.Dot(kj);
            float scale = v.Dot(rec.responseInverse * v);
            ASSERT_LE(dE, 1e-4f * (1.0f + scale)) << k << " mu " << mu << " e " << e;
        }
        world->FreeBody(a);
        if (b) world->FreeBody(b);
    }
    EXPECT_GT(onSurface, 100);
}

TEST_F(ImpulseSolverTest, FrictionAboveOneAddsNoEnergyEither) {
    // The first candidate uses at most twice the sticking impulse, whatever
    // the coefficient; with 1.5 uncapped it would throw the sliding back.
    world->SetMaterial(0, 1.5f, 0.0f, 1.0f);
    TContactRecord rec{};
    rec.responseMatrix.SetIdentity();
    rec.responseInverse.SetIdentity();
    rec.relVelocityLocal = V(1.0f, 0.0f, -2.0f);
    neV3 j = ComputeContactImpulse(*world, rec, 0);
    ExpectNear(j, V(-2.0f, 0.0f, 2.0f), 1e-6f);  // sliding reversed at most, never sped up
    for (int k = 0; k < 2000; ++k) {
        world->SetMaterial(0, Uniform(1.0f, 3.0f), Uniform(0.0f, 1.0f), 1.0f);
        TRigidBody* a = RandomBody();
        TContactRecord r = RandomContact(a, nullptr);
        neV3 v = RandomVector(4.0f);
        v.z = -std::fabs(v.z) - 0.01f;
        r.relVelocityLocal = v;
        neV3 i = ComputeContactImpulse(*world, r, 0);
        float dE = i.Dot(v) + 0.5f * i.Dot(r.responseMatrix * i);
        ASSERT_LE(dE, 1e-4f * (1.0f + v.Dot(r.responseInverse * v))) << k;
        world->FreeBody(a);
    }
}

TEST_F(ImpulseSolverTest, NonFiniteImpulsesAreDropped) {
    TRigidBody* a = RandomBody();
    neV3 before = a->velocity;
    TContactRecord rec = WorldContact(a, kRecordCollision, V(0, 1, 0));
    rec.responseMatrix[2].z = 0.0f;  // a broken matrix: jn = -v.z / 0
    a->velocity = V(0, -1, 0);
    before = a->velocity;
    neV3 va;
    VelocityAtPoint(a, va, rec.pointA);
    ASSERT_LT(va.y, 0.0f);
    // ResolveContact recomputes the velocity but keeps the broken matrix.
    ResolveContact(*world, a, &world->staticBody, rec, 1, 1.0f);
    ExpectNear(a->velocity, before, 0);

    // The same in a resting row.
    TContactRecord row = rec;
    row.kind = kRecordResting;
    world->solverPass = 0;
    SolveRecord(*world, row);
    ExpectNear(a->velocity, before, 0);
}

TEST_F(ImpulseSolverTest, PushPassClampsTheDepthAndAsksForHalfOfItPerStep) {
    TRigidBody* a = RandomBody();
    a->velocity = V(0, 0, 0);
    a->SetAngularMomentum(V(0, 0, 0));
    struct Case {
        float depth;
        float stored;
        float speed;
    } cases[] = {{0.5f, 0.2f, (0.2f - 0.001f) / 0.01f * 0.5f},
                 {0.05f, 0.05f, (0.05f - 0.001f) / 0.01f * 0.5f},
                 {0.0005f, 0.0005f, 0.0f}};
    for (const Case& c : cases) {
        TContactRecord rec = WorldContact(a, kRecordResting, V(0, 1, 0), c.depth);
        world->solverPass = 1;
        a->velocity = V(0, 0, 0);
        SolveRecord(*world, rec);
        EXPECT_FLOAT_EQ(rec.depth, c.stored);
        // The push pass only gathers: the average is applied later.
        ExpectNear(a->velocity, V(0, 0, 0), 0);
        if (c.speed > 0.0f) {
            ASSERT_EQ(a->linearImpulseCount, 1);
            EXPECT_NEAR(a->linearImpulseSum.y, c.speed, 1e-3f);
        } else {
            EXPECT_EQ(a->linearImpulseCount, 0);
        }
        a->linearImpulseSum = V(0, 0, 0);
        a->angularImpulseSum = V(0, 0, 0);
        a->linearImpulseCount = a->angularImpulseCount = 0;
    }
}

TEST_F(ImpulseSolverTest, AngularRowsPushOnlyAgainstTheirError) {
    TRigidBody* a = RandomBody();
    TContactRecord rec{};
    rec.kind = kRecordAxis;
    rec.bodyA = a;
    rec.bodyB = nullptr;
    rec.PrepareForSolver(0, 0);
    const float dt = world->subStepTime;
    // s already below -0.09 / dt: nothing.
    rec.ApplyAxisRowImpulse(0.1f, V(0, 1, 0), -0.1f / dt, *world);
    EXPECT_EQ(a->angularImpulseCount, 0);
    // s = 0: Delta = -0.09 / dt along the axis, through the inverse response.
    rec.ApplyAxisRowImpulse(0.1f, V(0, 1, 0), 0.0f, *world);
    ASSERT_EQ(a->angularImpulseCount, 1);
    ExpectNear(a->angularImpulseSum, rec.responseInverse * V(0, -0.09f / dt, 0), 1e-3f);
}

TEST_F(ImpulseSolverTest, AMotorRowWithoutATorqueLimitIsNotCapped) {
    TRigidBody* a = RandomBody();
    a->SetAngularMomentum(V(0, 0, 0));
    TContactRecord rec{};
    rec.kind = kRecordMotor;
    rec.bodyA = a;
    rec.vectorA = V(0, 1, 0);
    rec.vectorB = V(0, 1, 0);
    rec.targetSpeed = 50.0f;
    rec.depth = 0.0f;
    rec.PrepareForSolver(0, 0);
    SolveRecord(*world, rec);
    // The body now turns about the axis at the target speed.
    EXPECT_NEAR(a->angularVelocity.Dot(V(0, 1, 0)), 50.0f, 1e-2f);

    rec.depth = 1.0f;  // at most 1 N m over the sub-step
    a->SetAngularMomentum(V(0, 0, 0));
    SolveRecord(*world, rec);
    EXPECT_NEAR(a->state.angularMomentum.Length(), 1.0f * world->subStepTime, 1e-5f);
}

TEST_F(ImpulseSolverTest, IterationRunsBothPassesAndEmptiesTheRows) {
    // A body sinking into the world at a resting row: the velocity pass stops
    // it, the push pass lifts it out by half the depth per step.
    TRigidBody* a = RandomBody();
    a->velocity = V(0, -1, 0);
    a->SetAngularMomentum(V(0, 0, 0));
    world->defaultConstraintSet.Clear();
    TBodyNode& node = a->setNode;
    node.owner = a;
    node.next = node.prev = nullptr;
    world->defaultConstraintSet.firstBody = world->defaultConstraintSet.lastBody = &node;
    world->defaultConstraintSet.bodyCount = 1;

    TContactRecord rec = WorldContact(a, kRecordResting, V(0, 1, 0), 0.021f);
    PushContactRecord(*world, rec);
    ASSERT_EQ(world->contactRows.count, 1);

    IterateRecords(*world, -1.0f, -1);
    EXPECT_EQ(world->contactRows.count, 0);
    EXPECT_EQ(world->jointRows.count, 0);
    EXPECT_EQ(world->solverPass, 1);
    // Pushed out at (0.021 - 0.001) / dt * 0.5 = 1 unit per second.
    EXPECT_NEAR(a->velocity.y, 1.0f, 1e-3f);
    EXPECT_EQ(a->linearImpulseCount, 0);
    world->defaultConstraintSet.Clear();

    // Empty arrays: only the pass is reset.
    IterateRecords(*world, -1.0f, -1);
    EXPECT_EQ(world->solverPass, 0);
}

TEST_F(ImpulseSolverTest, TheHundredAndFirstRowGrowsTheArrayAndKeepsTheFirst) {
    for (int k = 0; k < 101; ++k) {
        TContactRecord rec{};
        rec.depth = float(k);
        PushContactRecord(*world, rec);
    }
    EXPECT_EQ(world->contactRows.count, 101);
    EXPECT_EQ(world->contactRows.capacity, 200);
    for (int k = 0; k < 101; ++k) ASSERT_EQ(world->contactRows[k].depth, float(k));
    world->contactRows.Clear();
}

TEST_F(ImpulseSolverTest, APointRowRemovesMostOfItsCappedErrorInOneStep) {
    TRigidBody* a = RandomBody();
    a->velocity = V(0, 0, 0);
    a->SetAngularMomentum(V(0, 0, 0));
    TContactRecord rec{};
    rec.kind = kRecordPoint;
    rec.bodyA = a;
    rec.worldPointA = V(0.5f, 0, 0);  // error longer than the cap of 0.2
    rec.PrepareForSolver(0, 0);
    world->jointRows.Append(rec);
    // Only joint rows, one sweep per pass: both passes still run.
    IterateRecords(*world, -1.0f, 1);
    EXPECT_EQ(world->jointRows.count, 0);
    EXPECT_EQ(world->solverPass, 1);
    // First pass: aims at -0.9 * 0.2 / dt; the second keeps that velocity.
    EXPECT_NEAR(a->velocity.x, -0.9f * 0.2f / world->subStepTime, 1e-3f);
    EXPECT_NEAR(a->velocity.y, 0.0f, 1e-4f);
}

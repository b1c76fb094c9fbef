/*
 * Tests the rigid-body record against a fresh world: its defaults, its geometry and sensor lists,
 * the bounding box built from geometries and sensors, the world box for a pose, and its moves
 * between the active and inactive lists. It also covers the broad-phase queue, the collision ID
 * range, and how freeing a body takes its joints out of the other body. The fixture creates one
 * world and one body in it for each test, and Turned builds the turned local transforms that the
 * bounding tests use.
 */
#include <gtest/gtest.h>

#include "core_test_util.h"

namespace {

class BodyParts : public testing::Test {
protected:
    // Members are initialised in declaration order, so the world exists before the body is created
    // in it.
    WorldPtr world = MakeWorld(RaceLimits());
    TRigidBody* body = world->CreateRigidBody(0);
};

// Starting from the identity leaves nothing unset; the XYZ turn is then applied and the position
// is written last.
neTransform Turned(neV3 angles, neV3 pos) {
    neTransform t;
    t.SetIdentity();
    t.rot.RotateXYZ(angles);
    t.pos = pos;
    return t;
}

}  // namespace

TEST_F(BodyParts, ANewBodyIsAnAwakeUnitMassAtTheOrigin) {
    EXPECT_EQ(body->kind, BodyRigid);
    EXPECT_EQ(body->active, 1);
    EXPECT_EQ(body->restState, 0);
    EXPECT_EQ(body->mass, 1.0f);
    EXPECT_EQ(body->collisionID, 0);
    EXPECT_EQ(body->gravityEnabled, 1);
    EXPECT_EQ(body->sleepingThreshold, 0.2f);
    EXPECT_EQ(body->state.orientation.w, 1.0f);
    // Both pointers refer into the body itself: resting contacts start in the body's own cache,
    // and the body-to-world getter returns the state's transform, not a copy.
    EXPECT_EQ(body->restingContacts, &body->restingCache);
    EXPECT_EQ(body->GetBodyToWorld(), &body->state.transform);
    EXPECT_EQ(body->IsValid(), 1);
    // The handle and the record are the same object.
    neRigidBody* handle = body;
    EXPECT_EQ(static_cast<TRigidBody*>(handle), body);
}

TEST_F(BodyParts, GeometriesAndSensorsAreListedInInsertionOrder) {
    TConvex* g0 = body->AddGeometry();
    TConvex* g1 = body->AddGeometry();
    TConvex* g2 = body->AddGeometry();
    EXPECT_EQ(body->geometryCount, 3);
    body->BeginIterateGeometry();
    EXPECT_EQ(body->GetNextGeometry(), g0);
    EXPECT_EQ(body->GetNextGeometry(), g1);
    EXPECT_EQ(body->GetNextGeometry(), g2);
    EXPECT_EQ(body->GetNextGeometry(), nullptr);
    // Index -1 selects the body's bounding primitive, and any index from geometryCount upward
    // gives nullptr.
    EXPECT_EQ(body->GetGeometry(1), g1);
    EXPECT_EQ(body->GetGeometry(-1), &body->bounding);
    EXPECT_EQ(body->GetGeometry(3), nullptr);

    TSensor* s0 = body->AddSensor();
    TSensor* s1 = body->AddSensor();
    body->BeginIterateSensor();
    EXPECT_EQ(body->GetNextSensor(), s0);
    EXPECT_EQ(body->GetNextSensor(), s1);
    EXPECT_EQ(body->GetNextSensor(), nullptr);
    // Reading past the end keeps returning nullptr rather than wrapping round.
    EXPECT_EQ(body->GetNextSensor(), nullptr);

    TRigidBody* single = world->CreateRigidBody(0);
    // With exactly one geometry, index 0 yields the bounding primitive and not the pointer that
    // AddGeometry returned.
    EXPECT_EQ(single->GetGeometry(0), nullptr);
    single->AddGeometry();
    EXPECT_EQ(single->GetGeometry(0), &single->bounding);
}

TEST_F(BodyParts, SensorResetClearsOnlyDepthAndBody) {
    TSensor* s = body->AddSensor();
    s->detectDepth = 0.3f;
    s->detectBody = body;
    s->detectMaterial = 4;
    body->ResetSensors();
    EXPECT_EQ(s->detectDepth, 0.0f);
    EXPECT_EQ(s->detectBody, nullptr);
    EXPECT_EQ(s->detectMaterial, 4);
}

TEST_F(BodyParts, OneBoxIsItsOwnBoundingBoxAndSensorsGrowItDownwards) {
    TConvex* g = body->AddGeometry();
    g->SetBoxSize(2, 1, 4);
    body->UpdateBoundingInfo();
    EXPECT_EQ(body->bounding.boxHalf.y, 0.5f);
    EXPECT_FLOAT_EQ(body->boundingRadius, g->GetExtend());
    // boundingAxes hold the half extents along each axis, so axis 2 carries the half depth of 2.
    EXPECT_EQ(body->boundingAxes[2].z, 2.0f);

    TSensor* s = body->AddSensor();
    s->linePos = neMakeV3(0.5f, 0, 1);
    s->lineVector = neMakeV3(0, -1.5f, 0);
    body->UpdateBoundingInfo();
    EXPECT_FLOAT_EQ(body->bounding.boxHalf.y, 1.0f);  // -1.5 .. 0.5
    EXPECT_FLOAT_EQ(body->boundingCentre.y, -0.5f);
    EXPECT_FLOAT_EQ(body->bounding.boxHalf.x, 1.0f);
    EXPECT_FLOAT_EQ(body->boundingAxes[1].y, 1.0f);
}

// A 4 × 0.2 × 0.2 box turned 45° about Z is checked once without and once with a sensor reaching 3
// down. With the identity pose the AABB is in body space, and every corner must lie inside it
// within 1e-5.
TEST_F(BodyParts, ATurnedBoxStillBoundsEveryCorner) {
    TConvex* g = body->AddGeometry();
    g->SetBoxSize(4, 0.2f, 0.2f);
    neTransform t = Turned(neMakeV3(0, 0, NE_PI / 4), neMakeV3(0, 0, 0));
    g->SetTransform(t);
    for (int withSensor = 0; withSensor < 2; ++withSensor) {
        if (withSensor) {
            TSensor* s = body->AddSensor();
            s->linePos = neMakeV3(0, 0, 0);
            s->lineVector = neMakeV3(0, -3, 0);
        }
        body->UpdateBoundingInfo();
        neTransform b2w;
        b2w.SetIdentity();
        body->ComputeAABB(b2w);
        for (int i = 0; i < 8; ++i) {
            // Bits 0, 1 and 2 of i pick the sign of the half sizes 2, 0.1 and 0.1.
            neV3 local = neMakeV3(i & 1 ? 2.0f : -2.0f, i & 2 ? 0.1f : -0.1f, i & 4 ? 0.1f : -0.1f);
            neV3 p = g->localTransform * local;
            for (int k = 0; k < 3; ++k) {
                EXPECT_LE(p[k], body->aabbMax[k] + 1e-5f) << withSensor << " corner " << i;
                EXPECT_GE(p[k], body->aabbMin[k] - 1e-5f) << withSensor << " corner " << i;
            }
        }
        if (withSensor) {
            EXPECT_LE(body->aabbMin.y, -3.0f + 1e-5f);
        }
    }
}

// The box centre at body (1, 0, 0) turns to world (0, 5, -1) with half size 1. That gives z -2 ..
// 0, y 4 .. 6 and x -1 .. 1.
TEST_F(BodyParts, WorldBoxFollowsThePose) {
    TConvex* g = body->AddGeometry();
    g->SetBoxSize(2, 2, 2);
    neTransform t = Turned(neMakeV3(0, 0, 0), neMakeV3(1, 0, 0));
    g->SetTransform(t);
    body->UpdateBoundingInfo();
    body->Position().Set(0, 5, 0);
    body->state.transform.rot.RotateXYZ(neMakeV3(0, NE_PI / 2, 0));  // body X to world -Z
    body->UpdateAABB();
    EXPECT_NEAR(body->aabbMin.z, -2.0f, 1e-5f);
    EXPECT_NEAR(body->aabbMax.z, 0.0f, 1e-5f);
    EXPECT_NEAR(body->aabbMin.y, 4.0f, 1e-5f);
    EXPECT_NEAR(body->aabbMax.x, 1.0f, 1e-5f);
}

// Repeating Active with the same value changes nothing, so each list count moves by one only.
TEST_F(BodyParts, ActivationMovesTheBodyBetweenListsOnce) {
    body->Active(0, nullptr);
    body->Active(0, nullptr);
    EXPECT_EQ(body->active, 0);
    EXPECT_EQ(world->inactiveRigidBodies.count, 1);
    EXPECT_EQ(world->activeRigidBodies.count, 0);
    body->Active(1, nullptr);
    body->Active(1, nullptr);
    EXPECT_EQ(world->inactiveRigidBodies.count, 0);
    EXPECT_EQ(world->activeRigidBodies.count, 1);
    EXPECT_EQ(world->activeRigidBodies.head, body);

    TAnimatedBody* a = world->CreateAnimatedBody();
    a->Active(0, nullptr);
    EXPECT_EQ(world->inactiveAnimatedBodies.head, a);
    // Freeing an inactive animated body also unlinks it from the inactive list and returns it to
    // its pool.
    world->FreeBody(a);
    EXPECT_EQ(world->inactiveAnimatedBodies.count, 0);
    EXPECT_EQ(world->animatedBodies.usedCount, 0);
}

// Only the first geometry of an active body queues it. An inactive body is queued once it is
// switched on and dequeued when it is switched off again.
TEST_F(BodyParts, TheFirstGeometryOfAnActiveBodyQueuesItForTheBroadPhase) {
    TBroadPhase& bp = world->broadPhase;
    body->AddGeometry();
    EXPECT_TRUE(bp.IsQueued(body));
    body->AddGeometry();
    EXPECT_EQ(bp.pendingBodies.count, 1);

    TRigidBody* resting = world->CreateRigidBody(0);
    resting->Active(0, nullptr);
    resting->AddGeometry();
    EXPECT_FALSE(bp.IsQueued(resting));  // inactive: nothing until it is switched on
    resting->Active(1, body);
    EXPECT_TRUE(bp.IsQueued(resting));
    resting->Active(0, nullptr);
    EXPECT_FALSE(bp.IsQueued(resting));

    world->FreeBody(body);  // a released body leaves the queue too
    // The count drops to 0 because the resting body was already dequeued when it was switched off.
    EXPECT_EQ(bp.pendingBodies.count, 0);
}

// IDs from -1 to 63 are accepted; a refused ID leaves the last accepted value, here -1.
TEST_F(BodyParts, CollisionIDsOutsideTheTableAreRefused) {
    EXPECT_TRUE(body->SetCollisionID(63));
    EXPECT_TRUE(body->SetCollisionID(-1));
    EXPECT_FALSE(body->SetCollisionID(64));
    EXPECT_FALSE(body->SetCollisionID(-2));
    EXPECT_EQ(body->collisionID, -1);
}

TEST_F(BodyParts, ReleasingABodyTakesItsJointsOutOfTheOtherBody) {
    TRigidBody* other = world->CreateRigidBody(0);
    TConstraintSet* set = world->NewConstraintSet();
    TConstraint* j = world->joints.Take();
    ASSERT_TRUE(set && j);
    j->Clear();
    j->inUse = 1;
    j->world = world.get();
    j->bodyA = body;
    j->bodyB = other;
    // Link the joint into both bodies' joint lists and the set.
    body->jointHead = body->jointTail = &j->linkA;
    body->jointCount = 1;
    other->jointHead = other->jointTail = &j->linkB;
    other->jointCount = 1;
    set->AppendJoint(j);
    // Each body is appended at the tail of the set's doubly linked body list, and firstBody is set
    // when the list was empty.
    for (TBodyBase* b : {static_cast<TBodyBase*>(body), static_cast<TBodyBase*>(other)}) {
        b->constraintSet = set;
        b->setNode.inList = 1;
        b->setNode.prev = set->lastBody;
        if (set->lastBody)
            set->lastBody->next = &b->setNode;
        else
            set->firstBody = &b->setNode;
        set->lastBody = &b->setNode;
        ++set->bodyCount;
    }
    // The joint's controller must also go back to its pool when the body is freed.
    TController* jc = world->controllers.Take();
    j->controllerList = jc;
    // The links built by hand are enough for the joint to make the other body a constraint
    // neighbour.
    EXPECT_TRUE(body->IsConstraintNeighbour(other));

    world->FreeBody(body);
    EXPECT_EQ(other->jointHead, nullptr);
    EXPECT_EQ(other->jointCount, 0);
    EXPECT_EQ(world->joints.usedCount, 0);
    EXPECT_EQ(world->controllers.usedCount, 0);
    // No joint ties the other body to anything any more: it leaves the set,
    // which goes back to the pool.
    EXPECT_EQ(other->constraintSet, nullptr);
    EXPECT_EQ(other->setNode.inList, 0);
    EXPECT_EQ(world->constraintSets.usedCount, 0);
}

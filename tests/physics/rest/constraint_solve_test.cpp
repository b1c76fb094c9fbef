// Solving constraint sets: a set whose bodies all sleep is skipped, an
// awake set takes along the stacks its joined bodies rest in and their
// constraint sets, and the group sleeps or wakes as one.
#include <gtest/gtest.h>

#include "physics/solver/impulse_solver.h"
#include "physics/world/rigid_body.h"
#include "physics/world/step_phases.h"
#include "physics/world/world.h"
#include "tests/physics/rest/rest_fixture.h"

namespace {

using namespace rest_test;

struct ConstraintSolve : RestWorld {
    // A set holding body a through one enabled ball joint that ties its
    // centre to the world where it is.
    TConstraintSet* JoinedSet(TRigidBody* a) {
        TConstraintSet* set = world->NewConstraintSet();
        TConstraint* joint = world->joints.Take();
        joint->Clear();
        joint->world = world;
        joint->bodyA = a;
        joint->anchorsB[0].local = a->Position();
        joint->anchorsReady = 1;
        joint->enabled = 1;
        set->AppendJoint(joint);
        set->AppendBody(a);
        return set;
    }
    // upper rests on lower, which rests on the ground; both falling as a
    // sub-step's force preparation leaves them.
    void Stack(TRigidBody* upper, TRigidBody* lower) {
        lower->LinkStack(Support(lower, kFeet[0], 0.0f));
        for (int i = 0; i < 3; ++i) Put(lower, i, Support(lower, kFeet[i], 0.0f));
        upper->LinkStack(Support(upper, kFeet[0], 0.0f, lower));
        for (int i = 0; i < 3; ++i) Put(upper, i, Support(upper, kFeet[i], 0.0f, lower));
        upper->velocity = lower->velocity = V(0, -0.1f, 0);
    }
};

}  // namespace

TEST_F(ConstraintSolve, AnAwakeSetSolvesTheStackItRestsInAndASleepingSetIsSkipped) {
    TRigidBody* lower = Box(V(0, 0.5f, 0));
    TRigidBody* upper = Box(V(0, 1.5f, 0));
    Stack(upper, lower);
    TConstraintSet* set = JoinedSet(upper);
    TStackIsland* island = upper->stackElement->island;
    ASSERT_FALSE(island->ground);

    upper->restState = lower->restState = 1;
    SolveConstraintSets(world);
    EXPECT_EQ(set->visited, 0) << "all asleep: neither solved nor visited";
    EXPECT_EQ(island->queued, 0);

    upper->restState = lower->restState = 0;
    SolveConstraintSets(world);
    EXPECT_EQ(set->visited, 1);
    EXPECT_EQ(island->queued, 1) << "the joined body's island was queued";
    EXPECT_EQ(world->contactRows.count, 0) << "the rows were solved and emptied";
    EXPECT_GT(lower->velocity.y, -0.01f) << "the stack stopped falling";
    EXPECT_GT(upper->velocity.y, -0.01f);
    EXPECT_EQ(upper->constraintSet, set) << "the set keeps its bodies";
    EXPECT_EQ(lower->constraintSet, nullptr) << "the default set was released";
    EXPECT_EQ(upper->restState, 0) << "a fresh rest pose does not hold yet: all awake";
    EXPECT_EQ(lower->restState, 0);
}

TEST_F(ConstraintSolve, TheGroupSleepsAsOneOnceEveryBodyHoldsItsRestPose) {
    TRigidBody* lower = Box(V(0, 0.5f, 0));
    TRigidBody* upper = Box(V(0, 1.5f, 0));
    Stack(upper, lower);
    JoinedSet(upper);
    upper->stepsSinceRestPose = lower->stepsSinceRestPose = 60;
    SolveConstraintSets(world);
    EXPECT_EQ(upper->restState, 1);
    EXPECT_EQ(lower->restState, 1);
}

TEST_F(ConstraintSolve, ReleasingTheDefaultSetUnlinksEveryBody) {
    TRigidBody* a = Box(V(0, 0.5f, 0));
    TRigidBody* b = Box(V(3, 0.5f, 0));
    world->defaultConstraintSet.AppendBody(a);
    world->defaultConstraintSet.AppendBody(b);
    EXPECT_EQ(world->defaultConstraintSet.bodyCount, 2);
    EXPECT_EQ(b->constraintSet, &world->defaultConstraintSet);
    world->defaultConstraintSet.ReleaseAll();
    EXPECT_EQ(world->defaultConstraintSet.bodyCount, 0);
    EXPECT_EQ(world->defaultConstraintSet.firstBody, nullptr);
    for (TRigidBody* x : {a, b}) {
        EXPECT_EQ(x->constraintSet, nullptr);
        EXPECT_EQ(x->setNode.inList, 0);
        EXPECT_EQ(x->setNode.next, nullptr);
    }
}

/*
 * Checks the world's step loop: how a step is split into sub-steps and counted, what happens when
 * there are no usable sub-steps, how bounds, rest tests and sensors are treated, that stepping
 * makes no allocation, and how the step timer reports time. Replaced global new and delete
 * operators count every heap allocation, so a test can show that a stretch of work allocates
 * nothing. The WorldStepTimer fixture installs a scripted counter that only moves when a test or a
 * ClockAdvancer controller changes it. Measured times are therefore exact tick counts divided by
 * 1000. SetClock is static, so TearDown has to clear it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "core_test_util.h"

// Every heap allocation of this test program is counted (plain, array and
// nothrow forms alike), so that a test can show that stepping allocates
// nothing at all.
static std::atomic<long> g_heapAllocations{0};
// A request for zero bytes is raised to one, so that std::malloc gives a real pointer and the
// throwing forms of new don't mistake it for a failure.
static void* CountedAlloc(size_t size) noexcept {
    ++g_heapAllocations;
    return std::malloc(size ? size : 1);
}
// The throwing forms turn a null from malloc into std::bad_alloc. The nothrow forms below pass the
// null straight back to the caller.
void* operator new(size_t size) {
    if (void* p = CountedAlloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) {
    if (void* p = CountedAlloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return CountedAlloc(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return CountedAlloc(size); }
// Every form of new allocates with malloc, so every form of delete, sized or not, must release
// with std::free. The size argument is ignored.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

// The scripted clock: the counter reads `g_ticks`; frequency 1000 ticks/s.
int64_t g_ticks = 0;
bool ScriptedCounter(int64_t* t) {
    *t = g_ticks;
    return true;
}
bool ScriptedFrequency(int64_t* f) {
    *f = 1000;
    return true;
}
// A frequency source that always fails, used to show that the timer then reports 0 for every
// interval.
bool NoFrequency(int64_t*) { return false; }

// Advances the scripted clock from inside the step (the controller runs in
// the advance phase of each sub-step).
class ClockAdvancer : public neControllerCallback {
public:
    // May be negative, to make the counter run backwards.
    int64_t ticksPerCall = 0;
    // The controller runs once per sub-step, so a step of 4 sub-steps at 10 ticks each moves the
    // clock 40 ticks, which is 0.04 s.
    void OnControllerStep(neBodyController*) override { g_ticks += ticksPerCall; }
};

class WorldStepTimer : public testing::Test {
protected:
    // The counter is reset before the clock is installed, so every test's readings start from tick
    // 0.
    void SetUp() override {
        g_ticks = 0;
        TPerformanceTimer::SetClock(ScriptedCounter, ScriptedFrequency);
    }
    void TearDown() override { TPerformanceTimer::SetClock(nullptr, nullptr); }
};

}  // namespace

// Step(0.024, 4) gives sub-steps of 0.024 / 4 = 0.006 s and calls the controller once per
// sub-step, so 4 calls after one step and 8 after two. The return value and stepCount go up once
// per call, not once per sub-step. A null timing record leaves stepTimes null.
TEST(WorldStepLoop, AStepRunsItsSubStepsAndCountsOnce) {
    WorldPtr w = MakeWorld(RaceLimits(), neMakeV3(0, -8, 0));
    TRigidBody* b = w->CreateRigidBody(0);
    ScriptedCallback cb;
    b->AddController(&cb, 0);
    EXPECT_EQ(w->Step(0.024f, 4, nullptr), 1);
    EXPECT_FLOAT_EQ(w->subStepTime, 0.006f);
    EXPECT_EQ(cb.calls, 4);
    EXPECT_EQ(w->Step(0.024f, 4, nullptr), 2);
    EXPECT_EQ(w->stepCount, 2);
    EXPECT_EQ(cb.calls, 8);
    EXPECT_EQ(w->stepTimes, nullptr);
}

// Each case lacks a usable sub-step: the count is zero or negative, or the time is zero, negative,
// NaN or infinite. Step still counts itself and clears the animated body's moved flag. It runs no
// controller, applies neither gravity nor velocity, and keeps NaN or infinity out of the position.
TEST(WorldStepLoop, StepsWithoutUsableSubStepsChangeNothingButCount) {
    struct Case {
        float seconds;
        int32_t subSteps;
    } cases[] = {{0.024f, 0}, {0.024f, -3}, {0.0f, 4}, {-0.1f, 4}, {NAN, 4}, {INFINITY, 4}};
    for (const Case& c : cases) {
        WorldPtr w = MakeWorld(RaceLimits(), neMakeV3(0, -8, 0));
        TRigidBody* b = w->CreateRigidBody(0);
        b->velocity = neMakeV3(1, 2, 3);
        ScriptedCallback cb;
        b->AddController(&cb, 0);
        TAnimatedBody* a = w->CreateAnimatedBody();
        a->moved = 1;
        EXPECT_EQ(w->Step(c.seconds, c.subSteps, nullptr), 1);
        EXPECT_EQ(cb.calls, 0) << c.seconds << " " << c.subSteps;
        EXPECT_EQ(b->Position().x, 0.0f);
        EXPECT_EQ(b->velocity.y, 2.0f);
        EXPECT_TRUE(std::isfinite(b->Position().y));
        EXPECT_EQ(a->moved, 0);  // cleared after every step
    }
}

// Bounds are rebuilt only for animated bodies whose moved flag is set. Moving the transform alone
// keeps the old aabbMax. After the flag is set, the geometry centred at x = 10 reaches 10.5, and
// the step clears the flag again.
TEST(WorldStepLoop, MovedAnimatedBodiesGetNewBoundsOnce) {
    WorldPtr w = MakeWorld(RaceLimits());
    TAnimatedBody* a = w->CreateAnimatedBody();
    a->AddGeometry();
    a->UpdateBoundingInfo();
    w->Step(0.01f, 1, nullptr);
    const float before = a->aabbMax.x;
    a->transform.pos.Set(10, 0, 0);
    w->Step(0.01f, 1, nullptr);
    EXPECT_EQ(a->aabbMax.x, before);  // not marked as moved: no new bounds
    a->moved = 1;
    w->Step(0.01f, 1, nullptr);
    EXPECT_FLOAT_EQ(a->aabbMax.x, 10.5f);
    EXPECT_EQ(a->moved, 0);
}

// Both bodies move at 0.1 for ten sub-steps of 0.01 s and reach x = 0.01. The free body's
// stillCount grows by one per sub-step, to 10. The body in a constraint set skips that count and
// stays at 0, yet its stack queue is still armed.
TEST(WorldStepLoop, ABodyInAConstraintSetSkipsTheRestTestButStillMoves) {
    WorldPtr w = MakeWorld(RaceLimits());
    TRigidBody* free = w->CreateRigidBody(0);
    TRigidBody* joined = w->CreateRigidBody(0);
    joined->constraintSet = w->NewConstraintSet();
    joined->velocity = free->velocity = neMakeV3(0.1f, 0, 0);
    w->Step(0.1f, 10, nullptr);
    EXPECT_EQ(free->stillCount, 10);
    EXPECT_EQ(joined->stillCount, 0);
    EXPECT_FLOAT_EQ(joined->Position().x, free->Position().x);
    EXPECT_NEAR(joined->Position().x, 0.01f, 1e-6f);
    EXPECT_EQ(joined->stackQueueArmed, 1);
}

// Each of the three bodies gets a geometry and a short downward sensor line, and each sensor is
// given a hit before the step. The idle body keeps y = 50 under gravity but still gets new bounds
// and is armed.
TEST(WorldStepLoop, IdleBodiesAreBoundedAndArmedButNeitherMovedNorTheirSensorsCleared) {
    WorldPtr w = MakeWorld(RaceLimits(), neMakeV3(0, -8, 0));
    TRigidBody* idle = w->CreateRigidBody(0);
    TRigidBody* awake = w->CreateRigidBody(0);
    TAnimatedBody* animated = w->CreateAnimatedBody();
    TSensor* sensors[3];
    TBodyBase* bodies[3] = {idle, awake, animated};
    for (int i = 0; i < 3; ++i) {
        bodies[i]->AddGeometry();
        sensors[i] = bodies[i]->AddSensor();
        sensors[i]->lineVector = neMakeV3(0, -0.1f, 0);
        bodies[i]->UpdateBoundingInfo();
    }
    idle->Position().Set(0, 50, 0);
    awake->Position().Set(0, 100, 0);
    animated->transform.pos.Set(0, 150, 0);
    idle->BecomeIdle();
    for (TSensor* s : sensors) {
        s->detectDepth = 0.05f;
        s->detectBody = idle;
    }
    w->Step(0.01f, 1, nullptr);
    EXPECT_EQ(idle->Position().y, 50.0f);
    EXPECT_FLOAT_EQ(idle->aabbMax.y, 50.5f);  // bounds follow every active body
    EXPECT_EQ(idle->stackQueueArmed, 1);
    EXPECT_EQ(sensors[0]->detectDepth, 0.05f);  // not advanced: its sensors keep their hits
    EXPECT_EQ(sensors[1]->detectDepth, 0.0f);   // reset after the advance
    EXPECT_EQ(sensors[2]->detectDepth, 0.0f);   // animated bodies: reset in every sub-step
    EXPECT_EQ(sensors[2]->detectBody, nullptr);
}

// Three rounds each create 16 rigid bodies and one animated body, step 100 times, then free them
// all. Neither the world's allocator nor the global heap counter grows after creation, so bodies,
// their parts and steps all come from the pools that creation built. Destroying the world then
// returns every block taken through the allocator.
TEST(WorldStepLoop, AfterCreationNothingIsAllocatedPerBodyOrPerStep) {
    CountingAllocator alloc;
    WorldPtr w = MakeWorld(RaceLimits(), neMakeV3(0, -8, 0), &alloc);
    ASSERT_TRUE(w);
    const int afterCreation = alloc.allocs;
    ScriptedCallback cb;
    cb.force = neMakeV3(0, 9, 0);
    const long heapBefore = g_heapAllocations;
    for (int round = 0; round < 3; ++round) {
        TRigidBody* bodies[16];
        for (TRigidBody*& b : bodies) {
            b = w->CreateRigidBody(0);
            ASSERT_NE(b, nullptr);
            b->AddGeometry()->SetBoxSize(1, 2, 3);
            b->AddSensor();
            b->AddController(&cb, 0);
            b->UpdateBoundingInfo();
            b->UpdateMassAndInertia();
        }
        TAnimatedBody* a = w->CreateAnimatedBody();
        a->AddGeometry();
        for (int i = 0; i < 100; ++i) w->Step(0.024f, 4, nullptr);
        for (TRigidBody* b : bodies) w->FreeBody(b);
        w->FreeBody(a);
    }
    EXPECT_EQ(g_heapAllocations - heapBefore, 0);
    EXPECT_EQ(alloc.allocs, afterCreation);
    w.reset();
    EXPECT_EQ(alloc.frees, alloc.allocs);
}

// In mode 1 the result is this step's own time: 4 sub-steps of 10 ticks give 40 / 1000 = 0.04 s.
// The cleared entries are zeroed and count stays 0. All of the time lands in the integration slot,
// because the clock moves only while controllers run. The broad phase therefore reads 0.
TEST_F(WorldStepTimer, ModeOneReportsThisStepsTime) {
    WorldPtr w = MakeWorld(RaceLimits());
    ClockAdvancer advance;
    advance.ticksPerCall = 10;  // 10 ms in each sub-step
    w->CreateRigidBody(0)->AddController(&advance, 0);
    neStepTimes times{};
    times.mode = 1;
    // Filled with 5 so that a zero afterwards shows the step wrote it.
    for (float& f : times.cleared) f = 5.0f;
    w->Step(0.04f, 4, &times);
    EXPECT_NEAR(times.result, 0.04f, 1e-6f);
    EXPECT_EQ(times.cleared[8], 0.0f);
    EXPECT_EQ(times.count, 0);
    EXPECT_NEAR(w->timer->phaseSeconds[LapSlotIntegration], 0.04f, 1e-6f);  // the advance phase
    EXPECT_EQ(w->timer->phaseSeconds[LapSlotBroadPhase], 0.0f);
}

// The zero-initialised record uses the averaging mode. Steps of 10, 20 and 30 ticks sum to 0.06 s
// over 3 steps, giving a result of 0.02 s.
TEST_F(WorldStepTimer, OtherModesAverageTheAcceptedSteps) {
    WorldPtr w = MakeWorld(RaceLimits());
    ClockAdvancer advance;
    w->CreateRigidBody(0)->AddController(&advance, 0);
    neStepTimes times{};
    for (int64_t ms : {10, 20, 30}) {
        advance.ticksPerCall = ms;
        w->Step(0.01f, 1, &times);
    }
    EXPECT_NEAR(times.result, 0.02f, 1e-6f);
    EXPECT_EQ(times.count, 3);
    EXPECT_NEAR(times.runningSum, 0.06f, 1e-6f);

    // A step of 100 seconds or more is left out and leaves the result at 0.
    advance.ticksPerCall = 100000;
    w->Step(0.01f, 1, &times);
    EXPECT_EQ(times.result, 0.0f);
    EXPECT_EQ(times.count, 3);
}

// The counter drops 50 ticks during the step. The negative difference is reported as 0 rather than
// as a negative time.
TEST_F(WorldStepTimer, ACounterGoingBackwardsCountsAsNoTime) {
    WorldPtr w = MakeWorld(RaceLimits());
    ClockAdvancer advance;
    advance.ticksPerCall = -50;
    w->CreateRigidBody(0)->AddController(&advance, 0);
    neStepTimes times{};
    times.mode = 1;
    w->Step(0.01f, 1, &times);
    EXPECT_EQ(times.result, 0.0f);
}

// Calibrate reads the counter back to back. Because the scripted counter does not move, both the
// read overhead and the frequency shift come out as 0.
TEST_F(WorldStepTimer, CalibrationMeasuresTheReadOverheadAndFrequencyShift) {
    TPerformanceTimer* t = TPerformanceTimer::Create();
    t->Calibrate();
    EXPECT_EQ(t->overhead, 0);  // the scripted counter does not move between reads
    EXPECT_EQ(t->shift, 0);
    t->Start();
    g_ticks += 250;
    EXPECT_DOUBLE_EQ(t->Elapsed(), 0.25);
    // Elapsed restarts the interval at its own read, so a second call with no ticks in between
    // gives 0.
    EXPECT_DOUBLE_EQ(t->Elapsed(), 0.0);

    TPerformanceTimer::SetClock(ScriptedCounter, NoFrequency);
    t->Calibrate();
    t->Start();
    g_ticks += 250;
    EXPECT_EQ(t->Elapsed(), 0.0);  // no counter: every time is 0
    delete t;
}

// The lambda must convert to a plain function pointer, so it can capture nothing and counts into a
// static. Reads made while the world is created are allowed. A step with a null timing record must
// add none.
TEST_F(WorldStepTimer, WithoutATimingRecordTheClockIsNotRead) {
    static int reads;
    reads = 0;
    TPerformanceTimer::SetClock(
        [](int64_t* t) {
            ++reads;
            *t = 0;
            return true;
        },
        ScriptedFrequency);
    WorldPtr w = MakeWorld(RaceLimits());
    const int afterCreation = reads;
    w->CreateRigidBody(0);
    w->Step(0.024f, 4, nullptr);
    EXPECT_EQ(reads, afterCreation);
}

// The race step: the clocks, the steered wheels' rolling direction, and one
// frame of physics on a generated track.
#include "race_test_support.h"

#include <cmath>

using racetest::RaceFolder;

namespace {

TEST(RaceClock, HundredthsWrapWithoutCarryingAndSecondsIntoMinutes) {
    struct Case {
        RaceTime before;
        float step;
        RaceTime after;
    } cases[] = {
        {{0, 5, 99.0f}, 1.5f, {0, 6, 0}},  // the excess 0.5 is dropped
        {{0, 5, 50.0f}, 1.0f, {0, 5, 51.0f}}, {{2, 59, 99.5f}, 1.0f, {3, 0, 0}}, {{0, 0, 0}, 0, {0, 0, 0}},
        {{1, 10, 98.0f}, 2.0f, {1, 11, 0}},  // exactly 100 wraps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before.minutes << ":" << c.before.seconds << ":" << c.before.hundredths
                                        << " + " << c.step);
        RaceTime t = c.before;
        AdvanceRaceTime(&t, c.step);
        EXPECT_EQ(t.minutes, c.after.minutes);
        EXPECT_EQ(t.seconds, c.after.seconds);
        EXPECT_FLOAT_EQ(t.hundredths, c.after.hundredths);
    }
}

class RaceStepOnATrack : public RaceFolder {
protected:
    void SetUp() override {
        RaceFolder::SetUp();
        WriteTrack(1);
        ASSERT_TRUE(LoadRace(1));
    }
};

// The front wheels roll along the body's x axis turned by steer about its
// y axis: (cos s, 0, -sin s) for an upright car facing +x.
TEST_F(RaceStepOnATrack, FrontWheelsRollAlongTheSteeredDirection) {
    neM3 facingMinusZ;
    facingMinusZ.SetIdentity();
    facingMinusZ[0] = neMakeV3(0, 0, -1);
    facingMinusZ[2] = neMakeV3(1, 0, 0);
    struct Case {
        float steer;
        bool turned;
        neV3 expected;
    } cases[] = {
        {0.6f, false, neMakeV3(std::cos(0.6f), 0, -std::sin(0.6f))},
        {-0.3f, false, neMakeV3(std::cos(0.3f), 0, std::sin(0.3f))},
        {0, true, neMakeV3(0, 0, -1)},
        {0.6f, true, neMakeV3(-std::sin(0.6f), 0, -std::cos(0.6f))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.steer << (c.turned ? " facing -z" : " facing +x"));
        Car& car = g_cars[2];
        neM3 upright;
        upright.SetIdentity();
        car.body->SetRotation(c.turned ? facingMinusZ : upright);
        car.steer = c.steer;
        UpdateFrontWheelDirections();
        EXPECT_NEAR(car.frontWheelDir.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(car.frontWheelDir.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(car.frontWheelDir.z, c.expected.z, 1e-6f);
    }
}

// Each step advances the world by frame step x 0.024 s: a car lifted into
// the air falls with gravity 8 for ten times that long, give or take the
// one sub-step in which the body wakes and a little drag.
TEST_F(RaceStepOnATrack, EachStepAdvancesTheWorldByTheFrameTime) {
    g_raceStarting = false;  // the countdown's hold would keep every car still
    for (float step : {1.0f, 2.5f}) {
        SCOPED_TRACE(step);
        Car& car = g_cars[3];
        car.body->SetPos(car.body->GetPos() + neMakeV3(0, 100, 0));
        car.body->SetVelocity(neMakeV3(0, 0, 0));
        car.body->SetAngularMomentum(neMakeV3(0, 0, 0));
        g_frameStep = step;
        for (int frame = 0; frame < 10; ++frame) RaceStep();
        const float subStep = 8.0f * 0.024f * step / 4;
        EXPECT_NEAR(car.body->GetVelocity().y, -40 * subStep, 1.5f * subStep);
    }
}

TEST_F(RaceStepOnATrack, TheClocksRunOnlyWhileTheRaceIsOn) {
    g_frameStep = 2.0f;
    RaceStep();  // the countdown holds the cars: no time counts
    EXPECT_EQ(g_raceTime.hundredths, 0.0f);
    g_raceStarting = false;
    RaceStep();
    EXPECT_EQ(g_raceTime.hundredths, 2.0f);
    EXPECT_EQ(g_lapTime.hundredths, 2.0f);
    g_raceFinished = true;
    RaceStep();
    EXPECT_EQ(g_raceTime.hundredths, 2.0f);
}

TEST_F(RaceStepOnATrack, AFrameThatTookNoTimeMovesNothing) {
    Car& car = g_cars[3];
    car.body->SetVelocity(neMakeV3(3, 1, 2));
    const neV3 before = car.body->GetPos();
    g_frameStep = 0;
    RaceStep();
    const neV3 after = car.body->GetPos();
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.z, before.z);
    EXPECT_FALSE(std::isnan(car.body->GetVelocity().x));
}

TEST(RaceStepWithoutARace, DoesNothing) {
    ASSERT_EQ(g_simulator, nullptr);
    g_frameStep = 1.0f;
    RaceStep();
    EXPECT_EQ(g_cars[0].body, nullptr);
}

}  // namespace

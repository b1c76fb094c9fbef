// The vehicle model's dust feed: puffs are marked active as the dust time
// grows but never past the pool, the player's spent puffs are renewed at the
// (unplaced) emitters, a long time without dust resets the first fifty, and
// every sub-step leaves its car's velocity for the dust.
// Built with AddressSanitizer (in the race start test), so a mark past the
// pool fails.
#include "race_test_support.h"

#include "graphics/particles.h"

using racetest::RaceFolder;

namespace {

class DustFeed : public RaceFolder {
protected:
    void SetUp() override {
        RaceFolder::SetUp();
        world_ = CreateRaceSimulator();
        ASSERT_NE(world_, nullptr);
        car_ = &g_cars[0];
        *car_ = Car();
        car_->index = 0;
        car_->CreateBody(world_, neMakeV3(0, 100, 0));  // in the air: only the feed matters here
        // The feed's timers start over: a call without dust clears the dust
        // time and the spawn count, a call with dust the calm time.
        g_dustOn = false;
        Calls(1);
        g_dustOn = true;
        Calls(1);
        g_dustOn = false;
        for (DustPuff& puff : g_dustPuffs) puff = DustPuff();
    }
    void TearDown() override {
        neWorld::DestroyWorld(world_);
        *car_ = Car();
        g_dustOn = false;
        RaceFolder::TearDown();
    }
    void Calls(int count) {
        for (int i = 0; i < count; ++i) car_->ControllerStep(racetest::ControllerOf(car_->body));
    }
    neWorld* world_ = nullptr;
    Car* car_ = nullptr;
};

TEST_F(DustFeed, DustMarksPuffsActiveButNeverPastThePool) {
    g_frameStep = 5.0f;  // 0.05 s of dust per call
    g_dustOn = true;
    int activeBefore = 0;
    for (int call = 0; call < 200; ++call) {
        Calls(1);
        int active = 0;
        for (const DustPuff& puff : g_dustPuffs) active += puff.active;
        EXPECT_GE(active, activeBefore);
        activeBefore = active;
    }
    EXPECT_EQ(activeBefore, kDustPuffCount);  // 20 a second of dust, the whole pool after three
}

// A count that jumps past the pool (2.5 s of dust per call) still marks only
// the pool's puffs.
TEST_F(DustFeed, ACountBeyondThePoolMarksOnlyThePool) {
    g_frameStep = 250.0f;
    g_dustOn = true;
    Calls(3);
    for (const DustPuff& puff : g_dustPuffs) EXPECT_EQ(puff.active, 1);
}

TEST_F(DustFeed, ThePlayersSpentPuffsAreRenewedAndLongCalmResetsTheFirstFifty) {
    g_frameStep = 1.0f;
    g_dustOn = true;
    DustPuff& spentActive = g_dustPuffs[55];
    spentActive.active = 1;
    spentActive.life = -0.5f;
    DustPuff& spentIdle = g_dustPuffs[57];
    spentIdle.life = -1.0f;
    Calls(1);
    EXPECT_EQ(spentActive.life, 1.0f);
    EXPECT_EQ(spentActive.size, 1.0f);
    EXPECT_EQ(spentIdle.life, -1.0f);  // inactive: placed but not renewed
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(spentIdle.offsetY[k], 0.2f);
        EXPECT_EQ(spentIdle.offsetX[k], 0.0f);
    }

    // Fifteen seconds without dust reset the first fifty puffs, no others.
    g_dustOn = false;
    g_dustPuffs[3].active = 1;
    g_dustPuffs[3].life = 0.3f;
    g_dustPuffs[52].life = 0.3f;
    Calls(1499);
    EXPECT_EQ(g_dustPuffs[3].life, 0.3f);
    Calls(2);
    EXPECT_EQ(g_dustPuffs[3].active, 0);
    EXPECT_EQ(g_dustPuffs[3].life, 1.0f);
    EXPECT_GE(g_dustPuffs[3].velocity[0], -32.0f);
    EXPECT_LE(g_dustPuffs[3].velocity[0], 27.0f);
    EXPECT_EQ(g_dustPuffs[52].life, 0.3f);
}

// Every car's sub-step leaves its body's velocity and speed for the dust,
// whether or not it kicks up dust; the last car stepped stands.
TEST_F(DustFeed, EachSubStepLeavesItsBodysVelocityAndSpeedForTheDust) {
    Car& other = g_cars[1];
    other = Car();
    other.index = 1;
    ASSERT_TRUE(other.CreateBody(world_, neMakeV3(20, 100, 0)));
    car_->body->SetVelocity(neMakeV3(3, 4, 0));
    other.body->SetVelocity(neMakeV3(0, -6, 8));
    for (bool dust : {true, false}) {
        g_dustOn = dust;
        Calls(1);
        EXPECT_EQ(g_dustVelocity.x, 3.0f) << dust;
        EXPECT_EQ(g_dustVelocity.y, 4.0f);
        EXPECT_FLOAT_EQ(g_dustSpeed, 5.0f);
        other.ControllerStep(racetest::ControllerOf(other.body));
        EXPECT_EQ(g_dustVelocity.y, -6.0f);
        EXPECT_EQ(g_dustVelocity.z, 8.0f);
        EXPECT_FLOAT_EQ(g_dustSpeed, 10.0f);
    }
    other = Car();
}

}  // namespace

// What the player hears and sees of the own car, with effects on and the
// game's sounds playing through OpenAL: the engine loop on the throttle and
// the overrun loop off it, the gear sound at each shift, the waypoint chime
// at the car, the tyres growing louder as the rear wheels lose their grip,
// the dust they kick up and the brake lights.
#include "tests/support/sounding_ground.h"

#include <initializer_list>
#include <vector>

namespace {

using drivetest::SoundingGround;

class PlayerSounds : public SoundingGround {
protected:
    void SetUp() override {
        SoundingGround::SetUp();
        LayGround();
        car_ = &PlaceCar(0, 200, 2000);
        Drive(1.0f);  // settle on the wheels with nothing held
    }
    // Sets the car moving along its nose at `speed` (negative: backward).
    void Roll(float speed) { car_->body->SetVelocity(Nose(*car_) * speed); }
    Car* car_ = nullptr;
};

TEST_F(PlayerSounds, TheEngineLoopPlaysOnTheThrottleAndTheOverrunLoopOffIt) {
    for (bool effects : {true, false}) {
        SCOPED_TRACE(effects ? "effects on" : "effects off");
        TearDown();
        SetUp();
        g_soundOn = effects;
        g_sndEngine[0].Stop();  // as a race starts: nothing heard yet
        g_sndEnginePass.Stop();
        // The engine heard after each stretch of driving: true for the engine
        // loop, false for the overrun loop.
        const auto expect = [&](bool onThrottle, const char* what) {
            EXPECT_EQ(Playing(g_sndEngine[0]), effects && onThrottle) << what;
            EXPECT_EQ(Playing(g_sndEnginePass), effects && !onThrottle) << what;
        };
        Hold({PLAT_VK_UP});
        Drive(2);
        expect(true, "pulling away");
        Hold({});
        Drive(0.5f);
        expect(false, "coasting");
        Hold({PLAT_VK_UP});
        Drive(0.5f);
        expect(true, "back on the throttle");
        Hold({PLAT_VK_DOWN});
        Drive(0.2f);
        expect(false, "braking");
        ASSERT_TRUE(DriveUntil(30, [&] { return Speed(*car_) < 0.5f; }));
        Hold({});
        Drive(0.05f);  // released at a stop: reverse is armed
        Hold({PLAT_VK_DOWN});
        Drive(1);
        ASSERT_EQ(g_currentGear, -1);
        expect(true, "reversing");
        // The other cars' engines are the race start's to start, never the player's pedals.
        for (int i = 1; i < kCarCount; ++i) EXPECT_FALSE(Playing(g_sndEngine[i])) << i;
    }
}

TEST_F(PlayerSounds, EachShiftIsHeardOnceInTheFrameAfterTheGearChanged) {
    struct Heard {
        int gear;        // the gear the car is in
        int gearBefore;  // the gear of the frame before
    };
    std::vector<Heard> heard;
    Hold({PLAT_VK_UP});
    int gearBefore = g_currentGear;
    DriveUntil(30, [&] {
        // Stopped after every frame, so each new start shows.
        if (Playing(g_sndGear)) heard.push_back({g_currentGear, gearBefore});
        g_sndGear.Stop();
        gearBefore = g_currentGear;
        return g_previousGear == 5;
    });
    // Gears 1 to 5, each sounded one frame after it was taken.
    ASSERT_EQ(heard.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(heard[i].gear, i + 1);
        EXPECT_EQ(heard[i].gearBefore, i + 1) << "the gear was already taken the frame before";
    }
    // Effects off: the shifts happen silently.
    TearDown();
    SetUp();
    g_soundOn = false;
    Hold({PLAT_VK_UP});
    EXPECT_FALSE(DriveUntil(10, [&] { return Playing(g_sndGear); }));
    EXPECT_GT(g_currentGear, 2);
}

TEST_F(PlayerSounds, AShiftWhileTheGearSoundPlaysDoesNotStartItAgain) {
    Hold({PLAT_VK_UP});
    Drive(0.5f);
    const int quarter = Samples(g_sndGear) / 4;
    ASSERT_GT(quarter, 1000);
    for (bool alreadyPlaying : {true, false}) {
        SCOPED_TRACE(alreadyPlaying ? "already playing" : "silent");
        g_sndGear.Stop();
        if (alreadyPlaying) {
            g_sndGear.Play();
            SeekTo(g_sndGear, quarter);
        }
        g_previousGear = 1;
        g_currentGear = 2;  // a shift not yet heard
        car_->UpdatePlayer(1.0f);
        EXPECT_EQ(g_previousGear, 2) << "the shift counts as heard";
        ASSERT_TRUE(Playing(g_sndGear));
        if (alreadyPlaying) {
            EXPECT_GE(SampleOffset(g_sndGear), quarter) << "played on where it was";
        } else {
            EXPECT_LT(SampleOffset(g_sndGear), quarter) << "played from its start";
        }
    }
}

TEST_F(PlayerSounds, TheWaypointChimeSoundsAtTheCarWhenItReachesItsNextWaypoint) {
    const struct {
        bool effects;
        float distance;  // from the car to its next waypoint
        bool chime;
    } cases[] = {{true, 10, true}, {true, 40, false}, {false, 10, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "effects " << c.effects << ", " << c.distance << " away");
        g_soundOn = c.effects;
        g_sndWaypoint.Stop();
        const neV3 p = car_->body->GetPos();
        SetWaypoints({p + neMakeV3(c.distance, 0, 0)});
        car_->nextWaypoint = 0;
        Roll(3);
        car_->UpdatePlayer(1.0f);
        EXPECT_EQ(Playing(g_sndWaypoint), c.chime);
        if (!c.chime) continue;
        const neV3 at = SourceTriple(g_sndWaypoint, AL_POSITION), v = SourceTriple(g_sndWaypoint, AL_VELOCITY);
        EXPECT_LT(VecDistance(at, car_->body->GetPos()), 1e-3f);
        EXPECT_LT(VecDistance(v, car_->body->GetVelocity()), 1e-3f);
    }
}

TEST_F(PlayerSounds, TheTyresGetLouderWhileTheRearWheelsSlipAndQuieterOtherwise) {
    const struct {
        float grip;  // the rear wheels' grip from the last sub-step
        float speed;
        float step;    // the frame step
        float before;  // the tyre loop's gain before the frame
        float after;
    } cases[] = {
        {0.5f, 10, 1, 0.3f, 0.31f},      // slipping: louder by a hundredth per step
        {0.74f, 5.5f, 2, 0.3f, 0.32f},   // just slipping, a frame twice as long
        {0.75f, 10, 1, 0.3f, 0.2875f},   // gripping: quieter
        {0.5f, 5.3f, 1, 0.3f, 0.2875f},  // too slow to squeal
        {0.5f, 10, 1, 0.995f, 1.0f},     // never louder than full
        {0.9f, 10, 1, 0.005f, 0.0f},     // never below silence
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "grip " << c.grip << ", speed " << c.speed << ", gain " << c.before);
        Hold({});
        Roll(c.speed);
        car_->grip = c.grip;
        g_skidGain = c.before;
        car_->UpdatePlayer(c.step);
        EXPECT_NEAR(g_skidGain, c.after, 1e-5f);
        EXPECT_NEAR(SourceFloat(g_sndSkid, AL_GAIN), c.after, 1e-5f) << "the tyre loop's gain";
        EXPECT_LT(VecDistance(SourceTriple(g_sndSkid, AL_POSITION), car_->body->GetPos()), 1e-3f);
    }
    // Braking hard makes the tyres heard at once, by the speed braked from
    // (then, gripping, a little quieter).
    const struct {
        float speed;
        float after;
    } brakes[] = {{3, 0.4f - 0.0125f}, {20, 1.0f - 0.0125f}};
    for (const auto& b : brakes) {
        Hold({PLAT_VK_DOWN});
        Roll(b.speed);
        car_->grip = 1;
        g_skidGain = 0;
        car_->UpdatePlayer(1.0f);
        EXPECT_NEAR(SourceFloat(g_sndSkid, AL_GAIN), b.after, 1e-5f) << "braking at " << b.speed;
    }
}

TEST_F(PlayerSounds, AHardTurnAtSpeedIsHeardInTheTyresAndKicksUpDust) {
    Hold({PLAT_VK_UP});
    ASSERT_TRUE(DriveUntil(30, [&] { return Speed(*car_) > 15; }));
    // Straight on, the tyres stay quiet.
    Drive(1);
    EXPECT_EQ(SourceFloat(g_sndSkid, AL_GAIN), 0.0f);
    EXPECT_FALSE(g_dustOn);
    // Hard left on the throttle: the rear wheels slip.
    Hold({PLAT_VK_UP, PLAT_VK_LEFT});
    float loudest = 0;
    bool dust = false;
    DriveUntil(1, [&] {
        loudest = std::max(loudest, SourceFloat(g_sndSkid, AL_GAIN));
        dust = dust || g_dustOn;
        return false;
    });
    EXPECT_GT(loudest, 0.3f);
    EXPECT_TRUE(dust);
    // Straight again and off the throttle: the squeal fades away.
    Hold({});
    Drive(3);
    EXPECT_LT(SourceFloat(g_sndSkid, AL_GAIN), loudest);
}

TEST_F(PlayerSounds, DustFliesWhenTheRearWheelsLoseGripAndSettlesOffTheThrottle) {
    const struct {
        bool throttle;  // up arrow held at speed 10 (drive 0.98), else coasting (drive 0)
        float grip;
        bool dustBefore;
        bool dustAfter;
    } cases[] = {
        {false, 0.9f, true, false},  // off the throttle on grip: the dust settles
        {false, 0.4f, false, true},  // sliding: dust flies
        {true, 0.9f, true, true},    // on the throttle the dust keeps flying
        {true, 0.9f, false, false},  // ... or keeps settled
        {true, 0.45f, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "throttle " << c.throttle << ", grip " << c.grip);
        Hold(c.throttle ? std::initializer_list<int>{PLAT_VK_UP} : std::initializer_list<int>{});
        Roll(10);
        car_->grip = c.grip;
        g_dustOn = c.dustBefore;
        car_->UpdatePlayer(1.0f);
        EXPECT_EQ(g_dustOn, c.dustAfter);
    }
}

TEST_F(PlayerSounds, TheBrakeLightsGlowWhileTheBrakePushesAgainstRollingBack) {
    const struct {
        std::initializer_list<int> keys;
        float speed;  // along the nose; negative rolls backward
        bool reverseArmed;
        bool light;
    } cases[] = {
        {{PLAT_VK_DOWN}, 10, false, false},  // braking forward travel pulls backward
        {{PLAT_VK_DOWN}, -5, false, true},   // braking a car rolling back
        {{PLAT_VK_DOWN}, -12, true, true},   // in reverse, past its top speed
        {{PLAT_VK_DOWN}, -5, true, false},   // driving backward in reverse
        {{PLAT_VK_UP}, -5, false, false},   {{}, -5, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << ", reverse " << c.reverseArmed);
        Hold(c.keys);
        Roll(c.speed);
        car_->reverseArmed = c.reverseArmed;
        car_->UpdatePlayer(1.0f);
        EXPECT_EQ(car_->brakeLight, c.light) << "drive " << car_->drive;
    }
}

}  // namespace

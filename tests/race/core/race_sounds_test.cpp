// The race's sounds: the race start starts the four engines and the muted
// tyre loop only with effects on and switches from the menu music to a race
// music only with music on; the teardown stops the rain and asks for the
// menu music; StopRaceSounds quiets every race loop; a hard impact of the
// player's car sounds its band's crash, a computer car's none.
#include "race_test_support.h"

#include "game/frame_clock.h"
#include "game/game_sounds.h"
#include "game/screen_state.h"
#include "tests/audio/audio_fixtures.h"
#include "tools/basegen/sounds.h"

namespace {

class RaceSounds : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        EnterFolder();
        ASSERT_TRUE(basegen::WriteSounds("."));
        std::filesystem::create_directories("base/music");
        for (const char* name : {"menu", "1", "2", "3", "4"})
            ASSERT_TRUE(WriteOgg(std::string("base/music/") + name + ".ogg", 22050, 1, 2.0));
        ASSERT_TRUE(basegen::geo::WriteTrack(".", 1));
        LoadGameSounds();
        g_frameStep = 1.0f;
        g_gameScreen = ScreenRace;
    }
    void TearDown() override {
        UnloadRace();
        StopRaceSounds();
        ReleaseGameSounds();
        AudioTest::TearDown();
    }
    static bool RaceLoopsQuiet() {
        bool quiet = !g_sndSkid.IsPlaying() && !g_sndRain.IsPlaying() && !g_sndEnginePass.IsPlaying();
        for (const SoundSource& engine : g_sndEngine) quiet = quiet && !engine.IsPlaying();
        return quiet;
    }
};

TEST_F(RaceSounds, EffectsAndMusicStartOnlyWhenSwitchedOn) {
    struct Case {
        bool sound, music;
    } cases[] = {{true, false}, {false, true}, {false, false}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "effects " << c.sound << " music " << c.music);
        g_soundOn = c.sound;
        g_musicOn = c.music;
        g_menuMusic.Play();
        ASSERT_TRUE(LoadRace(1));
        for (const SoundSource& engine : g_sndEngine) EXPECT_EQ(engine.IsPlaying(), c.sound);
        EXPECT_EQ(g_sndSkid.IsPlaying(), c.sound);
        if (c.sound) {
            EXPECT_EQ(SourceFloat(g_sndSkid.sourceId, AL_GAIN), 0.0f);
        }
        EXPECT_EQ(g_menuMusic.wantPlaying, !c.music);  // music off: the menu music is not touched
        for (int i = 0; i < 4; ++i) EXPECT_EQ(g_raceMusic[i].wantPlaying, c.music && i == g_raceMusicIndex);

        StopRaceSounds();
        EXPECT_TRUE(RaceLoopsQuiet());
        g_sndRain.Play();
        g_menuMusicPending = false;
        g_gameScreen = ScreenMainMenu;
        UnloadRace();
        EXPECT_FALSE(g_sndRain.IsPlaying());
        EXPECT_EQ(g_menuMusicPending, c.music);
        for (const Sound& music : g_raceMusic) EXPECT_FALSE(music.wantPlaying);
        g_gameScreen = ScreenRace;
    }
}

TEST_F(RaceSounds, OnlyThePlayersImpactsSoundTheirBandsCrash) {
    g_soundOn = true;
    g_musicOn = false;
    ASSERT_TRUE(LoadRace(1));
    struct Case {
        int car;
        float momentum;
        int crash;  // the crash sound heard, -1 none
    } cases[] = {{0, 8, 0}, {0, 12, 1}, {0, 16, 2}, {0, 40, 3}, {0, 5, -1}, {2, 16, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "car " << c.car << " momentum " << c.momentum);
        for (SoundSource& crash : g_sndCrash) crash.Stop();
        Car& car = g_cars[c.car];
        car.body->SetPos(neMakeV3(0, 300, 0));
        car.body->SetAngularMomentum(neMakeV3(c.momentum, 0, 0));
        car.crashCooldown = car.impactCooldown = 2;
        car.ControllerStep(racetest::ControllerOf(car.body));
        for (int band = 0; band < 4; ++band) EXPECT_EQ(g_sndCrash[band].IsPlaying(), band == c.crash) << band;
    }
}

}  // namespace

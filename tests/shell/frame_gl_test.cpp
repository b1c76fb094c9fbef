// The frame function over a race on the flat field, in a GL window, with the
// game's sounds on OpenAL and the frame clock driven by the test: a race
// frame of 6.5 hundredths or more does not move the race, the menu music
// waits for a menu frame above 15 frames per second, a wet frame starts the
// rain loop only when it is silent and effects are on, the checkpoint marker
// hides at the finish and when the next waypoint lies beyond the list, the
// Space key puts a stuck car back on its wheels, a size message reaches the
// projection, and the frame in which the race ends starts the menu's slide-in.
#include "game/career.h"
#include "game/screen_state.h"
#include "graphics/rain.h"
#include "race/camera.h"
#include "race/race_scene.h"
#include "race/race_state.h"
#include "shell/frame.h"
#include "shell/game_main.h"
#include "shell/menus.h"
#include "shell/window.h"
#include "shell/window_proc.h"
#include "tests/audio/audio_files.h"
#include "tests/support/gl_window.h"
#include "tests/support/sounding_ground.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <filesystem>

namespace {

int64_t g_now;  // the frame clock, in ticks of PLAT_CLOCK_FREQUENCY
int64_t DrivenClock() { return g_now; }

class FrameOverARace : public drivetest::SoundingGround {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl_.ok());
        SoundingGround::SetUp();
        LayGround();
        car_ = &PlaceCar(0, 200, 2000);
        Drive(1.0f);  // settled on its wheels
        PlatSetClockHook(DrivenClock);
        g_now = 0;
        InitTimer();
        g_loading = false;
        g_windowWidth = 800;
        g_windowHeight = 600;
        g_gameScreen = ScreenRace;
        g_weather = 2;
        g_overlayTimer = 0;
    }
    void TearDown() override {
        PlatSetClockHook(nullptr);
        g_gameScreen = ScreenMainMenu;
        g_weather = 2;
        SoundingGround::TearDown();
    }
    // One frame that the clock times at `step` hundredths of a second, the
    // smoothed frame step already there.
    static void FrameOf(float step) {
        g_frameStep = step;
        g_now += int64_t(std::llround(double(step) * PLAT_CLOCK_FREQUENCY / 100.0));
        RenderFrame();
    }
    // Frame one of a new group of ten: the frame rate stays as set.
    static void FrameAtRate(float fps) {
        g_now = 0;
        InitTimer();
        g_fps = fps;
        FrameOf(1.0f);
        ASSERT_EQ(g_fps, fps);
    }
    testsupport::GlWindow gl_;
    Car* car_ = nullptr;
};

TEST_F(FrameOverARace, TheRaceStandsStillWhileTheFrameStepIs6Point5OrMore) {
    const struct {
        float step;
        bool moves;
    } cases[] = {{1.0f, true}, {6.4f, true}, {6.5f, false}, {7.0f, false}, {9.6f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame step " << c.step);
        car_->body->SetVelocity(neMakeV3(8, 0, 0));
        g_raceTime = RaceTime{};
        g_viewerPos = neMakeV3(0, 0, 0);
        const neV3 before = car_->body->GetPos();
        FrameOf(c.step);
        ASSERT_EQ(g_frameStep, c.step) << "the frame was timed at the step under test";
        EXPECT_EQ(g_raceTime.hundredths > 0, c.moves) << "the race clock";
        EXPECT_EQ(VecDistance(before, car_->body->GetPos()) > 0.01f, c.moves) << "the car";
        // The camera and the listener still follow the car.
        EXPECT_LT(VecDistance(g_viewerPos, ChaseListenerPose(car_->body->GetPos()).position), 1e-3f);
    }
}

TEST_F(FrameOverARace, TheMenuMusicWaitsForAMenuFrameAboveFifteenFramesASecond) {
    std::filesystem::create_directories("base/music");
    ASSERT_TRUE(WriteOgg("base/music/menu.ogg", 22050, 1, 1.0));
    ASSERT_TRUE(g_menuMusic.Open("base/music/menu.ogg", true, true));
    const auto playing = [] { return testsupport::SourcePlaying(g_menuMusic.sourceId); };
    g_gameScreen = ScreenMainMenu;
    const struct {
        float fps;
        bool music;    // music switched on
        bool pending;  // the music is asked for
        bool plays;
    } cases[] = {
        {15.0f, true, true, false},  {14.0f, true, true, false},  {15.1f, true, true, true},
        {60.0f, false, true, false}, {60.0f, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fps << " fps, music " << c.music << ", asked " << c.pending);
        g_menuMusic.Rewind();
        g_musicOn = c.music;
        g_menuMusicPending = c.pending;
        FrameAtRate(c.fps);
        EXPECT_EQ(playing(), c.plays);
        EXPECT_EQ(g_menuMusicPending, c.pending && !c.plays) << "an answered request is cleared";
    }
    // A slow menu keeps the request until the frame rate rises.
    g_menuMusic.Rewind();
    g_musicOn = true;
    g_menuMusicPending = true;
    FrameAtRate(10.0f);
    EXPECT_FALSE(playing());
    FrameAtRate(30.0f);
    EXPECT_TRUE(playing());
    g_musicOn = false;
}

TEST_F(FrameOverARace, AWetFrameStartsTheRainLoopOnlyWithEffectsOnAndOnlyWhenSilent) {
    const int quarter = Samples(g_sndRain) / 4;
    const struct {
        int weather;
        bool effects;
        bool alreadyPlaying;
        bool playing;
    } cases[] = {
        {1, true, false, true},
        {1, false, false, false},
        {1, true, true, true},
        {2, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "weather " << c.weather << ", effects " << c.effects << ", playing "
                                        << c.alreadyPlaying);
        g_sndRain.Stop();
        if (c.alreadyPlaying) {
            g_sndRain.Play();
            SeekTo(g_sndRain, quarter);
        }
        g_weather = c.weather;
        g_soundOn = c.effects;
        FrameOf(1.0f);
        EXPECT_EQ(Playing(g_sndRain), c.playing);
        if (c.alreadyPlaying) {
            EXPECT_GE(SampleOffset(g_sndRain), quarter) << "the loop plays on, not from its start";
        }
    }
}

TEST_F(FrameOverARace, TheCheckpointMarkerHidesAtTheFinishAndBeyondTheWaypointList) {
    // Three waypoints, and past the end of the list one that a longer track
    // left behind, where waypoint 1 stands.
    SetWaypoints({neMakeV3(300, 0, 2000), neMakeV3(400, 0, 2000), neMakeV3(500, 0, 2000), neMakeV3(400, 0, 2000)});
    g_waypointCount = 3;
    // Looking at waypoint 1 from 40 away, as the billboard faces the listener.
    const neV3 eye = neMakeV3(360, 0, 2000), at = neMakeV3(400, -4, 2000);
    g_viewerPos = eye;
    const auto markerShows = [&] {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(80, 800.0 / 600.0, 0.1, 8000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(eye.x, eye.y, eye.z, at.x, at.y, at.z, 0, 1, 0);
        DrawRaceCheckpointMarker();
        const testsupport::Pixel p = testsupport::ReadPixel(400, 300);
        return p.r > 150 && p.g > 150 && p.b < 50;  // the marker's yellow
    };
    const struct {
        int next;
        bool finished;
        bool shows;
    } cases[] = {
        {1, false, true},   {1, true, false},  {3, false, false},
        {-1, false, false}, {0, false, false},  // the marker stands at the next waypoint only, here behind the eye
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "next waypoint " << c.next << ", finished " << c.finished);
        car_->nextWaypoint = c.next;
        g_raceFinished = c.finished;
        EXPECT_EQ(markerShows(), c.shows);
    }
    g_raceFinished = false;
}

TEST_F(FrameOverARace, TheSpaceKeyPutsAStuckCarBackOnItsWheelsOnce) {
    neM3 onItsRoof;  // half a turn about x
    onItsRoof.SetIdentity();
    onItsRoof[1] = neMakeV3(0, -1, 0);
    onItsRoof[2] = neMakeV3(0, 0, -1);
    const struct {
        const char* what;
        float speed;
        int screen;
        bool starting, finished;
        float step;
        bool reset;
    } cases[] = {
        {"lying still", 0.1f, ScreenRace, false, false, 1, true},
        {"still rolling", 0.3f, ScreenRace, false, false, 1, false},
        {"during the countdown", 0, ScreenRace, true, false, 1, false},
        {"over the line", 0, ScreenRace, false, true, 1, false},
        {"in a frame too slow", 0, ScreenRace, false, false, 9.5f, false},
        {"under the pause menu", 0, ScreenPause, false, false, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        car_->body->SetRotation(onItsRoof);
        car_->body->SetVelocity(neMakeV3(c.speed, 0, 0));
        car_->drive = 0.5f;
        const neV3 before = car_->body->GetPos();
        g_gameScreen = c.screen;
        g_raceStarting = c.starting;
        g_raceFinished = c.finished;
        g_frameStep = c.step;
        g_hotkeyLatch = false;
        GameWindowProc(nullptr, PLAT_MSG_KEYDOWN, PLAT_VK_SPACE, 0);
        PollRaceHotkeys();
        const float up = car_->body->GetRotationM3()[1].y;  // the car's up axis, upward
        EXPECT_EQ(up > 0.99f, c.reset);
        EXPECT_NEAR(car_->body->GetPos().y - before.y, c.reset ? 2.0f : 0.0f, 1e-4f);
        EXPECT_EQ(car_->drive, c.reset ? 0.0f : 0.5f);
        // Held on, the key does nothing more: the car is lifted once.
        car_->body->SetRotation(onItsRoof);
        PollRaceHotkeys();
        EXPECT_LT(car_->body->GetRotationM3()[1].y, 0);
        GameWindowProc(nullptr, PLAT_MSG_KEYUP, PLAT_VK_SPACE, 0);
        PollRaceHotkeys();
    }
    g_raceStarting = g_raceFinished = false;
}

TEST_F(FrameOverARace, ASizeMessageReachesTheProjection) {
    const struct {
        int screen;
        int width, height;
        double fieldOfView;
    } cases[] = {{ScreenRace, 640, 480, 80}, {ScreenMainMenu, 1024, 768, 35}, {ScreenPause, 800, 500, 35}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        g_gameScreen = c.screen;
        EXPECT_EQ(GameWindowProc(gl_.window(), PLAT_MSG_SIZE, 0, intptr_t(c.width | (c.height << 16))), 0);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], c.width);
        EXPECT_EQ(viewport[3], c.height);
        GLfloat m[16];
        glGetFloatv(GL_PROJECTION_MATRIX, m);
        const double cot = 1.0 / std::tan(c.fieldOfView * M_PI / 360.0);
        EXPECT_NEAR(m[5], cot, 1e-4);
        EXPECT_NEAR(m[0], cot * c.height / c.width, 1e-4);
    }
}

TEST_F(FrameOverARace, TheFrameInWhichTheRaceEndsStartsTheMenusSlideIn) {
    const struct {
        const char* what;
        int screen;
        float overlay;  // seconds of the race-end overlay before the frame
        int screenAfter;
        bool slideStarts;
    } cases[] = {
        {"the race end's last frame", ScreenRace, 9.995f, ScreenMainMenu, true},
        {"a frame of the race end", ScreenRace, 5.0f, ScreenRace, false},
        {"a frame of the pause menu", ScreenPause, 5.0f, ScreenPause, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_gameScreen = c.screen;
        g_raceFinished = true;
        g_careerSession = false;
        g_overlayTimer = c.overlay;
        for (int i = 0; i < kMenuItemSlots; ++i) {
            g_menuSlideX[i] = 0;  // at rest
            g_menuItemHover[i] = true;
        }
        FrameOf(1.0f);
        ASSERT_EQ(g_gameScreen, c.screenAfter);
        // A started slide-in puts every item between 2500 and 701 to the
        // left, and the menu frame of the same frame eases it by 7%.
        for (int i = 0; i < kMenuItemSlots; ++i) {
            EXPECT_EQ(g_menuSlideX[i] < -600.0f, c.slideStarts) << "item " << i << " at " << g_menuSlideX[i];
            EXPECT_EQ(g_menuItemHover[i], !c.slideStarts) << "item " << i;
        }
    }
    g_raceFinished = false;
}

}  // namespace

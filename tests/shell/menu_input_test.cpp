// The menus through the real window procedure over the fake platform: every
// item of every screen clicked, the hover sound once per entry, the
// slide-in, the cursor's scaling and the options screen's re-created window.
#include "shell_test_support.h"

#include "audio/snd_local.h"
#include "game/audio_device.h"
#include "game/frame_clock.h"
#include "game/game_sounds.h"
#include "shell/menus.h"
#include "tests/audio/audio_files.h"

#include <AL/al.h>

#include <functional>
#include <set>
#include <string>

namespace {

// The calls the menu actions made into the race, as "load N", "unload",
// "stop sounds"; and whether the next load is accepted.
std::vector<std::string> g_raceCalls;
// SetUp resets this, so each click case starts with an empty record and a load that succeeds.
bool g_loadAccepted = true;

// Installed as g_loadRaceFunction: it logs "load N" and returns g_loadAccepted, which lets the
// refused cases make the load fail.
bool RecordLoad(int track) {
    g_raceCalls.push_back("load " + std::to_string(track));
    return g_loadAccepted;
}
// The unload and stop-sounds recorders let the pause-menu exits check both calls and their order.
void RecordUnload() { g_raceCalls.push_back("unload"); }
void RecordStopSounds() { g_raceCalls.push_back("stop sounds"); }

// The centre of an item rectangle in the menu space.
struct Point {
    int x, y;
};
// Left-column rows are 100 apart at x 125, with centres at y 92, 192, 292, 392 and 492 for rows 1
// to 5.
Point Left(int n) { return {125, 92 + 100 * (n - 1)}; }
// The five option rows sit at x 540. They are 50 apart, except for a gap of 100 between the third
// and the fourth (345 to 445).
Point Right(int n) {
    const int y[] = {245, 295, 345, 445, 495};
    return {540, y[n - 1]};
}
// Shop buttons are 65 apart, with centres from y 277 for button 1 to 537 for button 5.
Point ShopButton(int n) { return {352, 277 + 65 * (n - 1)}; }

// Which menu sound plays after an action. Having both at once fails WhatWasHeard.
enum Heard { Silence, Click, Hover };

// The cursor at the point (as the menu frame leaves it), then a mouse message.
void MoveTo(Point p) {
    // The menu frame normally writes the scaled cursor here. Setting it directly makes the
    // message's own zero parameters irrelevant.
    g_mouseX = p.x;
    g_mouseY = p.y;
    GameWindowProc(nullptr, PLAT_MSG_MOUSEMOVE, 0, 0);
}
void ClickAt(Point p) {
    g_mouseX = p.x;
    g_mouseY = p.y;
    GameWindowProc(nullptr, PLAT_MSG_LBUTTONDOWN, 0, 0);
}

class MenuInput : public FakeShellTest {
protected:
    void SetUp() override {
        FakeShellTest::SetUp();
        // A new device for every test and for every click case, since the table loop tears the
        // fixture down and sets it up again.
        OpenAudioDevice();
        g_soundBufferCache.clear();  // its buffers belonged to an earlier device
        // Long sounds, so that "playing" still holds when the test looks.
        WavSpec longSound;
        // 8000 frames a second for 60 seconds (480000 frames) of 8-bit sound, so a sound started
        // by an action is still playing when it is checked.
        longSound.rate = 8000;
        longSound.bits = 8;
        longSound.frames = 8000 * 60;
        ASSERT_TRUE(WriteWav("click.wav", longSound));
        ASSERT_TRUE(WriteWav("hover.wav", longSound));
        ASSERT_TRUE(WriteWav("music.wav", longSound));
        g_sndMenuClick.LoadWav("click.wav", false);
        g_sndMenuHover.LoadWav("hover.wav", false);
        ASSERT_TRUE(g_menuMusic.Open("music.wav", true, false));
        ASSERT_TRUE(g_raceMusic[1].Open("music.wav", true, false));
        // Race music slot 1 is loaded and selected, so Continue has music to resume.
        g_raceMusicIndex = 1;

        g_loadRaceFunction = RecordLoad;
        g_unloadRaceFunction = RecordUnload;
        g_stopRaceSoundsFunction = RecordStopSounds;
        g_raceCalls.clear();
        g_loadAccepted = true;

        // A known start: an 800 by 600 window, quick-race mode, career stage 4 (so a career race
        // loads track 4), options resolution 2, and only cars 0 to 2 open.
        g_soundOn = true;
        g_musicOn = true;
        g_windowWidth = 800;
        g_windowHeight = 600;
        g_careerMode = false;
        g_careerSession = false;
        g_quickRaceTrack = 1;
        g_playerCarModel = 0;
        g_careerStage = 4;
        g_careerTrack = 1;
        g_optionsResolution = 2;
        g_shopButtonPressed = false;
        for (int i = 0; i < kCarTypeSlots; ++i) g_carOpen[i] = i < 3;
        // No hover flags and every slide offset at rest (0), so SlideStarted stays false until an
        // action starts a slide-in.
        for (int i = 0; i < kMenuItemSlots; ++i) {
            g_menuItemHover[i] = false;
            g_menuSlideX[i] = 0;
        }
    }
    void TearDown() override {
        g_sndMenuClick.Release();
        g_sndMenuHover.Release();
        g_menuMusic.Release();
        g_raceMusic[1].Release();
        g_raceMusicIndex = 0;
        CloseAudioDevice();
        FakeShellTest::TearDown();
    }

    // Stops only the two menu sounds; any music a case started keeps its state.
    static void StopSounds() {
        g_sndMenuClick.Stop();
        g_sndMenuHover.Stop();
    }
    static Heard WhatWasHeard() {
        const bool click = g_sndMenuClick.IsPlaying(), hover = g_sndMenuHover.IsPlaying();
        EXPECT_FALSE(click && hover);
        return click ? Click : hover ? Hover : Silence;
    }
    // True only when every slot has been pushed left to between -2500 and -701, which is how a
    // freshly started slide-in looks. A slot at rest (0) fails it.
    static bool SlideStarted() {
        for (float x : g_menuSlideX) {
            if (x > -701 || x < -2500) return false;
        }
        return true;
    }
};

// One click on one screen and everything expected from it. given runs after the screen is set and
// before the click.
struct ClickCase {
    const char* name;
    int screen;
    Point point;
    std::function<void()> given;  // preconditions beyond the fixture's
    int screenAfter;
    std::vector<std::string> raceCalls;  // "load ?" stands for any quick-race track 1..9
    Heard heard;
    bool slideIn;
    std::function<void()> check;  // further facts after the click
};

TEST_F(MenuInput, EveryItemOfEveryScreenDoesWhatItSays) {
    const int Main = ScreenMainMenu, Quit = ScreenQuitConfirm, Career = ScreenCareer, Garage = ScreenGarage,
              Pause = ScreenPause, Options = ScreenOptions, Shop = ScreenShop, Info = ScreenInfo, Race = ScreenRace;
    const auto none = [] {};
    // quickRace(cars) checks for quick-race mode, a track from 1 to 9 and a car below cars: 3 for
    // the main menu and 6 for a restart.
    const auto quickRace = [](int cars) {
        return [cars] {
            EXPECT_FALSE(g_careerMode);
            EXPECT_FALSE(g_careerSession);
            EXPECT_GE(g_quickRaceTrack, 1);
            EXPECT_LE(g_quickRaceTrack, 9);
            EXPECT_GE(g_playerCarModel, 0);
            EXPECT_LT(g_playerCarModel, cars);
        };
    };
    // car sets the model before the click, and carIs checks it afterwards.
    const auto car = [](int model) { return [model] { g_playerCarModel = model; }; };
    const auto carIs = [](int model) { return [model] { EXPECT_EQ(g_playerCarModel, model); }; };
    // A running career race on the given track, driven with car 2.
    const auto careerSession = [](int track) {
        return [track] {
            g_careerSession = true;
            g_careerMode = true;
            g_careerTrack = track;
            g_playerCarModel = 2;
        };
    };

    // Career's hit box reaches x 249 and y 116 (the centre 92 plus 24), while y 67 misses. Option
    // rows play the hover sound rather than the click. Refused loads call load once but change
    // nothing, play nothing and start no slide.
    const ClickCase cases[] = {
        // clang-format off
        {"main: Career", Main, Left(1), none, Career, {}, Click, true, none},
        {"main: Quick race", Main, Left(2), none, Race, {"load ?"}, Click, true, quickRace(3)},
        {"main: Options shows the window's size", Main, Left(3), [] { g_windowWidth = 1024; }, Options, {}, Click,
         true, [] { EXPECT_EQ(g_optionsResolution, 3); }},
        {"main: Options at 640", Main, Left(3), [] { g_windowWidth = 640; }, Options, {}, Click, true,
         [] { EXPECT_EQ(g_optionsResolution, 1); }},
        {"main: Quit", Main, Left(4), none, Quit, {}, Click, true, none},
        {"main: the fifth row has no action", Main, Left(5), none, Main, {}, Silence, false, none},
        {"main: beside the items", Main, {300, 92}, none, Main, {}, Silence, false, none},
        {"main: one pixel above Career", Main, {125, 67}, none, Main, {}, Silence, false, none},
        {"main: Career's last pixel", Main, {249, 116}, none, Career, {}, Click, true, none},

        {"quit: Yes ends the program", Quit, Left(3), none, Quit, {}, Click, true,
         [] { EXPECT_TRUE(g_quitRequested); }},
        {"quit: No", Quit, Left(4), none, Main, {}, Click, true, [] { EXPECT_FALSE(g_quitRequested); }},
        {"quit: first row is empty", Quit, Left(1), none, Quit, {}, Silence, false, none},

        {"career: New game starts a new career", Career, Left(2), [] { g_careerStage = 9; }, Garage, {}, Click, true,
         [] {
             // New game puts the stage back to 1 and writes the 268-byte career file at once.
             EXPECT_EQ(g_careerStage, 1);
             EXPECT_EQ(ReadBytes("base/career.inf").size(), 268u);
         }},
        {"career: Continue game keeps the career", Career, Left(3), [] { g_careerStage = 9; }, Garage, {}, Click,
         true, [] { EXPECT_EQ(g_careerStage, 9); }},
        {"career: Back", Career, Left(4), none, Main, {}, Click, true, none},

        {"garage: the first row has no action", Garage, Left(1), none, Garage, {}, Silence, false, none},
        {"garage: Car >> to the next open car", Garage, Left(2), car(1), Garage, {}, Click, true, carIs(2)},
        {"garage: Car >> at the last open car", Garage, Left(2), car(2), Garage, {}, Click, true, carIs(2)},
        {"garage: Car >> never past the last type", Garage, Left(2),
         [] {
             // With every car type open and the player on model 11, Car >> must not move past it.
             for (bool& open : g_carOpen) open = true;
             g_playerCarModel = 11;
         },
         Garage, {}, Click, true, carIs(11)},
        {"garage: << car", Garage, Left(3), car(1), Garage, {}, Click, true, carIs(0)},
        {"garage: << car at the first car", Garage, Left(3), car(0), Garage, {}, Click, true, carIs(0)},
        {"garage: << car over a closed car", Garage, Left(3),
         [] {
             // Car 3 is closed, so << from 4 stays on 4 instead of skipping over it.
             g_carOpen[3] = false;
             g_carOpen[4] = true;
             g_playerCarModel = 4;
         },
         Garage, {}, Click, true, carIs(4)},
        {"garage: Race with an open car", Garage, Left(4), car(1), Race, {"load 4"}, Click, true,
         [] {
             // The career race loads the track for g_careerStage (4, from the fixture) and records
             // it as g_careerTrack.
             EXPECT_TRUE(g_careerMode);
             EXPECT_TRUE(g_careerSession);
             EXPECT_EQ(g_careerTrack, 4);
             EXPECT_EQ(g_playerCarModel, 1);
         }},
        {"garage: Race with a closed car does nothing", Garage, Left(4), car(5), Garage, {}, Silence, false,
         [] { EXPECT_FALSE(g_careerMode); }},
        {"garage: Back drops a closed car", Garage, Left(5), car(5), Career, {}, Click, true, carIs(0)},
        {"garage: Back keeps an open car", Garage, Left(5), car(2), Career, {}, Click, true, carIs(2)},

        {"pause: Continue plays the race music", Pause, Left(2), [] { g_raceMusic[1].Stop(); }, Race, {}, Click,
         true, [] { EXPECT_TRUE(g_raceMusic[1].wantPlaying); }},
        {"pause: Continue with music off", Pause, Left(2),
         [] {
             // With music off, Continue leaves the race music stopped.
             g_raceMusic[1].Stop();
             g_musicOn = false;
         },
         Race, {}, Click, true, [] { EXPECT_FALSE(g_raceMusic[1].wantPlaying); }},
        {"pause: Restart of a career race loads its track again", Pause, Left(3), careerSession(7), Race,
         {"load 7"}, Click, true,
         [] {
             // Restart keeps the career state and the car and loads the same track again.
             EXPECT_TRUE(g_careerMode);
             EXPECT_TRUE(g_careerSession);
             EXPECT_EQ(g_playerCarModel, 2);
         }},
        {"pause: Restart of a quick race picks a new track and car", Pause, Left(3), none, Race, {"load ?"}, Click,
         true, quickRace(6)},
        {"pause: Exit from a career race goes to the garage", Pause, Left(4), careerSession(7), Garage,
         {"unload", "stop sounds"}, Click, true,
         [] {
             // Leaving a career race ends career mode but keeps the car and the track for the
             // garage.
             EXPECT_FALSE(g_careerMode);
             EXPECT_FALSE(g_careerSession);
             EXPECT_EQ(g_playerCarModel, 2);
             EXPECT_EQ(g_careerTrack, 7);
         }},
        {"pause: Exit from a quick race goes to the main menu", Pause, Left(4),
         [] {
             // Leaving a quick race sets the car back to 0 and the career track back to 1.
             g_playerCarModel = 4;
             g_careerTrack = 6;
         },
         Main, {"unload", "stop sounds"}, Click, true,
         [] {
             EXPECT_EQ(g_playerCarModel, 0);
             EXPECT_EQ(g_careerTrack, 1);
         }},

        {"options: Accept asks for a new window of the chosen size", Options, Left(3),
         [] { g_optionsResolution = 1; }, Options, {}, Click, true,
         [] {
             // Accept with options index 1 sets 640 by 480 and requests a re-creation, while the
             // screen stays on Options.
             EXPECT_EQ(g_windowWidth, 640);
             EXPECT_EQ(g_windowHeight, 480);
             EXPECT_TRUE(g_recreateWindow);
         }},
        {"options: Back drops the resolution only", Options, Left(4),
         [] {
             // Back drops the resolution choice (the width stays 800) but keeps the colour depth
             // chosen on this screen.
             g_optionsResolution = 3;
             g_colorBits = 16;
         },
         Main, {}, Click, true,
         [] {
             EXPECT_EQ(g_windowWidth, 800);
             EXPECT_EQ(g_colorBits, 16);
             EXPECT_FALSE(g_recreateWindow);
         }},
        {"options: resolution cycles 3 to 1", Options, Right(1), [] { g_optionsResolution = 3; }, Options, {}, Hover,
         true, [] { EXPECT_EQ(g_optionsResolution, 1); }},
        {"options: resolution 1 to 2", Options, Right(1), [] { g_optionsResolution = 1; }, Options, {}, Hover, true,
         [] { EXPECT_EQ(g_optionsResolution, 2); }},
        {"options: colour 16 to 32", Options, Right(2), [] { g_colorBits = 16; }, Options, {}, Hover, true,
         [] { EXPECT_EQ(g_colorBits, 32); }},
        {"options: colour 32 to 16", Options, Right(2), [] { g_colorBits = 32; }, Options, {}, Hover, true,
         [] { EXPECT_EQ(g_colorBits, 16); }},
        {"options: another colour depth stays", Options, Right(2), [] { g_colorBits = 24; }, Options, {}, Hover, true,
         [] { EXPECT_EQ(g_colorBits, 24); }},
        {"options: depth 24 to 16", Options, Right(3), [] { g_depthBits = 24; }, Options, {}, Hover, true,
         [] { EXPECT_EQ(g_depthBits, 16); }},
        {"options: depth 16 to 24", Options, Right(3), [] { g_depthBits = 16; }, Options, {}, Hover, true,
         [] { EXPECT_EQ(g_depthBits, 24); }},
        {"options: sound off, silently", Options, Right(4), none, Options, {}, Silence, true,
         [] { EXPECT_FALSE(g_soundOn); }},
        {"options: music off stops the menu music", Options, Right(5), [] { g_menuMusic.Play(); }, Options, {},
         Silence, true,
         [] {
             // The music toggles make no sound; they stop or start the menu music.
             EXPECT_FALSE(g_musicOn);
             EXPECT_FALSE(g_menuMusic.wantPlaying);
         }},
        {"options: music on plays it", Options, Right(5), [] { g_musicOn = false; }, Options, {}, Silence, true,
         [] {
             EXPECT_TRUE(g_musicOn);
             EXPECT_TRUE(g_menuMusic.wantPlaying);
         }},

        {"shop: back to the garage", Shop, Left(3), none, Garage, {}, Click, true, none},
        {"shop: a button", Shop, ShopButton(3), none, Shop, {}, Click, true,
         [] { EXPECT_TRUE(g_shopButtonPressed); }},
        {"shop: the fifth button", Shop, ShopButton(5), none, Shop, {}, Click, true,
         [] { EXPECT_TRUE(g_shopButtonPressed); }},
        {"info: back to the main menu", Info, Left(3), none, Main, {}, Click, true, none},

        {"race: a click does nothing", Race, Left(2), none, Race, {}, Silence, false, none},

        {"refused quick race: the player stays on the main menu", Main, Left(2),
         [] {
             // The load is refused: nothing the action would set changes, the menu music plays on,
             // nothing is heard and no slide starts.
             g_loadAccepted = false;
             g_menuMusic.Play();
             g_quickRaceTrack = 5;
             g_playerCarModel = 1;
         },
         Main, {"load ?"}, Silence, false,
         [] {
             EXPECT_EQ(g_quickRaceTrack, 5);
             EXPECT_EQ(g_playerCarModel, 1);
             EXPECT_FALSE(g_careerMode);
             EXPECT_TRUE(g_menuMusic.wantPlaying);
         }},
        {"refused career race: the player stays in the garage", Garage, Left(4),
         [] {
             // The same for the garage: the career track and both career flags stay as they were.
             g_loadAccepted = false;
             g_careerTrack = 3;
         },
         Garage, {"load 4"}, Silence, false,
         [] {
             EXPECT_EQ(g_careerTrack, 3);
             EXPECT_FALSE(g_careerMode);
             EXPECT_FALSE(g_careerSession);
         }},
        {"refused restart: the paused race stays", Pause, Left(3),
         [] {
             // A refused restart keeps the paused screen with its track and car.
             g_loadAccepted = false;
             g_quickRaceTrack = 8;
             g_playerCarModel = 2;
         },
         Pause, {"load ?"}, Silence, false,
         [] {
             EXPECT_EQ(g_quickRaceTrack, 8);
             EXPECT_EQ(g_playerCarModel, 2);
         }},
        // clang-format on
    };

    // The first case uses the fixture's own setup. Each later case tears it down and sets it up
    // again, so no state carries over between cases.
    bool first = true;
    for (const ClickCase& c : cases) {
        if (!first) {  // every case from the fixture's start
            TearDown();
            SetUp();
        }
        first = false;
        g_gameScreen = c.screen;
        c.given();
        // Sounds started by given are stopped, so WhatWasHeard reports only the click's own sound.
        StopSounds();
        ClickAt(c.point);
        EXPECT_EQ(g_gameScreen, c.screenAfter) << c.name;
        // An assertion here, so a wrong count never reads past the end of g_raceCalls.
        ASSERT_EQ(g_raceCalls.size(), c.raceCalls.size()) << c.name;
        for (size_t i = 0; i < c.raceCalls.size(); ++i) {
            // "load ?" matches a "load " prefix followed by any track from 1 to 9.
            if (c.raceCalls[i] == "load ?") {
                EXPECT_EQ(g_raceCalls[i].rfind("load ", 0), 0u) << c.name;
                const int track = std::stoi(g_raceCalls[i].substr(5));
                EXPECT_TRUE(track >= 1 && track <= 9) << c.name << ": " << track;
            } else {
                EXPECT_EQ(g_raceCalls[i], c.raceCalls[i]) << c.name;
            }
        }
        EXPECT_EQ(WhatWasHeard(), c.heard) << c.name;
        EXPECT_EQ(SlideStarted(), c.slideIn) << c.name;
        {
            // Names the case in any failure raised inside check.
            SCOPED_TRACE(c.name);
            c.check();
        }
    }
}

// With sound off, a click still changes the screen, hovering still lights slot 3 for row 4, and
// the colour row still acts, yet nothing is heard.
TEST_F(MenuInput, WithSoundOffEveryActionHappensSilently) {
    g_soundOn = false;
    ClickAt(Left(1));
    EXPECT_EQ(g_gameScreen, ScreenCareer);
    MoveTo(Left(3));
    EXPECT_TRUE(g_menuItemHover[3]);
    g_gameScreen = ScreenOptions;
    ClickAt(Right(2));
    EXPECT_EQ(g_colorBits, 16);
    EXPECT_EQ(WhatWasHeard(), Silence);
}

TEST_F(MenuInput, TheHoverSoundPlaysOncePerEntryIntoAnItem) {
    const struct Step {
        const char* what;
        Point point;
        Heard heard;
        // The hover sound plays only on entering an item, not when moving within it. Leaving every
        // item clears the flags, and the empty fifth row still lights and sounds.
        std::vector<int> lit;  // slots set after the move
    } steps[] = {
        {"into Career", Left(1), Hover, {0}},
        {"within Career", {60, 100}, Silence, {0}},
        {"straight into Quick race", Left(2), Hover, {1}},
        {"out of every item", {600, 50}, Silence, {}},
        {"back into Quick race", Left(2), Hover, {1}},
        {"into the empty fifth row", Left(5), Hover, {4}},
    };
    for (const Step& s : steps) {
        StopSounds();
        MoveTo(s.point);
        EXPECT_EQ(WhatWasHeard(), s.heard) << s.what;
        for (int slot = 0; slot < kMenuItemSlots; ++slot) {
            const bool lit = std::find(s.lit.begin(), s.lit.end(), slot) != s.lit.end();
            EXPECT_EQ(g_menuItemHover[slot], lit) << s.what << ", slot " << slot;
        }
    }
}

// Items are tested in order and the test stops at the one hit: flags before it are cleared, while
// flags after it are left as they were.
TEST_F(MenuInput, TheHoverTestStopsAtTheItemHitAndLeavesLaterFlags) {
    // "Career" is tested first: the flags of the items after it stay.
    g_menuItemHover[1] = true;
    g_menuItemHover[3] = true;
    MoveTo(Left(1));
    EXPECT_TRUE(g_menuItemHover[0]);
    EXPECT_TRUE(g_menuItemHover[1]);
    EXPECT_TRUE(g_menuItemHover[3]);
    // "Quit" is tested after them: theirs are cleared, its own stays set.
    MoveTo(Left(4));
    EXPECT_FALSE(g_menuItemHover[0]);
    EXPECT_FALSE(g_menuItemHover[1]);
    EXPECT_TRUE(g_menuItemHover[3]);

    // The option rows never highlight; the mouse in a race touches no flag.
    g_gameScreen = ScreenOptions;
    for (bool& h : g_menuItemHover) h = false;
    StopSounds();
    MoveTo(Right(1));
    EXPECT_EQ(WhatWasHeard(), Silence);
    g_gameScreen = ScreenRace;
    MoveTo(Left(2));
    for (bool h : g_menuItemHover) EXPECT_FALSE(h);
}

TEST_F(MenuInput, QuickRacesTakeEveryTrackOneToNineAndTheirCarsFromTheirRanges) {
    std::set<int> tracks, cars, restartCars;
    // Each seed is reused for the restart, so both paths draw from the same sequence. 300 seeds
    // must reach every track from 1 to 9, cars 0 to 2 from the main menu and cars 0 to 5 on a
    // restart.
    for (unsigned seed = 0; seed < 300; ++seed) {
        g_gameScreen = ScreenMainMenu;
        std::srand(seed);
        ClickAt(Left(2));
        tracks.insert(g_quickRaceTrack);
        cars.insert(g_playerCarModel);
        g_gameScreen = ScreenPause;
        std::srand(seed);
        ClickAt(Left(3));
        tracks.insert(g_quickRaceTrack);
        restartCars.insert(g_playerCarModel);
    }
    EXPECT_EQ(tracks, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(cars, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(restartCars, (std::set<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(MenuInput, TheSlideEasesTowardRestAndStopsExactlyThere) {
    const struct {
        // The starting offset of every slot, the frame step, and the expected offset after one
        // update.
        float offset, frameStep, after;
    } cases[] = {
        {-1000, 1, -930},                        // 7% of the distance per hundredth of a second
        {-1000, 2, -860},   {-100, 0, -99.95f},  // at least 0.05 per frame
        {-0.5f, 1, -0.45f}, {-0.03f, 1, 0},      // would step past rest: stops at 0
        {0, 1, 0},          {25, 1, 0},          // never right of rest
    };
    // The step is 7% of the distance times the frame step, at least 0.05 and clamped at 0. -1000
    // at step 1 moves 70 to -930; at step 2 it moves 140. -100 at step 0 moves the minimum 0.05.
    // -0.5 would move 0.035, so it moves 0.05 instead. -0.03 would pass 0 and stops there. 25 is
    // pulled back to 0.
    for (const auto& c : cases) {
        for (float& x : g_menuSlideX) x = c.offset;
        g_frameStep = c.frameStep;
        UpdateMenuSlide();
        for (float x : g_menuSlideX) EXPECT_FLOAT_EQ(x, c.after) << c.offset << " at step " << c.frameStep;
    }

    // From a fresh slide-in at 60 frames a second every item rests within
    // one and a half seconds, never overshooting.
    g_menuItemHover[2] = true;
    StartMenuSlideIn();
    EXPECT_FALSE(g_menuItemHover[2]);
    EXPECT_TRUE(SlideStarted());
    // 1.67 hundredths is about one frame at 60 Hz, so 90 frames is 1.5 s. Each update must move a
    // slot right or leave it in place and never past 0. The cap of 1000 keeps a broken slide from
    // looping forever.
    g_frameStep = 1.67f;
    int frames = 0;
    bool atRest = false;
    while (!atRest && frames < 1000) {
        float before[kMenuItemSlots];
        std::copy(g_menuSlideX, g_menuSlideX + kMenuItemSlots, before);
        UpdateMenuSlide();
        ++frames;
        atRest = true;
        for (int i = 0; i < kMenuItemSlots; ++i) {
            EXPECT_GE(g_menuSlideX[i], before[i]);
            EXPECT_LE(g_menuSlideX[i], 0.0f);
            atRest = atRest && g_menuSlideX[i] == 0.0f;
        }
    }
    EXPECT_TRUE(atRest);
    EXPECT_LE(frames, 90);
    // Restored, since g_frameStep outlives the test.
    g_frameStep = 0;
}

TEST_F(MenuInput, TheCursorIsScaledFromTheWindowIntoTheMenuSpace) {
    const struct {
        // Index 0 maps a 640 by 480 window onto the 800 by 600 menu space (factor 1.25), 1 leaves
        // 800 by 600 as it is, and 2 maps 1024 by 768 (factor 0.78125). Results truncate, so 639 *
        // 1.25 = 798.75 becomes 798.
        int resolution, x, y, menuX, menuY;
    } cases[] = {
        {0, 320, 240, 400, 300},  {0, 639, 479, 798, 598}, {0, 3, 3, 3, 3},  // 3.75 truncates to 3
        {1, 320, 240, 320, 240},  {1, 799, 599, 799, 599}, {2, 512, 384, 400, 300},
        {2, 1023, 767, 799, 599}, {2, 3, 3, 2, 2},  // 2.34 truncates to 2
    };
    for (const auto& c : cases) {
        g_resolutionIndex = c.resolution;
        // The fake cursor is in window pixels, and UpdateMenuCursor writes the scaled values into
        // g_mouseX and g_mouseY.
        PlatFakeSetCursor(c.x, c.y);
        UpdateMenuCursor();
        EXPECT_EQ(g_mouseX, c.menuX) << c.resolution << ": " << c.x;
        EXPECT_EQ(g_mouseY, c.menuY) << c.resolution << ": " << c.y;
    }
    // Restored to the identity mapping for later tests.
    g_resolutionIndex = 1;
}

// The options screen's Accept through the message loop: the window is made
// again at the chosen size, which is what menu.inf keeps.
using MenuLoop = FakeShellTest;

TEST_F(MenuLoop, AcceptReCreatesTheWindowAtTheChosenSize) {
    // Stored index 1 (800 by 600) makes Options open at 2. Two Right(1) clicks step it 2 to 3 to
    // 1, and Accept asks for 640 by 480.
    WriteBytes("base/menu.inf", IntBytes({1, 32, 24, 1, 1, 0}));
    int frames = 0, width = 0, height = 0;
    // Static so that the capture-free lambda given to g_frameFunction can call it. It captures
    // this test's locals by reference, so it is cleared once GameMain returns.
    static std::function<bool()> onFrame;
    onFrame = [&] {
        ++frames;
        if (frames == 1) {
            g_gameScreen = ScreenMainMenu;
            ClickAt(Left(3));   // Options
            ClickAt(Right(1));  // 800x600 becomes 1024x768
            ClickAt(Right(1));  // and then 640x480
            ClickAt(Left(3));   // Accept
        } else {
            PlatGetClientSize(g_hWnd, &width, &height);
        }
        return true;
    };
    g_frameFunction = [] { return onFrame(); };
    PlatFakePushIdle(2);
    PlatFakePushMessage(PLAT_MSG_CLOSE);
    EXPECT_EQ(GameMain(), 0);
    onFrame = nullptr;
    // Frame 2 runs in the re-created window. On exit, index 0 is stored for 640 by 480, with the
    // colour and depth unchanged.
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(ReadBytes("base/menu.inf"), IntBytes({0, 32, 24, 1, 1, 0}));
}

}  // namespace

// The program's life over the fake platform: idle turns and message turns,
// the race hotkeys and their latch, window re-creation and the exit sequence.
#include "shell_test_support.h"
#include "tests/support/openal_probe.h"

#include "game/audio_device.h"
#include "game/game_sounds.h"
#include "shell/frame.h"
#include "tests/audio/audio_files.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <string>

namespace {

// The number of frames since SetUp. CountingFrame passes this 1-based count to g_onFrame.
int g_frames = 0;
// Reset to null in SetUp and TearDown, so a lambda that captured one test's locals is never called
// by a later test.
std::function<bool(int)> g_onFrame;  // frame number (1-based) -> go on

// Stands in as the game's frame function: it counts each call and returns g_onFrame's answer, or
// true (go on) when no hook is set.
bool CountingFrame() {
    ++g_frames;
    return g_onFrame ? g_onFrame(g_frames) : true;
}

class GameLoop : public FakeShellTest {
protected:
    // After the shared fake-platform setup, installs CountingFrame with the count at zero and no
    // hook.
    void SetUp() override {
        FakeShellTest::SetUp();
        g_frames = 0;
        g_onFrame = nullptr;
        g_frameFunction = CountingFrame;
    }
    void TearDown() override {
        g_onFrame = nullptr;
        FakeShellTest::TearDown();
    }
    // Counts how often one call name appears in the fake platform's call log. A single
    // re-creation, for example, leaves two "CreateWindow" entries.
    static int Count(const std::string& call) {
        int n = 0;
        for (const std::string& c : PlatFakeCalls()) n += c == call;
        return n;
    }
};

// Only message turns run here: C goes down during a race, three mouse moves carry x 10 in the low
// and y 20 in the high 16 bits of lParam, and then the window closes. No frame is drawn and
// nothing is swapped. Camera mode stays 0 even though C is held in a race, so hotkeys are not
// polled on a turn that handled a message.
TEST_F(GameLoop, ATurnThatHandledAMessageDrawsSwapsAndPollsNothing) {
    g_gameScreen = ScreenRace;
    PlatFakePushMessage(PLAT_MSG_KEYDOWN, 'C');
    for (int i = 0; i < 3; ++i) PlatFakePushMessage(PLAT_MSG_MOUSEMOVE, 0, 10 | (20 << 16));
    PlatFakePushMessage(PLAT_MSG_CLOSE);
    EXPECT_EQ(GameMain(), 0);
    EXPECT_TRUE(g_keys['C']);
    EXPECT_EQ(g_frames, 0);
    EXPECT_EQ(PlatFakeSwapCount(), 0);
    EXPECT_EQ(g_cameraMode, 0);
}

// Two active idle turns each draw and swap. After the minimise (lParam 1), three idle turns swap
// without drawing. After the restore, one more frame runs. That gives 3 frames and 2 + 3 + 1 = 6
// swaps, and the hotkeys are still polled while inactive.
TEST_F(GameLoop, AnInactiveWindowSwapsAndPollsHotkeysWithoutFrames) {
    g_gameScreen = ScreenRace;
    PlatFakePushIdle(2);
    PlatFakePushMessage(PLAT_MSG_ACTIVATE, 0, 1);  // minimised
    PlatFakePushMessage(PLAT_MSG_KEYDOWN, 'C');
    PlatFakePushIdle(3);
    PlatFakePushMessage(PLAT_MSG_ACTIVATE, 1, 0);  // restored
    PlatFakePushIdle(1);
    PlatFakePushMessage(PLAT_MSG_CLOSE);
    EXPECT_EQ(GameMain(), 0);
    EXPECT_EQ(g_frames, 3);
    EXPECT_EQ(PlatFakeSwapCount(), 6);
    EXPECT_EQ(g_cameraMode, 1);  // C held over four idle turns acts once
}

// The hook asks to quit during frame 2. That frame runs but is not swapped, so only frame 1's swap
// counts and the other eight idle turns never run. The exit still writes both the settings and the
// career file.
TEST_F(GameLoop, QuitYesDrawsTheNextFrameWithoutSwappingThenExits) {
    g_onFrame = [](int frame) {
        if (frame == 2) g_quitRequested = true;
        return true;
    };
    PlatFakePushIdle(10);
    EXPECT_EQ(GameMain(), 0);
    EXPECT_EQ(g_frames, 2);
    EXPECT_EQ(PlatFakeSwapCount(), 1);
    EXPECT_TRUE(FileExists("base/menu.inf"));
    EXPECT_TRUE(FileExists("base/career.inf"));
}

// Frame 1 returns false, which ends the program at once with code 0 and no swap after it.
TEST_F(GameLoop, AFrameThatSaysStopEndsTheProgramWithoutASwap) {
    g_onFrame = [](int) { return false; };
    PlatFakePushIdle(10);
    EXPECT_EQ(GameMain(), 0);
    EXPECT_EQ(g_frames, 1);
    EXPECT_EQ(PlatFakeSwapCount(), 0);
}

// Six ints (24 bytes) are stored first, so that the exit sequence writes them back unchanged.
TEST_F(GameLoop, ClosingRunsTheExitSequenceInOrder) {
    WriteBytes("base/menu.inf", IntBytes({0, 16, 16, 0, 1, 3}));
    // What has happened by the time the window is destroyed.
    bool audioClosed = false, menuWritten = false, careerWritten = false;
    std::vector<std::string> callsBeforeDestroy;
    // The observer runs on every fake-platform call, but only DestroyWindow matters. At that
    // moment audio must already be closed and both files written at their full sizes of 24 and 268
    // bytes.
    PlatFakeSetCallObserver([&](const std::string& call) {
        if (call != "DestroyWindow") return;
        audioClosed = alcGetCurrentContext() == nullptr;
        menuWritten = ReadBytes("base/menu.inf").size() == 24;
        careerWritten = ReadBytes("base/career.inf").size() == 268;
        callsBeforeDestroy = PlatFakeCalls();
    });
    PlatFakePushIdle(1);
    PlatFakePushMessage(PLAT_MSG_CLOSE);
    EXPECT_EQ(GameMain(), 0);
    EXPECT_TRUE(audioClosed);
    EXPECT_TRUE(menuWritten);
    EXPECT_TRUE(careerWritten);
    // The last recorded call must be preceded by ReleaseCurrent and then DeleteContext, in that
    // order.
    ASSERT_GE(callsBeforeDestroy.size(), 3u);
    EXPECT_EQ(callsBeforeDestroy[callsBeforeDestroy.size() - 3], "ReleaseCurrent");
    EXPECT_EQ(callsBeforeDestroy[callsBeforeDestroy.size() - 2], "DeleteContext");
    // The settings come back byte for byte, no box was shown, and the window handle is cleared.
    EXPECT_EQ(ReadBytes("base/menu.inf"), IntBytes({0, 16, 16, 0, 1, 3}));
    EXPECT_TRUE(PlatFakeBoxes().empty());
    EXPECT_EQ(g_hWnd, nullptr);
}

TEST_F(GameLoop, TheWindowIsMadeFromTheStoredSettings) {
    // The settings fields as this test reads them: resolution index 0 gives 640 by 480, then 16
    // colour bits, 16 depth bits and 1 for full screen.
    WriteBytes("base/menu.inf", IntBytes({0, 16, 16, 1, 1, 0}));
    PlatWindow* seen = nullptr;
    int width = 0, height = 0;
    PlatPixelFormat format;
    bool fullscreen = false;
    // Everything is read from inside frame 1, while the window exists, and then the program is
    // stopped.
    g_onFrame = [&](int) {
        seen = g_hWnd;
        PlatGetClientSize(g_hWnd, &width, &height);
        format = PlatFakeWindowFormat(g_hWnd);
        fullscreen = PlatFakeWindowFullscreen(g_hWnd);
        return false;
    };
    PlatFakePushIdle(1);
    GameMain();
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_TRUE(fullscreen);
    EXPECT_EQ(format.colorBits, 16);
    EXPECT_EQ(format.depthBits, 16);
    EXPECT_EQ(format.stencilBits, 1);
    EXPECT_TRUE(format.doubleBuffer);
}

// Frame 1 acts like the options screen's Accept, asking for 1024 by 768 at 16 bits with a
// re-creation request. Frame 2 runs in the new window and records its size and loading state.
TEST_F(GameLoop, ReCreationDestroysCreatesAndStoresTheNewResolution) {
    WriteBytes("base/menu.inf", IntBytes({0, 32, 24, 1, 1, 0}));
    int width = 0, height = 0;
    bool loadingAfter = false;
    float loadingTimerAfter = -1;
    g_onFrame = [&](int frame) {
        if (frame == 1) {
            g_loading = false;  // the first loading sequence has ended
            g_loadingTimer = 8.5f;
            g_windowWidth = 1024;
            g_windowHeight = 768;
            g_colorBits = 16;
            g_recreateWindow = true;
        } else {
            PlatGetClientSize(g_hWnd, &width, &height);
            loadingAfter = g_loading;
            loadingTimerAfter = g_loadingTimer;
        }
        return true;
    };
    PlatFakePushIdle(2);
    PlatFakePushMessage(PLAT_MSG_CLOSE);
    EXPECT_EQ(GameMain(), 0);
    // The request is used up, and the index for 1024 by 768 becomes 2. Loading starts over with
    // its timer at 0 instead of the 8.5 set before.
    EXPECT_FALSE(g_recreateWindow);
    EXPECT_EQ(g_resolutionIndex, 2);
    EXPECT_TRUE(loadingAfter);  // the new window loads everything again
    EXPECT_EQ(loadingTimerAfter, 0.0f);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    // There are two creations (the first window and its replacement) and two destructions (at
    // re-creation and at exit). A creation must come after the first destruction.
    EXPECT_EQ(Count("CreateWindow"), 2);
    EXPECT_EQ(Count("DestroyWindow"), 2);
    const auto& calls = PlatFakeCalls();
    auto firstDestroy = std::find(calls.begin(), calls.end(), "DestroyWindow");
    EXPECT_NE(std::find(firstDestroy, calls.end(), "CreateWindow"), calls.end());
    // On exit the stored settings hold index 2 and 16 colour bits in place of 0 and 32. The depth
    // of 24 and the remaining fields stay.
    EXPECT_EQ(ReadBytes("base/menu.inf"), IntBytes({2, 16, 24, 1, 1, 0}));
}

// Every frame asks for a re-creation and makes the fake's window creation fail. The loop ends
// after frame 1 with code 0.
TEST_F(GameLoop, AFailedReCreationKeepsTheCareerButNotTheSettings) {
    g_onFrame = [](int) {
        g_careerPoints = 77;
        g_windowWidth = 640;
        g_windowHeight = 480;
        g_recreateWindow = true;
        PlatFakeFail(PlatFakeStep::CreateWindow);
        return true;
    };
    PlatFakePushIdle(3);
    EXPECT_EQ(GameMain(), 0);
    EXPECT_EQ(g_frames, 1);
    // After a failed re-creation the settings are not saved but the career is, with the 77 points
    // at byte 260 of its 268 bytes. A box names the failure and the audio context is gone.
    EXPECT_FALSE(FileExists("base/menu.inf"));
    std::vector<unsigned char> career = ReadBytes("base/career.inf");
    ASSERT_EQ(career.size(), 268u);
    EXPECT_EQ(career[260], 77);
    ASSERT_FALSE(PlatFakeBoxes().empty());
    EXPECT_EQ(PlatFakeBoxes().back().text, "Window Creation Error.");
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
}

// Window creation fails before any frame: the program returns 0, runs no frame and writes no file.
TEST_F(GameLoop, NoWindowAtStartUpEndsWithZeroAndSavesNothing) {
    PlatFakeFail(PlatFakeStep::CreateWindow);
    PlatFakePushIdle(3);
    EXPECT_EQ(GameMain(), 0);
    EXPECT_EQ(g_frames, 0);
    EXPECT_FALSE(FileExists("base/menu.inf"));
    EXPECT_FALSE(FileExists("base/career.inf"));
}

// A folder without base/: the game says what is missing and where it
// looked, before it opens the audio device or asks about full screen.
TEST_F(GameLoop, WithoutBaseTheGameSaysWhereItLookedAndEndsBeforeAnythingElse) {
    // base/ is removed, and the current folder is the one the message must name. Full screen is
    // on, yet the call log must stay empty and no audio context may exist.
    std::filesystem::remove_all("base");
    const std::string here = std::filesystem::current_path().string();
    g_fullscreen = true;
    // This path returns 1, unlike the window failures above, which return 0.
    EXPECT_EQ(GameMain(), 1);
    ASSERT_EQ(PlatFakeBoxes().size(), 1u);
    const std::string text = PlatFakeBoxes()[0].text;
    EXPECT_EQ(text, "The game's content folder \"base\" was not found in\n" + here +
                        "\nwhere the game looks for it.\nStart the game from the folder that holds base/.");
    EXPECT_EQ(PlatFakeBoxes()[0].caption, "ERROR");
    EXPECT_TRUE(PlatFakeCalls().empty());  // no display mode, no window
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    // The game must not create base/ itself.
    EXPECT_FALSE(FileExists("base"));
}

// Settings and career that cannot be written at exit are shown in one box
// over the window, before it goes, and the game still ends as usual.
TEST_F(GameLoop, FilesThatCannotBeSavedAtExitAreShownInABox) {
    // Each frame removes base/, so both writes at exit fail with "No such file or directory".
    g_onFrame = [](int) {
        std::filesystem::remove_all("base");
        return true;
    };
    size_t boxesBeforeDestroy = 0;
    // Records how many boxes are up when DestroyWindow is called: the single box must already be
    // shown by then.
    PlatFakeSetCallObserver([&](const std::string& call) {
        if (call == "DestroyWindow") boxesBeforeDestroy = PlatFakeBoxes().size();
    });
    PlatFakePushIdle(1);
    PlatFakePushMessage(PLAT_MSG_CLOSE);
    // Google Test's internal capture of stderr, so the same text can be checked there too.
    testing::internal::CaptureStderr();
    EXPECT_EQ(GameMain(), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    // Both failures are joined by one newline into a single box with the caption "Error".
    const std::string text =
        "Cannot write base/menu.inf: No such file or directory\n"
        "Cannot write base/career.inf: No such file or directory";
    ASSERT_EQ(PlatFakeBoxes().size(), 1u);
    EXPECT_EQ(PlatFakeBoxes()[0].text, text);
    EXPECT_EQ(PlatFakeBoxes()[0].caption, "Error");
    EXPECT_EQ(boxesBeforeDestroy, 1u);
    EXPECT_NE(err.find(text), std::string::npos) << err;
}

// Without an audio device the game ends with -1 after a box that says so
// (its text on stderr too).
TEST_F(GameLoop, WithoutAnAudioDeviceABoxSaysSoAndTheGameEnds) {
    // The threadsafe style runs the death-test body in a newly started copy of the test binary, so
    // the environment change and the box hook stay out of this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit code 255 is the -1 return seen through an 8-bit exit status. In the pattern, "\\["
    // matches the literal bracket of the hook's line.
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
            PlatSetMessageBoxHook([](const char* text, const char* caption, uint32_t) {
                // Replaces the real box: it prints the caption and text to stderr, where
                // EXPECT_EXIT's pattern can match them, and answers OK.
                std::fprintf(stderr, "[box %s: %s]\n", caption, text);
                return int(PLAT_IDOK);
            });
            GameMain();
        },
        testing::ExitedWithCode(255),
        "Error: Tarnvelo needs an audio device to run, and no audio device could be opened.\n"
        "\\[box Error: Tarnvelo needs an audio device");
}

// The virtual-key code a letter of the tests stands for: 'E' for Esc, '_' for
// Space, any other letter for its own key.
unsigned char KeyCode(char key) {
    // Esc and Space have no letter, so 'E' and '_' stand for them, which means the letter E itself
    // cannot be tested. The code is cut to one byte so it can index g_keys.
    const uintptr_t vk = key == 'E'   ? uintptr_t(PLAT_VK_ESCAPE)
                         : key == '_' ? uintptr_t(PLAT_VK_SPACE)
                                      : uintptr_t(key);
    return static_cast<unsigned char>(vk);
}

// One idle turn of the hotkeys: the keys held and the race's state.
struct Turn {
    const char* keys;  // held keys; 'E' stands for Esc, '_' for Space
    // The g_gameScreen value before the turn. starting and finished are the countdown and finish
    // flags set for it.
    int screen;
    bool starting;
    bool finished;
    int cameraMode;  // expected after the turn
    // The expected FPS display state and screen after the turn.
    bool showFps;
    int screenAfter;
};

// Each scenario starts with no latch, camera mode 0 and FPS off. Each turn replaces the held keys
// wholesale, sets the race state, polls once and checks the three results, naming the scenario and
// turn on failure.
void RunTurns(const char* name, const std::vector<Turn>& turns) {
    g_hotkeyLatch = false;
    g_cameraMode = 0;
    g_showFps = false;
    int i = 0;
    for (const Turn& t : turns) {
        std::memset(g_keys, 0, sizeof g_keys);
        for (const char* k = t.keys; *k; ++k) g_keys[KeyCode(*k)] = true;
        g_gameScreen = t.screen;
        g_raceStarting = t.starting;
        g_raceFinished = t.finished;
        PollRaceHotkeys();
        EXPECT_EQ(g_cameraMode, t.cameraMode) << name << ", turn " << i;
        EXPECT_EQ(g_showFps, t.showFps) << name << ", turn " << i;
        EXPECT_EQ(g_gameScreen, t.screenAfter) << name << ", turn " << i;
        ++i;
    }
}

TEST_F(GameLoop, RaceHotkeysActOncePerPressThroughTheLatch) {
    // These tables show that C toggles camera mode and F toggles the FPS display, with C winning
    // when both are held. A key that acts sets the latch, and while any latch key stays held no
    // other hotkey acts; a turn with no keys clears it. In the countdown F and Space have no
    // effect and Space sets no latch.
    const int R = ScreenRace, P = ScreenPause, M = ScreenMainMenu;
    RunTurns("C held acts once; released and pressed again acts again", {{"C", R, false, false, 1, false, R},
                                                                         {"C", R, false, false, 1, false, R},
                                                                         {"", R, false, false, 1, false, R},
                                                                         {"C", R, false, false, 0, false, R}});
    RunTurns("C and F in one turn act as C", {{"CF", R, false, false, 1, false, R}});
    RunTurns("R held after F blocks C", {{"F", R, false, false, 0, true, R},
                                         {"R", R, false, false, 0, true, R},
                                         {"RC", R, false, false, 0, true, R},
                                         {"", R, false, false, 0, true, R},
                                         {"C", R, false, false, 1, true, R}});
    RunTurns("R alone does not block a first C",
             {{"R", R, false, false, 0, false, R}, {"RC", R, false, false, 1, false, R}});
    RunTurns("Space sets the latch too", {{"_", R, false, false, 0, false, R}, {"_C", R, false, false, 0, false, R}});
    RunTurns(
        "F and Space do nothing in the countdown; C does",
        {{"F", R, true, false, 0, false, R}, {"_", R, true, false, 0, false, R}, {"_C", R, true, false, 1, false, R}});
    RunTurns(
        "F does nothing after the finish; C does",
        {{"F", R, false, true, 0, false, R}, {"", R, false, true, 0, false, R}, {"C", R, false, true, 1, false, R}});
    RunTurns("Esc pauses during the countdown", {{"E", R, true, false, 0, false, P}});
    RunTurns("Esc does nothing after the finish", {{"E", R, false, true, 0, false, R}});
    RunTurns("Nothing acts in a menu", {{"CF_E", M, false, false, 0, false, M}});
}

// Opens a real OpenAL device and puts the music in slot 2, which g_raceMusicIndex selects. After
// the finish Esc changes nothing. Otherwise it stops the selected music and pauses, without
// touching the latch.
TEST_F(GameLoop, EscStopsTheRaceMusicAndPausesUnlessTheRaceIsOver) {
    OpenAudioDevice();
    ASSERT_TRUE(WriteWav("race.wav", WavSpec{}));
    Sound& music = g_raceMusic[2];
    ASSERT_TRUE(music.Open("race.wav", true, false));
    g_raceMusicIndex = 2;
    auto playing = [&music] { return testsupport::SourcePlaying(music.sourceId); };
    music.Play();
    g_gameScreen = ScreenRace;
    g_keys[PLAT_VK_ESCAPE] = true;
    g_raceFinished = true;
    PollRaceHotkeys();
    EXPECT_TRUE(playing());
    EXPECT_EQ(g_gameScreen, ScreenRace);
    g_raceFinished = false;
    PollRaceHotkeys();
    EXPECT_FALSE(playing());
    EXPECT_EQ(g_gameScreen, ScreenPause);
    EXPECT_FALSE(g_hotkeyLatch);  // Esc neither needs nor sets the latch
    // The music is released and the index restored before the device closes.
    music.Release();
    g_raceMusicIndex = 0;
    CloseAudioDevice();
}

// Three loops are started, and the skid loop is loaded but never played. Esc must pause only the
// playing ones, and Continue must resume those three while the skid stays stopped.
TEST_F(GameLoop, ThePauseMenuHoldsTheRaceLoopsAndContinuePlaysThemOn) {
    OpenAudioDevice();
    ASSERT_TRUE(WriteWav("loop.wav", WavSpec{}));
    g_sndEngine[0].LoadWav("loop.wav", true);
    g_sndEngine[3].LoadWav("loop.wav", true);
    g_sndRain.LoadWav("loop.wav", true);
    g_sndSkid.LoadWav("loop.wav", true);
    auto state = [](const SoundSource& s) { return testsupport::SourceInt(s.sourceId, AL_SOURCE_STATE); };
    g_sndEngine[0].Play();
    g_sndEngine[3].Play();
    g_sndRain.Play();  // the tyre loop was never started
    g_gameScreen = ScreenRace;
    g_keys[PLAT_VK_ESCAPE] = true;
    PollRaceHotkeys();
    g_keys[PLAT_VK_ESCAPE] = false;
    ASSERT_EQ(g_gameScreen, ScreenPause);
    for (const SoundSource* s : {&g_sndEngine[0], &g_sndEngine[3], &g_sndRain}) EXPECT_EQ(state(*s), AL_PAUSED);
    EXPECT_NE(state(g_sndSkid), AL_PLAYING);

    // "Continue" on the pause menu.
    g_mouseX = 125;
    g_mouseY = 192;
    // The click is taken from g_mouseX and g_mouseY, so a null window and zero parameters are
    // enough here.
    GameWindowProc(nullptr, PLAT_MSG_LBUTTONDOWN, 0, 0);
    ASSERT_EQ(g_gameScreen, ScreenRace);
    for (const SoundSource* s : {&g_sndEngine[0], &g_sndEngine[3], &g_sndRain}) EXPECT_EQ(state(*s), AL_PLAYING);
    EXPECT_NE(state(g_sndSkid), AL_PLAYING);

    // All four are released, including the unplayed skid, before the device closes.
    for (SoundSource* s : {&g_sndEngine[0], &g_sndEngine[3], &g_sndRain, &g_sndSkid}) s->Release();
    CloseAudioDevice();
}

// Each of the thirteen keys, held alone, keeps an already set latch, even on the main menu.
// Switching to A, which is not a latch key, clears the latch on the next poll.
TEST_F(GameLoop, TheLatchIsHeldByAnyOfTheThirteenKeys) {
    for (char key : std::string("_YRFLKCXZOPIU")) {
        const unsigned char vk = KeyCode(key);
        std::memset(g_keys, 0, sizeof g_keys);
        g_gameScreen = ScreenMainMenu;
        g_hotkeyLatch = true;
        g_keys[vk] = true;
        PollRaceHotkeys();
        EXPECT_TRUE(g_hotkeyLatch) << key;
        g_keys[vk] = false;
        g_keys['A'] = true;  // not a latch key
        PollRaceHotkeys();
        EXPECT_FALSE(g_hotkeyLatch) << key;
    }
}

// With a null window, key messages set and clear g_keys and return 0, and codes 256 and
// (uintptr_t)-1 lie beyond the array and are dropped. A nonzero lParam on activation means
// minimised and clears g_active. A screensaver request returns 0, and close posts a quit message
// with wParam 0.
TEST_F(GameLoop, TheWindowProcedureKeepsKeysActivationAndClose) {
    PlatWindow* w = nullptr;
    EXPECT_EQ(GameWindowProc(w, PLAT_MSG_KEYDOWN, 'X', 0), 0);
    EXPECT_TRUE(g_keys['X']);
    GameWindowProc(w, PLAT_MSG_KEYUP, 'X', 0);
    EXPECT_FALSE(g_keys['X']);
    GameWindowProc(w, PLAT_MSG_KEYDOWN, 256, 0);  // beyond the array: ignored
    GameWindowProc(w, PLAT_MSG_KEYDOWN, static_cast<uintptr_t>(-1), 0);
    GameWindowProc(w, PLAT_MSG_ACTIVATE, 0, 1);
    EXPECT_FALSE(g_active);
    GameWindowProc(w, PLAT_MSG_ACTIVATE, 0, 0);  // focus lost, not minimised
    EXPECT_TRUE(g_active);
    EXPECT_EQ(GameWindowProc(w, PLAT_MSG_SYSCOMMAND, PLAT_SC_SCREENSAVE, 0), 0);
    GameWindowProc(w, PLAT_MSG_CLOSE, 0, 0);
    PlatMessage m;
    ASSERT_TRUE(PlatPeekMessage(&m));
    EXPECT_EQ(m.message, PLAT_MSG_QUIT);
    EXPECT_EQ(m.wParam, 0u);
}

}  // namespace

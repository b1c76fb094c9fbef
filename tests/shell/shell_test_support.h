// Shared set-up of the shell tests: a fresh working folder with base/ and
// the shell's globals back at their start values.
#pragma once

#include "game/career.h"
#include "game/game_window.h"
#include "game/input.h"
#include "game/screen_state.h"
#include "game/settings.h"
#include "platform/fake_platform.h"
#include "race/race_state.h"
#include "shell/game_main.h"
#include "shell/window.h"
#include "shell/window_proc.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

using testsupport::FileExists;
using testsupport::IntBytes;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

// A fixture running in its own temporary working folder with an empty base/.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 1);
        folder_ = std::make_unique<testsupport::ScratchFolder>("shell");
        ASSERT_EQ(mkdir("base", 0700), 0);
        ResetShellGlobals();
    }
    void TearDown() override {
        if (g_hWnd || g_hRC) DestroyGameWindow();
        folder_.reset();
        g_frameFunction = nullptr;
        g_graphicsInitFunction = nullptr;
    }
    static void ResetShellGlobals() {
        g_active = true;
        g_quitRequested = false;
        g_recreateWindow = false;
        g_hotkeyLatch = false;
        g_showFps = false;
        std::memset(g_keys, 0, sizeof g_keys);
        g_gameScreen = ScreenMainMenu;
        g_cameraMode = 0;
        g_raceStarting = false;
        g_raceFinished = false;
        g_fullscreen = true;
        g_hWnd = nullptr;
        g_hRC = nullptr;
        g_frameFunction = nullptr;
        g_graphicsInitFunction = nullptr;
        g_colorBits = 32;
        g_depthBits = 24;
    }
    std::unique_ptr<testsupport::ScratchFolder> folder_;
};

// A shell fixture over the fake platform, reset before and after each test.
class FakeShellTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        PlatUseFakeBackend(true);
        PlatFakeReset();
    }
    void TearDown() override {
        ShellTest::TearDown();
        PlatFakeReset();
    }
};

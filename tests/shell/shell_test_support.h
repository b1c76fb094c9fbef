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

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

inline std::vector<unsigned char> ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), {});
}

inline std::vector<unsigned char> IntBytes(const std::vector<int32_t>& values) {
    std::vector<unsigned char> out;
    for (int32_t v : values) {
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * k)));
    }
    return out;
}

inline void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline bool FileExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// A fixture running in its own temporary working folder with an empty base/.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 1);
        char pattern[] = "/tmp/tarnvelo-shell-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldDir_ = cwd;
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        ASSERT_EQ(mkdir("base", 0700), 0);
        ResetShellGlobals();
    }
    void TearDown() override {
        if (g_hWnd || g_hRC) DestroyGameWindow();
        if (chdir(oldDir_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << oldDir_;
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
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
    std::string dir_, oldDir_;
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

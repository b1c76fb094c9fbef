// The game as a process: without an audio device it says so and exits with
// -1; on the virtual display it opens its window and, when asked to close,
// writes both settings files and exits with 0.
#include "shell_test_support.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

class GameProcess : public ShellTest {
protected:
    // Starts the game in the test's folder with extra environment entries;
    // its stderr goes to base/../stderr.txt.
    pid_t Start(const std::vector<std::string>& extraEnv) {
        std::vector<std::string> env = extraEnv;  // these win over the inherited ones
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            bool replaced = false;
            for (const std::string& x : extraEnv) {
                replaced = replaced || entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
            }
            if (!replaced) env.push_back(entry);
        }
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::string binary = TARNVELO_BINARY;
        char* argv[] = {binary.data(), nullptr};
        pid_t pid = -1;
        int rc = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return rc == 0 ? pid : -1;
    }
    // Waits up to `seconds` for the process; its exit status, or -1000 when
    // it did not end (it is killed then).
    static int Wait(pid_t pid, double seconds) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        int status = 0;
        while (std::chrono::steady_clock::now() < until) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                return WIFEXITED(status) ? WEXITSTATUS(status) : -100 - WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1000;
    }
};

TEST_F(GameProcess, WithoutAnAudioDeviceTheGameSaysSoAndExitsWithMinusOne) {
    pid_t pid = Start({"ALSOFT_DRIVERS=no-such-backend", "TARNVELO_PLATFORM=fake"});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(Wait(pid, 30), 255);
    std::vector<unsigned char> err = ReadBytes("stderr.txt");
    std::string text(err.begin(), err.end());
    EXPECT_NE(text.find("no audio device"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_FALSE(FileExists("base/menu.inf"));
}

TEST_F(GameProcess, ClosingTheWindowWritesBothFilesAndExitsWithZero) {
    // The game's content, from the generator.
    const std::string command = std::string("'") + BASEGEN_PATH + "' . > basegen.log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::remove("base/career.inf");
    // Full screen at the virtual screen's own size, so no question is asked.
    const std::vector<int32_t> settings = {2, 32, 24, 0, 0, 0};
    WriteBytes("base/menu.inf", IntBytes(settings));
    pid_t pid = Start({"ALSOFT_DRIVERS=null"});
    ASSERT_GT(pid, 0);
    // Give the game time to open its window and enter the loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    kill(pid, SIGTERM);  // arrives as a close request
    EXPECT_EQ(Wait(pid, 30), 0);
    EXPECT_EQ(ReadBytes("base/menu.inf"), IntBytes(settings));
    EXPECT_EQ(ReadBytes("base/career.inf").size(), 268u);
}

}  // namespace

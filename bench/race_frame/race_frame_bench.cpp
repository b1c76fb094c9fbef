// The whole race frame at 800 x 600: track, sky, four cars, trees, checkpoint
// marker and HUD, with the chase camera behind car 0, which a scripted
// player drives around track 1 (up held, steering toward the next waypoint).
// Reads the generated content (made once per generator build) through a
// scratch folder. Prints the frame rate of each second, where a frame's time
// goes, then "race frame: N fps" over the whole timed run.
#include "tests/support/generated_content.h"
#include "tests/support/gl_window.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/sprites.h"

#include "game/career.h"
#include "game/input.h"
#include "game/screen_state.h"
#include "game/settings.h"
#include "graphics/sky.h"
#include "math/ne_vec_helpers.h"
#include "platform/platform.h"
#include "race/car.h"
#include "race/race_start.h"
#include "race/waypoints.h"
#include "shell/frame.h"
#include "shell/graphics_init.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Processor seconds used so far by every thread of the program (the
// rasteriser's threads included).
double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

constexpr int kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27;

// Holds the up arrow and steers toward car 0's next waypoint.
void ScriptPlayer() {
    const Car& car = g_cars[0];
    const neV3 pos = car.body->GetPos();
    const neV3 forward = car.body->GetRotationM3()[0];
    const Waypoint& w = g_waypoints[car.nextWaypoint % g_waypointCount];
    neV3 toward;
    toward.Set(w.x - pos.x, 0, w.z - pos.z);
    const float turn = HeadingDelta(forward, toward);
    g_keys[kVkUp] = true;
    g_keys[kVkLeft] = turn > 0.05f;
    g_keys[kVkRight] = turn < -0.05f;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
    testsupport::ScratchFolder folder;
    if (!testsupport::UseGeneratedContent(true)) {
        std::fprintf(stderr, "content generation failed\n");
        return 1;
    }
    testsupport::GlWindow gl(800, 600);
    if (!gl.ok()) {
        std::fprintf(stderr, "no GL window\n");
        return 1;
    }
    g_soundOn = false;
    g_musicOn = false;
    g_windowWidth = 800;
    g_windowHeight = 600;
    if (!InitGraphics()) return 1;
    g_loading = false;
    LoadWindowResources();
    g_playerCarModel = 0;
    if (!LoadRace(1)) return 1;
    g_weather = 2;
    g_gameScreen = ScreenRace;

    // The countdown runs in the game's time; the timed part starts with the
    // cars released.
    while (g_raceStarting) {
        RenderFrame();
        PlatSwapBuffers(gl.window());
    }
    using Clock = std::chrono::steady_clock;
    const double cpuStart = ProcessCpuSeconds();
    const Clock::time_point start = Clock::now();
    Clock::time_point second = start;
    int frames = 0, framesThisSecond = 0;
    double elapsed = 0, submitSeconds = 0, swapSeconds = 0;
    while (elapsed < seconds) {
        ScriptPlayer();
        const Clock::time_point before = Clock::now();
        RenderFrame();
        const Clock::time_point drawn = Clock::now();
        PlatSwapBuffers(gl.window());
        submitSeconds += std::chrono::duration<double>(drawn - before).count();
        swapSeconds += std::chrono::duration<double>(Clock::now() - drawn).count();
        ++frames;
        ++framesThisSecond;
        const Clock::time_point now = Clock::now();
        elapsed = std::chrono::duration<double>(now - start).count();
        if (std::chrono::duration<double>(now - second).count() >= 1.0) {
            std::printf("%5.1f s: %d fps, car 0 at waypoint %d, lap %d\n", elapsed, framesThisSecond,
                        g_cars[0].nextWaypoint, g_cars[0].laps);
            second = now;
            framesThisSecond = 0;
        }
    }
    UnloadRace();
    ReleaseWindowModels();
    testsupport::ReleaseSprites();
    // The frame function issues the drawing; the rasteriser threads finish it
    // by the time the swap has copied the picture out.
    const double cpuSeconds = ProcessCpuSeconds() - cpuStart;
    std::printf("per frame: %.2f ms in the frame function, %.2f ms in the swap\n", 1000 * submitSeconds / frames,
                1000 * swapSeconds / frames);
    // On a shared machine the rasteriser's threads wait for processors: the
    // processor time of all threads shows the work itself.
    std::printf("processor time per frame, all threads: %.2f ms\n", 1000 * cpuSeconds / frames);
    std::printf("race frame: %.0f fps\n", frames / elapsed);
    return 0;
}

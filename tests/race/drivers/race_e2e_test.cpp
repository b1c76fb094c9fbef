// Whole races on the generated tracks with the game's race code and no
// drawing: the three computer cars drive four laps of every track without
// being reset, and a player who holds the up arrow and steers with the arrow
// keys toward the next waypoint finishes the race.
#include "race/drivers.h"
#include "race/hud.h"
#include "race/player.h"
#include "tests/race/core/race_test_support.h"
#include "tests/race/drivers/scripted_player.h"

#include <cstdio>
#include <string>

namespace {

constexpr float kFrameStep = racetest::kWholeRaceFrameStep;

// Race clock of a frame count.
float ClockSeconds(int frames) { return frames * kFrameStep * 0.01f; }

struct RaceLog {
    int frames = 0;                    // race frames since the cars were released
    int lapsDoneAt[kCarCount] = {};    // frame at which each car completed four laps (0: not yet)
    bool stuckTooLong[kCarCount] = {}; // a computer car reached its reset time
    int reversals[kCarCount] = {};     // times a computer car began backing out
};

class WholeRace : public racetest::WholeRaceFolder {
protected:
    // Loads the track and runs the 6 s on the grid with the cars held.
    void StartRace(int track) {
        WriteTrack(track);
        ASSERT_TRUE(LoadRace(track));
        ASSERT_TRUE(g_raceStarting);
        for (int f = 0; f < int(600 / kFrameStep); ++f) RaceStep();
        g_raceStarting = false;
    }
    // One race frame, with the player's keys chosen by `player` first.
    template <class Player>
    void Frame(RaceLog& log, Player player) {
        player();
        bool wasReversing[kCarCount];
        for (int i = 0; i < kCarCount; ++i) wasReversing[i] = g_cars[i].aiReversing;
        RaceStep();
        SortPlaceTable();  // the HUD's part of the frame
        ++log.frames;
        for (int i = 0; i < kCarCount; ++i) {
            const Car& car = g_cars[i];
            // Four whole laps: the start is passed once more than the laps.
            if (log.lapsDoneAt[i] == 0 && (car.laps > 4 || (i == 0 && g_raceFinished))) log.lapsDoneAt[i] = log.frames;
            if (i == 0) continue;
            if (car.aiStuckTimer > 4.5f) log.stuckTooLong[i] = true;
            if (car.aiReversing && !wasReversing[i]) ++log.reversals[i];
        }
    }
};

class EveryTrack : public WholeRace, public ::testing::WithParamInterface<int> {};

TEST_P(EveryTrack, TheComputerCarsDriveFourLapsWithoutAReset) {
    const int track = GetParam();
    StartRace(track);
    RaceLog log;
    const int limit = int(600 * 100 / kFrameStep);  // ten minutes of race clock
    while (log.frames < limit && !(log.lapsDoneAt[1] && log.lapsDoneAt[2] && log.lapsDoneAt[3]))
        Frame(log, [] {});  // the player's car stays on the grid
    std::string line = "track " + std::to_string(track) + ", four laps in race-clock seconds:";
    for (int i = 1; i < kCarCount; ++i) {
        EXPECT_GT(log.lapsDoneAt[i], 0) << "car " << i << " laps " << g_cars[i].laps;
        // Measured: 165 to 252 s on the generated tracks.
        EXPECT_LT(ClockSeconds(log.lapsDoneAt[i]), 320.0f) << "car " << i;
        EXPECT_FALSE(log.stuckTooLong[i]) << "car " << i << " lay still long enough to be reset";
        char part[64];
        std::snprintf(part, sizeof part, " car %d %.1f (%d back-outs)", i, ClockSeconds(log.lapsDoneAt[i]),
                      log.reversals[i]);
        line += part;
        RecordProperty("car" + std::to_string(i) + "_four_laps_seconds", std::to_string(ClockSeconds(log.lapsDoneAt[i])));
    }
    std::printf("%s\n", line.c_str());
}

INSTANTIATE_TEST_SUITE_P(Tracks, EveryTrack, ::testing::Range(kFirstRaceTrack, kLastRaceTrack + 1));

class ScriptedPlayerTrack : public WholeRace, public ::testing::WithParamInterface<int> {};

TEST_P(ScriptedPlayerTrack, APlayerSteeringForTheWaypointsFinishesTheRace) {
    const int track = GetParam();
    StartRace(track);
    RaceLog log;
    const int limit = int(900 * 100 / kFrameStep);  // fifteen minutes of race clock
    while (log.frames < limit && !g_raceFinished) Frame(log, racetest::ScriptedPlayer);
    ASSERT_TRUE(g_raceFinished) << "laps " << g_cars[0].laps << " progress " << g_cars[0].progress;
    EXPECT_EQ(g_cars[0].laps, 4);
    EXPECT_LT(ClockSeconds(log.frames), 720.0f);  // measured: 8 to 9 minutes
    const float best = LapClockValue(g_bestLapTime);
    EXPECT_GT(best, 0.0f);
    std::printf("track %d: the player finishes in %d:%02d.%02d (race clock), best lap %d:%02d.%02d, place %d\n", track,
                g_raceTime.minutes, g_raceTime.seconds, int(g_raceTime.hundredths), g_bestLapTime.minutes,
                g_bestLapTime.seconds, int(g_bestLapTime.hundredths), g_playerPlace);
    RecordProperty("finish_seconds", std::to_string(g_raceTime.minutes * 60 + g_raceTime.seconds));
    // Over the line the player's car and the computer cars brake to a stop.
    for (int f = 0; f < int(1500 / kFrameStep); ++f) RaceStep();
    for (const Car& car : g_cars) EXPECT_LT(VecLength(car.body->GetVelocity()), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Tracks, ScriptedPlayerTrack, ::testing::Values(1, 5, 15));

}  // namespace

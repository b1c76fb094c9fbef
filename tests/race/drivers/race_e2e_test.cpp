// Whole races on the generated tracks with the game's race code and no
// drawing: the three computer cars drive four laps of every track without
// being reset, and reach every waypoint without passing it and turning back
// or rolling backward; a player who holds the up arrow and steers with the arrow
// keys toward the next waypoint finishes the race, behind them; and a player
// who drives well, alone on the track, beats their four-lap times on most
// career tracks and not on the rest.
#include "race/drivers.h"
#include "race/hud.h"
#include "race/player.h"
#include "tests/race/core/race_test_support.h"
#include "tests/race/drivers/scripted_player.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr float kFrameStep = racetest::kWholeRaceFrameStep;

// Race clock of a frame count.
float ClockSeconds(int frames) { return frames * kFrameStep * 0.01f; }

struct RaceLog {
    int frames = 0;                     // race frames since the cars were released
    int lapsDoneAt[kCarCount] = {};     // frame at which each car completed four laps (0: not yet)
    bool stuckTooLong[kCarCount] = {};  // a computer car reached its reset time
    int reversals[kCarCount] = {};      // times a computer car began backing out
};

class WholeRace : public racetest::WholeRaceFolder {
public:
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

// What a computer car may not do between two waypoints: come near its target
// (within twice the 15 radius at which it counts as reached) and pass it, so
// that it has to turn back for it; or roll backward when it is not backing
// out (a car that braked for a waypoint it missed swings round and reverses).
// A knock from another car can do either, so nothing counts for 5 s after a
// car came close enough to touch another (the cars are 6 long).
class WaypointWatch {
public:
    // Looks at computer car i after a race frame; `seconds` is the race clock.
    void Look(int i, float seconds) {
        const Car& car = g_cars[i];
        Leg& leg = legs_[i];
        if (car.aiTarget != leg.target) leg = Leg{car.aiTarget};
        const neV3 p = car.body->GetPos(), v = car.body->GetVelocity();
        for (int j = 0; j < kCarCount; ++j)
            if (j != i && g_cars[j].body && VecDistance(g_cars[j].body->GetPos(), p) < 7.0f) touchedAt_[i] = seconds;
        const Waypoint& w = g_waypoints[leg.target];
        const float distance = std::hypot(w.x - p.x, w.z - p.z);
        leg.closest = std::min(leg.closest, distance);
        if (seconds - touchedAt_[i] < 5.0f || car.aiReversing || VecLength(v) < 1.0f) return;
        char line[160];
        const float turn = std::fabs(TurnToTarget(v, p, neMakeV3(w.x, w.y, w.z)));
        if (!leg.passed && turn > 1.5708f && distance < 30.0f) {
            leg.passed = true;
            std::snprintf(line, sizeof line, "car %d lap %d passes waypoint %d (%.0f, %.0f) %.1f from it at %.1f s", i,
                          car.laps, leg.target, w.x, w.z, leg.closest, seconds);
            faults.push_back(line);
        }
        if (!leg.backward && !MovingForward(v, car.body->GetRotationM3()[0])) {
            leg.backward = true;
            std::snprintf(line, sizeof line, "car %d lap %d rolls backward at %.1f toward waypoint %d at %.1f s", i,
                          car.laps, VecLength(v), leg.target, seconds);
            faults.push_back(line);
        }
    }
    std::vector<std::string> faults;

private:
    struct Leg {
        int target = -1;
        float closest = 1e9f;  // horizontally, so far
        bool passed = false, backward = false;
    };
    Leg legs_[kCarCount];
    float touchedAt_[kCarCount] = {-100, -100, -100, -100};
};

// The computer cars race four laps with the player's car left on the grid;
// the frame at which each completed them, and what befell them on the way.
// With a `watch`, which looks at them after every frame, the player's car
// leaves the world instead: they pass it on the grid within the watch's
// reach, and nothing would count for 5 s after.
RaceLog ComputerCarsFourLaps(WholeRace& race, int track, WaypointWatch* watch = nullptr) {
    RaceLog log;
    race.StartRace(track);
    if (::testing::Test::HasFatalFailure()) return log;
    if (watch) {
        g_simulator->FreeRigidBody(g_cars[0].body);
        g_cars[0].body = nullptr;
    }
    const int limit = int(600 * 100 / kFrameStep);  // ten minutes of race clock
    while (log.frames < limit && !(log.lapsDoneAt[1] && log.lapsDoneAt[2] && log.lapsDoneAt[3])) {
        race.Frame(log, [] {});  // the player's car stays on the grid
        for (int i = 1; watch && i < kCarCount; ++i) watch->Look(i, ClockSeconds(log.frames));
    }
    return log;
}

class EveryTrack : public WholeRace, public ::testing::WithParamInterface<int> {};

TEST_P(EveryTrack, TheComputerCarsDriveFourLapsWithoutAReset) {
    const int track = GetParam();
    const RaceLog log = ComputerCarsFourLaps(*this, track);
    ASSERT_FALSE(HasFatalFailure());
    std::string line = "track " + std::to_string(track) + ", four laps in race-clock seconds:";
    for (int i = 1; i < kCarCount; ++i) {
        EXPECT_GT(log.lapsDoneAt[i], 0) << "car " << i << " laps " << g_cars[i].laps;
        // Measured: 189 to 278 s on the generated tracks.
        EXPECT_LT(ClockSeconds(log.lapsDoneAt[i]), 320.0f) << "car " << i;
        EXPECT_FALSE(log.stuckTooLong[i]) << "car " << i << " lay still long enough to be reset";
        char part[64];
        std::snprintf(part, sizeof part, " car %d %.1f (%d back-outs)", i, ClockSeconds(log.lapsDoneAt[i]),
                      log.reversals[i]);
        line += part;
        RecordProperty("car" + std::to_string(i) + "_four_laps_seconds",
                       std::to_string(ClockSeconds(log.lapsDoneAt[i])));
    }
    std::printf("%s\n", line.c_str());
}

INSTANTIATE_TEST_SUITE_P(Tracks, EveryTrack, ::testing::Range(kFirstRaceTrack, kLastRaceTrack + 1));

TEST_P(EveryTrack, TheComputerCarsReachEveryWaypointWithoutTurningBack) {
    const int track = GetParam();
    WaypointWatch watch;
    const RaceLog log = ComputerCarsFourLaps(*this, track, &watch);
    ASSERT_FALSE(HasFatalFailure());
    for (int i = 1; i < kCarCount; ++i) EXPECT_GT(log.lapsDoneAt[i], 0) << "car " << i;
    std::string all;
    for (const std::string& f : watch.faults) all += "\n  " + f;
    EXPECT_TRUE(watch.faults.empty()) << watch.faults.size() << " on track " << track << ":" << all;
    std::printf("track %d: %zu passed waypoints and backward runs in four laps of three cars\n", track,
                watch.faults.size());
}

class ScriptedPlayerTrack : public WholeRace, public ::testing::WithParamInterface<int> {};

TEST_P(ScriptedPlayerTrack, APlayerSteeringForTheWaypointsFinishesTheRace) {
    const int track = GetParam();
    StartRace(track);
    RaceLog log;
    const int limit = int(900 * 100 / kFrameStep);  // fifteen minutes of race clock
    while (log.frames < limit && !g_raceFinished) Frame(log, racetest::ScriptedPlayer);
    ASSERT_TRUE(g_raceFinished) << "laps " << g_cars[0].laps << " progress " << g_cars[0].progress;
    EXPECT_EQ(g_cars[0].laps, 4);
    EXPECT_LT(ClockSeconds(log.frames), 720.0f);  // measured: 6.5 to 8 minutes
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

// Race clock of the player's four laps alone on the track (the computer cars
// taken out of the world), driven by `player`; 0 when it does not finish in
// `limitSeconds`.
template <class Player>
float FourLapsAlone(WholeRace& race, int track, Player player, float limitSeconds) {
    race.StartRace(track);
    if (::testing::Test::HasFatalFailure()) return 0;
    for (int i = 1; i < kCarCount; ++i) {
        g_simulator->FreeRigidBody(g_cars[i].body);
        g_cars[i].body = nullptr;
    }
    RaceLog log;
    const int limit = int(limitSeconds * 100 / kFrameStep);
    while (log.frames < limit && !g_raceFinished) race.Frame(log, player);
    const float seconds = g_raceFinished ? ClockSeconds(log.frames) : 0.0f;
    UnloadRace();
    return seconds;
}

// What the player who drives well does against the computer cars' four-lap
// times on each career track: wins (faster than all three), beats one
// (faster than the slowest), loses (slower than the fastest), or too close
// to call. Each claim holds by 3 s of race clock or more, as measured on the
// generated tracks: measure again whenever the tracks change.
enum class Against { kWins, kBeatsOne, kLoses, kClose };
constexpr Against kDrivingPlayerAgainst[kLastRaceTrack] = {
    Against::kWins,  Against::kLoses,    Against::kBeatsOne, Against::kWins,     Against::kWins,   // 1 to 5
    Against::kLoses, Against::kWins,     Against::kClose,    Against::kBeatsOne, Against::kClose,  // 6 to 10
    Against::kWins,  Against::kBeatsOne, Against::kWins,     Against::kBeatsOne, Against::kLoses,  // 11 to 15
};

TEST(PlayerAgainstTheComputerCars, AGoodPlayerFinishesAheadOfOneOnTenCareerTracksAndFirstOnSomeButNotAll) {
    int ahead = 0, wins = 0, losses = 0;
    for (Against a : kDrivingPlayerAgainst) {
        ahead += a == Against::kWins || a == Against::kBeatsOne ? 1 : 0;
        wins += a == Against::kWins ? 1 : 0;
        losses += a == Against::kLoses ? 1 : 0;
    }
    EXPECT_GE(ahead, 10);
    EXPECT_GE(wins, 1);
    EXPECT_GE(losses, 1);
}

class RaceAgainstTheClock : public WholeRace, public ::testing::WithParamInterface<int> {};

TEST_P(RaceAgainstTheClock, APlayerWhoDrivesWellWinsSomeAndThePlayerWhoOnlySteersLosesAll) {
    const int track = GetParam();
    const RaceLog computers = ComputerCarsFourLaps(*this, track);
    ASSERT_FALSE(HasFatalFailure());
    float fastest = 1e9f, slowest = 0;
    for (int i = 1; i < kCarCount; ++i) {
        ASSERT_GT(computers.lapsDoneAt[i], 0) << "car " << i;
        fastest = std::min(fastest, ClockSeconds(computers.lapsDoneAt[i]));
        slowest = std::max(slowest, ClockSeconds(computers.lapsDoneAt[i]));
    }
    UnloadRace();
    racetest::DrivingPlayer driver;
    const float good = FourLapsAlone(
        *this, track, [&] { driver(); }, 600);
    const float steers = FourLapsAlone(*this, track, racetest::ScriptedPlayer, 900);
    std::printf(
        "track %d, four laps in race-clock seconds: computer cars %.1f to %.1f, a good player %.1f, "
        "one who only steers %.1f\n",
        track, fastest, slowest, good, steers);
    RecordProperty("good_player_seconds", std::to_string(good));
    RecordProperty("steering_player_seconds", std::to_string(steers));
    ASSERT_GT(good, 0.0f) << "the good player did not finish";
    ASSERT_GT(steers, 0.0f) << "the player who only steers did not finish";
    EXPECT_GT(steers, slowest);
    switch (kDrivingPlayerAgainst[track - 1]) {
    case Against::kWins: EXPECT_LT(good, fastest); break;
    case Against::kBeatsOne: EXPECT_LT(good, slowest); break;
    case Against::kLoses: EXPECT_GT(good, fastest); break;
    case Against::kClose: break;
    }
}

INSTANTIATE_TEST_SUITE_P(Tracks, RaceAgainstTheClock, ::testing::Range(kFirstRaceTrack, kLastRaceTrack + 1));

}  // namespace

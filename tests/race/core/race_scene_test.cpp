// The race scene stepped for 12 seconds gives exactly the recorded states:
// positions, rotations, velocities, angular momenta, suspension and drive of
// the four cars every 20 frames, compared bit for bit. Speed work on the
// engine must leave every one of them unchanged.
//
// To record the states again (only for a change that means to alter the
// physics): TARNVELO_RECORD_RACE_SCENE=1 ./race_scene_test
#include "race_scene.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

void Put(std::ostringstream& out, float f) {
    char text[32];
    std::snprintf(text, sizeof text, " %a", double(f));
    out << text;
}
void Put(std::ostringstream& out, const neV3& v) {
    Put(out, v.x);
    Put(out, v.y);
    Put(out, v.z);
}

// One line per car: frame, car, then the state in hexadecimal floats.
std::string Record() {
    racescene::RaceScene scene;
    if (!scene.ok()) return "";
    std::ostringstream out;
    for (int frame = 1; frame <= 300; ++frame) {
        scene.Frame();
        if (frame % 20 != 0) continue;
        for (int i = 0; i < kCarCount; ++i) {
            const Car& car = g_cars[i];
            out << frame << " " << i;
            Put(out, car.body->GetPos());
            const neM3 r = car.body->GetRotationM3();
            for (int c = 0; c < 3; ++c) Put(out, r[c]);
            Put(out, car.body->GetVelocity());
            Put(out, car.body->GetAngularMomentum());
            for (float s : car.suspension) Put(out, s);
            Put(out, car.drive);
            Put(out, car.steer);
            out << "\n";
        }
    }
    return out.str();
}

TEST(RaceScene, TwelveSecondsOfRacingGiveTheRecordedStatesBitForBit) {
    const std::string states = Record();
    ASSERT_FALSE(states.empty());
    if (std::getenv("TARNVELO_RECORD_RACE_SCENE")) {
        std::ofstream(RACE_SCENE_REFERENCE) << states;
        GTEST_SKIP() << "recorded " << RACE_SCENE_REFERENCE;
    }
    std::ifstream file(RACE_SCENE_REFERENCE);
    ASSERT_TRUE(file) << RACE_SCENE_REFERENCE;
    std::stringstream expected;
    expected << file.rdbuf();
    std::istringstream got(states), want(expected.str());
    std::string gotLine, wantLine;
    int line = 0;
    while (std::getline(want, wantLine)) {
        ++line;
        ASSERT_TRUE(std::getline(got, gotLine)) << "missing line " << line;
        ASSERT_EQ(gotLine, wantLine) << "first difference at line " << line;
    }
    EXPECT_FALSE(std::getline(got, gotLine)) << "more lines than recorded";
}

}  // namespace

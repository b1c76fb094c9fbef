// The race HUD: every text with its font, glyph set and position, the
// speedometer needle's turn and the place table's order at ties.
#include "gl_capture.h"
#include "tests/support/gl_window.h"

#include "graphics/fonts.h"
#include "graphics/textures.h"
#include "race/car.h"
#include "race/hud.h"
#include "race/race_start.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

using capture::Text;

namespace {

class HudTest : public ::testing::Test {
protected:
    // Both fonts are built because glCallLists compares list bases with g_fontBase and
    // g_fontBase2. Textures are named 1000 + slot, so a captured 1006 means slot 6. Capture is
    // cleared last, so recording starts empty with rotation 0.
    void SetUp() override {
        ASSERT_TRUE(gl.ok());
        BuildFont();
        BuildFont2();
        for (int i = 0; i < kNumberedTextureCount; ++i) g_textures[i] = unsigned(1000 + i);
        for (Car& car : g_cars) car.progress = car.laps = 0;
        g_lapCount = 4;
        g_playerPlace = 3;
        // The hundredths are truncated on screen: 45.9 shows as #45, and 99.99 shows as #99.
        g_raceTime = {2, 7, 45.9f};
        g_lapTime = {0, 59, 3.2f};
        g_bestLapTime = {1, 0, 99.99f};
        capture::Clear();
    }
    void TearDown() override {
        DeleteFont();
        DeleteFont2();
        // The names are zeroed so the next test does not inherit them.
        for (unsigned& t : g_textures) t = 0;
    }
    testsupport::GlWindow gl;
};

TEST_F(HudTest, TextsShowLapsClocksAndPlaceInTheirFontsAndPlaces) {
    g_cars[0].laps = 0;  // before the first pass of waypoint 0 the counter shows 1
    DrawRaceHud(0);
    // Each label is one set-1 text, and each number is a separate set-0 text at the same position.
    // The leading spaces put the digits after the label.
    const std::vector<Text> expected = {
        {2, 1, 0, 565, "Lap   /"},
        {2, 0, 0, 565, "     1"},
        {2, 0, 0, 565, "       4"},
        {1, 1, 590, 575, "Race time    2"},
        {1, 0, 590, 575, "              *07"},
        {1, 0, 590, 575, "                 #45"},
        {1, 1, 590, 557, "Current lap  0"},
        {1, 0, 590, 557, "              *59"},
        {1, 0, 590, 557, "                 #03"},
        {1, 1, 590, 539, "Best lap     1"},
        {1, 0, 590, 539, "              *00"},
        {1, 0, 590, 539, "                 #99"},
        {2, 1, 0, 543, "Place  /"},
        {2, 0, 0, 543, "      3"},
        {2, 0, 0, 543, "        4"},
    };
    ASSERT_EQ(capture::Texts().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Text& t = capture::Texts()[i];
        EXPECT_EQ(t, expected[i]) << i << ": font " << t.font << " set " << t.set << " at " << t.x << "," << t.y << " '"
                                  << t.text << "'";
    }
    // The lap counter shows 1 in the first lap too, then the laps counted.
    for (int laps : {1, 2, 4}) {
        capture::Clear();
        g_cars[0].laps = laps;
        DrawRaceHud(0);
        // With laps at 1, 2 and 4, entry 1 (the counter's digits) shows 1, 2 and 4.
        EXPECT_EQ(capture::Texts()[1].text, laps < 2 ? "     1" : "     " + std::to_string(laps));
    }
    // The HUD must return with blending off and lighting on.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
}

// Seconds and hundredths always show two digits, so "0:10.04" never reads
// "0:10. 4"; the minutes keep their place.
TEST_F(HudTest, ClocksPadTheirSecondsAndHundredthsWithZeros) {
    struct Case {
        RaceTime time;
        const char* minutes;
        const char* seconds;
        const char* hundredths;
    };
    // 4.9 hundredths show as #04 and 99.5 shows as #99, so the value is truncated, not rounded.
    const Case cases[] = {
        {{0, 10, 4.9f}, "Race time    0", "              *10", "                 #04"},
        {{14, 3, 65.0f}, "Race time   14", "              *03", "                 #65"},
        {{0, 0, 0.0f}, "Race time    0", "              *00", "                 #00"},
        {{2, 59, 99.5f}, "Race time    2", "              *59", "                 #99"},
    };
    for (const Case& c : cases) {
        capture::Clear();
        g_raceTime = c.time;
        DrawRaceHud(0);
        // This guards the indexing below, where entries 3 to 5 are the race time's minutes,
        // seconds and hundredths.
        ASSERT_GE(capture::Texts().size(), 6u);
        EXPECT_EQ(capture::Texts()[3].text, c.minutes);
        EXPECT_EQ(capture::Texts()[4].text, c.seconds);
        EXPECT_EQ(capture::Texts()[5].text, c.hundredths);
    }
}

TEST_F(HudTest, DashboardAndNeedleAreMaskedAndTheNeedleTurnsWithSpeed) {
    struct Case {
        float speed, degrees;
    };
    // Zero and negative speeds both give 158 degrees, 10 gives 43, and from 27.4 up the needle
    // stays at -157.
    const Case cases[] = {{0, 158}, {-3, 158}, {10, 158 - 115}, {27.4f, -157}, {80, -157}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(SpeedNeedleAngle(c.speed), c.degrees) << c.speed;
        capture::Clear();
        DrawRaceHud(c.speed);
        const auto& p = capture::Pictures();
        ASSERT_EQ(p.size(), 5u);
        // Dashboard mask, dashboard, needle mask, needle, top strip.
        const unsigned textures[5] = {1006, 1007, 1008, 1009, 1029};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(p[i].texture, textures[i]);
        // Masks blend with destination GL_ZERO, and the drawn images use source GL_ONE. p[3] is
        // the needle, so its rotation is the last glRotatef angle since Clear.
        for (int i : {0, 2, 4}) EXPECT_EQ(p[i].blendDst, unsigned(GL_ZERO));
        for (int i : {1, 3}) EXPECT_EQ(p[i].blendSrc, unsigned(GL_ONE));
        EXPECT_FLOAT_EQ(p[3].rotation, c.degrees) << c.speed;
        EXPECT_FLOAT_EQ(p[4].alpha, 0.3f);
    }
}

TEST_F(HudTest, PlaceTableOrdersByProgressWithTheExchangeSortsTies) {
    struct Case {
        int progress[4];
        int order[4];
    };
    // In {3, 1, 3, 3} the cars tied at 3 keep index order 0, 2, 3. In {2, 2, 3, 0} and {1, 2, 2,
    // 3}, the tied pair comes out swapped behind the car ahead. So the order of ties follows the
    // sort's swaps, not the car index.
    const Case cases[] = {
        {{0, 0, 0, 0}, {0, 1, 2, 3}},  // at the start a level player counts as first
        {{1, 2, 3, 4}, {3, 2, 1, 0}}, {{3, 1, 3, 3}, {0, 2, 3, 1}},
        {{2, 2, 3, 0}, {2, 1, 0, 3}},  // a larger progress passing two level cars swaps them
        {{1, 2, 2, 3}, {3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 4; ++i) g_cars[i].progress = c.progress[i];
        SortPlaceTable();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(g_placeTable[i].car, c.order[i]) << "entry " << i;
            // Each table entry holds the car's progress as well as its index.
            EXPECT_EQ(g_placeTable[i].progress, c.progress[c.order[i]]);
        }
    }
}

}  // namespace

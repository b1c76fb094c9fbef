// The start countdown and the race end as timelines over the overlay timer,
// and the career award with the career file read back after each award.
#include "gl_capture.h"
#include "tests/support/gl_window.h"
#include "tests/support/message_boxes.h"
#include "tests/support/scratch_folder.h"

#include "game/career.h"
#include "game/frame_clock.h"
#include "game/int_file.h"
#include "game/screen_state.h"
#include "game/settings.h"
#include "graphics/fonts.h"
#include "graphics/textures.h"
#include "platform/platform.h"
#include "race/awards.h"
#include "race/race_start.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using capture::Picture;

namespace {

// Each test gets a GL window, the fonts, a scratch folder with a base directory, and a fresh
// career with the cars held at the start. Sound and music are off.
class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok());
        testsupport::ScratchFolder::MakeDirs("base");
        BuildFont();
        BuildFont2();
        // Numbered texture i gets the id 1000 + i, so a captured picture is checked by id. For
        // example, 1028 is numbered texture 28, and 1073 to 1076 are textures 73 to 76.
        for (int i = 0; i < kNumberedTextureCount; ++i) g_textures[i] = unsigned(1000 + i);
        g_soundOn = false;
        g_musicOn = false;
        // With a frame step of 0, a drawing call leaves g_overlayTimer where the test set it, so
        // each step of a timeline reads back its own t.
        g_frameStep = 0;
        g_overlayTimer = 0;
        g_raceStarting = true;
        g_raceFinished = false;
        g_careerMode = false;
        g_careerSession = false;
        g_newCarOpened = false;
        g_gameScreen = ScreenRace;
        ResetCareer();
        // Captured pictures and texts start empty, so each test sees only what it draws.
        capture::Clear();
    }
    void TearDown() override {
        DeleteFont();
        DeleteFont2();
        for (unsigned& t : g_textures) t = 0;
    }
    testsupport::ScratchFolder folder;
    testsupport::GlWindow gl;
};

// One expected overlay picture: the texture it is drawn with and its alpha.
struct Shown {
    unsigned texture;
    float alpha;
};

// Compares the captured pictures in drawing order. A count mismatch ends only this helper, because
// ASSERT returns from the void function, and the calling test goes on.
void ExpectPictures(const std::vector<Shown>& expected, float t) {
    const auto& p = capture::Pictures();
    ASSERT_EQ(p.size(), expected.size()) << "t = " << t;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(p[i].texture, expected[i].texture) << "t = " << t;
        EXPECT_NEAR(p[i].alpha, expected[i].alpha, 1e-5) << "t = " << t;
        // The black fade darkens; the numbers and the start picture are added.
        const bool fade = expected[i].texture == 1028;
        EXPECT_EQ(p[i].blendSrc, unsigned(fade ? GL_DST_COLOR : GL_SRC_ALPHA)) << "t = " << t;
        EXPECT_EQ(p[i].blendDst, unsigned(fade ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE)) << "t = " << t;
    }
}

// At t = 0.5 the black fade is at full alpha and at 2.0 nothing shows. From 3.5 the textures 1076
// down to 1073 take their turns. For example, 4.25 shows 1075 at alpha 0.25 and 5.9 shows 1074 at
// 0.9.
TEST_F(OverlayTest, CountdownFadesInCountsDownAndReleasesTheCarsAtSixSeconds) {
    struct Step {
        float t;
        std::vector<Shown> shown;
        bool starting;  // the cars are still held afterwards
        float tAfter;
    };
    // The cars stay held through 5.9 and are released by 7.0. At 10.5 the countdown draws nothing
    // and sets the timer back to 0.
    const Step timeline[] = {
        {0.5f, {{1028, 1.0f}}, true, 0.5f},  {2.0f, {}, true, 2.0f},
        {3.5f, {{1076, 0.5f}}, true, 3.5f},  {4.25f, {{1075, 0.25f}}, true, 4.25f},
        {5.9f, {{1074, 0.9f}}, true, 5.9f},  {7.0f, {{1073, 1.0f}}, false, 7.0f},
        {9.5f, {{1073, 0.5f}}, false, 9.5f}, {10.5f, {}, false, 0.0f},  // over: the timer returns to 0
    };
    for (const Step& s : timeline) {
        capture::Clear();
        g_overlayTimer = s.t;
        g_raceStarting = true;
        DrawStartCountdown();
        ExpectPictures(s.shown, s.t);
        EXPECT_EQ(g_raceStarting, s.starting) << "t = " << s.t;
        EXPECT_FLOAT_EQ(g_overlayTimer, s.tAfter) << "t = " << s.t;
    }
    // The timer runs by the frame step and crosses 6 seconds in one frame;
    // a frame step of 9.5 or more freezes it and keeps the cars held.
    g_overlayTimer = 5.995f;
    g_raceStarting = true;
    // 5.995 stays put at step 9.5. At step 1.0 it becomes 6.005, so one frame adds 0.01 times the
    // step. That carries it past 6, which releases the cars and leaves lighting and depth test
    // enabled.
    g_frameStep = 9.5f;
    DrawStartCountdown();
    EXPECT_EQ(g_overlayTimer, 5.995f);
    EXPECT_TRUE(g_raceStarting);
    g_frameStep = 1.0f;
    DrawStartCountdown();
    EXPECT_FLOAT_EQ(g_overlayTimer, 6.005f);
    EXPECT_FALSE(g_raceStarting);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}

// The career file's fields, read back raw.
struct CareerFile {
    // The field layout as these accessors read it. Car type n is open at field n - 1, each track
    // has a pair starting at field 15 with the place second, the stage is at 64 and the points at
    // 65. For example, track 1's place is field 16 and track 15's is field 44.
    int fields[67];
    int place(int track) const { return fields[15 + 2 * (track - 1) + 1]; }
    bool open(int type) const { return fields[type - 1] != 0; }
    int stage() const { return fields[64]; }
    int points() const { return fields[65]; }
};
// Expects exactly 67 numbers; on a short read the remaining fields stay 0.
CareerFile ReadBack() {
    CareerFile f{};
    EXPECT_EQ(ReadIntFile(kCareerPath, f.fields, 67), 67);
    return f;
}

// Traced from the table: a 1st place adds 100, a 2nd adds 75 and a 4th adds 25, and each award
// moves the career track on by one. A stored better place blocks the award and leaves the track. A
// place of 5 awards nothing but still leaves the career track where it was.
TEST_F(OverlayTest, CareerAwardsPointsPlacesCarsAndTheNextTrackAndWritesThemAtOnce) {
    struct Case {
        const char* name;
        int track, storedPlace, points;
        bool type4Open;
        int place;
        bool awarded;
        int pointsAfter, storedAfter, trackAfter;
        std::vector<int> openedTypes;  // car types opened by this award
    };
    const Case cases[] = {
        {"fourth on a new track", 1, 0, 0, false, 4, true, 25, 4, 2, {}},
        {"fourth twice", 1, 4, 25, false, 4, true, 50, 4, 2, {}},
        {"first after a fourth", 1, 4, 50, false, 1, true, 150, 1, 2, {4}},
        {"a better place blocks", 3, 2, 150, true, 1, false, 150, 2, 3, {}},
        {"two thresholds at once", 4, 0, 180, false, 1, true, 280, 1, 5, {4, 5}},
        {"the last career track", 15, 0, 800, true, 2, true, 875, 2, 16, {5, 6, 7, 8, 9, 10, 11}},
        {"no place outside 1..4", 6, 0, 10, false, 5, false, 10, 0, 6, {}},
    };
    for (const Case& c : cases) {
        // Each case writes its own starting career first, so the file read back afterwards holds
        // only this award's changes.
        ResetCareer();
        g_careerTrack = c.track;
        g_careerStage = c.track;
        g_careerTracks[c.track - 1].place = c.storedPlace;
        g_careerPoints = c.points;
        g_carOpen[3] = c.type4Open;
        WriteCareer();
        // Cleared so that a case opening no car must leave it false.
        g_newCarOpened = false;

        EXPECT_EQ(AwardCareerPlace(c.place), c.awarded) << c.name;
        EXPECT_EQ(g_careerPoints, c.pointsAfter) << c.name;
        EXPECT_EQ(g_careerTrack, c.trackAfter) << c.name;
        EXPECT_EQ(g_newCarOpened, !c.openedTypes.empty()) << c.name;

        const CareerFile f = ReadBack();
        EXPECT_EQ(f.points(), c.pointsAfter) << c.name;
        EXPECT_EQ(f.place(c.track), c.storedAfter) << c.name;
        EXPECT_EQ(f.stage(), c.trackAfter) << c.name;
        // Checks types 4 to 12. Type 4 counts as open if the case opened it beforehand.
        for (int type = 4; type <= 12; ++type) {
            const bool wasOpen = type == 4 && c.type4Open;
            bool opened = false;
            for (int t : c.openedTypes) opened = opened || t == type;
            EXPECT_EQ(f.open(type), wasOpen || opened) << c.name << ", type " << type;
        }
    }
}

// An award whose career file cannot be written still counts in memory, and
// a box says the file was not written (its text on stderr too).
TEST_F(OverlayTest, ACareerThatCannotBeSavedAfterAnAwardIsShownInABox) {
    // The award goes to a path whose folder does not exist. It still returns true and adds 100
    // points in memory, with one box and the same text on stderr.
    testsupport::BoxRecorder boxes;
    g_careerTrack = 2;
    g_careerPoints = 0;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(AwardCareerPlace(1, "no-such-folder/career.inf"));
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string said = "Error: Cannot write no-such-folder/career.inf: No such file or directory";
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0], said);
    EXPECT_EQ(err, said + "\n");
    EXPECT_EQ(g_careerPoints, 100);
    // Written, it needs no box.
    EXPECT_TRUE(AwardCareerPlace(1));
    EXPECT_EQ(boxes.Shown().size(), 1u);
}

// Place 2 on career track 2 adds 75 points, taking 90 to 165.
TEST_F(OverlayTest, RaceEndAwardsOnceShowsThePlaceFadesAndReturnsToTheGarage) {
    g_raceStarting = false;
    g_raceFinished = true;
    g_careerMode = true;
    g_careerSession = true;
    g_careerTrack = 2;
    g_careerPoints = 90;
    g_playerPlace = 2;

    // Nothing in the first second.
    g_overlayTimer = 0.5f;
    DrawRaceEnd();
    EXPECT_TRUE(capture::Texts().empty());
    EXPECT_EQ(g_careerPoints, 90);

    // The first frame past 1 second awards; the next ones do not.
    for (int frame = 0; frame < 3; ++frame) {
        capture::Clear();
        g_overlayTimer = 1.5f;
        DrawRaceEnd();
        EXPECT_EQ(g_careerPoints, 165);
        const auto& texts = capture::Texts();
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0], (capture::Text{2, 1, 220, 290, "You take 2 place!"}));
        EXPECT_EQ(texts[1], (capture::Text{2, 1, 175, 250, "New car is open!"}));
    }
    // After the award, career mode is off and the file already holds the new points.
    EXPECT_FALSE(g_careerMode);
    EXPECT_EQ(ReadBack().points(), 165);

    // The fade to black from 7 seconds, over the text.
    capture::Clear();
    g_overlayTimer = 7.5f;
    DrawRaceEnd();
    ASSERT_FALSE(capture::Pictures().empty());
    EXPECT_EQ(capture::Pictures()[0].texture, 1028u);
    EXPECT_NEAR(capture::Pictures()[0].alpha, 0.5f, 1e-5);
    EXPECT_EQ(g_gameScreen, ScreenRace);

    // A frame step of 9.5 does not freeze the race end; past 10 seconds a
    // career race goes back to the garage.
    g_frameStep = 9.5f;
    g_overlayTimer = 9.95f;
    DrawRaceEnd();
    EXPECT_EQ(g_gameScreen, ScreenGarage);
    EXPECT_FALSE(g_careerSession);
    EXPECT_FALSE(g_raceFinished);
    EXPECT_EQ(g_overlayTimer, 0.0f);
}

// The quick race on track 7 goes to the menu and resets the car model, career track and track
// group. Career track 16 goes to the menu and rewrites the career with 0 points. Career track 9
// goes to the garage with the file and group kept.
TEST_F(OverlayTest, RaceEndLeavesToTheMenuAfterAQuickRaceOrTheLastCareerTrack) {
    struct Case {
        bool careerSession;
        int careerTrack;
        int screen;
        bool newCareer;
    };
    const Case cases[] = {
        {false, 7, ScreenMainMenu, false},
        {true, 16, ScreenMainMenu, true},
        {true, 9, ScreenGarage, false},
    };
    for (const Case& c : cases) {
        ResetCareer();
        g_careerPoints = 500;
        WriteCareer();
        g_raceFinished = true;
        g_careerSession = c.careerSession;
        g_careerTrack = c.careerTrack;
        g_playerCarModel = 5;
        g_gameScreen = ScreenRace;
        g_newCarOpened = true;
        g_careerTrackGroup = 3;
        g_overlayTimer = 10.5f;
        capture::Clear();
        DrawRaceEnd();
        // "New car is open!" shows unless the last career track is done.
        bool newCarText = false;
        for (const auto& t : capture::Texts()) newCarText = newCarText || t.text == "New car is open!";
        // The quick race also shows the text, because its career track 7 is within
        // kCareerFinalTrack.
        EXPECT_EQ(newCarText, c.careerTrack <= kCareerFinalTrack);
        EXPECT_EQ(g_gameScreen, c.screen);
        EXPECT_EQ(ReadBack().points(), c.newCareer ? 0 : 500);
        if (!c.careerSession) {
            EXPECT_EQ(g_playerCarModel, 0);
            EXPECT_EQ(g_careerTrack, 1);
        }
        EXPECT_EQ(g_careerTrackGroup, c.careerSession ? 3 : 0);
    }
}

}  // namespace

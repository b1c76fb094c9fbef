// The settings and career files: their exact bytes, round trips, defaults
// for missing, short and out-of-range files, and atomic replacement.
#include "game/career.h"
#include "game/int_file.h"
#include "game/settings.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using testsupport::IntBytes;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

// Each test reads and writes menu.inf and career.inf inside its own temporary folder.
class SettingsFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = folder_.path();
        menu_ = folder_.Path("menu.inf");
        career_ = folder_.Path("career.inf");
    }
    testsupport::TempFolder folder_{"files"};
    std::string dir_, menu_, career_;
};

// The 67 values of a career file with every field distinct.
std::vector<int32_t> SampleCareer() {
    // The first 15 values are car-open flags alternating 0, 1.
    std::vector<int32_t> v;
    for (int k = 0; k < 15; ++k) v.push_back(k % 2);
    // Then come 24 track records as (flag, place) pairs. The flag is 1 on every third track, and
    // the place is t % 5, so it stays within 0..4.
    for (int t = 0; t < 24; ++t) {
        v.push_back(t % 3 == 0 ? 1 : 0);
        v.push_back(t % 5);
    }
    // The tail holds spare A, stage, points and spare B. That makes 15 + 48 + 4 = 67 values, or
    // 268 bytes.
    v.insert(v.end(), {4, 7, 123456, -9});
    return v;
}

TEST_F(SettingsFiles, MenuSettingsAreSixLittleEndianIntegers) {
    // The fields are resolution index, colour bits, depth bits, sound, music and mouse steer sign.
    // Sound 0 means off, and resolution index 2 must give a 1024 x 768 window.
    const std::vector<int32_t> values = {2, 16, 16, 0, 1, -1};
    WriteBytes(menu_, IntBytes(values));
    EXPECT_TRUE(ReadMenuSettings(menu_.c_str()));
    EXPECT_EQ(g_resolutionIndex, 2);
    EXPECT_EQ(g_colorBits, 16);
    EXPECT_EQ(g_depthBits, 16);
    EXPECT_FALSE(g_soundOn);
    EXPECT_TRUE(g_musicOn);
    EXPECT_EQ(g_mouseSteerSign, -1);
    EXPECT_EQ(g_windowWidth, 1024);
    EXPECT_EQ(g_windowHeight, 768);
    // The file is removed first, so the compared bytes come only from WriteMenuSettings.
    std::remove(menu_.c_str());
    ASSERT_TRUE(WriteMenuSettings(menu_.c_str()));
    EXPECT_EQ(ReadBytes(menu_), IntBytes(values));
}

TEST_F(SettingsFiles, AnyNonZeroFlagReadsAsSetAndIsWrittenAsOne) {
    // Sound 7 and music -3 both read as on, and both are written back as 1.
    WriteBytes(menu_, IntBytes({0, 32, 24, 7, -3, 0}));
    ReadMenuSettings(menu_.c_str());
    EXPECT_TRUE(g_soundOn);
    EXPECT_TRUE(g_musicOn);
    ASSERT_TRUE(WriteMenuSettings(menu_.c_str()));
    EXPECT_EQ(ReadBytes(menu_), IntBytes({0, 32, 24, 1, 1, 0}));

    std::vector<int32_t> career = SampleCareer();
    career[3] = 7;           // car type 4 open
    // Index 15 + 2 * 5 = 25 is the flag of the zero-based track record 5.
    career[15 + 2 * 5] = 9;  // flag of track record 5
    WriteBytes(career_, IntBytes(career));
    ReadCareer(career_.c_str());
    EXPECT_TRUE(g_carOpen[3]);
    EXPECT_TRUE(g_careerTracks[5].flag);
    ASSERT_TRUE(WriteCareer(career_.c_str()));
    career[3] = 1;
    career[15 + 2 * 5] = 1;
    EXPECT_EQ(ReadBytes(career_), IntBytes(career));
}

TEST_F(SettingsFiles, MissingShortAndOutOfRangeMenuFieldsTakeTheirDefaults) {
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;  // empty with missing = true: no file
        bool missing;
        std::vector<int32_t> expected;  // the six fields after reading
    };
    const std::vector<int32_t> defaults = {1, 32, 24, 1, 1, 0};
    std::vector<unsigned char> partial = IntBytes({0, 16, 16});
    // Three whole fields plus one stray byte make 13 bytes. Fields 4 to 6 then take their
    // defaults, while the first three keep the values read.
    partial.push_back(0x05);  // a field cut short counts as missing
    // Judging by these cases, resolution index must lie in 0..2 (default 1), colour bits accept 16
    // (default 32), depth bits accept 16 (default 24), and a steer sign of 5 is kept.
    const Case cases[] = {
        {"no file", {}, true, defaults},
        {"empty file", {}, false, defaults},
        {"three and a half fields", partial, false, {0, 16, 16, 1, 1, 0}},
        {"resolution index 3", IntBytes({3, 16, 16, 0, 0, 5}), false, {1, 16, 16, 0, 0, 5}},
        {"resolution index -1", IntBytes({-1, 16, 16, 0, 0, 5}), false, {1, 16, 16, 0, 0, 5}},
        {"colour bits 24", IntBytes({2, 24, 16, 0, 0, 5}), false, {2, 32, 16, 0, 0, 5}},
        {"depth bits 32", IntBytes({2, 16, 32, 0, 0, 5}), false, {2, 16, 24, 0, 0, 5}},
    };
    for (const Case& c : cases) {
        std::remove(menu_.c_str());
        if (!c.missing) WriteBytes(menu_, c.bytes);
        // Any default applied makes the read return false, even when some fields were read fine.
        EXPECT_FALSE(ReadMenuSettings(menu_.c_str())) << c.what;
        std::vector<int32_t> got = {g_resolutionIndex, g_colorBits,       g_depthBits,
                                    g_soundOn ? 1 : 0, g_musicOn ? 1 : 0, g_mouseSteerSign};
        EXPECT_EQ(got, c.expected) << c.what;
        int w = 0, h = 0;
        // The window size must follow whatever resolution index survived the defaults.
        WindowSizeForResolution(c.expected[0], &w, &h);
        EXPECT_EQ(g_windowWidth, w) << c.what;
        EXPECT_EQ(g_windowHeight, h) << c.what;
    }
}

TEST_F(SettingsFiles, ResolutionIndexAndWindowSizeCorrespond) {
    const int sizes[3][2] = {{640, 480}, {800, 600}, {1024, 768}};
    for (int i = 0; i < 3; ++i) {
        int w = 0, h = 0;
        ASSERT_TRUE(WindowSizeForResolution(i, &w, &h));
        EXPECT_EQ(w, sizes[i][0]);
        EXPECT_EQ(h, sizes[i][1]);
        EXPECT_EQ(ResolutionIndexForWidth(w), i);
    }
    int w = 5, h = 5;
    // Index 3 is rejected and w keeps its old value of 5.
    EXPECT_FALSE(WindowSizeForResolution(3, &w, &h));
    EXPECT_EQ(w, 5);
    // A width that is not in the table maps to -1.
    EXPECT_EQ(ResolutionIndexForWidth(1280), -1);
}

TEST_F(SettingsFiles, CareerIsSixtySevenLittleEndianIntegersAndRoundTrips) {
    const std::vector<int32_t> values = SampleCareer();
    WriteBytes(career_, IntBytes(values));
    EXPECT_TRUE(ReadCareer(career_.c_str()));
    // From SampleCareer: car 0 is closed and car 1 open. Track 3 has t % 3 == 0, so its flag is
    // set, and its place is 3 % 5 = 3.
    EXPECT_FALSE(g_carOpen[0]);
    EXPECT_TRUE(g_carOpen[1]);
    EXPECT_TRUE(g_careerTracks[3].flag);
    EXPECT_EQ(g_careerTracks[3].place, 3);
    EXPECT_EQ(g_careerSpareA, 4);
    EXPECT_EQ(g_careerStage, 7);
    EXPECT_EQ(g_careerPoints, 123456);
    EXPECT_EQ(g_careerSpareB, -9);
    std::remove(career_.c_str());
    ASSERT_TRUE(WriteCareer(career_.c_str()));
    std::vector<unsigned char> bytes = ReadBytes(career_);
    EXPECT_EQ(bytes.size(), 268u);
    EXPECT_EQ(bytes, IntBytes(values));
}

// A reset opens only cars 1 to 3, zeroes every place, keeps the record flags and writes 4, 1, 0, 0
// as the tail. It also returns g_careerTrack to 1 and g_playerCarModel to 0.
TEST_F(SettingsFiles, ResetCareerWritesTheNewCareerAndKeepsTheRecordFlags) {
    WriteBytes(career_, IntBytes(SampleCareer()));
    ReadCareer(career_.c_str());
    g_careerTrack = 9;
    g_playerCarModel = 5;
    ResetCareer(career_.c_str());
    std::vector<int32_t> expected = {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int t = 0; t < 24; ++t) {
        expected.push_back(t % 3 == 0 ? 1 : 0);
        expected.push_back(0);
    }
    expected.insert(expected.end(), {4, 1, 0, 0});
    EXPECT_EQ(ReadBytes(career_), IntBytes(expected));
    EXPECT_EQ(g_careerTrack, 1);
    EXPECT_EQ(g_playerCarModel, 0);
}

TEST_F(SettingsFiles, ABadCareerFileStartsOrCompletesANewCareer) {
    // This is the new-career layout: three open cars, 24 empty records and the tail 4, 1, 0, 0.
    std::vector<int32_t> newCareer = {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int t = 0; t < 24; ++t) newCareer.insert(newCareer.end(), {0, 0});
    newCareer.insert(newCareer.end(), {4, 1, 0, 0});

    // No file, or an empty one: a new career.
    std::remove(career_.c_str());
    // A missing file reads as false and leaves the globals at the new career, which the write then
    // shows.
    EXPECT_FALSE(ReadCareer(career_.c_str()));
    ASSERT_TRUE(WriteCareer(career_.c_str()));
    EXPECT_EQ(ReadBytes(career_), IntBytes(newCareer));

    // A file cut after the track records keeps what it holds; the four
    // career values are the new career's.
    std::vector<int32_t> sample = SampleCareer();
    // 63 values are the 15 car flags plus 48 record values, with the four career values cut off.
    std::vector<int32_t> cut(sample.begin(), sample.begin() + 63);
    WriteBytes(career_, IntBytes(cut));
    EXPECT_FALSE(ReadCareer(career_.c_str()));
    ASSERT_TRUE(WriteCareer(career_.c_str()));
    std::vector<int32_t> expected = cut;
    expected.insert(expected.end(), {4, 1, 0, 0});
    EXPECT_EQ(ReadBytes(career_), IntBytes(expected));

    // A stage outside 1..15 cannot be continued: a new career, flags kept.
    for (int32_t stage : {0, 16, -1, 1000}) {
        std::vector<int32_t> v = SampleCareer();
        v[64] = stage;
        WriteBytes(career_, IntBytes(v));
        EXPECT_FALSE(ReadCareer(career_.c_str())) << stage;
        EXPECT_EQ(g_careerStage, 1) << stage;
        EXPECT_EQ(g_careerPoints, 0) << stage;
        // Car flags become the new career's, yet track 0 keeps the flag set in SampleCareer.
        EXPECT_TRUE(g_carOpen[0] && g_carOpen[1] && g_carOpen[2] && !g_carOpen[3]) << stage;
        EXPECT_TRUE(g_careerTracks[0].flag) << stage;
        EXPECT_EQ(g_careerTracks[1].place, 0) << stage;
    }

    // A place outside 0..4 reads as not yet placed.
    std::vector<int32_t> v = SampleCareer();
    // Index 15 + 2 * 2 + 1 = 20 is track 2's place, and 15 + 2 * 4 + 1 = 24 is track 4's place.
    v[15 + 2 * 2 + 1] = 5;
    v[15 + 2 * 4 + 1] = -1;
    WriteBytes(career_, IntBytes(v));
    EXPECT_FALSE(ReadCareer(career_.c_str()));
    EXPECT_EQ(g_careerTracks[2].place, 0);
    EXPECT_EQ(g_careerTracks[4].place, 0);
    // The other records and the stage keep what was read.
    EXPECT_EQ(g_careerTracks[3].place, 3);
    EXPECT_EQ(g_careerStage, 7);
}

TEST_F(SettingsFiles, AFailedWriteLeavesTheOldFileWholeAndDoesNotCrash) {
    WriteBytes(menu_, IntBytes({2, 16, 16, 0, 0, 0}));
    ReadMenuSettings(menu_.c_str());
    g_colorBits = 32;
    // The temporary file cannot be made: its name is taken by a folder.
    ASSERT_EQ(mkdir((menu_ + ".tmp").c_str(), 0700), 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(WriteMenuSettings(menu_.c_str()));
    std::string err = testing::internal::GetCapturedStderr();
    // The folder is removed before the checks, whatever they find.
    rmdir((menu_ + ".tmp").c_str());
    EXPECT_EQ(ReadBytes(menu_), IntBytes({2, 16, 16, 0, 0, 0}));
    EXPECT_NE(err.find(menu_), std::string::npos);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);

    // No folder at all.
    testing::internal::CaptureStderr();
    // The parent folder does not exist, and this must still give exactly one error line.
    EXPECT_FALSE(WriteCareer((dir_ + "/missing/career.inf").c_str()));
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

TEST_F(SettingsFiles, AWriteReplacesTheFileAndLeavesNoTemporaryBehind) {
    WriteBytes(menu_, std::vector<unsigned char>(100, 0xAB));  // a longer old file
    ReadMenuSettings(menu_.c_str());
    ASSERT_TRUE(WriteMenuSettings(menu_.c_str()));
    // Exactly 24 bytes means the longer old file was replaced, not overwritten in place.
    EXPECT_EQ(ReadBytes(menu_).size(), 24u);
    struct stat st {};
    // stat failing shows that no .tmp file is left behind.
    EXPECT_NE(stat((menu_ + ".tmp").c_str(), &st), 0);
}

}  // namespace

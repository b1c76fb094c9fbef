// Runs the generator program itself: the files it writes, that two runs give
// the same bytes, and that the player's settings survive a new run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/basegen/geo/model_checks.h"
#include "tests/basegen/run_folder.h"

using namespace basegen_test;

namespace {

// Runs the generator binary through the shell with the single-quoted folder as its only argument
// and output discarded; std::system's status is 0 when the command succeeded.
int RunGenerator(const fs::path& dir) {
    std::string cmd = std::string(BASEGEN_BINARY) + " '" + dir.string() + "' >/dev/null 2>&1";
    return std::system(cmd.c_str());
}

}  // namespace

TEST(GeneratorRun, WritesEveryModelTrackAndSettingsFileTheSameWayTwice) {
    // Two separate fresh folders, so the second run cannot build on the first one's output.
    TempRun a("run_a"), b("run_b");
    ASSERT_EQ(RunGenerator(a.dir), 0);
    ASSERT_EQ(RunGenerator(b.dir), 0);
    // Comparing the sizes, then looking up each of a's names in b, catches a file written by only
    // one run; comparing the bytes catches any difference in content.
    auto sa = Snapshot(a.dir), sb = Snapshot(b.dir);
    ASSERT_EQ(sa.size(), sb.size());
    for (const auto& [name, bytes] : sa) {
        ASSERT_TRUE(sb.count(name)) << name;
        EXPECT_TRUE(bytes == sb[name]) << name << " differs between runs";
    }
    // The expected models are one garage, a map and a forest for each of 20 tracks, and car, blend
    // and wheel for each of 12 cars, 77 files in all.
    std::vector<std::string> models = {"base/garage/garage.ms3d"};
    for (int n = 1; n <= 20; ++n) {
        std::string d = "base/maps/" + std::to_string(n) + "/";
        models.push_back(d + "map.ms3d");
        models.push_back(d + "forest.ms3d");
        EXPECT_TRUE(sa.count(d + "points/level.ai")) << n;
    }
    for (int k = 1; k <= 12; ++k)
        for (const char* f : {"car", "blend", "wheel"})
            models.push_back("base/cars/" + std::to_string(k) + "/" + f + ".ms3d");
    // Every texture a visible material names is a 24-bit BMP with
    // power-of-two sides between 8 and 512 in the same run.
    std::set<std::string> textures;
    for (const std::string& m : models) {
        ASSERT_TRUE(sa.count(m)) << m;
        testgeo::ParsedMs3d parsed = testgeo::ParseMs3d(sa[m]);
        testgeo::ExpectWellFormed(parsed, m);
        for (const auto& mat : parsed.materials)
            if (mat.transparency > 0.1f) textures.insert(mat.texture);
    }
    // v & (v - 1) clears the lowest set bit, so it is zero only for powers of two: 256 & 255 is 0
    // and passes, 384 & 383 is 256 and fails.
    auto pow2 = [](int v) { return v >= 8 && v <= 512 && (v & (v - 1)) == 0; };
    for (const std::string& t : textures) {
        ASSERT_TRUE(sa.count(t)) << t << " is named by a model but not written";
        const auto& b = sa[t];
        ASSERT_GE(b.size(), 54u) << t;
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        // Width sits at byte 18 and height at 22, little-endian, with bits per pixel at 28, all
        // within the 54-byte header. Only the low two bytes of each size are read, which is enough
        // up to 512.
        int w = b[18] | (b[19] << 8), h = b[22] | (b[23] << 8);
        EXPECT_EQ(b[28], 24) << t;
        EXPECT_TRUE(pow2(w) && pow2(h)) << t << " is " << w << " x " << h;
    }
    EXPECT_EQ(sa["base/menu.inf"],
              (std::vector<uint8_t>{1, 0, 0, 0, 32, 0, 0, 0, 24, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    const auto& career = sa["base/career.inf"];
    ASSERT_EQ(career.size(), 268u);
    // career.inf holds 67 four-byte fields (268 bytes), and only the first byte of each is
    // checked. Fields 0 to 2 and 64 must be 1, field 63 must be 4, and the rest 0.
    for (int k = 0; k < 67; ++k) {
        int v = career[size_t(4 * k)];
        int want = k < 3 ? 1 : k == 63 ? 4 : k == 64 ? 1 : 0;
        EXPECT_EQ(v, want) << "field " << k;
    }
    EXPECT_TRUE(sa.count("base/.complete"));
}

TEST(GeneratorRun, KeepsThePlayersSettingsAndCareer) {
    TempRun run("keep");
    const fs::path& d = run.dir;
    fs::create_directories(d / "base");
    // The files have the generated sizes but are filled with bytes a fresh run does not write, so
    // any overwrite by the run shows up as a mismatch.
    std::vector<uint8_t> menu(24, 7), career(268, 3);
    std::ofstream(d / "base/menu.inf", std::ios::binary).write(reinterpret_cast<char*>(menu.data()), 24);
    std::ofstream(d / "base/career.inf", std::ios::binary).write(reinterpret_cast<char*>(career.data()), 268);
    ASSERT_EQ(RunGenerator(d), 0);
    EXPECT_EQ(ReadAll(d / "base/menu.inf"), menu);
    EXPECT_EQ(ReadAll(d / "base/career.inf"), career);
}

// The generated pictures: formats as the game's loaders read them, the font
// layout, masked pairs that fit, the speedometer scale under the needle and
// trees that stand upright on their billboards.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/basegen/art/art_files.h"
#include "tools/basegen/images.h"
#include "tools/basegen/texture_paths.h"
#include "tools/basegen/textures.h"

using namespace art_test;

namespace {

std::string Numbered(int k) {
    char name[64];
    std::snprintf(name, sizeof name, "base/textures/tex%02d.bmp", k);
    return name;
}

// One generated run shared by the cases of this file (textures only).
class GeneratedTextures : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        run_ = new TempRun("textures");
        written_ = basegen::WriteTextures(run_->Path());
    }
    static void TearDownTestSuite() {
        delete run_;
        run_ = nullptr;
    }
    static Bmp Load(const std::string& rel) { return ReadBmp(run_->dir / rel); }
    static fs::path Dir() { return run_->dir; }
    static TempRun* run_;
    static bool written_;
};
TempRun* GeneratedTextures::run_ = nullptr;
bool GeneratedTextures::written_ = false;

constexpr float kPi = 3.14159265f;

TEST_F(GeneratedTextures, AllHundredAndOneNumberedTexturesAre24BitBottomUpBmpsWithPowerOfTwoSides) {
    ASSERT_TRUE(written_);
    for (int k = 0; k <= 100; ++k) {
        Bmp b = Load(Numbered(k));
        ASSERT_TRUE(b.ok) << Numbered(k) << ": " << b.error;
        EXPECT_TRUE(PowerOfTwo(b.width) && PowerOfTwo(b.height)) << Numbered(k) << " is " << b.width << "x" << b.height;
    }
    EXPECT_TRUE(fs::exists(Dir() / "base/textures/tex100.bmp"));
    EXPECT_FALSE(fs::exists(Dir() / "base/textures/tex101.bmp"));
}

TEST_F(GeneratedTextures, SkyFacesBesideBaseAndEveryModelTextureLoad) {
    std::vector<std::string> files = {"textures/right.bmp",  "textures/left.bmp", "textures/top.bmp",
                                      "textures/bottom.bmp", "textures/back.bmp", "textures/front.bmp"};
    using namespace basegen::tex;
    for (const char* p :
         {kGrass1,      kGrass2,     kGrassDry,  kDirt,      kSand,        kSnow,          kRock,      kRockRed,
          kRoadAsphalt, kRoadGravel, kRoadDirt,  kRoadSand,  kRoadSnow,    kRoadStartLine, kCarGlass,  kCarTyre,
          kCarRim,      kCarDark,    kCarChrome, kCarLights, kGarageFloor, kGarageWall,    kGarageTrim})
        files.push_back(p);
    for (const char* p : kCarPaint) files.push_back(p);
    for (const std::string& f : files) {
        EXPECT_LT(f.size(), 128u);
        Bmp b = Load(f);
        ASSERT_TRUE(b.ok) << f << ": " << b.error;
        EXPECT_TRUE(PowerOfTwo(b.width) && PowerOfTwo(b.height)) << f;
    }
    // Twelve paints of twelve different colours.
    std::vector<std::vector<float>> colours;
    for (const char* p : kCarPaint) {
        Bmp b = Load(p);
        colours.push_back({b.At(8, 40, 0), b.At(8, 40, 1), b.At(8, 40, 2)});
    }
    for (size_t i = 0; i < colours.size(); ++i)
        for (size_t j = i + 1; j < colours.size(); ++j) {
            float d = std::fabs(colours[i][0] - colours[j][0]) + std::fabs(colours[i][1] - colours[j][1]) +
                      std::fabs(colours[i][2] - colours[j][2]);
            EXPECT_GT(d, 0.1f) << "paints " << i + 1 << " and " << j + 1 << " look alike";
        }
}

TEST_F(GeneratedTextures, SpritesAreUncompressed32BitTgasWithTransparency) {
    for (std::string name : {"dust", "dust_offroad", "dust_grass", "kapla", "tree1", "tree2", "tree3", "tree4", "tree5",
                             "tree6", "tree7", "tree8"}) {
        std::vector<uint8_t> b = ReadAll(Dir() / ("base/textures/" + name + ".tga"));
        ASSERT_GE(b.size(), 18u) << name;
        const uint8_t header[12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        EXPECT_TRUE(std::equal(header, header + 12, b.begin())) << name;
        uint32_t w = U16(b, 12), h = U16(b, 14);
        EXPECT_TRUE(PowerOfTwo(w) && PowerOfTwo(h)) << name;
        EXPECT_EQ(b[16], 32) << name;
        ASSERT_EQ(b.size(), 18u + w * h * 4) << name;
        int clear = 0, solid = 0;
        for (size_t i = 18 + 3; i < b.size(); i += 4) {
            clear += b[i] == 0;
            solid += b[i] > 128;
        }
        EXPECT_GT(clear, 0) << name << " has no transparent pixel";
        EXPECT_GT(solid, 0) << name << " has nothing to see";
    }
}

// The sky box draws its faces in the order z0 side, z1 side, top, x0 side,
// x1 side, each with its own texture corners; seen from inside, the sides
// run z0 -> x1 -> z1 -> x0 from left to right, and the top's edge at z0 is
// the z0 side's upper edge, mirrored. Faces in the wrong slot or turned the
// wrong way show seams where they meet.
TEST_F(GeneratedTextures, SkyFacesMeetWithoutSeamsInTheOrderTheBoxDrawsThem) {
    for (int first : {1, 34}) {  // rain, clear
        Bmp z0 = Load(Numbered(first)), z1 = Load(Numbered(first + 1)), top = Load(Numbered(first + 2)),
            x0 = Load(Numbered(first + 3)), x1 = Load(Numbered(first + 4));
        for (const Bmp* f : {&z0, &z1, &top, &x0, &x1}) {
            ASSERT_TRUE(f->ok);
            ASSERT_EQ(f->width, z0.width);
            ASSERT_EQ(f->height, z0.height);
        }
        const int S = z0.width;
        // Mean colour difference along a seam: pixel i of edge a against
        // pixel i of edge b (edge pixels given by a function of i).
        auto seam = [&](const Bmp& a, auto pa, const Bmp& b, auto pb) {
            float sum = 0;
            for (int i = 0; i < S; ++i) {
                auto [ax, ay] = pa(i);
                auto [bx, by] = pb(i);
                for (int ch = 0; ch < 3; ++ch) sum += std::fabs(a.At(ax, ay, ch) - b.At(bx, by, ch));
            }
            return sum / (3 * S);
        };
        auto right = [&](int i) { return std::pair<int, int>{S - 1, i}; };
        auto left = [&](int i) { return std::pair<int, int>{0, i}; };
        const float kSeam = 0.01f;  // matching edges differ by about 0.002, mismatched ones by 0.03 or more
        EXPECT_LT(seam(z0, right, x1, left), kSeam) << "sky " << first << ": z0 side to x1 side";
        EXPECT_LT(seam(x1, right, z1, left), kSeam) << "sky " << first << ": x1 side to z1 side";
        EXPECT_LT(seam(z1, right, x0, left), kSeam) << "sky " << first << ": z1 side to x0 side";
        EXPECT_LT(seam(x0, right, z0, left), kSeam) << "sky " << first << ": x0 side to z0 side";
        EXPECT_LT(seam(
                      z0,
                      [&](int i) {
                          return std::pair<int, int>{i, 0};
                      },
                      top,
                      [&](int i) {
                          return std::pair<int, int>{S - 1 - i, 0};
                      }),
                  kSeam)
            << "sky " << first << ": z0 side to top";
        // Ground below the horizon a third of the way up, open sky above it.
        for (const Bmp* f : {&z0, &z1, &x0, &x1}) {
            float ground = 0, sky = 0;
            for (int x = 0; x < S; ++x) {
                ground += f->Lum(x, S - 1 - S / 6) / S;
                sky += f->Lum(x, S / 3) / S;
            }
            EXPECT_GT(sky, ground + 0.15f) << "sky " << first << ": no horizon a third of the way up";
        }
    }
}

// Character c of set s sits in cell c - 32 (set 0) or c + 96 (set 1).
TEST_F(GeneratedTextures, FontGlyphsSitInTheirCellsWithinTheLeftTenColumns) {
    Bmp glyphs = Load(Numbered(0)), mask = Load(Numbered(40));
    ASSERT_TRUE(glyphs.ok && mask.ok);
    ASSERT_EQ(glyphs.width, 256);
    ASSERT_EQ(glyphs.height, 256);
    for (int set = 0; set < 2; ++set)
        for (int c = 32; c < 128; ++c) {
            int cell = set == 0 ? c - 32 : c + 96;
            int cx = (cell % 16) * 16, cy = (cell / 16) * 16;
            float inkLeft = 0, inkRight = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    float v = glyphs.Lum(cx + x, cy + y);
                    (x < 10 ? inkLeft : inkRight) += v;
                    if (x >= 10) {
                        EXPECT_GT(mask.Lum(cx + x, cy + y), 0.95f) << "mask cuts beside " << c;
                    }
                    if (v > 0.5f) {
                        EXPECT_LT(mask.Lum(cx + x, cy + y), 0.2f) << "glyph " << c << " not cut out";
                    }
                }
            EXPECT_EQ(inkRight, 0.0f) << "set " << set << " char " << c << " inks the spacing";
            bool shouldInk = basegen::GlyphHasInk(static_cast<char>(c)) || (set == 0 && (c == '*' || c == '#'));
            if (shouldInk)
                EXPECT_GT(inkLeft, 1.0f) << "set " << set << " char " << c << " is empty";
            else
                EXPECT_EQ(inkLeft, 0.0f) << "set " << set << " char " << c << " should be blank";
        }
    // Rows 6, 7, 14 and 15 hold no glyph.
    for (int y : {6 * 16, 7 * 16 + 8, 14 * 16 + 4, 15 * 16 + 12})
        for (int x = 0; x < 256; ++x) EXPECT_EQ(glyphs.Lum(x, y), 0.0f);
}

TEST_F(GeneratedTextures, HudStarAndHashCellsOfSetZeroShowColonAndPoint) {
    Bmp glyphs = Load(Numbered(0));
    auto rows = [&](int c) {  // ink per pixel row of the set-0 cell of c
        int cell = c - 32, cx = (cell % 16) * 16, cy = (cell / 16) * 16;
        std::vector<float> r(16, 0.0f);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 10; ++x) r[y] += glyphs.Lum(cx + x, cy + y);
        return r;
    };
    std::vector<float> star = rows('*'), hash = rows('#');
    // ':' two dots: ink, a gap, ink.
    int runs = 0;
    for (int y = 0; y < 16; ++y)
        if (star[y] > 0.3f && (y == 0 || star[y - 1] <= 0.3f)) ++runs;
    EXPECT_EQ(runs, 2) << "'*' should print a colon";
    // '.' one dot on the base line: nothing in the upper half.
    float upper = 0, lower = 0;
    for (int y = 0; y < 16; ++y) (y < 9 ? upper : lower) += hash[y];
    EXPECT_EQ(upper, 0.0f);
    EXPECT_GT(lower, 1.0f);
}

// Where the picture adds light, its mask must have cut the background, or
// the picture would be washed into whatever lies behind it.
TEST_F(GeneratedTextures, MaskedPicturesAreCutOutWhereTheyDraw) {
    std::vector<std::pair<int, int>> pairs = {{0, 40}, {7, 6}, {9, 8}, {17, 12}, {22, 21}, {32, 31}};
    for (int k = 0; k < 9; ++k) pairs.push_back({80 + 2 * k, 81 + 2 * k});
    for (auto [colour, maskIndex] : pairs) {
        Bmp c = Load(Numbered(colour)), m = Load(Numbered(maskIndex));
        ASSERT_TRUE(c.ok && m.ok);
        ASSERT_EQ(c.width, m.width);
        ASSERT_EQ(c.height, m.height);
        int drawn = 0, uncut = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                if (c.Lum(x, y) < 0.15f) continue;
                ++drawn;
                if (m.Lum(x, y) > 0.8f) ++uncut;
            }
        EXPECT_GT(drawn, 0) << "texture " << colour;
        EXPECT_LT(uncut, drawn / 100 + 1) << "texture " << colour << " draws outside its mask " << maskIndex;
    }
}

// The needle turns 11.5 degrees per unit of speed clockwise from 158 degrees
// off straight up; the scale's ticks (every 5 km/h) must lie under it.
TEST_F(GeneratedTextures, SpeedometerTicksLieWhereTheNeedlePoints) {
    EXPECT_FLOAT_EQ(basegen::SpeedoNeedleAngle(0.0f), 248.0f);
    EXPECT_FLOAT_EQ(basegen::SpeedoNeedleAngle(100.0f), 248.0f - 315.0f);
    EXPECT_FLOAT_EQ(basegen::SpeedoNeedleAngle(-3.0f), 248.0f);
    Bmp dial = Load(Numbered(7));
    ASSERT_TRUE(dial.ok);
    const float ppu = dial.width / 200.0f, c = dial.width * 0.5f;
    auto brightestOnRay = [&](float kmh) {
        float a = basegen::SpeedoNeedleAngle(kmh / 3.6f) * kPi / 180.0f, best = 0;
        for (float r = 76 * ppu; r <= 83 * ppu; r += 0.5f) {
            int x = static_cast<int>(c + std::cos(a) * r), y = static_cast<int>(c - std::sin(a) * r);
            best = std::max(best, dial.Lum(x, y));
        }
        return best;
    };
    for (float kmh = 0; kmh <= 95; kmh += 5) {
        EXPECT_GT(brightestOnRay(kmh), 0.6f) << "no tick at " << kmh << " km/h";
        if (kmh < 80) {
            EXPECT_LT(brightestOnRay(kmh + 2.5f), 0.35f) << "tick off the scale at " << kmh + 2.5f;
        }
    }
}

// The billboard maps texture (s, t) to screen X = s + t - 1, Y = s - t.
TEST_F(GeneratedTextures, TreesStandUprightOnTheirBillboards) {
    for (int k = 0; k < 9; ++k) {
        Bmp m = Load(Numbered(81 + 2 * k));
        ASSERT_TRUE(m.ok);
        auto inkAt = [&](float X, float Y) {
            float s = (X + Y + 1) * 0.5f, t = (X - Y + 1) * 0.5f;
            int x = static_cast<int>(s * m.width), y = static_cast<int>((1 - t) * m.height);
            if (x < 0 || y < 0 || x >= m.width || y >= m.height) return false;
            return m.Lum(x, y) < 0.5f;
        };
        auto width = [&](float Y) {  // horizontal extent of the tree at screen height Y
            float lo = 2, hi = -2;
            for (float X = -1; X <= 1; X += 0.01f)
                if (inkAt(X, Y)) {
                    lo = std::min(lo, X);
                    hi = std::max(hi, X);
                }
            return hi >= lo ? hi - lo : 0.0f;
        };
        float foot = width(-0.85f);
        float widest = 0;
        for (float Y = -0.5f; Y <= 0.8f; Y += 0.05f) widest = std::max(widest, width(Y));
        EXPECT_GT(foot, 0.0f) << "tree " << k << " does not reach the ground";
        EXPECT_LT(foot, 0.3f) << "tree " << k << " is wide at its foot";
        EXPECT_GT(widest, foot * 2) << "tree " << k << " has no crown above its foot";
        EXPECT_FALSE(inkAt(0.0f, 0.99f)) << "tree " << k << " touches the top corner";
    }
}

}  // namespace

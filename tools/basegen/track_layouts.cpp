#include "tools/basegen/track_layouts.h"

#include "tools/basegen/texture_paths.h"

namespace basegen {
namespace geo {
namespace {

// Tree types: 0 broadleaf, 1 pine, 2 birch, 3 bush, 4 autumn tree,
// 5 snowy pine, 6 palm, 7 desert shrub, 8 dead tree.
const Mood kMoods[] = {
    // clang-format off
    // 0 green meadows
    {tex::kRoadGravel, tex::kDirt, tex::kGrass1, tex::kGrass2, tex::kRock, 0.25f, {0, 2, 3, -1}, {0.5f, 0.25f, 0.25f, 0}},
    // 1 pine forest
    {tex::kRoadDirt, tex::kDirt, tex::kGrass2, tex::kGrassDry, tex::kRock, 0.25f, {1, 3, 2, -1}, {0.7f, 0.2f, 0.1f, 0}},
    // 2 autumn
    {tex::kRoadAsphalt, tex::kDirt, tex::kGrassDry, tex::kGrass1, tex::kRock, 0.25f, {4, 0, 8, -1}, {0.6f, 0.25f, 0.15f, 0}},
    // 3 desert
    {tex::kRoadDirt, tex::kDirt, tex::kSand, tex::kRockRed, tex::kRockRed, 0.45f, {7, 6, 8, -1}, {0.6f, 0.3f, 0.1f, 0}},
    // 4 snow
    {tex::kRoadSnow, tex::kDirt, tex::kSnow, tex::kGrass2, tex::kRock, 0.25f, {5, 8, 1, -1}, {0.75f, 0.1f, 0.15f, 0}},
    // 5 canyon
    {tex::kRoadSand, tex::kDirt, tex::kRockRed, tex::kGrassDry, tex::kRockRed, 0.25f, {7, 8, 3, -1}, {0.5f, 0.25f, 0.25f, 0}},
    // 6 highland
    {tex::kRoadGravel, tex::kDirt, tex::kGrass2, tex::kGrassDry, tex::kRock, 0.25f, {1, 3, 2, 8}, {0.45f, 0.3f, 0.15f, 0.1f}},
    // 7 coast
    {tex::kRoadAsphalt, tex::kSand, tex::kGrass1, tex::kSand, tex::kRock, 0.5f, {6, 3, 0, -1}, {0.55f, 0.3f, 0.15f, 0}},
    // clang-format on
};

// Corners in the grid's frame (x ahead, z across); the first lies ahead of
// the grid on z = 0, the last behind it on z = 0, so the start straight runs
// along +x through the grid. Corners of radius under kSharpRadius are the
// sharp ones (two together turning the same way make a hairpin); the
// computer drivers take bends of kFollowRadius or wider at speed and brake
// for most of the tighter ones (see kFollowRadius).
const TrackLayout kLayouts[20] = {
    // clang-format off
    // 1 meadows: a tight corner, an S-bend and a hairpin
    {1, {{360, 0, 40}, {360, 200, 90}, {480, 300, 90}, {480, 500, 30}, {400, 540, 30}, {300, 320, 80}, {-150, 420, 100}, {-420, 300, 100}, {-350, 0, 100}},
     0, 12.0f, 8.0f, 38.0f, 0.55f, 101},
    // 2 pine valley: a hairpin between two tight corners, and a climb
    {2, {{420, 0, 90}, {500, 220, 35}, {240, 250, 35}, {230, 350, 35}, {540, 420, 35}, {460, 640, 110}, {-180, 570, 120}, {-380, 330, 110}, {-260, 0, 100}},
     1, 11.5f, 10.0f, 55.0f, 0.85f, 202, {{-250, 450, 450, 22}}},
    // 3 desert: a big fast triangle with two sharp kinks
    {3, {{560, 0, 170}, {590, 250, 58}, {380, 520, 150}, {0, 330, 58}, {-320, 480, 140}, {-300, 0, 120}},
     3, 13.0f, 6.0f, 30.0f, 0.35f, 303},
    // 4 autumn: turns left into a zigzag of tight corners
    {4, {{300, 0, 100}, {440, -220, 100}, {240, -380, 95}, {60, -250, 40}, {-120, -420, 40}, {-280, -250, 40}, {-500, -380, 100}, {-520, -60, 100}, {-200, 0, 90}},
     2, 12.0f, 9.0f, 45.0f, 0.7f, 404},
    // 5 coast: a kidney with a tight inner loop
    {5, {{250, 0, 90}, {480, 100, 100}, {480, 400, 45}, {150, 420, 100}, {0, 260, 40}, {-200, 420, 100}, {-430, 280, 40}, {-300, 0, 100}},
     7, 12.5f, 7.0f, 35.0f, 0.5f, 505},
    // 6 snow: a long straight out to a hairpin
    {1, {{700, 0, 40}, {700, 110, 40}, {420, 140, 130}, {200, 330, 150}, {-250, 280, 160}, {-380, 60, 120}, {-230, 0, 55}},
     4, 12.0f, 9.0f, 50.0f, 0.7f, 606},
    // 7 highland: long sweeping bends over a hill
    {1, {{400, 0, 130}, {520, 300, 120}, {220, 400, 100}, {300, 660, 110}, {-80, 620, 130}, {-180, 420, 58}, {-450, 470, 110}, {-345, 240, 58}, {-450, 0, 110}},
     6, 12.5f, 12.0f, 60.0f, 0.55f, 707, {{450, 250, 500, 25}}},
    // 8 canyon: right-handed, with a tight corner at each end of a dog-leg
    {2, {{300, 0, 90}, {380, -300, 100}, {150, -420, 35}, {30, -200, 45}, {-150, -210, 90}, {-260, -460, 40}, {-480, -330, 110}, {-420, -60, 100}, {-250, 0, 90}},
     5, 12.0f, 8.0f, 55.0f, 0.45f, 808},
    // 9 meadows: a trapezoid with a chicane
    {4, {{300, 0, 100}, {440, 320, 40}, {180, 360, 45}, {80, 520, 45}, {-250, 480, 120}, {-380, 200, 110}, {-280, 0, 45}},
     0, 12.5f, 7.0f, 40.0f, 0.6f, 909},
    // 10 pine forest: an hourglass
    {5, {{450, 0, 150}, {560, 250, 45}, {300, 330, 100}, {100, 230, 40}, {-120, 330, 130}, {-380, 250, 45}, {-330, 0, 130}},
     1, 12.0f, 9.0f, 50.0f, 0.9f, 1010},
    // 11 autumn: a left-hander with a dog-leg
    {3, {{300, 0, 100}, {420, -280, 45}, {150, -420, 100}, {-60, -260, 40}, {-250, -420, 100}, {-480, -250, 110}, {-350, 0, 100}},
     2, 12.0f, 10.0f, 50.0f, 0.75f, 1111},
    // 12 snow: a long tour with two tight S-bends and a climb
    {2, {{380, 0, 120}, {520, 200, 110}, {360, 380, 40}, {520, 560, 40}, {250, 680, 120}, {-60, 560, 45}, {-300, 680, 45}, {-480, 420, 120}, {-330, 0, 100}},
     4, 12.5f, 10.0f, 55.0f, 0.7f, 1212, {{0, 500, 500, 24}}},
    // 13 desert: sweeping esses with two sharp corners
    {4, {{450, 0, 140}, {560, 250, 120}, {280, 320, 95}, {400, 580, 110}, {100, 620, 140}, {-80, 440, 58}, {-300, 540, 130}, {-500, 320, 120}, {-380, 190, 58}, {-450, 0, 95}},
     3, 13.0f, 7.0f, 40.0f, 0.35f, 1313},
    // 14 highland: a twisty mountain run with tight S-bends over a hill
    {3, {{260, 0, 90}, {360, 200, 95}, {200, 380, 35}, {450, 560, 30}, {150, 680, 110}, {-180, 470, 100}, {-150, 230, 40}, {-380, 160, 40}, {-300, 0, 90}},
     6, 11.5f, 12.0f, 65.0f, 0.6f, 1414, {{150, 450, 480, 24}}},
    // 15 canyon: a big loop with an inner hook
    {5, {{380, 0, 150}, {480, 300, 150}, {250, 460, 130}, {120, 330, 55}, {-60, 330, 55}, {-150, 520, 130}, {-450, 420, 140}, {-460, 100, 140}, {-280, 0, 120}},
     5, 12.5f, 9.0f, 60.0f, 0.45f, 1515},
    // 16 coast
    {1, {{300, 0, 100}, {380, -240, 110}, {120, -380, 100}, {-120, -260, 100}, {-350, -360, 110}, {-420, -120, 100}, {-250, 0, 90}},
     7, 12.5f, 7.0f, 35.0f, 0.5f, 1616},
    // 17 meadows
    {2, {{320, 0, 110}, {460, 200, 120}, {200, 380, 110}, {-260, 360, 130}, {-380, 100, 110}, {-230, 0, 100}},
     0, 12.0f, 8.0f, 40.0f, 0.6f, 1717},
    // 18 snow
    {3, {{300, 0, 100}, {430, 240, 110}, {200, 420, 100}, {-40, 300, 95}, {-280, 420, 110}, {-420, 200, 110}, {-260, 0, 100}},
     4, 12.0f, 10.0f, 50.0f, 0.7f, 1818},
    // 19 desert
    {4, {{380, 0, 130}, {420, -320, 120}, {100, -330, 100}, {-150, -470, 110}, {-400, -260, 120}, {-260, 0, 100}},
     3, 13.0f, 7.0f, 35.0f, 0.35f, 1919},
    // 20 autumn
    {5, {{280, 0, 100}, {450, 150, 110}, {300, 400, 110}, {-100, 380, 120}, {-400, 250, 110}, {-250, 0, 100}},
     2, 12.0f, 9.0f, 45.0f, 0.7f, 2020},
    // clang-format on
};

}  // namespace

const TrackLayout& LayoutOf(int track) {
    if (track < 1) track = 1;
    if (track > 20) track = 20;
    return kLayouts[track - 1];
}

const Mood& MoodOf(int mood) { return kMoods[mood]; }

}  // namespace geo
}  // namespace basegen

#include "tools/basegen/track_layouts.h"

#include "tools/basegen/texture_paths.h"

namespace basegen {
namespace geo {
namespace {

// Tree types: 0 broadleaf, 1 pine, 2 birch, 3 bush, 4 autumn tree,
// 5 snowy pine, 6 palm, 7 desert shrub, 8 dead tree.
const Mood kMoods[] = {
    // 0 green meadows
    {tex::kRoadGravel, tex::kDirt, tex::kGrass1, tex::kGrass2, tex::kRock, 0.25f, {0, 2, 3, -1}, {0.5f, 0.25f, 0.25f, 0}},
    // 1 pine forest
    {tex::kRoadDirt, tex::kDirt, tex::kGrass2, tex::kDirt, tex::kRock, 0.5f, {1, 3, 2, -1}, {0.7f, 0.2f, 0.1f, 0}},
    // 2 autumn
    {tex::kRoadAsphalt, tex::kDirt, tex::kGrassDry, tex::kGrass1, tex::kRock, 0.25f, {4, 0, 8, -1}, {0.6f, 0.25f, 0.15f, 0}},
    // 3 desert
    {tex::kRoadSand, tex::kSand, tex::kSand, tex::kRockRed, tex::kRockRed, 0.45f, {7, 6, 8, -1}, {0.6f, 0.3f, 0.1f, 0}},
    // 4 snow
    {tex::kRoadSnow, tex::kSnow, tex::kSnow, tex::kRock, tex::kRock, 0.45f, {5, 8, 1, -1}, {0.75f, 0.1f, 0.15f, 0}},
    // 5 canyon
    {tex::kRoadDirt, tex::kSand, tex::kSand, tex::kGrassDry, tex::kRockRed, 0.25f, {7, 8, 3, -1}, {0.5f, 0.25f, 0.25f, 0}},
    // 6 highland
    {tex::kRoadGravel, tex::kDirt, tex::kGrass2, tex::kGrassDry, tex::kRock, 0.25f, {1, 3, 2, 8}, {0.45f, 0.3f, 0.15f, 0.1f}},
    // 7 coast
    {tex::kRoadAsphalt, tex::kSand, tex::kGrass1, tex::kSand, tex::kRock, 0.5f, {6, 3, 0, -1}, {0.55f, 0.3f, 0.15f, 0}},
};

// Corners in the grid's frame (x ahead, z across); the first lies ahead of
// the grid on z = 0, the last behind it on z = 0, so the start straight runs
// along +x through the grid.
const TrackLayout kLayouts[20] = {
    // 1 meadows: a wide loop with a double bend on the far side
    {1, {{300, 0, 110}, {380, 260, 120}, {150, 420, 100}, {-120, 330, 90}, {-260, 400, 100}, {-400, 150, 110}, {-250, 0, 100}},
     0, 12.0f, 8.0f, 38.0f, 0.55f, 101},
    // 2 pine valley: long and narrow with an S
    {2, {{350, 0, 120}, {460, 160, 100}, {340, 320, 100}, {100, 250, 120}, {-60, 420, 100}, {-320, 380, 110}, {-360, 120, 100}, {-200, 0, 90}},
     1, 11.5f, 10.0f, 55.0f, 0.85f, 202},
    // 3 desert: a big fast triangle
    {3, {{480, 0, 160}, {300, 420, 140}, {-260, 280, 160}, {-220, 0, 100}},
     3, 13.0f, 6.0f, 30.0f, 0.35f, 303},
    // 4 autumn: turns left into a zigzag
    {4, {{280, 0, 100}, {420, -200, 120}, {260, -430, 110}, {20, -320, 100}, {-160, -480, 110}, {-380, -360, 100}, {-330, -100, 95}, {-180, 0, 90}},
     2, 12.0f, 9.0f, 45.0f, 0.7f, 404},
    // 5 coast: a flowing loop
    {5, {{300, 0, 100}, {430, 180, 110}, {260, 370, 100}, {60, 250, 90}, {-130, 390, 100}, {-340, 250, 120}, {-260, 0, 100}},
     7, 12.5f, 7.0f, 35.0f, 0.5f, 505},
    // 6 snow: a kidney
    {1, {{220, 0, 90}, {430, -130, 110}, {530, 120, 120}, {290, 310, 100}, {30, 190, 100}, {-230, 330, 110}, {-390, 120, 100}, {-200, 0, 90}},
     4, 12.0f, 9.0f, 50.0f, 0.7f, 606},
    // 7 highland: a big fast sweep
    {1, {{450, 0, 190}, {560, 330, 150}, {200, 420, 150}, {-300, 330, 170}, {-390, 0, 140}},
     6, 12.5f, 12.0f, 60.0f, 0.55f, 707},
    // 8 canyon: right-handed with a hairpin pair
    {2, {{260, 0, 90}, {330, -260, 100}, {90, -390, 100}, {-90, -210, 90}, {-300, -340, 100}, {-430, -100, 110}, {-250, 0, 90}},
     5, 12.0f, 8.0f, 55.0f, 0.45f, 808},
    // 9 meadows: a rounded square with a chicane
    {4, {{320, 0, 120}, {340, 360, 120}, {60, 330, 100}, {-80, 450, 100}, {-330, 360, 120}, {-300, 0, 110}},
     0, 12.5f, 7.0f, 40.0f, 0.6f, 909},
    // 10 pine forest: a long oval with a kink
    {5, {{380, 0, 130}, {470, 230, 110}, {240, 330, 110}, {-220, 300, 130}, {-400, 120, 110}, {-260, 0, 100}},
     1, 12.0f, 9.0f, 50.0f, 0.9f, 1010},
    // 11 autumn: left-hander loop with a dog-leg
    {3, {{300, 0, 100}, {400, -250, 120}, {150, -380, 100}, {-100, -250, 100}, {-350, -330, 110}, {-380, -80, 100}, {-220, 0, 90}},
     2, 12.0f, 10.0f, 50.0f, 0.75f, 1111},
    // 12 snow: long tour
    {2, {{380, 0, 120}, {500, 220, 120}, {350, 460, 120}, {40, 380, 110}, {-220, 500, 110}, {-420, 330, 120}, {-380, 60, 100}, {-200, 0, 90}},
     4, 12.5f, 10.0f, 55.0f, 0.7f, 1212},
    // 13 desert: fast with a long back straight
    {4, {{420, 0, 140}, {470, 300, 120}, {-250, 420, 150}, {-380, 160, 110}, {-240, 0, 100}},
     3, 13.0f, 7.0f, 40.0f, 0.35f, 1313},
    // 14 highland: twisty mountain run
    {3, {{260, 0, 90}, {360, 200, 95}, {200, 380, 95}, {450, 560, 100}, {150, 680, 110}, {-180, 470, 100}, {-150, 230, 90}, {-380, 160, 100}, {-300, 0, 90}},
     6, 11.5f, 12.0f, 65.0f, 0.6f, 1414},
    // 15 canyon: a big loop through red rock
    {5, {{340, 0, 120}, {440, 280, 130}, {150, 460, 120}, {-200, 350, 120}, {-420, 420, 110}, {-480, 120, 110}, {-260, 0, 100}},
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

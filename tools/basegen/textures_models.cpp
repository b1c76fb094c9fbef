// Tiling textures of the models: ground, road surfaces, car parts, garage.
#include <algorithm>
#include <cmath>
#include <string>

#include "tools/basegen/images.h"
#include "tools/basegen/texture_paths.h"
#include "tools/basegen/textures_internal.h"

namespace basegen {
namespace art {

namespace {

// Ground tile: base colours mixed by large and fine noise, with speckles.
Image Ground(Rgb a, Rgb b, Rgb speck, uint32_t seed, float speckAmount, float fineAmount) {
    // The tile is 256 pixels square, matching the ground size in texture_paths.h. Three noise
    // fields, seeded seed, seed + 1 and seed + 2, set the colour blend, the fine grain and the
    // speckles.
    const int S = 256;
    Image img(S, S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            float big = TileFbm(S, x, y, 4, 4, seed);
            float fine = TileFbm(S, x, y, 32, 3, seed + 1);
            float sp = TileFbm(S, x, y, 64, 1, seed + 2);
            // Below big = 0.3 the colour is pure a and above 0.7 pure b, so the two tones form
            // patches with soft borders.
            Rgb col = Mix(a, b, Smoothstep(0.3f, 0.7f, big));
            // Fine noise scales brightness around 1: with fineAmount 0.35 and fine in 0..1 the
            // factor runs from 0.825 to 1.175.
            col = Scale(col, 1.0f - fineAmount * 0.5f + fineAmount * fine);
            // Only noise above 1 - speckAmount gets a speck; with 0.04 that means values over
            // 0.96, blended 60 percent towards speck.
            if (sp > 1.0f - speckAmount) col = Mix(col, speck, 0.6f);
            img.Set(x, y, col);
        }
    return img;
}

// Grass blades: short bright and dark strokes over a ground tile (wrapping).
void Blades(Image& img, Rng& rng, int count, Rgb lightCol, Rgb darkCol) {
    const int S = img.width;
    for (int i = 0; i < count; ++i) {
        // Draws count blades; each one takes six rng draws, so the blade count and the order of
        // calls decide every later value.
        float x = rng.Range(0, S), y = rng.Range(0, S);
        // The angle is -pi/2 plus or minus 0.6 rad; since image y points down, every blade leans
        // upwards.
        float len = rng.Range(2.0f, 5.0f), ang = rng.Range(-0.6f, 0.6f) - kPi / 2;
        Rgb c = rng.Uniform() < 0.5f ? lightCol : darkCol;
        float a = rng.Range(0.25f, 0.6f);
        // Each blade is drawn nine times, shifted by a tile width in x and y, so a stroke crossing
        // an edge continues on the opposite side.
        for (int oy = -1; oy <= 1; ++oy)
            for (int ox = -1; ox <= 1; ++ox) {
                float bx = x + ox * S, by = y + oy * S;
                // Skips copies more than 8 pixels outside the tile; blades are at most 5 pixels
                // long, so these copies cannot reach it.
                if (bx < -8 || by < -8 || bx > S + 8 || by > S + 8) continue;
                DrawLine(img, bx, by, bx + std::cos(ang) * len, by + std::sin(ang) * len, 1.0f, c, a);
            }
    }
}

void MakeGroundTextures() {
    // The three grass tiles share this generator in this order, so reordering or resizing them
    // changes the blades of the later tiles.
    Rng rng(7);
    Image g1 = Ground(Hex(0x4c7a2c), Hex(0x6a8f34), Hex(0x93a85a), 101, 0.04f, 0.35f);
    Blades(g1, rng, 2200, Hex(0x8cb24a), Hex(0x30561e));
    Save(tex::kGrass1, g1);
    Image g2 = Ground(Hex(0x2f5425), Hex(0x4a6a2c), Hex(0x6b7a3a), 111, 0.05f, 0.4f);
    Blades(g2, rng, 2200, Hex(0x5e8a3a), Hex(0x1e3a16));
    Save(tex::kGrass2, g2);
    Image gd = Ground(Hex(0x8a8a48), Hex(0xa89a58), Hex(0x6a6a36), 121, 0.05f, 0.35f);
    Blades(gd, rng, 2200, Hex(0xc8b874), Hex(0x6a6234));
    Save(tex::kGrassDry, gd);
    Save(tex::kDirt, Ground(Hex(0x6a4d32), Hex(0x86643f), Hex(0x3e2c1e), 131, 0.08f, 0.45f));
    Save(tex::kSand, Ground(Hex(0xc8b088), Hex(0xd8c49c), Hex(0xa08a66), 141, 0.05f, 0.2f));
    // Snow: bright with blue shade in the hollows and a faint sparkle.
    Save(tex::kSnow, Ground(Hex(0xdfe8f4), Hex(0xf6f9fd), Hex(0xffffff), 151, 0.02f, 0.15f));
    // Rock: layered grey with cracks.
    for (int red = 0; red < 2; ++red) {
        const int S = 256;
        Image img(S, S);
        Rgb a = red ? Hex(0x8a4e36) : Hex(0x6e6e6a), b = red ? Hex(0xb87452) : Hex(0x9a9892);
        for (int y = 0; y < S; ++y)
            for (int x = 0; x < S; ++x) {
                // Sine bands with a 32-pixel period (8 per tile, so they wrap) are bent up to 18
                // pixels by noise into rock strata.
                float layers = std::sin((y + 18 * TileFbm(S, x, y, 4, 3, 160 + red)) * 2 * kPi / 32.0f) * 0.5f + 0.5f;
                float n = TileFbm(S, x, y, 16, 4, 170 + red);
                Rgb col = Mix(a, b, Clamp01(layers * 0.5f + n * 0.7f - 0.1f));
                float crack = std::fabs(TileFbm(S, x, y, 8, 3, 180 + red) - 0.5f);
                // Crack lines lie where the noise is within 0.012 of 0.5; they are darkened by
                // 0.55 at the centre, rising to 0.79 at the border.
                if (crack < 0.012f) col = Scale(col, 0.55f + crack * 20);
                img.Set(x, y, col);
            }
        // Pass 0 writes grey rock and pass 1 red sandstone, each with its own seeds (160, 170, 180
        // plus red).
        Save(red ? tex::kRockRed : tex::kRock, img);
    }
}

// Road tile: u across the road (edges at u = 0 and 1), v along it.
Image Road(Rgb base, Rgb ruts, Rgb edge, uint32_t seed, float grain, bool painted, bool gravelStones) {
    const int S = 256;
    Image img(S, S);
    // The generator is used only for the gravel stones; the noise fields take the seed directly.
    Rng rng(seed);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            float u = (x + 0.5f) / S;
            float n = TileFbm(S, x, y, 8, 4, seed);
            float fine = TileFbm(S, x, y, 64, 2, seed + 1);
            // Brightness mixes large noise with grain; a larger grain widens the fine variation
            // around 0.85 + 0.3 * n.
            Rgb col = Scale(base, 0.85f + 0.3f * n - grain * 0.5f + grain * fine);
            // Two worn wheel tracks.
            float track = std::exp(-std::pow((u - 0.3f) / 0.07f, 2.0f)) + std::exp(-std::pow((u - 0.7f) / 0.07f, 2.0f));
            col = Mix(col, Scale(ruts, 0.9f + 0.2f * fine), Clamp01(track) * 0.6f);
            // Shoulders.
            float e = std::min(u, 1.0f - u);
            col = Mix(col, edge, Smoothstep(0.08f, 0.0f, e) * 0.8f);
            // Painted edge lines lie at e from 0.035 to 0.055, about pixels 9 to 14 from each side
            // of the 256-pixel tile.
            if (painted && e > 0.035f && e < 0.055f) col = Mix(col, Hex(0xe8e4d8), 0.85f * (0.7f + 0.3f * fine));
            img.Set(x, y, col);
        }
    if (gravelStones) {
        for (int i = 0; i < 900; ++i) {
            float x = rng.Range(0, S), y = rng.Range(0, S), r = rng.Range(0.7f, 1.8f);
            Rgb c = Scale(base, rng.Range(0.6f, 1.35f));
            // Each of the 900 stones is drawn at y and one tile up and down, so stones crossing
            // the top or bottom continue along v.
            for (int o = -1; o <= 1; ++o) FillCircle(img, x, y + o * S, r, c, 0.9f);
        }
    }
    return img;
}

void MakeRoadTextures() {
    Save(tex::kRoadAsphalt, Road(Hex(0x4a4a4c), Hex(0x38383a), Hex(0x5a5444), 201, 0.35f, true, false));
    Save(tex::kRoadGravel, Road(Hex(0x8c8880), Hex(0x6e6a64), Hex(0x6a6252), 211, 0.5f, false, true));
    Save(tex::kRoadDirt, Road(Hex(0x8a6a48), Hex(0x6a4e34), Hex(0x5a5232), 221, 0.45f, false, false));
    Save(tex::kRoadSand, Road(Hex(0xd0b88e), Hex(0xb49c74), Hex(0xb8a878), 231, 0.25f, false, false));
    Save(tex::kRoadSnow, Road(Hex(0xd8e0ea), Hex(0xb4bfcc), Hex(0xeef3f8), 241, 0.2f, false, false));
    // Start line: two rows of eight chequers across the road, a little worn.
    Image line(256, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x) {
            // Cells are 32 pixels: eight across the 256-pixel width and two rows in the 64-pixel
            // height; colours alternate with the cell-index parity.
            bool white = ((x / 32) + (y / 32)) % 2 == 0;
            // y is scaled by 4 so the 64 rows span the 256 period given to the noise.
            float n = TileFbm(256, x, y * 4.0f, 16, 3, 250);
            Rgb col = white ? Scale(Hex(0xf0f0ea), 0.85f + 0.15f * n) : Scale(Hex(0x1a1a1c), 0.8f + 0.4f * n);
            line.Set(x, y, col);
        }
    Save(tex::kRoadStartLine, line);
}

// ---------------------------------------------------------------------------
// Cars.

void MakeCarTextures() {
    // Body and stripe colour for each car type; row k becomes kCarPaint[k], the paint of car type
    // k + 1.
    const uint32_t paints[12][2] = {{0xc8201c, 0xf4f4f0}, {0x1f4fb8, 0xffd22a}, {0xf2c21a, 0x202020},
                                    {0x1d7a3a, 0xf0f0e8}, {0xf0f0ec, 0xd42a1e}, {0x202226, 0xff7a1a},
                                    {0xe8661c, 0x1a1a1a}, {0x6a2a8a, 0xe8e8e8}, {0x2aa8c8, 0x102a4a},
                                    {0x8a1a2a, 0xe8c060}, {0x9aa4ac, 0x1a4ab4}, {0x4a5a2a, 0xe8d8a8}};
    const int S = 256;
    for (int k = 0; k < 12; ++k) {
        Rgb body = Hex(paints[k][0]), stripe = Hex(paints[k][1]);
        Image img(S, S);
        for (int y = 0; y < S; ++y)
            for (int x = 0; x < S; ++x) {
                float v = (y + 0.5f) / S;  // 0 at the top of the picture
                // Brightness falls from 1.12 at the top to 0.80 at the bottom of the sheet.
                Rgb col = Scale(body, 1.12f - 0.32f * v);
                // Soft clear-coat highlight band.
                col = Mix(col, Hex(0xffffff), 0.18f * std::exp(-std::pow((v - 0.22f) / 0.06f, 2.0f)));
                // Two stripes along u.
                float s1 = std::fabs(v - 0.56f), s2 = std::fabs(v - 0.64f);
                // Wide stripe over v 0.535..0.585 and thin stripe over 0.628..0.652; the stripe
                // colour replaces the body colour, highlight included.
                if (s1 < 0.025f || s2 < 0.012f) col = Scale(stripe, 1.05f - 0.25f * v);
                // Panel lines.
                if (x % 128 == 0 || y == 200) col = Scale(col, 0.55f);
                float n = TileFbm(S, x, y, 32, 2, 300 + k);
                col = Scale(col, 0.97f + 0.06f * n);
                img.Set(x, y, col);
            }
        Save(tex::kCarPaint[k], img);
    }
    {  // Glass: dark tint with diagonal reflections.
        const int S2 = 128;
        Image img(S2, S2);
        for (int y = 0; y < S2; ++y)
            for (int x = 0; x < S2; ++x) {
                // d grows along x + y and repeats every 128 pixels, so the reflection bands run
                // diagonally and wrap in both directions.
                float d = std::fmod((x + y) / static_cast<float>(S2) + 2.0f, 1.0f);
                Rgb col = Mix(Hex(0x1a2430), Hex(0x3a4c62), (y + 0.5f) / S2);
                if (d > 0.18f && d < 0.3f) col = Mix(col, Hex(0xa8c0d8), 0.35f);
                if (d > 0.36f && d < 0.39f) col = Mix(col, Hex(0xa8c0d8), 0.25f);
                img.Set(x, y, col);
            }
        Save(tex::kCarGlass, img);
    }
    {  // Tyre: u around the tyre, v across the tread.
        const int S2 = 128;
        Image img(S2, S2);
        for (int y = 0; y < S2; ++y)
            for (int x = 0; x < S2; ++x) {
                float v = (y + 0.5f) / S2;
                Rgb col = Hex(0x222222);
                // Tread blocks alternate every 8 pixels along u, shifted by one block in the lower
                // half.
                int block = ((x / 8) + (v < 0.5f ? 0 : 1)) % 2;
                // Grooves are 2 pixels out of every 8; the lower half is offset by 4 pixels, so
                // grooves on the two sides are staggered.
                float gap = std::fmod(x + (v < 0.5f ? 0 : 4), 8.0f);
                if (v > 0.08f && v < 0.92f && gap < 2.0f) col = Hex(0x0e0e0e);
                if (std::fabs(v - 0.5f) < 0.03f) col = Hex(0x101010);
                if (block) col = Scale(col, 1.15f);
                // Applied last, so the shoulders at both sides of the tread override grooves and
                // blocks.
                if (v < 0.06f || v > 0.94f) col = Hex(0x2c2c2c);
                img.Set(x, y, col);
            }
        Save(tex::kCarTyre, img);
    }
    {  // Rim: the wheel face, a tyre ring around a spoked alloy disc.
        const int S2 = 128;
        Image img(S2, S2, Hex(0x1c1c1c));
        for (int y = 0; y < S2; ++y)
            for (int x = 0; x < S2; ++x) {
                float dx = x + 0.5f - 64, dy = y + 0.5f - 64;
                // r is 1 at the picture edge.
                float r = std::sqrt(dx * dx + dy * dy) / 64.0f;
                float a = std::atan2(dy, dx);
                Rgb col = Hex(0x1c1c1c);
                if (r < 0.66f) {
                    // cos(6a) above 0.55 gives six spokes; the hub (r < 0.22) and the outer lip (r
                    // > 0.6) also get metal.
                    float spoke = std::cos(a * 6.0f);
                    // The metal shade moves by r + dy / 128, darkening outwards and towards the
                    // bottom.
                    col = spoke > 0.55f || r < 0.22f || r > 0.6f ? Mix(Hex(0xcfd4da), Hex(0x7a8088), r + dy / 128.0f)
                                                                 : Hex(0x2a2c30);
                    if (r < 0.08f) col = Hex(0x40444a);
                } else if (r < 0.7f) {
                    col = Hex(0x9aa0a8);
                }
                img.Set(x, y, col);
            }
        Save(tex::kCarRim, img);
    }
    {
        // Reuses the ground generator at 256 pixels and keeps every fourth pixel in each direction
        // to make the 64 x 64 texture.
        Image dark = Ground(Hex(0x141416), Hex(0x202024), Hex(0x2a2a2e), 400, 0.03f, 0.3f);
        Image small(64, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) small.Set(x, y, dark.Get(x * 4, y * 4));
        Save(tex::kCarDark, small);
    }
    {  // Chrome: bright sky over dark ground, as polished metal reflects.
        Image img(64, 64);
        for (int y = 0; y < 64; ++y) {
            float v = (y + 0.5f) / 64;
            // The upper 45 percent fades from light sky to blue-grey, the rest from dark
            // brown-grey upwards; every row has one colour.
            Rgb col = v < 0.45f ? Mix(Hex(0xf4f8fc), Hex(0xa8b4c4), v / 0.45f)
                                : Mix(Hex(0x3a3632), Hex(0x8a8680), (v - 0.45f) / 0.55f);
            for (int x = 0; x < 64; ++x) img.Set(x, y, col);
        }
        Save(tex::kCarChrome, img);
    }
    {  // Lamps: head lamp on the left half, tail lamp on the right half.
        Image img(128, 64, Hex(0x101010));
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 128; ++x) {
                bool head = x < 64;
                // Each half is a 64-pixel square with a lens centred at (32, 32); r is 1 at radius
                // 28.
                float dx = (x % 64) + 0.5f - 32, dy = y + 0.5f - 32;
                float r = std::sqrt(dx * dx + dy * dy) / 28.0f;
                Rgb lens = head ? Mix(Hex(0xffffff), Hex(0xc8d0d8), Clamp01(r))
                                : Mix(Hex(0xff5040), Hex(0x8a0c08), Clamp01(r));
                Rgb col = r < 1.0f ? lens : Hex(0x1a1a1a);
                // A grey bezel covers r from 0.92 to 1; outside the lens the colour is near black.
                if (r > 0.92f && r < 1.0f) col = Hex(0x8a8e94);
                img.Set(x, y, col);
            }
        Save(tex::kCarLights, img);
    }
}

// ---------------------------------------------------------------------------
// Garage.

void MakeGarageTextures() {
    const int S = 256;
    {  // Concrete floor tiles, four to a picture.
        Image img(S, S);
        for (int y = 0; y < S; ++y)
            for (int x = 0; x < S; ++x) {
                float n = TileFbm(S, x, y, 16, 4, 500), f = TileFbm(S, x, y, 64, 2, 501);
                Rgb col = Scale(Hex(0x8c8a86), 0.8f + 0.25f * n + 0.1f * f);
                float stain = TileFbm(S, x, y, 4, 3, 502);
                col = Mix(col, Hex(0x4a4640), Smoothstep(0.6f, 0.8f, stain) * 0.5f);
                // Two-pixel seams at x and y 0 and 128 split the picture into four tiles.
                if (x % 128 < 2 || y % 128 < 2) col = Scale(col, 0.6f);
                img.Set(x, y, col);
            }
        Save(tex::kGarageFloor, img);
    }
    {  // Brick wall: 8 courses of bricks with mortar.
        Image img(S, S);
        for (int y = 0; y < S; ++y)
            for (int x = 0; x < S; ++x) {
                int row = y / 32;
                // Courses are 32 pixels tall; odd rows shift by half a 64-pixel brick. Since 256
                // is a multiple of both, the pattern wraps.
                int bx = (x + (row % 2) * 32) % S;
                bool mortar = (y % 32) < 3 || (bx % 64) < 3;
                int brick = (bx / 64) + row * 4;
                // Each brick gets a fixed shade from 0.8 to 1.2; for brick 1, 37 % 11 = 4 gives
                // 0.8 + 0.4 * 0.4 = 0.96.
                float shade = 0.8f + 0.4f * ((brick * 37 % 11) / 10.0f);
                float n = TileFbm(S, x, y, 32, 3, 510);
                Rgb col = mortar ? Scale(Hex(0xb8b0a4), 0.85f + 0.2f * n)
                                 : Scale(Mix(Hex(0x8a3a26), Hex(0xa85a3a), n), shade * (0.9f + 0.15f * n));
                img.Set(x, y, col);
            }
        Save(tex::kGarageWall, img);
    }
    {  // Steel trim: brushed metal with rivets and a hazard band.
        const int T = 128;
        Image img(T, T);
        for (int y = 0; y < T; ++y)
            for (int x = 0; x < T; ++x) {
                // Scaling y by 0.05 stretches the noise along x into brushed streaks.
                float n = TileFbm(T, x, y * 0.05f, 32, 2, 520);
                Rgb col = Scale(Hex(0x6a7078), 0.85f + 0.3f * n);
                // Below row 96 the hazard band holds diagonal stripes alternating every 16 pixels
                // of x + y.
                if (y > 96) col = ((x + y) / 16) % 2 ? Hex(0xe8b820) : Hex(0x1a1a1a);
                img.Set(x, y, col);
            }
        for (int i = 0; i < 4; ++i) {
            // Four rivets at x = 16, 48, 80 and 112 on row 16, each with a small highlight one
            // pixel up and left.
            FillCircle(img, 16 + 32 * i, 16, 3.5f, Hex(0x9aa2ac));
            FillCircle(img, 15 + 32 * i, 15, 1.5f, Hex(0xd8dce2));
        }
        Save(tex::kGarageTrim, img);
    }
}

}  // namespace

void MakeModelTextures() {
    // Each group writes its own files through Save, which records any write failure in the shared
    // Ok flag.
    MakeGroundTextures();
    MakeRoadTextures();
    MakeCarTextures();
    MakeGarageTextures();
}

}  // namespace art
}  // namespace basegen

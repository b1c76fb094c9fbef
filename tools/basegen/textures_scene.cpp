// Sky faces, trees, sprites, title pictures, countdown and glow pictures.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tools/basegen/images.h"
#include "tools/basegen/textures_internal.h"

namespace basegen {
namespace art {

namespace {

// ---------------------------------------------------------------------------
// Sky. The colour seen in a world direction; the faces are cut from it, so
// neighbouring faces meet without seams.

struct SkyLook {
    // When true, SkyColour uses the grey overcast palette and a dark cloud deck and leaves out the
    // sun; MakeSkyFaces sets it for weather 0.
    bool rain;
    // Seeds the clouds (seed + 11), the two mountain ranges (+3, +7) and the near-range shading
    // (+9), so one look gives one sky.
    uint32_t seed;
};

// Height (radians above the horizon) of a range at an azimuth; it repeats
// once around the horizon. Ridged noise gives mountains peaks, plain noise
// gives hills rolling humps.
float Ridge(float az, int period, float base, float amp, uint32_t seed, bool ridged) {
    // Maps az from -pi..pi onto 0..period. The noise wraps with period p, so az = -pi (x = 0) and
    // az = pi (x = period) give the same height and the ring closes without a step.
    float x = (az / (2 * kPi) + 0.5f) * period;
    float sum = 0, w = 0.6f, total = 0;
    int p = period;
    // Four octaves, each at double frequency and period and half the weight. The weights 0.6, 0.3,
    // 0.15 and 0.075 sum to 1.125, which the division below normalises away.
    for (int o = 0; o < 4; ++o) {
        float n = ValueNoise(x, 0.37f * seed, p, seed + o * 131u);
        // The ridged form folds n around 0.5, so noise values near the middle become sharp crests
        // of 1 and both extremes become valleys.
        sum += (ridged ? 1.0f - std::fabs(2.0f * n - 1.0f) : n) * w;
        total += w;
        x *= 2.0f;
        p *= 2;
        w *= 0.5f;
    }
    float r = sum / total;
    // Squaring the ridged value sharpens the peaks and flattens the valleys: r = 0.5 gives base +
    // 0.25 amp, while r = 0.9 gives base + 0.81 amp.
    return base + amp * (ridged ? r * r : r);
}

// Builds the colour in layers, each mixed over the last: the horizon-to-zenith gradient, the sun
// glow and disc (clear sky only), clouds above the horizon, the far range with snow, the near
// range, and ground below the horizon.
Rgb SkyColour(float dx, float dy, float dz, const SkyLook& look) {
    // Normalising lets callers pass unnormalised points on a box face or cube-map vectors; only
    // the direction matters.
    float len = std::sqrt(dx * dx + dy * dy + dz * dz);
    dx /= len;
    dy /= len;
    dz /= len;
    // Elevation in radians. The clamp keeps asin inside its domain when rounding pushes dy just
    // past 1.
    const float e = std::asin(std::max(-1.0f, std::min(1.0f, dy)));
    const float az = std::atan2(dz, dx);
    Rgb zenith = look.rain ? Hex(0x5d636c) : Hex(0x2f62b4);
    Rgb horizon = look.rain ? Hex(0x9ba2a8) : Hex(0xc4dcef);
    // Elevation 0 gives t = 0 and straight up gives 1. The 0.55 power keeps the pale horizon
    // colour low and lets the zenith colour take over quickly above it.
    float t = Clamp01(e / (kPi / 2));
    Rgb col = Mix(horizon, zenith, std::pow(t, 0.55f));
    if (!look.rain) {
        // The sun stands low in +x (the light of the race scene).
        float sl = std::sqrt(3500.0f * 3500.0f + 800.0f * 800.0f);
        // Cosine of the angle between this direction and the sun at (3500, 800, 0).
        float c = (dx * 3500.0f + dy * 800.0f) / sl;
        // The power-9 term is a wide soft halo and the power-120 term a tight bright one; at c =
        // 0.99 they give about 0.256 and 0.15.
        float glow = std::pow(std::max(0.0f, c), 9.0f) * 0.28f + std::pow(std::max(0.0f, c), 120.0f) * 0.5f;
        col = Mix(col, Hex(0xfff3cf), Clamp01(glow));
        // Above 0.99965 the disc is solid. Between 0.9993 and 0.99965 the rim goes from pale
        // yellow at the inner edge to the sky colour at 0.9993.
        if (c > 0.99965f)
            col = Hex(0xfffbea);
        else if (c > 0.9993f)
            col = Mix(Hex(0xfff4c8), col, (0.99965f - c) / 0.00035f);
    }
    // Clouds on a plane above the world.
    if (dy > 0.0f) {
        // Projects the ray onto a flat plane. Near the zenith k is about 0.94; at dy = 0.01 it is
        // about 14, so clouds crowd and shrink toward the horizon. The 0.06 keeps k finite at dy =
        // 0.
        float k = 1.0f / (dy + 0.06f);
        float px = dx * k * 1.6f, pz = dz * k * 1.6f;
        float n = Fbm(px + 31.0f, pz + 17.0f, 6, 0, look.seed + 11);
        // Clouds fade in over the first 0.12 of dy, so the plane does not end in a hard line at
        // the horizon.
        float fade = Smoothstep(0.0f, 0.12f, dy);
        if (look.rain) {
            // Rain gives a nearly solid deck, mixed in at 0.85, that is darker where the noise is
            // high.
            float dark = Smoothstep(0.3f, 0.85f, n);
            Rgb cloud = Mix(Hex(0xa2a8af), Hex(0x5c626a), dark);
            col = Mix(col, cloud, 0.85f * fade);
        } else {
            // In clear sky only noise above 0.52 makes cloud, with full cover from 0.72, which
            // leaves blue gaps between the clouds.
            float cover = Smoothstep(0.52f, 0.72f, n);
            // A second sample is shifted by 0.12 in x and -0.12 in z. The difference acts as a
            // slope of the noise, so one side of each cloud is lit brighter than 0.7 and the other
            // darker.
            float n2 = Fbm(px + 31.12f, pz + 17.0f - 0.12f, 4, 0, look.seed + 11);
            float lit = Clamp01(0.7f + (n - n2) * 6.0f);
            Rgb cloud = Mix(Hex(0xb9c4d2), Hex(0xffffff), lit);
            col = Mix(col, cloud, cover * fade * 0.95f);
        }
    }
    // Distant ranges on the horizon, far (hazy) and near (darker).
    float px = 0.004f;  // about a pixel in radians, for smooth ridges
    // The far range is ridged, with 13 bumps around the horizon and heights from 0.01 to 0.23 rad.
    // The near range rolls, with 23 bumps from -0.02 to 0.07 rad, so in places it sinks below the
    // horizon.
    float far = Ridge(az, 13, 0.01f, 0.22f, look.seed + 3, true);
    float nearR = Ridge(az, 23, -0.02f, 0.09f, look.seed + 7, false);
    Rgb farCol = look.rain ? Hex(0x767e86) : Hex(0x7890aa);
    Rgb nearCol = look.rain ? Hex(0x545d57) : Hex(0x52705e);
    // The reversed smoothstep edges give 1 below the ridge line and 0 above it, blended across
    // plus or minus one pixel of angle.
    float aFar = Smoothstep(px, -px, e - far);
    // Haze lifts the range toward the horizon colour by up to 0.3 as elevation rises to 0.1 rad.
    Rgb farShade = Mix(farCol, horizon, Clamp01(e / 0.1f) * 0.3f);
    // Snow on the higher peaks, just below the ridge line.
    float snowLine = Smoothstep(0.13f, 0.17f, far) * Smoothstep(far - 0.04f, far - 0.015f, e);
    farShade = Mix(farShade, look.rain ? Hex(0xaab0b6) : Hex(0xe4ecf4), snowLine * 0.85f);
    col = Mix(col, farShade, aFar);
    float aNear = Smoothstep(px, -px, e - nearR);
    // Noise on azimuth and elevation scales the near range's colour by 0.85 + 0.3 times the noise,
    // which breaks up its flat face.
    float shade = Fbm((az / (2 * kPi) + 0.5f) * 60, e * 90, 3, 60, look.seed + 9);
    col = Mix(col, Scale(nearCol, 0.85f + 0.3f * shade), aNear);
    // Below the horizon the colour moves to ground, reaching it fully at 0.2 rad down, so the
    // lower rows of the faces show ground rather than sky.
    if (e < 0) {
        Rgb ground = look.rain ? Hex(0x3f4841) : Hex(0x46603f);
        col = Mix(col, ground, Smoothstep(0.0f, -0.2f, e));
    }
    return col;
}

// Face of the sky box (x, y, z, 8000, 3000, 8000) with the box around the
// viewer at the origin: u to the right, v up as the face is drawn.
enum class Face { NegZ, PosZ, Top, NegX, PosX };

// Turns face coordinates (u, v in 0..1) into a point on the box, whose walls are 8000 wide, floor
// is at -1000 and ceiling is at 2000. Neighbouring faces agree on shared edges: NegZ at u = 0 and
// NegX at u = 1 both give (-4000, y, -4000).
void SkyDirection(Face f, float u, float v, float& x, float& y, float& z) {
    // v = 0 is the bottom edge at y = -1000 and v = 1 is the top edge at 2000, which matches the
    // Top face's height.
    const float side = -1000.0f + v * 3000.0f;
    switch (f) {
    case Face::NegZ:
        x = (u - 0.5f) * 8000;
        y = side;
        z = -4000;
        break;
    case Face::PosZ:
        x = (0.5f - u) * 8000;
        y = side;
        z = 4000;
        break;
    // The Top face covers the ceiling; this set has no bottom face.
    case Face::Top:
        x = (0.5f - u) * 8000;
        y = 2000;
        z = (0.5f - v) * 8000;
        break;
    case Face::NegX:
        x = -4000;
        y = side;
        z = (0.5f - u) * 8000;
        break;
    case Face::PosX:
        x = 4000;
        y = side;
        z = (u - 0.5f) * 8000;
        break;
    }
}

// Renders the five box faces for both weathers, then the six clear-sky cube-map faces. Every pixel
// calls SkyColour, so the output depends only on direction and look.
void MakeSkyFaces() {
    const int S = 512;
    const Face faces[5] = {Face::NegZ, Face::PosZ, Face::Top, Face::NegX, Face::PosX};
    for (int weather = 0; weather < 2; ++weather) {
        // Weather 0 is the rainy look with seed 40, saved as 1..5. Weather 1 is clear with seed
        // 41, saved as 34..38, in the order of faces.
        SkyLook look{weather == 0, 40u + weather};
        int first = weather == 0 ? 1 : 34;
        for (int i = 0; i < 5; ++i) {
            Image img(S, S);
            for (int y = 0; y < S; ++y)
                for (int x = 0; x < S; ++x) {
                    float dx = 0, dy = 0, dz = 0;
                    // Pixel centres are sampled at +0.5. v is flipped because image rows run
                    // downward while v runs up.
                    SkyDirection(faces[i], (x + 0.5f) / S, 1.0f - (y + 0.5f) / S, dx, dy, dz);
                    img.Set(x, y, SkyColour(dx, dy, dz, look));
                }
            Save(Numbered(first + i), img);
        }
    }
    // The cube map faces beside base/ (+X, -X, +Y, -Y, +Z, -Z), clear sky.
    const char* names[6] = {"right", "left", "top", "bottom", "back", "front"};
    const int C = 256;
    // This uses the same seed as the clear box faces, so the cube map shows the same clouds and
    // ranges.
    SkyLook clear{false, 41u};
    for (int f = 0; f < 6; ++f) {
        Image img(C, C);
        for (int y = 0; y < C; ++y)
            for (int x = 0; x < C; ++x) {
                // sc and tc run from -1 to 1 across the face at pixel centres, with tc increasing
                // upward.
                float sc = 2 * (x + 0.5f) / C - 1, tc = 2 * (1.0f - (y + 0.5f) / C) - 1;
                float d[3];
                // Each case puts the face's plane on the axis its entry in names gives (+X, -X,
                // +Y, -Y, +Z, -Z) and orients sc and tc across it.
                switch (f) {
                case 0:
                    d[0] = 1;
                    d[1] = -tc;
                    d[2] = -sc;
                    break;
                case 1:
                    d[0] = -1;
                    d[1] = -tc;
                    d[2] = sc;
                    break;
                case 2:
                    d[0] = sc;
                    d[1] = 1;
                    d[2] = tc;
                    break;
                case 3:
                    d[0] = sc;
                    d[1] = -1;
                    d[2] = -tc;
                    break;
                case 4:
                    d[0] = sc;
                    d[1] = -tc;
                    d[2] = 1;
                    break;
                default:
                    d[0] = -sc;
                    d[1] = -tc;
                    d[2] = -1;
                    break;
                }
                img.Set(x, y, SkyColour(d[0], d[1], d[2], clear));
            }
        Save(std::string("textures/") + names[f] + ".bmp", img);
    }
}

// ---------------------------------------------------------------------------
// Trees. Each is painted upright in world units (x across -12..12, h above
// the ground -1..27) and then cut into the diamond the billboard shows: the
// billboard maps texture (s, t) to screen X = s + t - 1, Y = s - t, i.e. the
// picture turned by 45 degrees with its (1, 0) corner at the top.

constexpr int kTreePx = 16;  // pixels per world unit of the upright picture
// Top of the upright picture in world units; h = 27 maps to row 0.
constexpr float kTreeTop = 27.0f;

struct TreeCanvas {
    Image img{24 * kTreePx, 28 * kTreePx, {0, 0, 0}, 0.0f};
    // X maps world -12 to pixel 0 and 12 to 384. Y flips height, so h = 27 is row 0 and h = -1 is
    // row 448.
    float X(float wx) const { return (wx + 12.0f) * kTreePx; }
    float Y(float h) const { return (kTreeTop - h) * kTreePx; }
};

// Half width the diamond allows at height h, with a margin.
float DiamondHalf(float h) { return 12.0f * (1.0f - std::fabs(h - 13.0f) / 14.0f) - 0.9f; }

// Shadow, mid-tone and highlight. Foliage mixes dark to mid for clump light below 0.5 and mid to
// light above it.
struct Palette {
    Rgb dark, mid, light;
};

// Paints leaf clumps inside a crown; `inside` gives 1 inside the crown.
template <typename Inside>
void Foliage(TreeCanvas& cv, Rng& rng, Inside inside, float h0, float h1, float halfW, int count, float r0, float r1,
             const Palette& pal, float cx, float ch, float snow = 0.0f, float gaps = 0.0f) {
    // A leaf clump's centre and radius in world units, and its brightness in 0..1.
    struct Clump {
        float x, h, r, light;
    };
    std::vector<Clump> clumps;
    // Rejection sampling keeps a point only if it lies in the crown, inside the diamond with 0.4
    // units to spare, and not in a gap. The loop stops after count * 30 tries, so a thin crown can
    // end with fewer than count clumps.
    int tries = 0;
    while (static_cast<int>(clumps.size()) < count && tries < count * 30) {
        ++tries;
        float x = rng.Range(-halfW, halfW), h = rng.Range(h0, h1);
        if (!inside(x, h)) continue;
        if (std::fabs(x) > DiamondHalf(h) - 0.4f) continue;
        // Where the noise falls below gaps, the point is dropped, which opens holes in the crown;
        // gaps = 0 skips this test.
        if (gaps > 0 && Fbm(x * 0.35f + 5, h * 0.35f, 3, 0, 77) < gaps) continue;
        float r = rng.Range(r0, r1);
        // Light comes from the upper left: clumps left of cx and high in the band are brighter. A
        // jitter of up to 0.18 is added, and the result is clamped to 0..1.
        float light = 0.5f + 0.45f * (-(x - cx) / (halfW + 0.01f) * 0.55f + (h - ch) / (h1 - h0 + 0.01f) * 0.9f) +
                      rng.Range(-0.18f, 0.18f);
        clumps.push_back({x, h, r, Clamp01(light)});
    }
    // Painting the darkest clumps first lets brighter clumps land on top, so highlights are not
    // buried under shadow.
    std::sort(clumps.begin(), clumps.end(), [](const Clump& a, const Clump& b) { return a.light < b.light; });
    for (const Clump& c : clumps) {
        Rgb col = c.light < 0.5f ? Mix(pal.dark, pal.mid, c.light * 2) : Mix(pal.mid, pal.light, (c.light - 0.5f) * 2);
        float r = c.r * kTreePx;
        // Each clump is a dimmer full circle with a smaller, brighter circle nudged up and left of
        // it.
        FillCircle(cv.img, cv.X(c.x), cv.Y(c.h), r, Scale(col, 0.8f));
        FillCircle(cv.img, cv.X(c.x) - r * 0.2f, cv.Y(c.h) - r * 0.2f, r * 0.65f, col);
        // Snow goes on clumps where a separate noise falls below snow + 0.1. Since that test alone
        // would pass below 0.1, the snow > 0 check keeps snow off trees that pass 0.
        if (snow > 0 && Fbm(c.x * 0.5f, c.h * 0.5f, 2, 0, 31) < snow + 0.1f)  // snow caps on the clumps
            FillCircle(cv.img, cv.X(c.x), cv.Y(c.h) - r * 0.45f, r * 0.62f, Mix(Hex(0xcfdbe8), Hex(0xffffff), c.light),
                       0.95f);
    }
}

// Fills a tapering quad from half width w0 at h0 to w1 at h1. Its right side, from 0.2 of the
// width out to the edge, is then repainted at 0.7 brightness as shadow.
void Trunk(TreeCanvas& cv, float h0, float h1, float w0, float w1, Rgb col) {
    FillPolygon(cv.img, {cv.X(-w0), cv.Y(h0), cv.X(w0), cv.Y(h0), cv.X(w1), cv.Y(h1), cv.X(-w1), cv.Y(h1)}, col);
    FillPolygon(cv.img, {cv.X(w0 * 0.2f), cv.Y(h0), cv.X(w0), cv.Y(h0), cv.X(w1), cv.Y(h1), cv.X(w1 * 0.2f), cv.Y(h1)},
                Scale(col, 0.7f));
}

void Branch(TreeCanvas& cv, Rng& rng, float x, float h, float ang, float len, float w, int depth, Rgb col) {
    float x1 = x + std::cos(ang) * len, h1 = h + std::sin(ang) * len;
    // A limb ending outside the diamond is cut back to 60 % of its length, which pulls its end
    // toward the middle.
    if (std::fabs(x1) > DiamondHalf(h1) - 0.3f) {
        float k = 0.6f;
        x1 = x + (x1 - x) * k;
        h1 = h + (h1 - h) * k;
    }
    DrawLine(cv.img, cv.X(x), cv.Y(h), cv.X(x1), cv.Y(h1), w * kTreePx, col);
    if (depth == 0) return;
    // Children draw from the shared rng, so every draw here shifts the numbers that later painters
    // on this canvas receive.
    int n = 2 + rng.Int(2);
    for (int i = 0; i < n; ++i)
        Branch(cv, rng, x1, h1, ang + rng.Range(-0.7f, 0.7f), len * rng.Range(0.55f, 0.75f), w * 0.65f, depth - 1, col);
}

// Tree types as the tracks use them (texture_paths.h): 0 broadleaf, 1 tall
// dark pine, 2 birch, 3 round bush, 4 autumn broadleaf, 5 snow-covered pine,
// 6 palm, 7 desert cactus, 8 dead bare tree.
enum TreeKind { kBroadleaf, kPine, kBirch, kBush, kAutumn, kSnowPine, kPalm, kCactus, kDead };

// Draws the trunk as short horizontal strokes every 0.25 units. It then adds 14 fronds fanned over
// the crown, each a rib of up to 14 segments with leaflets, and finally dark circles at the crown.
void Palm(TreeCanvas& cv, Rng& rng) {
    // A gently curved ringed trunk and a crown of drooping fronds.
    const float topX = 0.8f, topH = 16.5f;
    // The trunk offset grows with the square of height, from 0 at h = -1 to topX at topH, so the
    // lean is steepest near the top.
    auto trunkX = [&](float h) {
        float t = (h + 1.0f) / (topH + 1.0f);
        return topX * t * t;
    };
    for (float h = -1.0f; h < topH; h += 0.25f) {
        float w = 0.75f - 0.25f * (h + 1.0f) / (topH + 1.0f);
        // A dark ring appears where (h + 10) mod 1.2 is below 0.25, so there is a band every 1.2
        // units. The +10 keeps the fmod argument positive down to h = -1.
        Rgb c = std::fmod(h + 10.0f, 1.2f) < 0.25f ? Hex(0x5a4630) : Hex(0x8a7050);
        DrawLine(cv.img, cv.X(trunkX(h) - w), cv.Y(h), cv.X(trunkX(h) + w), cv.Y(h), 0.35f * kTreePx, c);
    }
    const int fronds = 14;
    for (int f = 0; f < fronds; ++f) {
        // Angles spread evenly from -0.12 pi to 1.12 pi, from a little below the right, over the
        // top, to a little below the left, with small jitter.
        float ang = kPi * (-0.12f + 1.24f * f / (fronds - 1)) + rng.Range(-0.08f, 0.08f);
        float len = rng.Range(7.0f, 9.0f);
        float px = topX, ph = topH;
        // dh starts with an upward bias of 0.25 and falls by 0.11 per segment, so a frond rises
        // and then bends down.
        float dx = std::cos(ang), dh = std::sin(ang) * 0.9f + 0.25f;
        Rgb col = Mix(Hex(0x2d5a1e), Hex(0x78a83a), rng.Uniform());
        for (int seg = 0; seg < 14; ++seg) {
            float nx = px + dx * len / 14, nh = ph + dh * len / 14;
            dh -= 0.11f;  // fronds droop toward their tips
            // A frond stops where its next point would leave the diamond or drop below h = 2.
            if (std::fabs(nx) > DiamondHalf(nh) - 0.3f || nh < 2.0f) break;
            // Leaflets shorten along the rib, from 1.3 at segment 0 to about 0.24 at segment 13.
            float w = 1.3f * (1.0f - seg / 16.0f);
            DrawLine(cv.img, cv.X(px), cv.Y(ph), cv.X(nx), cv.Y(nh), 0.18f * kTreePx, Scale(col, 0.7f));
            // Leaflets on both sides of the rib.
            for (int side = -1; side <= 1; side += 2) {
                // (-dh, dx) is roughly perpendicular to the rib. Each leaflet also hangs 0.9 w
                // lower than its base, which makes it droop.
                float lx = nx + side * (-dh) * w * 0.8f, lh = nh - w * 0.9f + side * dx * w * 0.3f;
                DrawLine(cv.img, cv.X(nx), cv.Y(nh), cv.X(lx), cv.Y(lh), 0.22f * kTreePx, col);
            }
            px = nx;
            ph = nh;
        }
    }
    // Four dark circles clustered just under the top of the trunk.
    for (int c = 0; c < 4; ++c)
        FillCircle(cv.img, cv.X(topX + rng.Range(-0.6f, 0.6f)), cv.Y(topH - 0.6f + rng.Range(-0.3f, 0.3f)),
                   0.45f * kTreePx, Hex(0x5a3a1a));
}

// Uses no random numbers, so the cactus picture is fixed. It paints a main stem up to h = 19 and
// two arms, each drawn as a horizontal then a vertical stem, with round caps.
void Cactus(TreeCanvas& cv) {
    // A columnar cactus with two arms; ribs run along the stems.
    auto stem = [&](float x0, float h0, float x1, float h1, float r) {
        // Five ribs sit side by side across the stem. t runs from -1 to 1, moving each rib across
        // 0.75 of the radius; ribs toward negative t are lighter, and odd ribs are darker by 0.1
        // than even ones.
        for (int rib = -2; rib <= 2; ++rib) {
            float t = rib / 2.0f;
            Rgb c = Mix(Hex(0x2e5a2a), Hex(0x6a9a4a), 0.5f + 0.5f * -t * 0.8f + (rib % 2 ? -0.1f : 0.1f));
            float off = t * r * 0.75f;
            // A vertical stem spreads its ribs in x and a horizontal one spreads them in h, so the
            // ribs run along the stem.
            bool vertical = std::fabs(x1 - x0) < 0.01f;
            DrawLine(cv.img, cv.X(x0 + (vertical ? off : 0)), cv.Y(h0 + (vertical ? 0 : off)),
                     cv.X(x1 + (vertical ? off : 0)), cv.Y(h1 + (vertical ? 0 : off)), (r * 0.55f) * kTreePx, c);
        }
    };
    stem(0, -1.0f, 0, 19.0f, 1.5f);
    FillCircle(cv.img, cv.X(0), cv.Y(19.0f), 1.45f * kTreePx, Hex(0x4a7a3a));
    stem(0.8f, 7.0f, 3.6f, 7.0f, 1.0f);
    stem(3.6f, 7.0f, 3.6f, 14.0f, 1.0f);
    FillCircle(cv.img, cv.X(3.6f), cv.Y(14.0f), 0.95f * kTreePx, Hex(0x4f7f3c));
    stem(-0.8f, 10.0f, -3.0f, 10.0f, 0.9f);
    stem(-3.0f, 10.0f, -3.0f, 16.0f, 0.9f);
    FillCircle(cv.img, cv.X(-3.0f), cv.Y(16.0f), 0.85f * kTreePx, Hex(0x3f6f34));
    // A few pale flowers on the tips.
    FillCircle(cv.img, cv.X(0.3f), cv.Y(20.3f), 0.45f * kTreePx, Hex(0xf4e0a0));
    FillCircle(cv.img, cv.X(3.8f), cv.Y(14.9f), 0.35f * kTreePx, Hex(0xf4c8d0));
}

// Paints one tree type onto a fresh canvas. type indexes the nine-entry table, so it must be 0..8.
TreeCanvas PaintTree(int type) {
    TreeCanvas cv;
    // Seeding by type makes each type's picture repeatable, so the trees that PlantTrees repaints
    // for the title pictures match the billboards.
    Rng rng(1000 + type);
    const Rgb bark = Hex(0x4a3424);
    // Painter cases: 0 spruce, 7 snowy spruce, 2 broadleaf, 5 autumn,
    // 3 birch, 6 bush, 8 dead; palm and cactus have their own painters.
    static const int painter[9] = {2, 0, 3, 6, 5, 7, -1, -2, 8};
    if (painter[type] == -1) {
        Palm(cv, rng);
        return cv;
    }
    if (painter[type] == -2) {
        Cactus(cv);
        return cv;
    }
    const int kind = painter[type];
    // Within a case the trunk and branches are painted before the foliage, so leaves cover them;
    // that order also fixes the rng sequence.
    switch (kind) {
    case 0:    // spruce
    case 7: {  // snowy spruce
        Trunk(cv, -1.0f, 6.0f, 0.55f, 0.4f, bark);
        // A cone 0.43 wide per unit below the tip at 26.3, cut into tiers of 3.4. Within each tier
        // the width factor climbs from 0.72 at its top to 1 at its bottom. At h = 20, 6.3 below
        // the tip, f is about 0.85 and the half width about 2.6.
        auto inside = [](float x, float h) {
            if (h < 3.0f || h > 26.3f) return false;
            float f = std::fmod(26.3f - h, 3.4f) / 3.4f;  // tiers
            float w = (26.3f - h) * 0.43f * (0.72f + 0.28f * f);
            return std::fabs(x) < w;
        };
        Palette pal{Hex(0x0e2a1a), Hex(0x1f4d2c), Hex(0x4f8a4a)};
        // The snowy spruce passes snow 0.42; both spruces light from cx = -1 and ch = 14.
        Foliage(cv, rng, inside, 3.0f, 26.5f, 10.0f, 900, 0.45f, 0.9f, pal, -1.0f, 14.0f, kind == 7 ? 0.42f : 0.0f);
        break;
    }
    case 2:    // broadleaf
    case 5: {  // autumn broadleaf
        Trunk(cv, -1.0f, 9.0f, 0.8f, 0.5f, bark);
        Branch(cv, rng, 0.0f, 8.0f, 2.2f, 4.5f, 0.45f, 2, bark);
        Branch(cv, rng, 0.0f, 8.5f, 0.9f, 4.5f, 0.45f, 2, bark);
        // A lobed ellipse about (0, 15). Its radius wobbles as 8.3 + 1.1 sin(5a + 1) + 0.6
        // sin(9a), staying within 6.6 to 10.
        auto inside = [](float x, float h) {
            float ang = std::atan2(h - 15.0f, x);
            float r = 8.3f + 1.1f * std::sin(ang * 5.0f + 1.0f) + 0.6f * std::sin(ang * 9.0f);
            float dx = x / r, dh = (h - 15.0f) / (r * 1.02f);
            return dx * dx + dh * dh < 1.0f;
        };
        Palette pal = kind == 2 ? Palette{Hex(0x1b3a17), Hex(0x3b6e27), Hex(0x8fbf4a)}
                                : Palette{Hex(0x5a1f10), Hex(0xb4471a), Hex(0xf4b43c)};
        // gaps 0.22 leaves holes, so the branches painted above show through the crown.
        Foliage(cv, rng, inside, 6.0f, 24.5f, 10.0f, 650, 0.7f, 1.3f, pal, -2.0f, 15.0f, 0.0f, 0.22f);
        break;
    }
    case 3: {  // birch: white bark, light airy crown
        Trunk(cv, -1.0f, 18.0f, 0.5f, 0.25f, Hex(0xe8e6df));
        // Nine dark strokes across the white trunk at random heights below 16.
        for (int i = 0; i < 9; ++i) {
            float h = rng.Range(0.0f, 16.0f);
            DrawLine(cv.img, cv.X(-0.45f), cv.Y(h), cv.X(rng.Range(-0.1f, 0.4f)), cv.Y(h + 0.1f), 0.25f * kTreePx,
                     Hex(0x2a2a2a));
        }
        Branch(cv, rng, 0.0f, 11.0f, 2.3f, 4.0f, 0.25f, 2, Hex(0xb8b4aa));
        Branch(cv, rng, 0.0f, 13.0f, 0.8f, 4.0f, 0.25f, 2, Hex(0xb8b4aa));
        auto inside = [](float x, float h) {
            float dx = x / 6.3f, dh = (h - 16.5f) / 9.0f;
            return dx * dx + dh * dh < 1.0f;
        };
        Palette pal{Hex(0x2e5a1e), Hex(0x6a9c32), Hex(0xc8e070)};
        Foliage(cv, rng, inside, 7.0f, 26.0f, 7.0f, 520, 0.45f, 0.85f, pal, -1.5f, 16.0f, 0.0f, 0.3f);
        break;
    }
    case 6: {  // bush: a low round shrub with a few stems
        // Three stems rise from the ground, fanned 0.35 rad apart around straight up (1.57 rad),
        // each with one level of children.
        for (int i = 0; i < 3; ++i) Branch(cv, rng, 0.0f, -1.0f, 1.57f + (i - 1) * 0.35f, 5.0f, 0.3f, 1, bark);
        auto inside = [](float x, float h) {
            float dx = x / 7.2f, dh = (h - 9.5f) / 7.0f;
            return dx * dx + dh * dh < 1.0f;
        };
        Palette pal{Hex(0x203c18), Hex(0x4f7a2a), Hex(0xa7c45a)};
        Foliage(cv, rng, inside, 2.5f, 17.0f, 8.0f, 520, 0.6f, 1.1f, pal, -1.0f, 9.5f);
        break;
    }
    // Case 8 paints bare wood with no foliage: the first branch system points straight up and goes
    // three levels deep.
    default: {  // bare dead tree
        Rgb wood = Hex(0x6b5d50);
        Trunk(cv, -1.0f, 12.0f, 0.75f, 0.4f, wood);
        Branch(cv, rng, 0.0f, 11.5f, 1.57f, 6.0f, 0.55f, 3, wood);
        Branch(cv, rng, 0.0f, 8.0f, 2.5f, 5.0f, 0.4f, 2, wood);
        Branch(cv, rng, 0.0f, 9.0f, 0.6f, 5.0f, 0.4f, 2, wood);
        break;
    }
    }
    return cv;
}

// Bilinear sample of colour and alpha (zero outside the picture).
void SampleRgba(const Image& img, float u, float v, float out[4]) {
    // Shifts to pixel-centre coordinates, so u = 10.5 lands exactly on pixel 10 with weight 1.
    u -= 0.5f;
    v -= 0.5f;
    int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
    float tx = u - x0, ty = v - y0;
    for (int k = 0; k < 4; ++k) out[k] = 0;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            int x = x0 + i, y = y0 + j;
            // Taps outside the image add nothing, so alpha falls toward 0 over the last half
            // pixel, which softens the cut edges.
            if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
            float w = (i ? tx : 1 - tx) * (j ? ty : 1 - ty);
            const float* p = img.At(x, y);
            // All four channels are weighted alike, so a sample between an opaque texel and a
            // transparent black one has both its colour and alpha scaled. Callers divide by alpha
            // to get the colour back.
            for (int k = 0; k < 4; ++k) out[k] += p[k] * w;
        }
}

// For each of the nine types, paints the upright canvas and resamples it into the 256 x 256
// diamond billboard, saved as the pair 80 + 2k and 81 + 2k (80..97 in all). Types 0..7 are also
// resampled into a 128 x 128 upright sprite, tree1..tree8.
void MakeTrees() {
    for (int kind = 0; kind < 9; ++kind) {
        TreeCanvas cv = PaintTree(kind);
        // Billboard pictures: the diamond cut.
        const int S = 256;
        Image layer(S, S, {0, 0, 0}, 0.0f);
        for (int y = 0; y < S; ++y)
            for (int x = 0; x < S; ++x) {
                float s = (x + 0.5f) / S, t = 1.0f - (y + 0.5f) / S;
                // This is the inverse of the billboard mapping: s = 1, t = 0 gives wx = 0 and h =
                // 27 (the treetop); s = 0, t = 1 gives h = -1; and s = 0, t = 0 gives wx = -12 and
                // h = 13.
                float wx = 12.0f * (s + t - 1.0f), h = 13.0f + 14.0f * (s - t);
                float p[4];
                SampleRgba(cv.img, cv.X(wx), cv.Y(h), p);
                float* d = layer.At(x, y);
                // The billboard keeps the sample as it comes, with colour weighted by coverage.
                for (int k = 0; k < 4; ++k) d[k] = p[k];
            }
        SaveMaskedPair(80 + 2 * kind, 81 + 2 * kind, layer);
        // Upright sprites tree1..tree8 with alpha (32-bit TGA).
        if (kind < 8) {
            const int T = 128;
            Image spr(T, T, {0, 0, 0}, 0.0f);
            for (int y = 0; y < T; ++y)
                for (int x = 0; x < T; ++x) {
                    // The sprite covers 28 units square, wx -14..14 and h 27 down to -1, so the
                    // 24-unit-wide canvas sits inside a 2-unit transparent border on each side.
                    float wx = ((x + 0.5f) / T - 0.5f) * 28.0f, h = kTreeTop - (y + 0.5f) / T * 28.0f;
                    float p[4];
                    SampleRgba(cv.img, cv.X(wx), cv.Y(h), p);
                    float a = p[3];
                    float* d = spr.At(x, y);
                    // Dividing by alpha undoes the darkening from transparent texels. Below 0.001
                    // the colour stays black rather than dividing by nearly zero.
                    if (a > 0.001f) {
                        d[0] = p[0] / a;
                        d[1] = p[1] / a;
                        d[2] = p[2] / a;
                    }
                    d[3] = a;
                }
            SaveTga("base/textures/tree" + std::to_string(kind + 1) + ".tga", spr);
        }
    }
}

// ---------------------------------------------------------------------------
// Sprites with alpha.

void MakeDustSprites() {
    // name is the file name under base/textures, and specks adds dark dots over the puff.
    struct Kind {
        const char* name;
        Rgb light, dark;
        bool specks;
    };
    const Kind kinds[3] = {{"dust", Hex(0xd8cfbf), Hex(0x9c9282), false},
                           {"dust_offroad", Hex(0xb08a60), Hex(0x6e5134), true},
                           {"dust_grass", Hex(0xa39a6a), Hex(0x5f6a36), true}};
    const int S = 64;
    for (int k = 0; k < 3; ++k) {
        // The image starts as the light tone with alpha 0, and every pixel is then overwritten
        // below.
        Image img(S, S, kinds[k].light, 0.0f);
        Rng rng(500 + k);
        for (int y = 0; y < S; ++y)
            for (int x = 0; x < S; ++x) {
                float dx = (x + 0.5f) / S * 2 - 1, dy = (y + 0.5f) / S * 2 - 1;
                float r = std::sqrt(dx * dx + dy * dy);
                float n = Fbm(x * 0.09f, y * 0.09f, 4, 0, 600 + k);
                // Alpha falls with distance; where the noise is 0.5 it reaches 0 at r of about
                // 0.95, and other noise values shift that edge to give a ragged outline. For
                // example, r = 0.5 and n = 0.5 give 0.475, which the smoothing below turns into
                // about 0.46 and the 0.85 scale into 0.39.
                float a = Clamp01(1.0f - r * (1.05f + 0.5f * (n - 0.5f)));
                a = a * a * (3 - 2 * a) * 0.85f;
                float* p = img.At(x, y);
                // Lighter toward the top, where dy is negative, and where the noise is high.
                Rgb c = Mix(kinds[k].dark, kinds[k].light, Clamp01(0.3f + n * 0.9f - dy * 0.2f));
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
                p[3] = a;
            }
        if (kinds[k].specks) {
            // Forty dark specks are scattered between 0.1 and 0.7 of the radius and drawn over the
            // filled puff.
            for (int i = 0; i < 40; ++i) {
                float ang = rng.Range(0, 2 * kPi), rr = rng.Range(0.1f, 0.7f) * S * 0.5f;
                float cx = S * 0.5f + std::cos(ang) * rr, cy = S * 0.5f + std::sin(ang) * rr;
                FillCircle(img, cx, cy, rng.Range(0.6f, 1.4f), Scale(kinds[k].dark, 0.7f), 0.9f);
            }
        }
        SaveTga(std::string("base/textures/") + kinds[k].name + ".tga", img);
    }
}

void MakeRainDrop() {
    // Drawn as a strip whose vertical axis runs from texture (0, 1) at the
    // bottom to (1, 0) at the top: a streak along that diagonal.
    const int S = 64;
    // The colour is one pale blue everywhere; only alpha is computed.
    Image img(S, S, Hex(0xdce6f0), 0.0f);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            float s = (x + 0.5f) / S, t = 1.0f - (y + 0.5f) / S;
            float X = s + t - 1.0f, Y = s - t;  // across, up
            // The half width shrinks linearly toward both tips, from 1 at Y = 0, with a floor of
            // 0.02 so the division below never hits zero.
            float half = std::max(0.02f, 1.0f - std::fabs(Y));
            float across = Clamp01(1.0f - std::fabs(X) / (half * 0.9f));
            // Full strength from Y = -0.85 to 0.2, fading to 0 by Y = -1 at the bottom corner and
            // by Y = 1 at the top, which gives a long tapered upper end.
            float along = Smoothstep(1.0f, 0.2f, Y) * Smoothstep(-1.0f, -0.85f, Y);
            // Squaring across narrows the streak, and the peak alpha is 0.75.
            float a = across * across * along * 0.75f;
            float* p = img.At(x, y);
            p[3] = a;
        }
    SaveTga("base/textures/kapla.tga", img);
}

// ---------------------------------------------------------------------------
// Title pictures (800 x 600 on screen, stored 512 x 512).

Image Downsample(const Image& src, int w, int h) {
    // A box filter in which each output pixel averages the source pixels of its block. Going from
    // 800 to 512 gives sx = 1.5625, so output column 0 reads source column 0 only, while column 1
    // reads columns 1..2.
    Image out(w, h);
    float sx = static_cast<float>(src.width) / w, sy = static_cast<float>(src.height) / h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // max(x0 + 1, ...) keeps every block at least one pixel wide, so n never ends at zero,
            // even when the output is larger than the source.
            int x0 = static_cast<int>(x * sx), x1 = std::max(x0 + 1, static_cast<int>((x + 1) * sx));
            int y0 = static_cast<int>(y * sy), y1 = std::max(y0 + 1, static_cast<int>((y + 1) * sy));
            float acc[3] = {0, 0, 0};
            int n = 0;
            for (int yy = y0; yy < y1 && yy < src.height; ++yy)
                for (int xx = x0; xx < x1 && xx < src.width; ++xx) {
                    const float* p = src.At(xx, yy);
                    acc[0] += p[0];
                    acc[1] += p[1];
                    acc[2] += p[2];
                    ++n;
                }
            out.Set(x, y, {acc[0] / n, acc[1] / n, acc[2] / n});
        }
    return out;
}

struct SceneLook {
    Rgb skyTop, skyLow, sun, farHill, nearHill, ground, road;
    // The sun's centre in pixels of the 800 x 600 picture.
    float sunX, sunY;
    // Seeds the clouds, hills, ground noise and tree placement, each at its own offset.
    uint32_t seed;
    float roadTurn;   // +1 or -1: which way the track winds off
    float treeLight;  // brightness of the roadside trees (low against a sunset)
};

// Horizon row of the 800 x 600 picture; the ground starts 10 rows below it.
constexpr float kHorizon = 345.0f;

// The track on the title pictures: centre and half width at a depth from 0
// (horizon) to 1 (bottom of the picture).
float RoadCentre(float depth, float turn) {
    // Starts at x = 400, the middle, at depth 0. The sway grows with depth, and turn flips its
    // side. At depth 1 the result is 400 + turn * 230 * sin(4.8) * 0.4, about 400 - 91 turn.
    return 400 + turn * 230 * std::sin(depth * 4.2f + 0.6f) * (1 - depth * 0.6f) * depth;
}
// Grows quadratically for perspective, from 6 px at the horizon to 336 px at the bottom.
float RoadHalf(float depth) { return 6 + 330 * depth * depth; }

// Roadside trees painted from the billboard trees, far ones first.
void PlantTrees(Image& img, const SceneLook& L, const std::vector<int>& kinds) {
    // Each listed type is painted once, and plants pick a canvas by its position in kinds.
    std::vector<TreeCanvas> canvases;
    for (int k : kinds) canvases.push_back(PaintTree(k));
    struct Plant {
        float depth, x;
        int kind;
    };
    Rng rng(L.seed + 500);
    std::vector<Plant> plants;
    // Makes 70 tries. The pow 1.6 bunches depths toward the horizon, so there are more far trees
    // than near ones.
    for (int i = 0; i < 70; ++i) {
        float depth = 0.04f + 0.8f * std::pow(rng.Uniform(), 1.6f);
        float side = rng.Uniform() < 0.5f ? -1.0f : 1.0f;
        // Each tree stands beyond the road edge by 10 px plus a random gap that widens with depth.
        float x = RoadCentre(depth, L.roadTurn) + side * (RoadHalf(depth) + 10 + rng.Range(0.2f, 3.0f) * 90 * depth);
        // Trees whose centre falls more than 60 px off either side of the picture are dropped.
        if (x < -60 || x > 860) continue;
        plants.push_back({depth, x, rng.Int(static_cast<int>(kinds.size()))});
    }
    // Sorting far trees first lets nearer trees overdraw them.
    std::sort(plants.begin(), plants.end(), [](const Plant& a, const Plant& b) { return a.depth < b.depth; });
    for (const Plant& p : plants) {
        const Image& tree = canvases[p.kind].img;
        // Ground rows run from horizon + 10 at depth 0 toward the bottom at depth 1.
        float groundY = kHorizon + 10 + p.depth * (img.height - kHorizon - 10);
        // Height grows with depth squared: depth 0.5 gives 119 px, a scale of about 0.27 of the
        // 448-pixel canvas.
        float heightPx = 14 + 420 * p.depth * p.depth;
        float scale = heightPx / tree.height;  // picture pixels per canvas pixel
        float w = tree.width * scale;
        // The canvas has its ground one unit above its bottom edge.
        float top = groundY - heightPx + scale * kTreePx * 1.0f;
        // Haze toward skyLow is 0.6 at the horizon and gone from depth 0.45 onward.
        float haze = Clamp01(1.0f - p.depth * 2.2f) * 0.6f;
        for (int y = std::max(0, static_cast<int>(top)); y < std::min(img.height, static_cast<int>(top + heightPx) + 1);
             ++y)
            for (int x = std::max(0, static_cast<int>(p.x - w / 2));
                 x < std::min(img.width, static_cast<int>(p.x + w / 2) + 1); ++x) {
                float px[4];
                // Maps the screen pixel back into canvas pixels.
                SampleRgba(tree, (x + 0.5f - (p.x - w / 2)) / scale, (y + 0.5f - top) / scale, px);
                if (px[3] <= 0.001f) continue;
                // Un-weights the sampled colour as MakeTrees does, dims it by treeLight and hazes
                // it, then blends it with the sampled alpha.
                Rgb c = {px[0] / px[3], px[1] / px[3], px[2] / px[3]};
                c = Mix(Scale(c, L.treeLight), L.skyLow, haze);
                img.Blend(x, y, c, px[3]);
            }
    }
}

// Paints the 800 x 600 scene per pixel, back to front: sky gradient, sun glow and disc, clouds,
// far range, near hills with a ragged tree line, and then the ground with the winding road. Each
// layer mixes over the previous colour with a soft edge about one pixel wide.
Image PaintLandscape(const SceneLook& L) {
    const int W = 800, H = 600;
    Image img(W, H);
    const float horizon = kHorizon;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            float fx = x + 0.5f, fy = y + 0.5f;
            // Sky.
            float t = Clamp01(fy / horizon);
            Rgb col = Mix(L.skyTop, L.skyLow, std::pow(t, 1.6f));
            float dsx = fx - L.sunX, dsy = fy - L.sunY;
            float ds = std::sqrt(dsx * dsx + dsy * dsy);
            col = Mix(col, L.sun, Clamp01(std::exp(-ds / 90.0f) * 0.8f));
            // A solid disc of radius 30 that fades into the glow by radius 34.
            if (ds < 34) col = Mix(Hex(0xfffbe8), col, Smoothstep(30, 34, ds));
            // Streaky clouds lit from below.
            float n = Fbm(fx / 260.0f, fy / 38.0f, 5, 0, L.seed);
            // Clouds are stretched wide (x / 260, y / 38), at full strength above row 60 and
            // fading out toward the horizon.
            float cl = Smoothstep(0.55f, 0.75f, n) * Smoothstep(horizon, 60.0f, fy);
            // Cloud colour goes from the sun colour near the horizon toward a brightened sky-top
            // tone higher up.
            col = Mix(col, Mix(L.sun, Scale(L.skyTop, 1.4f), Clamp01(0.6f - (horizon - fy) / 500.0f)), cl * 0.6f);
            // Far range.
            float far = horizon - 20 - 95 * Fbm(fx / 230.0f, 3.3f, 5, 0, L.seed + 1);
            if (fy > far - 1) {
                // A one-pixel soft edge: 0 just above the line and 1 one row below it.
                float a = Clamp01(fy - far + 0.5f);
                Rgb hill = Mix(L.farHill, L.skyLow, 0.25f * Clamp01((horizon - fy) / 100.0f));
                col = Mix(col, hill, a);
            }
            // Near hills with tree tops along the crest.
            float nearY = horizon + 12 - 55 * Fbm(fx / 170.0f, 8.1f, 4, 0, L.seed + 2);
            // Bumps up to 25 px above the hill crest, only where the slow noise allows them, form
            // the line of tree tops.
            float treeLine = nearY - 10 * std::fabs(std::sin(fx * 0.21f)) *
                                         Smoothstep(0.4f, 0.6f, Fbm(fx / 40.0f, 2.0f, 2, 0, L.seed + 3)) * 2.5f;
            if (fy > treeLine - 1) {
                float a = Clamp01(fy - treeLine + 0.5f);
                col = Mix(col, Mix(L.nearHill, L.ground, Clamp01((fy - nearY) / 200.0f)), a);
            }
            // Ground and the winding track toward the horizon.
            if (fy > horizon + 10) {
                float depth = (fy - horizon) / (H - horizon);  // 0 far .. 1 near
                // The noise scale grows with depth, so the texture is coarse near the viewer and
                // fine far off.
                float gn = Fbm(fx / (40 + 200 * depth), fy / (10 + 60 * depth), 4, 0, L.seed + 4);
                Rgb g = Scale(L.ground, 0.75f + 0.5f * gn);
                float cx = RoadCentre(depth, L.roadTurn);
                float half = RoadHalf(depth);
                // Signed distance to the road edge, negative inside the road.
                float dr = std::fabs(fx - cx) - half;
                float ra = Coverage(dr);
                // Darker stripes run along the road, scaled by its half width so they follow its
                // perspective.
                float ruts = 0.85f + 0.15f * std::cos((fx - cx) / half * kPi * 2.2f);
                Rgb road = Scale(
                    L.road, ruts * (0.8f + 0.4f * Fbm(fx / (8 + 30 * depth), fy / (4 + 12 * depth), 3, 0, L.seed + 5)));
                g = Mix(g, road, ra);
                // A dark verge band about 1 + 6 * depth wide, centred on the road edge.
                float edge = Coverage(std::fabs(dr) - (1 + 6 * depth)) * 0.35f;
                g = Mix(g, Scale(L.ground, 0.5f), edge);
                float a = Clamp01(fy - (horizon + 10) + 0.5f);
                // The ground also waits for the tree line, so where the near crest lies below
                // horizon + 10 the hills stay in front.
                col = Mix(col, g, a * Clamp01((fy - treeLine)));
            }
            img.Set(x, y, col);
        }
    return img;
}

// Centres the title at row y. With a caption, the subtitle is stroked into two masks, one grown by
// 2.4 and painted dark as an outline, and the plain one painted light over it.
void FinishTitle(Image& img, float y, float unit, bool caption) {
    float w = TitleWidth(unit);
    DrawTitle(img, (img.width - w) * 0.5f, y, unit, unit * 0.5f, unit * 0.4f);
    if (!caption) return;
    TextStyle sub;
    sub.unit = 4.2f;
    sub.radius = 1.8f;
    sub.advance = 6.6f;
    sub.slant = 0.15f;
    Mask edge(img.width, img.height), ink(img.width, img.height);
    std::string text = "OFF-ROAD RACING";
    float sw = StrokeTextWidth(text, sub);
    // The caption sits 7.5 title units plus 26 px below y.
    float ty = y + unit * 6 * 1.25f + 26;
    StrokeText(edge, text, (img.width - sw) * 0.5f, ty, sub, 2.4f);
    StrokeText(ink, text, (img.width - sw) * 0.5f, ty, sub);
    // The outline is painted before the ink so the light letters stay on top.
    Paint(img, edge, Hex(0x0b0f18), 0.9f);
    Paint(img, ink, Hex(0xf0f4fa));
}

// Makes the sunset splash, saved as 98, and the morning loading picture, saved as 41. Each is
// painted at 800 x 600 and shrunk to 512 x 512.
void MakeTitlePictures() {
    SceneLook sunset{Hex(0x1c2450), Hex(0xf08a4a), Hex(0xffc070), Hex(0x6a4a6a), Hex(0x2a2a30), Hex(0x3a4424),
                     Hex(0xb08a62), 560.0f,        300.0f,        71u,           1.0f,          0.45f};
    Image splash = PaintLandscape(sunset);
    PlantTrees(splash, sunset, {kPine, kPine, kBroadleaf, kBirch});
    FinishTitle(splash, 70.0f, 16.0f, true);
    Save(Numbered(98), Downsample(splash, 512, 512));

    SceneLook morning{Hex(0x2c5ea8), Hex(0xbcd6ea), Hex(0xfff0c8), Hex(0x7a94ae), Hex(0x36553a), Hex(0x4a6a30),
                      Hex(0xa88c66), 180.0f,        170.0f,        83u,           -1.0f,         0.95f};
    Image loading = PaintLandscape(morning);
    PlantTrees(loading, morning, {kBroadleaf, kBirch, kBush, kPine});
    FinishTitle(loading, 40.0f, 9.0f, false);
    // Darken the corner where "Loading..." is printed.
    for (int y = 0; y < loading.height; ++y)
        for (int x = 0; x < loading.width; ++x) {
            // An ellipse centred at (720, 585) with radii 220 x 100. Within 0.3 of its radius the
            // picture drops to 0.45 brightness, and it returns to full at the rim.
            float dx = (x - 720.0f) / 220.0f, dy = (y - 585.0f) / 100.0f;
            float k = 1.0f - 0.55f * Smoothstep(1.0f, 0.3f, std::sqrt(dx * dx + dy * dy));
            loading.Set(x, y, Scale(loading.Get(x, y), k));
        }
    Save(Numbered(41), Downsample(loading, 512, 512));
}

// ---------------------------------------------------------------------------
// Countdown: 76 "3", 75 "2", 74 "1" on 128 x 128 quads, 73 the start
// picture on a 256 x 128 quad; all added over the scene.

void GlowText(Image& img, const std::string& text, float x, float y, const TextStyle& st, Rgb core, Rgb glow) {
    // Strokes the same text three times: a wide dim glow grown by 1.6 units, a narrower brighter
    // one grown by 0.8, then the plain core. The outer pass goes first so each lies under the
    // next.
    for (int pass = 0; pass < 3; ++pass) {
        Mask m(img.width, img.height);
        float grow = pass == 0 ? st.unit * 1.6f : (pass == 1 ? st.unit * 0.8f : 0.0f);
        StrokeText(m, text, x, y, st, grow);
        if (pass < 2)
            Paint(img, m, Scale(glow, pass == 0 ? 0.35f : 0.7f), pass == 0 ? 0.5f : 0.8f);
        else
            PaintFn(img, m, [&](int, int py) {
                // A vertical gradient over the glyph height 6 * unit * aspect, from 0.3 toward the
                // core colour at the top to the full core colour at the bottom.
                float t = Clamp01((py - y) / (6 * st.unit * st.aspect));
                return Mix(Hex(0xffffff), core, 0.3f + 0.7f * t);
            });
    }
}

void MakeCountdown() {
    const Rgb cores[3] = {Hex(0x7cff6a), Hex(0xffd23a), Hex(0xff5a3a)};  // 1, 2, 3
    for (int n = 1; n <= 3; ++n) {
        const int S = 256;
        // A black background, with each picture 256 x 256.
        Image img(S, S, {0, 0, 0});
        // A ring behind the number.
        for (int y = 0; y < S; ++y)
            for (int x = 0; x < S; ++x) {
                float dx = x + 0.5f - 128, dy = y + 0.5f - 128;
                float d = std::sqrt(dx * dx + dy * dy);
                // Two Gaussians at radius 104, a sharp ring and a faint wide halo, peaking at 0.8
                // + 0.25 before the core colour scales them.
                float ring =
                    std::exp(-(d - 104) * (d - 104) / 30.0f) * 0.8f + std::exp(-(d - 104) * (d - 104) / 400.0f) * 0.25f;
                img.Set(x, y, Scale(cores[n - 1], ring));
            }
        TextStyle st;
        st.unit = 22.0f;
        st.aspect = 1.15f;
        st.radius = 8.0f;
        st.slant = 0.12f;
        // A digit's box is taken as 4 units wide and 6 * aspect tall.
        float w = 4 * st.unit, h = 6 * st.unit * st.aspect;
        // Shifting left by half the height times the slant centres the slanted glyph rather than
        // its upright box.
        GlowText(img, std::to_string(n), 128 - w * 0.5f - h * 0.5f * st.slant, 128 - h * 0.5f, st, cores[n - 1],
                 cores[n - 1]);
        // n = 1 is saved as 74, 2 as 75 and 3 as 76.
        Save(Numbered(73 + n), img);
    }
    // The start picture is 512 x 256, with its text centred on (256, 128).
    Image go(512, 256, {0, 0, 0});
    TextStyle st;
    st.unit = 26.0f;
    st.aspect = 1.1f;
    st.radius = 9.5f;
    st.slant = 0.15f;
    st.advance = 6.0f;
    float w = StrokeTextWidth("GO!", st), h = 6 * st.unit * st.aspect;
    GlowText(go, "GO!", 256 - w * 0.5f - h * 0.5f * st.slant, 128 - h * 0.5f, st, Hex(0x4cff5a), Hex(0x3cd04a));
    Save(Numbered(73), go);
}

// ---------------------------------------------------------------------------
// Glows and small pictures.

// A square picture of side S coloured by colour(r, x, y): r is the pixel's
// distance from the middle, 1 at the middle of each edge.
Image RadialPicture(int S, const std::function<Rgb(float, int, int)>& colour) {
    Image img(S, S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            // r is 1 at the middle of each edge and about 1.41 at a corner.
            float dx = (x + 0.5f) / S * 2 - 1, dy = (y + 0.5f) / S * 2 - 1;
            img.Set(x, y, colour(std::sqrt(dx * dx + dy * dy), x, y));
        }
    return img;
}

void MakeGlows() {
    // 23 checkpoint marker: drawn additively and tinted yellow, as a
    // billboard turned by 45 degrees: a glowing ring with a bright core.
    {
        const int S = 128;
        Image img(S, S, {0, 0, 0});
        for (int y = 0; y < S; ++y)
            for (int x = 0; x < S; ++x) {
                float s = (x + 0.5f) / S, t = 1.0f - (y + 0.5f) / S;
                // The same 45-degree billboard mapping as the trees, with X across and Y up.
                float X = s + t - 1.0f, Y = s - t;
                float r = std::sqrt(X * X + Y * Y);
                // A thin ring at r = 0.52 that falls to 1/e at 0.05 from it.
                float ring = std::exp(-(r - 0.52f) * (r - 0.52f) / 0.0025f);
                float halo = std::exp(-r * r / 0.18f) * 0.35f;
                // Fades out as the diamond distance |X| + |Y| goes from 0.8 to 1, so nothing
                // reaches the quad's edges.
                float edge = Smoothstep(1.0f, 0.8f, std::fabs(X) + std::fabs(Y));
                float v = Clamp01((ring + halo) * edge);
                img.Set(x, y, {v, v, v});
            }
        Save(Numbered(23), img);
    }
    // 48 car-light glow.
    Save(Numbered(48), RadialPicture(64, [](float r, int, int) {
             // Subtracting 0.01 lets the glow reach 0 before the edge: exp(-5) at r = 1 is 0.0067,
             // so v clamps to 0.
             float v = Clamp01(std::exp(-r * r * 5.0f) - 0.01f);
             return Mix({0, 0, 0}, Hex(0xfff2d0), v);
         }));
    // 49: the reflection picture, a soft studio sky over a dark floor. Entry
    // 89, the reflective drawing's other picture, is also the mask of tree
    // type 4 (81 + 2 * 4); the trees keep it, since no car is ever drawn
    // reflective while trees of that type stand along many tracks.
    {
        const int S = 128;
        Image img(S, S);
        for (int y = 0; y < S; ++y)
            for (int x = 0; x < S; ++x) {
                // The top half is sky and the bottom half floor, split at mid-height.
                float v = (y + 0.5f) / S;
                img.Set(x, y,
                        v < 0.5f ? Mix(Hex(0x8fb8e0), Hex(0xe8f0f8), v / 0.5f)
                                 : Mix(Hex(0x6a6258), Hex(0x2a2622), (v - 0.5f) / 0.5f));
            }
        Save(Numbered(49), img);
    }
    // 10: smoke puff, multiplied over the scene.
    Save(Numbered(10), RadialPicture(64, [](float r, int x, int y) {
             float n = Fbm(x * 0.1f, y * 0.1f, 3, 0, 10);
             // The darkening is strongest in the middle and gone for r of 1 or more, where white
             // leaves a multiplied scene unchanged.
             float v = 1.0f - 0.45f * Clamp01(1.0f - r) * (0.6f + 0.6f * n);
             return Rgb{v, v, v * 0.98f};
         }));
    // 28: black for the fades.
    Save(Numbered(28), Image(16, 16, {0, 0, 0}));
}

// Saves a grey 16 x 16 checkerboard of 4-pixel squares, 0.45 and 0.55, to every index 0..100 that
// is neither in used nor in the tree range 80..97.
void MakePlaceholders() {
    // The list includes the indices saved earlier in MakeScene (sky faces, glows, countdown and
    // title pictures), so those never get a placeholder.
    const int used[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 12, 14, 15, 16, 17, 19, 21, 22, 23,
                        28, 29, 31, 32, 33, 34, 35, 36, 37, 38, 40, 41, 48, 49, 73, 74, 75, 76, 89, 98};
    for (int k = 0; k <= 100; ++k) {
        if (std::find(std::begin(used), std::end(used), k) != std::end(used)) continue;
        if (k >= 80 && k <= 97) continue;  // trees
        Image img(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                float v = ((x / 4 + y / 4) % 2) ? 0.55f : 0.45f;
                img.Set(x, y, {v, v, v});
            }
        Save(Numbered(k), img);
    }
}

}  // namespace

// Calls each generator once; MakePlaceholders goes last, after the pictures that its used list
// skips.
void MakeScene() {
    MakeSkyFaces();
    MakeTrees();
    MakeDustSprites();
    MakeRainDrop();
    MakeTitlePictures();
    MakeCountdown();
    MakeGlows();
    MakePlaceholders();
}

}  // namespace art
}  // namespace basegen

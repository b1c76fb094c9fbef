/*
 * Builds each car type's MilkShape models from a row of shape numbers, with x running from the
 * nose at +3 to the tail at -3 and y pointing up. The body is a painted loft through ten
 * cross-sections with arches over the wheels, plus end caps, bumpers, lamps, a cabin of glass
 * faces or an open tube cage, and extras picked by flag bits. The glass faces are repeated, pushed
 * outwards, in an overlay model, and one wheel model follows. WriteCars writes all three models
 * for each type.
 */
#include "tools/basegen/cars.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/basegen/texture_paths.h"

namespace basegen {
namespace geo {
namespace {

// Bit flags, ORed together in CarShape::extras, for the parts added after the cabin.
enum Extra : unsigned {
    kWing = 1u << 0,
    kRoofScoop = 1u << 1,
    kBullBar = 1u << 2,
    kLightBar = 1u << 3,
    kBed = 1u << 4,
    kRollBar = 1u << 5,
    kSnorkel = 1u << 6,
    kOpenCage = 1u << 7,    // buggy: a tube cage with a small screen instead of a closed cabin
    kSpareWheel = 1u << 8,  // a spare wheel on the tail
};

// topAt divides by the spans 3 - cabFront, cabRear + 3 and cabFront - cabRear, so every shape
// needs -3 < cabRear < cabFront < 3.
struct CarShape {
    float noseY, hoodY, deckY, tailY;              // top line of the lower body
    float cabFront, roofFront, roofRear, cabRear;  // cabin: windscreen base, roof ends, rear window base
    float roofY, roofHalf;                         // roof height and half width
    float halfWidth;                               // body half width
    unsigned extras;
};

// Indexed by car type minus one, in the field order of CarShape.
const CarShape kShapes[12] = {
    {0.45f, 0.70f, 0.80f, 0.75f, 0.95f, 0.15f, -1.90f, -2.40f, 1.50f, 1.00f, 1.30f, kLightBar},
    {0.40f, 0.65f, 0.70f, 0.70f, 0.90f, 0.10f, -1.50f, -2.10f, 1.45f, 1.00f, 1.30f, kWing},
    {0.60f, 0.80f, 0.45f, 0.45f, 1.00f, 0.50f, -0.70f, -0.90f, 1.60f, 1.05f, 1.32f, kBed | kRollBar | kBullBar},
    {0.70f, 0.85f, 0.90f, 0.90f, 1.10f, 0.55f, -2.60f, -2.75f, 1.65f, 1.12f, 1.35f,
     kBullBar | kLightBar | kSnorkel | kSpareWheel},
    {0.30f, 0.50f, 0.60f, 0.55f, 0.60f, -0.20f, -1.40f, -1.70f, 1.40f, 0.85f, 1.25f, kOpenCage | kWing},
    {0.55f, 0.70f, 0.55f, 0.55f, 0.30f, -0.40f, -1.30f, -1.50f, 1.50f, 0.95f, 1.35f, kBed | kLightBar},
    {0.35f, 0.60f, 0.70f, 0.72f, 0.80f, -0.10f, -1.00f, -2.40f, 1.40f, 0.95f, 1.30f, kWing},
    {0.55f, 0.85f, 1.00f, 1.00f, 1.40f, 1.00f, -2.70f, -2.85f, 1.70f, 1.15f, 1.33f, kLightBar | kSnorkel},
    {0.20f, 0.55f, 0.75f, 0.80f, 0.50f, -0.30f, -1.20f, -2.20f, 1.30f, 0.80f, 1.32f, kWing | kRoofScoop},
    {0.75f, 0.85f, 0.85f, 0.85f, 0.90f, 0.70f, -2.50f, -2.70f, 1.60f, 1.15f, 1.30f, kBullBar | kLightBar | kSpareWheel},
    {0.40f, 0.65f, 0.85f, 0.80f, 0.85f, 0.10f, -2.10f, -2.55f, 1.50f, 1.00f, 1.28f, kRoofScoop},
    {0.35f, 0.60f, 0.75f, 0.70f, 0.60f, -0.20f, -1.60f, -2.00f, 1.45f, 0.90f, 1.35f, kRoofScoop | kWing | kLightBar},
};

// Lamps and the grille stand off the body, and the glass overlay off the
// windows, by more than a 16-bit depth buffer resolves at chase-camera and
// garage distances (about 0.015 at 10 units and 0.05 at 18 with a near
// plane of 0.1), so they never flicker through the faces behind them.
constexpr float kDecalGap = 0.05f;
// The body's nose face is at x = 3, so the head lamps and grille stand 0.05 in front of it.
constexpr float kDecalX = 3.0f + kDecalGap;
constexpr float kGlassGap = 0.06f;

// Front and rear axle distances from the centre, one row per type modulo four, so types 1, 5 and 9
// share a row.
const float kAxles[4][2] = {{4.04f, 3.73f}, {4.02f, 3.82f}, {3.85f, 3.56f}, {3.95f, 3.49f}};

Ms3dMaterial Material(const char* name, const char* texture, float shininess) {
    Ms3dMaterial m;
    m.name = name;
    m.texture = texture;
    m.transparency = 1.0f;
    m.shininess = shininess;
    float specular[4] = {0.3f, 0.3f, 0.3f, 1};
    std::copy(specular, specular + 4, m.specular);
    return m;
}

struct Section {
    float x, bottom, top, half;
};

// Paint coordinates: s along the car, t from the sills (0) to the roof (1).
Uv PaintUv(Vec3 p) { return {(p.x + 3.0f) / 6.0f, (p.y + 0.3f) / 1.9f}; }

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// A square tube of half thickness t from p0 to p1.
void AddBeam(Ms3dModelData& m, int group, Vec3 p0, Vec3 p1, float t) {
    Vec3 d = Normalized(p1 - p0);
    // The helper axis is y unless the tube is nearly vertical, when x is used instead, so the
    // cross product never comes near zero length.
    Vec3 u = Normalized(Cross(d, std::fabs(d.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0}));
    Vec3 v = Cross(d, u);
    Vec3 corner[4] = {u * t + v * t, u * -t + v * t, u * -t + v * -t, u * t + v * -t};
    Vec3 mid = (p0 + p1) * 0.5f;
    for (int k = 0; k < 4; ++k) {
        Vec3 a = corner[k], b = corner[(k + 1) % 4];
        AddQuad(m, group, p0 + a, p0 + b, p1 + b, p1 + a, {0, 0}, {0.25f, 0}, {0.25f, 1}, {0, 1}, mid);
    }
}

}  // namespace

// Axle distances are scaled by 0.77 / 1.67. Type 1 puts the front axle at 4.04 * 0.461 ≈ 1.86 and,
// in RearWheelX, the rear axle at about -1.72.
float FrontWheelX(int type) { return kAxles[(type - 1) % 4][0] / 1.67f * 0.77f; }
float RearWheelX(int type) { return -kAxles[(type - 1) % 4][1] / 1.67f * 0.77f; }

CarModels BuildCar(int type) {
    const CarShape& c = kShapes[type - 1];
    CarModels out;
    Ms3dModelData& m = out.body;
    // Each group gets its own material; only the paint texture depends on the type.
    int paint = m.AddGroup("paint", m.AddMaterial(Material("paint", tex::kCarPaint[type - 1], 40)));
    int dark = m.AddGroup("trim", m.AddMaterial(Material("trim", tex::kCarDark, 5)));
    int chrome = m.AddGroup("chrome", m.AddMaterial(Material("chrome", tex::kCarChrome, 80)));
    int glass = m.AddGroup("windows", m.AddMaterial(Material("windows", tex::kCarGlass, 90)));
    int lights = m.AddGroup("lights", m.AddMaterial(Material("lights", tex::kCarLights, 60)));

    const float fx = FrontWheelX(type), rx = RearWheelX(type);
    const float W = c.halfWidth;
    auto topAt = [&](float x) {
        // Three straight pieces: the hood falls from hoodY at the windscreen base to noseY at x =
        // 3, the deck runs to tailY at x = -3, and the line between rises from deckY to hoodY. For
        // type 1, topAt(3) = 0.45.
        if (x >= c.cabFront) return Lerp(c.hoodY, c.noseY, (x - c.cabFront) / (3.0f - c.cabFront));
        if (x <= c.cabRear) return Lerp(c.deckY, c.tailY, (c.cabRear - x) / (c.cabRear + 3.0f));
        return Lerp(c.deckY, c.hoodY, (x - c.cabRear) / (c.cabFront - c.cabRear));
    };

    // Lower body: a loft of sections along x with cut-outs over the wheels.
    std::vector<Section> secs;
    auto add = [&](float x, float bottom, float half) { secs.push_back({x, bottom, topAt(x), half}); };
    add(3.0f, 0.02f, W * 0.84f);
    // Each axle gets four sections: sills at ±0.62 from it and bottoms raised to 0.22 at ±0.52, so
    // the lofted faces between them leave an arch over the wheel.
    add(fx + 0.62f, -0.06f, W * 0.97f);
    add(fx + 0.52f, 0.22f, W);
    add(fx - 0.52f, 0.22f, W);
    add(fx - 0.62f, -0.16f, W);
    add(rx + 0.62f, -0.16f, W);
    add(rx + 0.52f, 0.22f, W);
    add(rx - 0.52f, 0.22f, W);
    add(rx - 0.62f, -0.06f, W * 0.97f);
    add(-3.0f, 0.02f, W * 0.9f);
    // Cross-section ring (right side, then mirrored): bottom, lower side,
    // upper side, top edge. Index 0..3 on +z, the ring closes over both sides.
    auto ring = [&](const Section& s) {
        float h = s.top - s.bottom;
        // Side edges are rounded off by at most 0.12 and 0.16, and by at most a fifth and three
        // tenths of the height, so a section 0.5 tall gets 0.1 and 0.15.
        std::vector<Vec3> r = {
            {s.x, s.bottom, s.half * 0.9f},
            {s.x, s.bottom + std::min(0.12f, h * 0.2f), s.half},
            {s.x, s.top - std::min(0.16f, h * 0.3f), s.half},
            {s.x, s.top, s.half * 0.86f},
        };
        std::vector<Vec3> full = r;
        // The mirror runs back down, so points 0 to 3 climb the +z side and 4 to 7 descend the -z
        // side. Quad 7, from point 7 back to point 0, is the underside and is made in trim.
        for (int i = 3; i >= 0; --i) full.push_back({r[size_t(i)].x, r[size_t(i)].y, -r[size_t(i)].z});
        return full;  // 8 points round the section
    };
    for (size_t i = 0; i + 1 < secs.size(); ++i) {
        std::vector<Vec3> a = ring(secs[i]), b = ring(secs[i + 1]);
        float midY = (secs[i].bottom + secs[i].top + secs[i + 1].bottom + secs[i + 1].top) / 4;
        Vec3 inside{(secs[i].x + secs[i + 1].x) / 2, midY, 0};
        for (size_t k = 0; k < 8; ++k) {
            size_t k1 = (k + 1) % 8;
            AddQuad(m, k == 7 ? dark : paint, a[k], a[k1], b[k1], b[k], PaintUv(a[k]), PaintUv(a[k1]), PaintUv(b[k1]),
                    PaintUv(b[k]), inside);
        }
    }
    for (int end = 0; end < 2; ++end) {
        const Section& s = end ? secs.back() : secs.front();
        std::vector<Vec3> r = ring(s);
        Vec3 centre{s.x, (s.bottom + s.top) / 2, 0};
        // Each cap is a fan of eight triangles from its centre, with the inside point 0.5 back
        // into the body: x = 2.5 for the nose cap and -2.5 for the tail cap.
        Vec3 inside{s.x + (end ? 0.5f : -0.5f), centre.y, 0};
        for (size_t k = 0; k < 8; ++k) {
            Vec3 p = r[k], q = r[(k + 1) % 8];
            AddTri(m, paint, centre, p, q, {0.5f, (centre.y + 0.3f) / 1.9f},
                   {(p.z / W + 1) * 0.25f, (p.y + 0.3f) / 1.9f}, {(q.z / W + 1) * 0.25f, (q.y + 0.3f) / 1.9f}, inside);
        }
    }

    // Underbody between the wheels and fender flares over them.
    AddBox(m, dark, {rx - 0.4f, -0.3f, -0.66f}, {fx + 0.4f, 0.1f, 0.66f}, 1.0f);
    for (float wx : {fx, rx})
        for (float side : {1.0f, -1.0f}) {
            float z0 = side > 0 ? W - 0.06f : -W - 0.07f, z1 = side > 0 ? W + 0.07f : -W + 0.06f;
            AddBox(m, dark, {wx - 0.62f, 0.16f, z0}, {wx + 0.62f, 0.3f, z1}, 0.5f);
        }
    // Bumpers.
    AddBox(m, c.extras & kBullBar ? chrome : dark, {2.86f, -0.14f, -W + 0.12f}, {3.12f, 0.16f, W - 0.12f}, 0.5f);
    AddBox(m, dark, {-3.1f, -0.12f, -W + 0.1f}, {-2.86f, 0.14f, W - 0.1f}, 0.5f);
    // Lamps: head lamps on the nose, tail lamps on the tail.
    {
        // Head lamps start at 0.2 and reach up to 0.22 higher, capped 0.05 below the nose line.
        float yh0 = 0.2f, yh1 = std::min(c.noseY - 0.05f, yh0 + 0.22f);
        // Lamps are at least 0.1 tall: type 5, with noseY 0.30, gets 0.25 from the cap and so ends
        // at 0.30.
        if (yh1 < yh0 + 0.1f) yh1 = yh0 + 0.1f;
        for (float side : {1.0f, -1.0f}) {
            // Each lamp covers half to 0.78 of the half width, with the sign of side choosing +z
            // or -z.
            float z0 = side * W * 0.5f, z1 = side * W * 0.78f;
            AddQuad(m, lights, {kDecalX, yh0, z0}, {kDecalX, yh0, z1}, {kDecalX, yh1, z1}, {kDecalX, yh1, z0}, {0, 0},
                    {0.5f, 0}, {0.5f, 1}, {0, 1}, {0, yh0, 0});
            float yt0 = c.tailY - 0.3f, yt1 = c.tailY - 0.1f;
            AddQuad(m, lights, {-kDecalX, yt0, z0}, {-kDecalX, yt0, z1}, {-kDecalX, yt1, z1}, {-kDecalX, yt1, z0},
                    {0.5f, 0}, {1, 0}, {1, 1}, {0.5f, 1}, {0, yt0, 0});
        }
    }

    // Cabin: windscreen, side windows and rear window in glass, roof in paint.
    const float Wc = W * 0.93f;
    const float yF = topAt(c.cabFront), yR = topAt(c.cabRear);
    // The b corners sit at cabFront and cabRear on the body's top line, and the t corners at the
    // roof ends, on +z for R and -z for L.
    Vec3 bfR{c.cabFront, yF, Wc}, bfL{c.cabFront, yF, -Wc}, brR{c.cabRear, yR, Wc}, brL{c.cabRear, yR, -Wc};
    Vec3 tfR{c.roofFront, c.roofY, c.roofHalf}, tfL{c.roofFront, c.roofY, -c.roofHalf};
    Vec3 trR{c.roofRear, c.roofY, c.roofHalf}, trL{c.roofRear, c.roofY, -c.roofHalf};
    Vec3 cabIn{(c.cabFront + c.cabRear) / 2, (yF + c.roofY) / 2, 0};
    struct Face {
        Vec3 a, b, c, d;
    };
    std::vector<Face> glassFaces;
    if (c.extras & kOpenCage) {
        // Tube cage: four posts and a roof frame, a small screen in front.
        float t = 0.07f;
        for (Vec3 b : {bfR, bfL, brR, brL}) {
            // Front posts are told from rear ones by the sign of x, which needs cabFront > 0 >
            // cabRear, as in the one cage shape.
            Vec3 top{b.x > 0 ? c.roofFront : c.roofRear, c.roofY, b.z > 0 ? c.roofHalf : -c.roofHalf};
            AddBeam(m, dark, b, top, t);
        }
        AddBox(m, dark, {c.roofRear, c.roofY - 0.06f, -c.roofHalf}, {c.roofFront, c.roofY + 0.04f, c.roofHalf}, 0.5f);
        AddBox(m, dark, {-0.6f, yF - 0.05f, -0.35f}, {0.0f, yF + 0.5f, 0.35f}, 0.5f);  // seat back
        // The cage's only glass is a small screen leaning back 0.25 over 0.35 of height, at 80 and
        // 75 percent of the cabin width.
        Vec3 s0{c.cabFront - 0.05f, yF, Wc * 0.8f}, s1{c.cabFront - 0.05f, yF, -Wc * 0.8f};
        Vec3 s2{c.cabFront - 0.3f, yF + 0.35f, -Wc * 0.75f}, s3{c.cabFront - 0.3f, yF + 0.35f, Wc * 0.75f};
        glassFaces.push_back({s0, s1, s2, s3});
    } else {
        glassFaces.push_back({bfR, bfL, tfL, tfR});  // windscreen
        glassFaces.push_back({brR, brL, trL, trR});  // rear window
        glassFaces.push_back({bfR, brR, trR, tfR});  // right side
        glassFaces.push_back({bfL, brL, trL, tfL});  // left side
        AddQuad(m, paint, tfR, trR, trL, tfL, PaintUv(tfR), PaintUv(trR), PaintUv(trL), PaintUv(tfL), cabIn);
        // Pillars framing the glass: front, middle and rear on each side.
        const float pt = 0.045f;
        for (float side : {1.0f, -1.0f}) {
            Vec3 bf{bfR.x, bfR.y, bfR.z * side}, br{brR.x, brR.y, brR.z * side};
            Vec3 tf{tfR.x, tfR.y, tfR.z * side}, trr{trR.x, trR.y, trR.z * side};
            AddBeam(m, paint, bf, tf, pt);
            AddBeam(m, paint, br, trr, pt);
            AddBeam(m, paint, (bf + br) * 0.5f, (tf + trr) * 0.5f, pt);
            // Door mirror at the foot of the front pillar.
            Vec3 foot = bf + (tf - bf) * 0.15f;
            AddBox(m, dark, {foot.x - 0.12f, foot.y - 0.02f, side > 0 ? W - 0.05f : -W - 0.1f},
                   {foot.x + 0.05f, foot.y + 0.14f, side > 0 ? W + 0.1f : -W + 0.05f}, 0.3f);
        }
    }
    // Grille between the head lamps and mud flaps behind the wheels.
    {
        // The grille is 0.12 to 0.22 tall and ends 0.05 below the nose, unless that would make it
        // shorter than 0.12: with noseY 0.30 it reaches 0.32.
        float gy0 = 0.2f, gy1 = std::max(gy0 + 0.12f, std::min(c.noseY - 0.05f, gy0 + 0.22f));
        AddQuad(m, dark, {kDecalX, gy0, W * 0.45f}, {kDecalX, gy0, -W * 0.45f}, {kDecalX, gy1, -W * 0.45f},
                {kDecalX, gy1, W * 0.45f}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, gy0, 0});
        for (float wx : {fx, rx})
            for (float side : {1.0f, -1.0f}) {
                // Flaps sit at fixed z, 0.78 to 1.22 out on each side whatever the body width, at
                // the rear end of each arch.
                float z0 = side > 0 ? 0.78f : -1.22f;
                AddBox(m, dark, {wx - 0.62f, -0.55f, z0}, {wx - 0.56f, 0.2f, z0 + 0.44f}, 0.5f);
            }
    }
    // The glass's inside point is the cabin centre, or for the cage a point 1 behind the screen;
    // the overlay below uses it too.
    Vec3 glassIn = (c.extras & kOpenCage) ? Vec3{c.cabFront - 1.0f, yF, 0} : cabIn;
    for (const Face& f : glassFaces) AddQuad(m, glass, f.a, f.b, f.c, f.d, {0, 0}, {1, 0}, {1, 1}, {0, 1}, glassIn);

    // Extras.
    if (c.extras & kWing) {
        float y0 = std::max(c.deckY, c.tailY);
        for (float side : {0.85f, -0.85f})
            AddBox(m, dark, {-2.85f, y0 - 0.05f, side - 0.05f}, {-2.65f, y0 + 0.38f, side + 0.05f}, 0.5f);
        AddBox(m, paint, {-3.1f, y0 + 0.38f, -W + 0.05f}, {-2.5f, y0 + 0.46f, W - 0.05f}, 1.0f);
    }
    if (c.extras & kRoofScoop)
        AddBox(m, dark, {c.roofRear + 0.2f, c.roofY - 0.02f, -0.25f}, {c.roofFront - 0.25f, c.roofY + 0.16f, 0.25f},
               0.5f);
    if (c.extras & kLightBar) {
        float x0 = c.roofFront - 0.35f, x1 = c.roofFront - 0.1f;
        AddBox(m, dark, {x0, c.roofY, -c.roofHalf + 0.05f}, {x1, c.roofY + 0.18f, c.roofHalf - 0.05f}, 0.5f);
        for (int i = 0; i < 4; ++i) {
            // Four lamps share the bar's width less 0.12 at each end, each 0.04 short of its
            // share: roofHalf 1.0 gives lamps 0.40 wide starting at -0.88, -0.44, 0 and 0.44.
            float z0 = -c.roofHalf + 0.12f + i * (2 * c.roofHalf - 0.24f) / 4,
                  z1 = z0 + (2 * c.roofHalf - 0.24f) / 4 - 0.04f;
            AddQuad(m, lights, {x1 + kDecalGap, c.roofY + 0.02f, z0}, {x1 + kDecalGap, c.roofY + 0.02f, z1},
                    {x1 + kDecalGap, c.roofY + 0.16f, z1}, {x1 + kDecalGap, c.roofY + 0.16f, z0}, {0, 0}, {0.5f, 0},
                    {0.5f, 1}, {0, 1}, {x0, c.roofY + 0.1f, 0});
        }
    }
    if (c.extras & kBullBar) {
        // The bull bar's uprights and crossbar reach 0.15 above the nose line.
        for (float side : {0.75f, -0.75f})
            AddBox(m, chrome, {3.08f, -0.1f, side - 0.05f}, {3.18f, c.noseY + 0.15f, side + 0.05f}, 0.5f);
        AddBox(m, chrome, {3.08f, c.noseY + 0.08f, -0.8f}, {3.18f, c.noseY + 0.16f, 0.8f}, 0.5f);
    }
    if (c.extras & kBed) {
        // The bed walls rise 0.32 from the deck, run from the tail to the cabin's rear and are 0.1
        // thick inside the body sides.
        float yb = c.deckY, yt = c.deckY + 0.32f;
        for (float side : {1.0f, -1.0f}) {
            float z0 = side > 0 ? W - 0.1f : -W, z1 = side > 0 ? W : -W + 0.1f;
            AddBox(m, paint, {-3.0f, yb, z0}, {c.cabRear, yt, z1}, 1.0f);
        }
        AddBox(m, paint, {-3.0f, yb, -W}, {-2.9f, yt, W}, 1.0f);
        AddBox(m, dark, {-2.9f, yb, -W + 0.1f}, {c.cabRear, yb + 0.03f, W - 0.1f}, 1.0f);  // bed floor
    }
    if (c.extras & kRollBar) {
        // The roll bar stands 0.3 behind the rear window base, its posts running from the deck to
        // just under the roof line.
        float x = c.cabRear - 0.3f;
        for (float side : {0.9f, -0.9f})
            AddBox(m, dark, {x - 0.06f, c.deckY, side - 0.06f}, {x + 0.06f, c.roofY - 0.05f, side + 0.06f}, 0.5f);
        AddBox(m, dark, {x - 0.06f, c.roofY - 0.15f, -0.96f}, {x + 0.06f, c.roofY - 0.05f, 0.96f}, 0.5f);
    }
    if (c.extras & kSpareWheel) {
        // A wheel on its side against the tail: built round z, turned to face back.
        Ms3dModelData spare;
        int tg = spare.AddGroup("t", 0), rg = spare.AddGroup("r", 0);
        AddCylinderZ(spare, tg, rg, 0, 0, 0.42f, 0.0f, 0.28f, 14);
        // z axis turned onto -x, the wheel's face backwards.
        AppendTurned(m, spare, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, {-3.1f, c.tailY - 0.05f, 0}, {dark, dark});
    }
    if (c.extras & kSnorkel) {
        // The snorkel rises on the +z side at the windscreen base to 0.05 above the roof line.
        float x = c.cabFront - 0.05f;
        AddBox(m, dark, {x - 0.08f, 0.3f, W - 0.04f}, {x + 0.08f, c.roofY + 0.05f, W + 0.08f}, 0.5f);
    }

    // Glass overlay: the windows pushed slightly outwards.
    {
        Ms3dModelData& g = out.glass;
        Ms3dMaterial gm = Material("glass", tex::kCarGlass, 100);
        int grp = g.AddGroup("glass", g.AddMaterial(gm));
        for (const Face& f : glassFaces) {
            Vec3 n = Normalized(Cross(f.b - f.a, f.c - f.a));
            Vec3 centre = (f.a + f.b + f.c + f.d) * 0.25f;
            // The winding can give a normal of either sign, so it is turned to point away from the
            // glass's inside point, and the offset moves each face away from it.
            if (Dot(n, centre - glassIn) < 0) n = n * -1.0f;
            Vec3 o = n * kGlassGap;
            AddQuad(g, grp, f.a + o, f.b + o, f.c + o, f.d + o, {0, 0}, {1, 0}, {1, 1}, {0, 1}, glassIn);
        }
    }

    // Wheel: tyre round the axle (z), rim face towards +z.
    {
        Ms3dModelData& w = out.wheel;
        int tyre = w.AddGroup("tyre", w.AddMaterial(Material("tyre", tex::kCarTyre, 5)));
        int rim = w.AddGroup("rim", w.AddMaterial(Material("rim", tex::kCarRim, 60)));
        const float r = kWheelRadius;
        AddCylinderZ(w, tyre, rim, 0, 0, r, -0.2f, 0.24f, 18);
    }
    // Drops groups left without faces, such as chrome on a car without a bull bar.
    out.body.PruneEmptyGroups();
    return out;
}

bool WriteCars(const std::string& runDir) {
    bool ok = true;
    for (int k = 1; k <= kCarTypeCount; ++k) {
        CarModels c = BuildCar(k);
        std::string dir = runDir + "/base/cars/" + std::to_string(k);
        // Each write runs before the &&, so one failure does not skip the rest; ok stays false
        // once any write fails.
        ok = WriteMs3d(dir + "/car.ms3d", c.body) && ok;
        ok = WriteMs3d(dir + "/blend.ms3d", c.glass) && ok;
        ok = WriteMs3d(dir + "/wheel.ms3d", c.wheel) && ok;
    }
    return ok;
}

}  // namespace geo
}  // namespace basegen

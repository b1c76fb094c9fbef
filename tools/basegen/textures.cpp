#include "tools/basegen/textures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "tools/basegen/images.h"
#include "tools/basegen/texture_paths.h"
#include "tools/basegen/textures_internal.h"

namespace basegen {

namespace art {

namespace {
std::string g_root;
bool g_ok = true;
}  // namespace

void SetRoot(const std::string& root) {
    g_root = root;
    g_ok = true;
}
bool Ok() { return g_ok; }

namespace {
void Written(const std::string& rel, bool ok) {
    if (ok) return;
    std::fprintf(stderr, "basegen: cannot write %s\n", rel.c_str());
    g_ok = false;
}
}  // namespace

void Save(const std::string& rel, const Image& img) { Written(rel, WriteBmp(g_root + "/" + rel, img)); }
void SaveTga(const std::string& rel, const Image& img) { Written(rel, WriteTga(g_root + "/" + rel, img)); }

std::string Numbered(int k) {
    char name[64];
    std::snprintf(name, sizeof name, "base/textures/tex%02d.bmp", k);
    return name;
}

void SaveMaskedPair(int colourIndex, int maskIndex, const Image& layer) {
    Image colour(layer.width, layer.height), mask(layer.width, layer.height);
    for (int y = 0; y < layer.height; ++y)
        for (int x = 0; x < layer.width; ++x) {
            const float* p = layer.At(x, y);
            colour.Set(x, y, {p[0], p[1], p[2]});
            float m = 1.0f - p[3];
            mask.Set(x, y, {m, m, m});
        }
    Save(Numbered(colourIndex), colour);
    Save(Numbered(maskIndex), mask);
}

void Paint(Image& img, const Mask& m, Rgb c, float alpha) {
    PaintFn(
        img, m, [c](int, int) { return c; }, alpha);
}

void PaintFn(Image& img, const Mask& m, const std::function<Rgb(int, int)>& colour, float alpha) {
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            float a = m.At(x, y);
            if (a > 0) img.Blend(x, y, colour(x, y), a * alpha);
        }
}

namespace {

// ---------------------------------------------------------------------------
// Font: 256 x 256, 16 x 16 cells of 16 pixels. Set 1 (rows 8..13) is the
// plain Latin face; set 0 (rows 0..5) is the second, slanted display face
// that also prints the HUD numbers. Ink stays within the left 10 pixels of
// each cell because the fonts advance by 10/16 of a glyph.

void MakeFont() {
    Image glyphs(256, 256, {0, 0, 0});
    Image mask(256, 256, {1, 1, 1});
    struct Face {
        TextStyle st;           // unit, aspect, radius, slant, advance
        float left, top, grow;  // ink origin in the cell, outline width
    };
    const Face faces[2] = {{{1.4f, 1.18f, 0.95f, 0.14f, 5.5f}, 1.1f, 1.3f, 0.85f},  // set 0: slanted display
                           {{1.65f, 1.0f, 0.78f, 0.0f, 5.5f}, 1.6f, 1.4f, 1.05f}};  // set 1: plain
    for (int set = 0; set < 2; ++set) {
        const TextStyle& st = faces[set].st;
        const float left = faces[set].left, top = faces[set].top, grow = faces[set].grow;
        for (int c = 32; c < 128; ++c) {
            int idx = set == 0 ? c - 32 : c + 96;
            int cx = (idx % 16) * 16, cy = (idx / 16) * 16;
            char ch = static_cast<char>(c);
            if (set == 0 && c == '*') ch = ':';  // the HUD writes '*' before seconds
            if (set == 0 && c == '#') ch = '.';  // and '#' before hundredths
            if (c == 127) continue;
            Mask ink(16, 16), outline(16, 16);
            StrokeText(ink, std::string(1, ch), left, top, st);
            StrokeText(outline, std::string(1, ch), left, top, st, grow);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 10; ++x) {
                    float a = ink.At(x, y), o = outline.At(x, y);
                    float t = y / 15.0f;
                    Rgb col = set == 1 ? Mix({1, 1, 1}, {0.76f, 0.83f, 0.93f}, t)
                                       : Mix({1.0f, 0.95f, 0.78f}, {1.0f, 0.68f, 0.25f}, t);
                    glyphs.Set(cx + x, cy + y, Scale(col, a));
                    float m = 1.0f - std::min(1.0f, o);
                    mask.Set(cx + x, cy + y, {m, m, m});
                }
        }
    }
    Save(Numbered(0), glyphs);
    Save(Numbered(40), mask);
}

// ---------------------------------------------------------------------------
// HUD: dashboard (6 mask, 7 picture), needle (8 mask, 9 picture), strip (29).

void MakeDashboard() {
    const int S = 256;
    const float ppu = S / 200.0f;  // pixels per screen unit (quad of 200 units)
    const float c = S * 0.5f;      // pivot at the middle of the quad
    const float R = 86.0f * ppu;   // dial radius
    Image layer(S, S, {0, 0, 0}, 0.0f);
    // Bezel and face.
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            float dx = x + 0.5f - c, dy = y + 0.5f - c;
            float d = std::sqrt(dx * dx + dy * dy);
            float cov = Coverage(d - (R + 5 * ppu));
            if (cov <= 0) continue;
            Rgb col;
            if (d > R) {
                float k = 0.5f + 0.5f * (-dy / d * 0.7f - dx / d * 0.3f);  // light from the top left
                col = Mix(Hex(0x3a3f48), Hex(0xd8dde6), k);
            } else {
                float k = d / R;
                col = Mix(Hex(0x1c2230), Hex(0x07090e), k * k);
                float n = Fbm(x * 0.05f, y * 0.05f, 3, 0, 99);
                col = Scale(col, 0.9f + 0.2f * n);
            }
            layer.Blend(x, y, col, cov);
        }
    // Red zone from 80 km/h to the end of the scale.
    auto angleAt = [](float kmh) { return SpeedoNeedleAngle(kmh / 3.6f) * kPi / 180.0f; };
    float endKmh = SpeedoKmh(27.3913f);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            float dx = x + 0.5f - c, dy = c - (y + 0.5f);
            float d = std::sqrt(dx * dx + dy * dy);
            if (d < R - 14 * ppu || d > R - 4 * ppu) continue;
            float a = std::atan2(dy, dx);
            // The scale runs clockwise: from the 80 mark down to the end mark.
            float a0 = angleAt(80), a1 = angleAt(endKmh);
            auto wrap = [](float v) {
                while (v > kPi) v -= 2 * kPi;
                while (v < -kPi) v += 2 * kPi;
                return v;
            };
            float from0 = wrap(a0 - a), span = wrap(a0 - a1);
            if (from0 >= 0 && from0 <= span) {
                float edge = std::min({d - (R - 14 * ppu), (R - 4 * ppu) - d});
                layer.Blend(x, y, Hex(0xc0201a), Clamp01(edge) * 0.9f);
            }
        }
    // Ticks every 5 km/h, long ones every 10, numbers every 20.
    TextStyle st;
    st.unit = 2.6f;
    st.radius = 1.05f;
    st.advance = 5.4f;
    Mask numbers(S, S);
    for (int kmh = 0; kmh <= static_cast<int>(endKmh); kmh += 5) {
        float a = angleAt(static_cast<float>(kmh));
        float ca = std::cos(a), sa = -std::sin(a);  // image y points down
        bool major = kmh % 10 == 0;
        float r0 = R - (major ? 14 : 9) * ppu, r1 = R - 2 * ppu;
        Rgb tick = kmh >= 80 ? Hex(0xffd0c0) : Hex(0xf2f4f8);
        DrawLine(layer, c + ca * r0, c + sa * r0, c + ca * r1, c + sa * r1, major ? 2.6f : 1.4f, tick);
        if (kmh % 20 == 0) {
            std::string label = std::to_string(kmh);
            float w = StrokeTextWidth(label, st), h = 6 * st.unit;
            float rl = R - 30 * ppu;
            StrokeText(numbers, label, c + ca * rl - w * 0.5f + st.radius, c + sa * rl - h * 0.5f, st);
        }
    }
    Paint(layer, numbers, Hex(0xf6f7fa));
    // Unit label in the gap at the bottom, and a thin inner ring.
    Mask unit(S, S);
    TextStyle small;
    small.unit = 1.9f;
    small.radius = 0.8f;
    small.advance = 5.4f;
    float w = StrokeTextWidth("km/h", small);
    StrokeText(unit, "km/h", c - w * 0.5f + small.radius, c + 20 * ppu, small);
    Paint(layer, unit, Hex(0x9fb3cc));
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            float dx = x + 0.5f - c, dy = y + 0.5f - c;
            float d = std::sqrt(dx * dx + dy * dy);
            float ring = 1.0f - std::fabs(d - (R - 1.0f)) / 1.2f;
            if (ring > 0) layer.Blend(x, y, Hex(0x7d8796), Clamp01(ring) * 0.8f);
        }
    SaveMaskedPair(7, 6, layer);
}

void MakeNeedle() {
    const int W = 64, H = 256;
    // The quad spans x -11..11 and y -6..104 (units) around the pivot.
    auto px = [&](float ux) { return (ux + 11.0f) / 22.0f * W; };
    auto py = [&](float uy) { return (104.0f - uy) / 110.0f * H; };
    Image layer(W, H, {0, 0, 0}, 0.0f);
    const float tip = 80.0f;
    // Tail and blade: a tapered arrow from the counterweight to the tip.
    FillPolygon(layer,
                {px(-3.2f), py(-5), px(3.2f), py(-5), px(2.4f), py(10), px(0.7f), py(tip - 4), px(0), py(tip),
                 px(-0.7f), py(tip - 4), px(-2.4f), py(10)},
                Hex(0xe8461e));
    // A lighter edge on one side gives the blade some relief.
    FillPolygon(layer, {px(0), py(-5), px(3.2f), py(-5), px(2.4f), py(10), px(0.7f), py(tip - 4), px(0), py(tip)},
                Hex(0xff9a52), 0.6f);
    // Hub cap.
    float hx = px(0), hy = py(0), hr = 7.0f / 22.0f * W;
    FillCircle(layer, hx, hy, hr, Hex(0x20242c));
    FillCircle(layer, hx - hr * 0.25f, hy - hr * 0.25f, hr * 0.55f, Hex(0x6c7686), 0.8f);
    FillCircle(layer, hx, hy, hr * 0.3f, Hex(0xb8c0cc));
    SaveMaskedPair(9, 8, layer);
}

void MakeHudStrip() {
    // Multiplied over the top of the screen: darkens behind the lap, place
    // and clock texts, fading out at its lower edge.
    Image img(256, 64);
    for (int y = 0; y < 64; ++y) {
        float t = y / 63.0f;  // 0 at the top of the screen
        float v = 0.42f + 0.18f * t;
        if (t > 0.8f) v = v + (1.0f - v) * Smoothstep(0.8f, 1.0f, t);
        if (y == 49 || y == 50) v = std::min(1.0f, v + 0.12f);
        for (int x = 0; x < 256; ++x) img.Set(x, y, {v * 0.96f, v * 0.98f, v});
    }
    Save(Numbered(29), img);
}

// ---------------------------------------------------------------------------
// Menus: backgrounds 15, 16, 19 (multiplied over the garage), item bar
// (12 mask, 17 light), pointer 14, logo (21 mask, 22 light), widgets 31-33.

// A multiplying tint: darker blue-grey on the left where the items stand,
// clear in the middle, a soft vignette at the borders.
Image MenuTint(int variant) {
    const int S = 256;
    Image img(S, S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            float u = (x + 0.5f) / S, v = (y + 0.5f) / S;  // v = 0 at the top
            float left = 1.0f - Smoothstep(0.05f, 0.5f, u);
            float k = 1.0f - 0.55f * left;
            float vx = (u - 0.55f) * 1.6f, vy = (v - 0.5f) * 1.9f;
            k *= 1.0f - 0.35f * Clamp01(vx * vx + vy * vy - 0.35f);
            // Fine horizontal lines, a screen-like texture.
            k *= (y % 4 == 0) ? 0.94f : 1.0f;
            Rgb tint = Mix({0.62f, 0.72f, 0.9f}, {1, 1, 1}, 1.0f - left);
            Rgb col = Scale(tint, k);
            if (variant == 1) {
                // Options and information: a dark panel behind the option rows.
                float px0 = 360 / 800.0f, px1 = 770 / 800.0f, py0 = 1 - 395 / 600.0f, py1 = 1 - 80 / 600.0f;
                float dx = std::max({px0 - u, u - px1, 0.0f}) * 800, dy = std::max({py0 - v, v - py1, 0.0f}) * 600;
                float inside = 1.0f - Smoothstep(0.0f, 14.0f, std::sqrt(dx * dx + dy * dy));
                col = Mix(col, Scale(col, 0.45f), inside);
            } else if (variant == 2) {
                // Shop: five offer panels down the middle.
                for (int i = 0; i < 5; ++i) {
                    float top = 1 - (375 - 65 * i) / 600.0f, bot = 1 - (315 - 65 * i) / 600.0f;
                    float inY =
                        Smoothstep(top - 0.004f, top + 0.004f, v) * (1 - Smoothstep(bot - 0.004f, bot + 0.004f, v));
                    float inX = Smoothstep(0.36f, 0.37f, u) * (1 - Smoothstep(0.96f, 0.97f, u));
                    col = Mix(col, Scale(col, 0.5f), inX * inY);
                }
            }
            img.Set(x, y, col);
        }
    return img;
}

void MakeMenuBackgrounds() {
    Save(Numbered(15), MenuTint(0));
    Save(Numbered(16), MenuTint(1));
    Save(Numbered(19), MenuTint(2));
}

void MakeItemBar() {
    // Quad 400 x 50 units, (-180, -17)..(220, 33); the label sits from
    // x = 15 (u ~ 0.49) over y = 0..16 (v ~ 0.34..0.66).
    const int W = 512, H = 64;
    Image layer(W, H, {0, 0, 0}, 0.0f);
    auto ux = [&](float x) { return (x + 180.0f) / 400.0f * W; };
    auto uy = [&](float y) { return (33.0f - y) / 50.0f * H; };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            float sx = x + 0.5f, sy = y + 0.5f;
            // Rounded bar from far left to x = 205, y -9..25.
            float top = uy(25), bot = uy(-9), right = ux(205);
            float rr = (bot - top) * 0.5f;
            float cy = (top + bot) * 0.5f;
            float d;
            if (sx < right - rr)
                d = std::fabs(sy - cy) - rr;
            else
                d = std::sqrt((sx - (right - rr)) * (sx - (right - rr)) + (sy - cy) * (sy - cy)) - rr;
            float cov = Clamp01(0.5f - d / 1.5f);
            if (cov <= 0) continue;
            float t = (sy - top) / (bot - top);  // 0 top .. 1 bottom
            float along = Clamp01(sx / right);
            Rgb col = Mix(Hex(0x14284a), Hex(0x2a64a8), 0.4f + 0.6f * along);
            col = Scale(col, 1.15f - 0.5f * t);
            // Gloss on the upper half.
            if (t < 0.45f) col = Mix(col, Hex(0x6d9ccc), 0.25f * (1 - t / 0.45f) * along);
            float fadeLeft = Smoothstep(0.0f, 0.35f, along);
            layer.Blend(x, y, col, cov * (0.35f + 0.65f * fadeLeft));
        }
    // Orange accent line under the label and a bright cap at the right end.
    for (int x = 0; x < W; ++x) {
        float along = Clamp01(x / ux(200));
        float k = Smoothstep(0.25f, 0.9f, along);
        for (int y = 0; y < H; ++y) {
            float d = std::fabs(y + 0.5f - uy(-6));
            float a = Clamp01(1.2f - d) * k * (x < ux(200) ? 1.0f : 0.0f);
            if (a > 0) layer.Blend(x, y, Hex(0xffa030), a);
        }
    }
    FillCircle(layer, ux(196), uy(8), 4.0f, Hex(0xffc870), 0.9f);
    SaveMaskedPair(17, 12, layer);
}

void MakePointer() {
    // The triangle (0.5, 1), (0, 0), (1, 0) of the texture; its tip (top
    // middle) is the cursor point. Drawn opaque.
    const int S = 64;
    Image img(S, S, Hex(0x101010));
    std::vector<float> tri = {32.0f, 0.0f, 0.0f, 64.0f, 64.0f, 64.0f};
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            float d = -SdPolygon(x + 0.5f, y + 0.5f, tri);  // distance inside
            Rgb col = Mix(Hex(0xffe27a), Hex(0xff7a1a), (y + 0.5f) / S);
            if (d < 5.5f) col = Mix(Hex(0x1a1a1a), col, Smoothstep(4.0f, 5.5f, d));
            if (d > 5.5f && d < 8.0f && x < 34) col = Mix(col, Hex(0xfff6d0), 0.35f);
            img.Set(x, y, col);
        }
    Save(Numbered(14), img);
}

}  // namespace

float TitleWidth(float unit) {
    TextStyle probe;
    probe.unit = unit;
    probe.advance = 5.35f;
    return StrokeTextWidth("TARNVELO", probe) + 6 * unit * 1.25f * 0.22f;
}

void DrawTitle(Image& img, float x, float y, float unit, float radius, float outline) {
    TextStyle st;
    st.unit = unit;
    st.aspect = 1.25f;
    st.radius = radius;
    st.slant = 0.22f;
    st.advance = 5.35f;
    Mask shadow(img.width, img.height), edge(img.width, img.height), ink(img.width, img.height);
    StrokeText(shadow, "TARNVELO", x + radius * 0.8f, y + radius * 0.9f, st, outline * 1.4f);
    StrokeText(edge, "TARNVELO", x, y, st, outline);
    StrokeText(ink, "TARNVELO", x, y, st);
    Paint(img, shadow, {0, 0, 0}, 0.6f);
    Paint(img, edge, Hex(0x0b0f18));
    float top = y, bot = y + 6 * unit * st.aspect;
    PaintFn(img, ink, [&](int, int py) {
        float t = Clamp01((py - top) / (bot - top));
        // Chrome above the middle line, fire below it.
        if (t < 0.5f) return Mix(Hex(0xffffff), Hex(0xa8b8d0), t / 0.5f);
        if (t < 0.56f) return Mix(Hex(0x404a5a), Hex(0xffd04a), (t - 0.5f) / 0.06f);
        return Mix(Hex(0xffb030), Hex(0xe0401a), (t - 0.56f) / 0.44f);
    });
}

namespace {

void MakeLogo() {
    // Quad 450 x 225 at (325, 390): the top 15 units are off screen, so the
    // lettering stays in the lower 90 percent.
    const int W = 512, H = 256;
    Image layer(W, H, {0, 0, 0}, 0.0f);
    float unit = 10.4f;
    float width = TitleWidth(unit);
    float x0 = (W - width) * 0.5f, y0 = 62.0f;
    DrawTitle(layer, x0, y0, unit, 5.2f, 4.0f);
    // A swoosh under the title.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            float u = (x + 0.5f - 40) / (W - 80.0f);
            if (u < 0 || u > 1) continue;
            float cy = 160 + 10 * std::sin(u * kPi * 1.1f - 0.3f);
            float thick = 5.5f * std::sin(u * kPi);
            float d = std::fabs(y + 0.5f - cy) - thick;
            float a = Coverage(d);
            if (a > 0) layer.Blend(x, y, Mix(Hex(0xff8a24), Hex(0xffe08a), u), a);
        }
    TextStyle sub;
    sub.unit = 3.0f;
    sub.radius = 1.3f;
    sub.advance = 6.6f;
    sub.slant = 0.15f;
    Mask subEdge(W, H), subInk(W, H);
    std::string caption = "OFF-ROAD RACING";
    float sw = StrokeTextWidth(caption, sub);
    StrokeText(subEdge, caption, (W - sw) * 0.5f, 184, sub, 2.0f);
    StrokeText(subInk, caption, (W - sw) * 0.5f, 184, sub);
    Paint(layer, subEdge, Hex(0x0b0f18));
    Paint(layer, subInk, Hex(0xe6eefa));
    SaveMaskedPair(22, 21, layer);
}

void MakeMenuWidgets() {
    // 31 icon mask, 32 icon light: a round badge with a check mark.
    Image icon(64, 64, {0, 0, 0}, 0.0f);
    FillCircle(icon, 32, 32, 28, Hex(0x0e1a2c));
    FillCircle(icon, 32, 32, 24, Hex(0x2a6fb0));
    FillCircle(icon, 27, 25, 14, Hex(0x5aa0e0), 0.5f);
    DrawLine(icon, 20, 33, 29, 42, 6, Hex(0xffffff));
    DrawLine(icon, 29, 42, 45, 22, 6, Hex(0xffffff));
    SaveMaskedPair(32, 31, icon);
    // 33 rating bar: one segment, repeated across the bar.
    Image bar(64, 16, {0, 0, 0});
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x) {
            float t = y / 15.0f;
            Rgb col = Mix(Hex(0xffe07a), Hex(0xe0601a), t);
            if (x < 4 || x > 59) col = Scale(col, 0.25f);
            bar.Set(x, y, col);
        }
    Save(Numbered(33), bar);
}

}  // namespace

void MakeFontAndUi() {
    MakeFont();
    MakeDashboard();
    MakeNeedle();
    MakeHudStrip();
    MakeMenuBackgrounds();
    MakeItemBar();
    MakePointer();
    MakeLogo();
    MakeMenuWidgets();
}

}  // namespace art

float SpeedoNeedleAngle(float speed) {
    float a = std::min(315.0f, std::max(0.0f, speed * 11.5f));
    return 90.0f + 158.0f - a;
}

float SpeedoKmh(float speed) { return speed * 3.6f; }

bool WriteTextures(const std::string& runDir) {
    art::SetRoot(runDir);
    art::MakeFontAndUi();
    art::MakeScene();
    art::MakeModelTextures();
    return art::Ok();
}

}  // namespace basegen

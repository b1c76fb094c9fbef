/*
 * Draws into float RGBA images and saves them as BMP or TGA, and also provides deterministic
 * random numbers, tileable value noise, signed-distance shapes and a stroke font. Each shape
 * helper finds a pixel box with Bounds, measures a signed distance at each pixel centre, turns it
 * into coverage with Coverage, and passes it to Image::Blend. Text works the same way into a Mask,
 * which keeps the maximum coverage. Each character is first expanded into polylines, either from
 * hand-written points or from digit-pair strings. The writers clamp and round each float to a byte
 * and emit rows bottom-up in blue, green, red (alpha) order.
 */
#include "tools/basegen/images.h"

#include <algorithm>
#include <cmath>

#include "tools/basegen/bytes.h"

namespace basegen {

// t is not clamped, so values outside 0..1 extrapolate; Mix(black, white, 0.25) gives 0.25 in each
// channel.
Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb Scale(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
// Each byte is shifted down and scaled, e.g. 0x804000 gives r = 128/255 ≈ 0.502, g = 64/255 ≈
// 0.251, b = 0.
Rgb Hex(uint32_t rgb) { return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f}; }

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
float Smoothstep(float e0, float e1, float x) {
    // The clamp holds x outside the edges at 0 or 1; the cubic 3t² − 2t³ has zero slope at both
    // ends, and x midway between the edges gives 0.5.
    float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// w is widened to size_t before multiplying, so the pixel count is computed in size_t rather than
// int.
Image::Image(int w, int h, Rgb fill, float alpha) : width(w), height(h), px(static_cast<size_t>(w) * h * 4) {
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = fill.r;
        px[i + 1] = fill.g;
        px[i + 2] = fill.b;
        px[i + 3] = alpha;
    }
}

// Get and Set ignore alpha and check no bounds, so callers must pass coordinates inside the image.
Rgb Image::Get(int x, int y) const {
    const float* p = At(x, y);
    return {p[0], p[1], p[2]};
}

void Image::Set(int x, int y, Rgb c) {
    float* p = At(x, y);
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}

void Image::Blend(int x, int y, Rgb c, float a) {
    // Off-image pixels are ignored here, which lets the shape helpers draw partly outside the
    // picture; zero or negative coverage changes nothing.
    if (x < 0 || y < 0 || x >= width || y >= height || a <= 0) return;
    float* p = At(x, y);
    p[0] += (c.r - p[0]) * a;
    p[1] += (c.g - p[1]) * a;
    p[2] += (c.b - p[2]) * a;
    // Alpha accumulates like "over": starting at 0.5 with a = 0.5 gives 0.75, and for a in 0..1 it
    // never drops.
    p[3] = p[3] + (1 - p[3]) * a;
}

// ---------------------------------------------------------------------------
// Files

static uint8_t ToByte(float v) {
    v = Clamp01(v);
    // Rounds to nearest after the clamp: 0.5 gives 128, and anything at or above 1 gives 255.
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

// The pixels row by row from the bottom, as blue, green, red (and alpha)
// bytes, each row padded with zeros to `rowBytes`.
static void PutRowsBottomUp(std::vector<uint8_t>& b, const Image& img, bool alpha, uint32_t rowBytes) {
    // Starts at the last Image row because Image row 0 is the top, while both formats here store
    // the bottom row first.
    for (int y = img.height - 1; y >= 0; --y) {
        for (int x = 0; x < img.width; ++x) {
            const float* p = img.At(x, y);
            // Channels go out reversed, blue first.
            b.push_back(ToByte(p[2]));
            b.push_back(ToByte(p[1]));
            b.push_back(ToByte(p[0]));
            if (alpha) b.push_back(ToByte(p[3]));
        }
        // Counting starts at the bytes already written for the row, so only the shortfall is
        // zero-filled; TGA passes width * 4, so its rows get no padding.
        for (uint32_t pad = img.width * (alpha ? 4 : 3); pad < rowBytes; ++pad) b.push_back(0);
    }
}

bool WriteBmp(const std::string& path, const Image& img) {
    // Rounds each row up to a multiple of 4 bytes: width 5 is 15 bytes, padded to 16.
    const uint32_t rowBytes = (img.width * 3 + 3) & ~3u;
    const uint32_t dataSize = rowBytes * img.height;
    std::vector<uint8_t> b;
    // 54 bytes of headers: 14 for the file header and 40 for the info header.
    b.reserve(54 + dataSize);
    b.push_back('B');
    b.push_back('M');
    Put32(b, 54 + dataSize);  // file size
    Put32(b, 0);              // reserved
    Put32(b, 54);             // offset of the pixels
    Put32(b, 40);             // info header size
    Put32(b, img.width);
    Put32(b, img.height);  // positive: bottom-up rows
    Put16(b, 1);           // planes
    Put16(b, 24);          // bits per pixel
    Put32(b, 0);           // no compression
    Put32(b, dataSize);
    Put32(b, 2835);  // 72 dpi
    Put32(b, 2835);
    // Colours used and important colours are both 0, as there is no palette.
    Put32(b, 0);
    Put32(b, 0);
    PutRowsBottomUp(b, img, false, rowBytes);
    return WriteFile(path, b);
}

bool WriteTga(const std::string& path, const Image& img) {
    // No id field and no colour map, image type 2 (uncompressed true colour), zero colour-map
    // fields and zero x/y origin.
    std::vector<uint8_t> b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(b, img.width);
    Put16(b, img.height);
    // 32 bits per pixel.
    b.push_back(32);
    b.push_back(8);  // 8 alpha bits, rows from the bottom
    PutRowsBottomUp(b, img, true, img.width * 4);
    return WriteFile(path, b);
}

// ---------------------------------------------------------------------------
// Random numbers and noise

uint64_t Rng::Next() {
    // A 64-bit xorshift step; s is updated in place, so each result depends on every earlier call.
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
}
// Keeps the top 24 bits and scales by 2^-24; any 24-bit integer fits a float exactly, so the
// result stays below 1, in steps of 1/16777216.
float Rng::Uniform() { return static_cast<float>((Next() >> 40) * (1.0 / 16777216.0)); }
float Rng::Range(float lo, float hi) { return lo + (hi - lo) * Uniform(); }
// Uses 31 high bits reduced modulo n; n must be positive, since modulo zero is undefined.
int Rng::Int(int n) { return static_cast<int>((Next() >> 33) % static_cast<uint64_t>(n)); }

static uint32_t Hash(int x, int y, uint32_t seed) {
    // Unsigned arithmetic wraps, so negative coordinates are mixed in too; the final xor-shift and
    // multiply spread the bits.
    uint32_t h = seed * 374761393u + static_cast<uint32_t>(x) * 668265263u + static_cast<uint32_t>(y) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

float ValueNoise(float x, float y, int period, uint32_t seed) {
    // floor rather than truncation keeps negative coordinates in the cell below: x = -0.3 gives xi
    // = -1 and tx = 0.7.
    int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    float tx = x - xi, ty = y - yi;
    // Smoothstep weights make the interpolation slope continuous across cell edges.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto lattice = [&](int a, int b) {
        if (period > 0) {
            // % keeps the dividend's sign (-1 % 8 is -1), so the fix-up maps it to 7; cell
            // `period` then reads the same value as cell 0, which makes the noise tile.
            a %= period;
            if (a < 0) a += period;
            b %= period;
            if (b < 0) b += period;
        }
        // The low 24 bits over 2^24 − 1 give a value in [0, 1], both ends included.
        return (Hash(a, b, seed) & 0xFFFFFF) / 16777215.0f;
    };
    float v00 = lattice(xi, yi), v10 = lattice(xi + 1, yi);
    float v01 = lattice(xi, yi + 1), v11 = lattice(xi + 1, yi + 1);
    float a = v00 + (v10 - v00) * tx, b = v01 + (v11 - v01) * tx;
    return a + (b - a) * ty;
}

float Fbm(float x, float y, int octaves, int period, uint32_t seed) {
    float sum = 0, weight = 0.5f, total = 0;
    for (int o = 0; o < octaves; ++o) {
        // A per-octave seed offset gives each octave its own lattice.
        sum += ValueNoise(x, y, period, seed + o * 7919u) * weight;
        total += weight;
        x *= 2;
        y *= 2;
        // The period doubles with the frequency, so every octave repeats at the same distance in
        // the caller's units.
        if (period > 0) period *= 2;
        weight *= 0.5f;
    }
    // Divides by the weight total so the sum stays in [0, 1]; three octaves weigh 0.5, 0.25 and
    // 0.125, totalling 0.875.
    return sum / total;
}

float TileFbm(int size, float x, float y, int cells, int octaves, uint32_t seed) {
    // Maps pixels 0..size onto lattice 0..cells: size 256 with 8 cells gives s = 1/32, and x = 256
    // lands on cell 8, which wraps to 0, so opposite edges match.
    float s = static_cast<float>(cells) / size;
    return Fbm(x * s, y * s, octaves, cells, seed);
}

// ---------------------------------------------------------------------------
// Shapes

float SdSegment(float px, float py, float ax, float ay, float bx, float by) {
    float dx = bx - ax, dy = by - ay;
    float l2 = dx * dx + dy * dy;
    // Projects p onto the segment and clamps t, so beyond either end the distance is to the
    // endpoint; a zero-length segment becomes the distance to a point, which StrokeText relies on
    // for dots.
    float t = l2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    float ex = px - (ax + dx * t), ey = py - (ay + dy * t);
    return std::sqrt(ex * ex + ey * ey);
}

float SdPolygon(float px, float py, const std::vector<float>& xy) {
    size_t n = xy.size() / 2;
    float d = 1e30f;
    bool inside = false;
    // j trails i, so each edge runs from the previous vertex to the current one, and the
    // last-to-first edge closes the polygon.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        float ax = xy[2 * j], ay = xy[2 * j + 1], bx = xy[2 * i], by = xy[2 * i + 1];
        d = std::min(d, SdSegment(px, py, ax, ay, bx, by));
        // Even-odd ray test: each edge that straddles p's horizontal line and crosses it to the
        // right of p flips the flag; the division runs only for straddling edges, so ay and by
        // differ there.
        if ((by > py) != (ay > py) && px < (ax - bx) * (py - by) / (ay - by) + bx) inside = !inside;
    }
    return inside ? -d : d;
}

static void Bounds(const Image& img, float x0, float y0, float x1, float y1, int& ix0, int& iy0, int& ix1, int& iy1) {
    // The box grows one pixel each way because coverage stays non-zero up to half a pixel outside
    // a shape; when the shape lies entirely outside the image, the clamped box is empty and no
    // pixel is visited.
    ix0 = std::max(0, static_cast<int>(std::floor(x0)) - 1);
    iy0 = std::max(0, static_cast<int>(std::floor(y0)) - 1);
    ix1 = std::min(img.width - 1, static_cast<int>(std::ceil(x1)) + 1);
    iy1 = std::min(img.height - 1, static_cast<int>(std::ceil(y1)) + 1);
}

void FillCircle(Image& img, float cx, float cy, float r, Rgb c, float alpha) {
    int x0, y0, x1, y1;
    Bounds(img, cx - r, cy - r, cx + r, cy + r, x0, y0, x1, y1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Samples at pixel centres; a centre exactly on the circle's edge gets coverage 0.5.
            float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            img.Blend(x, y, c, alpha * Coverage(std::sqrt(dx * dx + dy * dy) - r));
        }
}

void FillPolygon(Image& img, const std::vector<float>& xy, Rgb c, float alpha) {
    float minx = 1e30f, miny = 1e30f, maxx = -1e30f, maxy = -1e30f;
    // Walks x, y pairs; a trailing unpaired value is skipped.
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        minx = std::min(minx, xy[i]);
        maxx = std::max(maxx, xy[i]);
        miny = std::min(miny, xy[i + 1]);
        maxy = std::max(maxy, xy[i + 1]);
    }
    int x0, y0, x1, y1;
    Bounds(img, minx, miny, maxx, maxy, x0, y0, x1, y1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) img.Blend(x, y, c, alpha * Coverage(SdPolygon(x + 0.5f, y + 0.5f, xy)));
}

void DrawLine(Image& img, float ax, float ay, float bx, float by, float width, Rgb c, float alpha) {
    // The line is a capsule: distance to the segment minus half the width, which gives round caps.
    float r = width * 0.5f;
    int x0, y0, x1, y1;
    Bounds(img, std::min(ax, bx) - r, std::min(ay, by) - r, std::max(ax, bx) + r, std::max(ay, by) + r, x0, y0, x1, y1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            img.Blend(x, y, c, alpha * Coverage(SdSegment(x + 0.5f, y + 0.5f, ax, ay, bx, by) - r));
}

// ---------------------------------------------------------------------------
// Stroke font. Each glyph: strokes separated by spaces, each stroke a run of
// digit pairs "xy" on the grid; a stroke of one pair is a dot.

static const char* const kGlyphs[95] = {
    "",                                     // space
    "2024 26",                              // !
    "1011 3031",                            // "
    "1115 3135 0242 0444",                  // #
    "41110213334435150 2026",               // $ (fixed below)
    "0640 0010110100 3545463635",           // %
    "4612112031320405162644",               // &
    "2021",                                 // '
    "30121436",                             // (
    "10323416",                             // )
    "2125 0244 4204",                       // *
    "2125 0343",                            // +
    "252617",                               // ,
    "1333",                                 // -
    "26",                                   // .
    "4006",                                 // /
    "1030414536160501 10 3115",             // 0 (fixed below)
    "112026 1636",                          // 1
    "01103041420646",                       // 2
    "004022324345361605",                   // 3
    "36300444",                             // 4
    "4000023243453606",                     // 5
    "30100105163645443303",                 // 6
    "00404116",                             // 7
    "10304142331304051636454433 13020110",  // 8
    "43130201103041453616",                 // 9
    "22 25",                                // :
    "22 252617",                            // ;
    "310335",                               // <
    "0242 0444",                            // =
    "114315",                               // >
    "01103041422324 26",                    // ?
    "3432121444413010010516 46",            // @ (fixed below)
    "0602204246 0444",                      // A
    "00304142330 334445363060600",          // B (fixed below)
    "4130100105163645",                     // C
    "00304145360600",                       // D
    "40000646 0333",                        // E
    "400006 0333",                          // F
    "41301001051636454323",                 // G
    "0006 4046 0343",                       // H
    "1030 2026 1636",                       // I
    "4045361605",                           // J
    "0006 4004 1346",                       // K
    "000646",                               // L
    "0600234046",                           // M
    "06004640",                             // N
    "103041453616050110",                   // O
    "06003041423303",                       // P
    "103041453616050110 2446",              // Q
    "06003041423303 2346",                  // R
    "413010010213334445361605",             // S
    "0040 2026",                            // T
    "000516364540",                         // U
    "002640",                               // V
    "0016233640",                           // W
    "0046 4006",                            // X
    "002340 2326",                          // Y
    "00400646",                             // Z
    "30101636",                             // [
    "0046",                                 // backslash
    "10303616",                             // ]
    "022042",                               // ^
    "0747",                                 // _
    "1021",                                 // `
    "12324346 4414051636",                  // a (fixed below)
    "0006 0312324345361605",                // b
    "4332120305163645",                     // c
    "4046 4332120305163645",                // d
    "04444332120305164 6",                  // e (fixed below)
    "40302126 0242",                        // f
    "4536160503123243 42473828",            // g (fixed below)
    "0006 0312324346",                      // h
    "2226 20",                              // i
    "32372808 30",                          // j
    "0006 4205 1446",                       // k
    "102026",                               // l
    "0206 03122326 23324346",               // m
    "0206 0312324346",                      // n
    "123243453616050312",                   // o
    "0208 0312324345361605",                // p
    "4248 4332120305163645",                // q
    "0206 042242",                          // r
    "4212031434453606",                     // s
    "20253646 0242",                        // t
    "0205163645 4246",                      // u
    "022642",                               // v
    "0216243642",                           // w
    "0246 4206",                            // x
    "02041545 42473808",                    // y
    "02420646",                             // z
    "302122132425 36",                      // { (fixed below)
    "2027",                                 // |
    "102122332425 16",                      // } (fixed below)
    "03122443",                             // ~
};

struct Stroke {
    // Flat grid coordinates x0, y0, x1, y1, … of one polyline.
    std::vector<float> xy;
};

// A few glyphs read better written out point by point than as digit runs.
static std::vector<Stroke> GlyphStrokes(char c) {
    auto S = [](std::initializer_list<float> v) { return Stroke{std::vector<float>(v)}; };
    // The hand-written strokes take precedence over the table entries for these characters.
    switch (c) {
    case '$': return {S({4, 1, 1, 1, 0, 2, 1, 3, 3, 3, 4, 4, 3, 5, 0, 5}), S({2, 0, 2, 6})};
    case '0': return {S({1, 0, 3, 0, 4, 1, 4, 5, 3, 6, 1, 6, 0, 5, 0, 1, 1, 0}), S({3, 1.5f, 1, 4.5f})};
    case '@': return {S({3, 4, 3, 2, 1, 2, 1, 4, 4, 4, 4, 1, 3, 0, 1, 0, 0, 1, 0, 5, 1, 6, 4, 6})};
    case 'B': return {S({0, 0, 3, 0, 4, 1, 4, 2, 3, 3, 0, 3}), S({3, 3, 4, 4, 4, 5, 3, 6, 0, 6, 0, 0})};
    case 'a': return {S({1, 2, 3, 2, 4, 3, 4, 6}), S({4, 4, 1, 4, 0, 5, 1, 6, 3, 6, 4, 5})};
    case 'e': return {S({0, 4, 4, 4, 4, 3, 3, 2, 1, 2, 0, 3, 0, 5, 1, 6, 4, 6})};
    case 'g': return {S({4, 5, 3, 6, 1, 6, 0, 5, 0, 3, 1, 2, 3, 2, 4, 3}), S({4, 2, 4, 7, 3, 8, 0, 8})};
    case '{': return {S({3, 0, 2, 1, 2, 2, 1, 3, 2, 4, 2, 5, 3, 6})};
    case '}': return {S({1, 0, 2, 1, 2, 2, 3, 3, 2, 4, 2, 5, 1, 6})};
    default: break;
    }
    std::vector<Stroke> out;
    // Codes outside 32..126 have no strokes; c - 32 maps space to index 0.
    if (c < 32 || c > 126) return out;
    const char* s = kGlyphs[c - 32];
    Stroke cur;
    for (const char* p = s;; ++p) {
        // A space or the terminator closes the current stroke; empty strokes from repeated spaces
        // are not stored.
        if (*p == ' ' || *p == 0) {
            if (!cur.xy.empty()) out.push_back(cur);
            cur.xy.clear();
            if (*p == 0) break;
            continue;
        }
        // Stops parsing here: the stroke in progress is dropped and the ones already finished are
        // kept.
        if (p[1] == 0 || p[1] == ' ') break;  // malformed: odd digit count
        // Each digit becomes one grid coordinate, 0..9.
        cur.xy.push_back(static_cast<float>(p[0] - '0'));
        cur.xy.push_back(static_cast<float>(p[1] - '0'));
        // Skips the pair's second digit; the loop's own increment then moves past it.
        ++p;
    }
    return out;
}

// Builds the strokes only to test for emptiness; space gives false.
bool GlyphHasInk(char c) { return !GlyphStrokes(c).empty(); }

float StrokeTextWidth(const std::string& text, const TextStyle& st) {
    if (text.empty()) return 0;
    // (n − 1) advances plus one glyph 4 units wide, plus the stroke radius at each side; "AB" with
    // default style gives (5.5 + 4) * 1 + 1.6 = 11.1. Grow and slant are not counted.
    return ((text.size() - 1) * st.advance + 4.0f) * st.unit + 2 * st.radius;
}

float StrokeText(Mask& m, const std::string& text, float x, float y, const TextStyle& st, float grow) {
    const float r = st.radius + grow;
    const float base = y + 6.0f * st.unit * st.aspect;  // base line in pixels
    float penX = x;
    for (char c : text) {
        for (const Stroke& s : GlyphStrokes(c)) {
            std::vector<float> pts;
            for (size_t i = 0; i + 1 < s.xy.size(); i += 2) {
                float py = y + s.xy[i + 1] * st.unit * st.aspect;
                // Shears about the base line: with slant 0.2, a point 10 pixels above the base
                // moves 2 pixels right, and points on the base stay put.
                float px = penX + s.xy[i] * st.unit + (base - py) * st.slant;
                pts.push_back(px);
                pts.push_back(py);
            }
            if (pts.size() == 2) {  // a dot: a zero-length segment
                // Duplicating the single point makes a zero-length segment, which the loop below
                // draws as a disc of radius r.
                pts.push_back(pts[0]);
                pts.push_back(pts[1]);
            }
            // Consecutive points form segments, so each polyline stays open.
            for (size_t i = 0; i + 3 < pts.size(); i += 2) {
                float ax = pts[i], ay = pts[i + 1], bx = pts[i + 2], by = pts[i + 3];
                int x0 = std::max(0, static_cast<int>(std::floor(std::min(ax, bx) - r)) - 1);
                int y0 = std::max(0, static_cast<int>(std::floor(std::min(ay, by) - r)) - 1);
                int x1 = std::min(m.width - 1, static_cast<int>(std::ceil(std::max(ax, bx) + r)) + 1);
                int y1 = std::min(m.height - 1, static_cast<int>(std::ceil(std::max(ay, by) + r)) + 1);
                for (int yy = y0; yy <= y1; ++yy)
                    for (int xx = x0; xx <= x1; ++xx)
                        m.Max(xx, yy, Coverage(SdSegment(xx + 0.5f, yy + 0.5f, ax, ay, bx, by) - r));
            }
        }
        // The pen advances for every character, including ones without ink such as space.
        penX += st.advance * st.unit;
    }
    // Returns n advances (n * advance * unit), which is not the same figure as StrokeTextWidth's.
    return penX - x;
}

}  // namespace basegen

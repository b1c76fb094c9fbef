// A small raster toolkit for the content generator: float RGBA images,
// deterministic tileable noise, antialiased shapes, a stroke font, and the
// BMP (24-bit, bottom-up) and TGA (type 2, 32-bit) writers the game reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace basegen {

struct Rgb {
    float r, g, b;  // linear 0..1 components (values above 1 are clipped on write)
};

Rgb Mix(Rgb a, Rgb b, float t);  // a + (b - a) * t
Rgb Scale(Rgb a, float k);       // a * k per component
Rgb Hex(uint32_t rgb);           // 0xRRGGBB to a colour

// Picture of width x height pixels; row 0 is the TOP row, x to the right.
// Each pixel holds colour and alpha (alpha only matters for TGA sprites).
struct Image {
    int width = 0;
    int height = 0;
    std::vector<float> px;  // 4 floats per pixel, r g b a, row-major from the top

    Image() = default;
    Image(int w, int h, Rgb fill = {0, 0, 0}, float alpha = 1.0f);
    float* At(int x, int y) { return &px[(static_cast<size_t>(y) * width + x) * 4]; }
    const float* At(int x, int y) const { return &px[(static_cast<size_t>(y) * width + x) * 4]; }
    Rgb Get(int x, int y) const;
    void Set(int x, int y, Rgb c);
    // Blends colour c over pixel (x, y) with coverage a (0..1); alpha accumulates.
    void Blend(int x, int y, Rgb c, float a);
};

// Picture writers. Both return false when the file cannot be written; the
// folders on the path are created first.
bool WriteBmp(const std::string& path, const Image& img);  // 24-bit, bottom-up rows
bool WriteTga(const std::string& path, const Image& img);  // type 2, 32-bit BGRA, bottom-up rows

// Deterministic random numbers (a small xorshift generator).
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) { Next(); }
    uint64_t Next();
    float Uniform();                  // [0, 1)
    float Range(float lo, float hi);  // [lo, hi)
    int Int(int n);                   // [0, n)
};

// Value noise in [0, 1] on an integer lattice that repeats every `period`
// cells in x and y (period 0: no repetition). fbm sums octaves with doubling
// frequency and halving weight; with a period the result tiles at `period`.
float ValueNoise(float x, float y, int period, uint32_t seed);
float Fbm(float x, float y, int octaves, int period, uint32_t seed);
// Seamless noise over a square picture of side `size`: cells = lattice cells across it.
float TileFbm(int size, float x, float y, int cells, int octaves, uint32_t seed);

float Clamp01(float v);
float Smoothstep(float e0, float e1, float x);

// Antialiased coverage of a signed distance d (pixels; negative inside).
inline float Coverage(float d) { return Clamp01(0.5f - d); }

// Signed distances (pixels) used by the shape helpers.
float SdSegment(float px, float py, float ax, float ay, float bx, float by);  // unsigned distance
float SdPolygon(float px, float py, const std::vector<float>& xy);            // closed polygon, even-odd

// Shapes drawn with antialiased edges over an image. Colours blend by coverage.
void FillCircle(Image& img, float cx, float cy, float r, Rgb c, float alpha = 1.0f);
void FillPolygon(Image& img, const std::vector<float>& xy, Rgb c, float alpha = 1.0f);
void DrawLine(Image& img, float ax, float ay, float bx, float by, float width, Rgb c, float alpha = 1.0f);

// Coverage mask (one float per pixel) for building masked pictures.
struct Mask {
    int width = 0, height = 0;
    std::vector<float> v;
    Mask(int w, int h) : width(w), height(h), v(static_cast<size_t>(w) * h, 0.0f) {}
    float& At(int x, int y) { return v[static_cast<size_t>(y) * width + x]; }
    float At(int x, int y) const { return v[static_cast<size_t>(y) * width + x]; }
    void Max(int x, int y, float a) {
        float& m = At(x, y);
        if (a > m) m = a;
    }
};

// The stroke font: every printable character (32..126) is a set of polylines
// on a grid 4 units wide, capitals from y = 0 to the base line at y = 6,
// lower case from y = 2, descenders to y = 8.
struct TextStyle {
    float unit = 1.0f;     // pixels per grid unit (horizontal and vertical)
    float aspect = 1.0f;   // vertical stretch of the grid
    float radius = 0.8f;   // stroke half width in pixels
    float slant = 0.0f;    // x shift per pixel above the base line (italic)
    float advance = 5.5f;  // grid units from one character to the next
};

// Adds the coverage of text to mask m, with the top-left of the first
// character's grid at (x, y) (grid y = 0). `grow` widens the strokes by that
// many pixels (used for outlines). Returns the pixel width of the text.
float StrokeText(Mask& m, const std::string& text, float x, float y, const TextStyle& st, float grow = 0.0f);
float StrokeTextWidth(const std::string& text, const TextStyle& st);
// True when the font has strokes for character c.
bool GlyphHasInk(char c);

}  // namespace basegen

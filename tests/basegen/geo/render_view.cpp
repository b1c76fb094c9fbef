// A small software rasteriser for looking at generated content without a
// window: draws generated tracks, cars and the garage into a PNG with simple
// lighting, textured from a generated run folder when one is given (flat
// stand-in colours otherwise), the trees as the game draws its billboards.
//
//   basegen_render_view track N top|grid out.png [runDir [along]]
//       from above, or from behind the grid (with the four cars), or from
//       the centre line `along` units round the course
//   basegen_render_view tracks out.png [runDir]      all twenty from above
//   basegen_render_view car runDir K out.png [yaw]   car type K on its wheels
//   basegen_render_view garage runDir K out.png [phase]
//       the menu's garage backdrop with car type K at that swing phase
//   basegen_render_view model file.ms3d out.png [yaw]
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/basegen/geo/ms3d_parse.h"
#include "platform/bmp.h"
#include "tests/basegen/geo/png_write.h"
#include "tests/basegen/run_folder.h"
#include "tools/basegen/cars.h"
#include "tools/basegen/tracks.h"

namespace {

struct Image {
    int w, h;
    std::vector<uint8_t> rgb;
    std::vector<float> depth;
    Image(int W, int H) : w(W), h(H), rgb(size_t(W) * H * 3, 0), depth(size_t(W) * H, 1e30f) {}
};

void WritePng(const std::string& path, const Image& img) { testgeo::WritePngRgb(path, img.w, img.h, img.rgb); }

using V3 = basegen::geo::Vec3;
using basegen::geo::Cross;
using basegen::geo::Dot;
using basegen::geo::Normalized;

// Screen point: x, y in pixels, depth (view distance).
struct S3 {
    float x, y, d;
    bool ok;
};

// A BMP picture as the game loads it, through the platform's reader.
struct Texture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;  // 3 bytes per pixel, rows from the bottom
};

std::string g_runDir;  // textures are looked up here when set

const Texture* TextureFor(const std::string& path) {
    static std::map<std::string, Texture> cache;
    auto it = cache.find(path);
    if (it != cache.end()) return it->second.w ? &it->second : nullptr;
    Texture& t = cache[path];
    if (g_runDir.empty() || path.empty()) return nullptr;
    std::vector<uint8_t> b = basegen_test::ReadAll(g_runDir + "/" + path);
    AuxImage* picture = PlatDecodeBmp(b.data(), b.size());
    if (!picture) return nullptr;
    t.w = picture->width;
    t.h = picture->height;
    t.rgb.assign(picture->data, picture->data + size_t(t.w) * t.h * 3);
    PlatFreeImage(picture);
    return &t;
}

void Sample(const Texture& t, float s, float tt, float out[3]) {
    float fx = s - std::floor(s), fy = tt - std::floor(tt);
    int x = std::min(t.w - 1, int(fx * t.w)), y = std::min(t.h - 1, int(fy * t.h));
    for (int k = 0; k < 3; ++k) out[k] = t.rgb[(size_t(y) * t.w + x) * 3 + k] / 255.0f;
}

// How FillTri combines a texel with the picture: replace it, multiply it
// (a mask: white keeps, black cuts out) or add to it; and whether it
// writes depth.
enum class Blend { kReplace, kMultiply, kAdd };
Blend g_blend = Blend::kReplace;
bool g_depthWrite = true;

struct TexCorner {
    float s, t;
};

// Fills a triangle with a flat colour, or with `tex` (perspective correct)
// multiplied by `col` when a texture is given.
void FillTri(Image& img, S3 a, S3 b, S3 c, const float col[3], const Texture* tex = nullptr, TexCorner ta = {0, 0},
             TexCorner tb = {0, 0}, TexCorner tc = {0, 0}, bool ortho = false) {
    if (!a.ok || !b.ok || !c.ok) return;
    int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
    int x1 = std::min(img.w - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
    int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
    int y1 = std::min(img.h - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
    float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (std::fabs(area) < 1e-9f) return;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            float w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
            float w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
            float w2 = 1 - w0 - w1;
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            float d = w0 * a.d + w1 * b.d + w2 * c.d;
            size_t i = size_t(y) * img.w + x;
            if (d >= img.depth[i]) continue;
            if (g_depthWrite) img.depth[i] = d;
            float out[3] = {col[0], col[1], col[2]};
            if (tex) {
                float ia = ortho ? 1 : 1 / a.d, ib = ortho ? 1 : 1 / b.d, ic = ortho ? 1 : 1 / c.d;
                float q = w0 * ia + w1 * ib + w2 * ic;
                float ss = (w0 * ta.s * ia + w1 * tb.s * ib + w2 * tc.s * ic) / q;
                float tt = (w0 * ta.t * ia + w1 * tb.t * ib + w2 * tc.t * ic) / q;
                float texel[3];
                Sample(*tex, ss, tt, texel);
                for (int k = 0; k < 3; ++k) out[k] = texel[k] * col[k];
            }
            for (int k = 0; k < 3; ++k) {
                float dest = img.rgb[i * 3 + k] / 255.0f;
                if (g_blend == Blend::kMultiply) out[k] *= dest;
                if (g_blend == Blend::kAdd) out[k] += dest;
                img.rgb[i * 3 + k] = uint8_t(std::clamp(out[k] * 255.0f, 0.0f, 255.0f));
            }
        }
}

// Flat colour standing in for a texture, chosen from its file name.
void ColourOf(const std::string& tex, float out[3]) {
    struct Entry {
        const char* key;
        float r, g, b;
    };
    static const Entry table[] = {
        {"startline", 0.9f, 0.9f, 0.9f},      {"road/asphalt", 0.30f, 0.30f, 0.32f},
        {"road/gravel", 0.55f, 0.53f, 0.50f}, {"road/dirt", 0.55f, 0.42f, 0.28f},
        {"road/sand", 0.80f, 0.70f, 0.50f},   {"road/snow", 0.85f, 0.85f, 0.88f},
        {"grass1", 0.30f, 0.55f, 0.20f},      {"grass2", 0.22f, 0.42f, 0.16f},
        {"grassdry", 0.62f, 0.58f, 0.30f},    {"ground/dirt", 0.45f, 0.33f, 0.22f},
        {"ground/sand", 0.86f, 0.76f, 0.52f}, {"ground/snow", 0.95f, 0.96f, 1.0f},
        {"ground/rock", 0.48f, 0.47f, 0.46f}, {"rockred", 0.62f, 0.32f, 0.22f},
        {"paint", 0.8f, 0.15f, 0.1f},         {"glass", 0.2f, 0.3f, 0.4f},
        {"tyre", 0.1f, 0.1f, 0.1f},           {"rim", 0.7f, 0.7f, 0.72f},
        {"dark", 0.12f, 0.12f, 0.12f},        {"chrome", 0.8f, 0.8f, 0.85f},
        {"lights", 1.0f, 0.9f, 0.6f},         {"floor", 0.55f, 0.55f, 0.52f},
        {"wall", 0.55f, 0.30f, 0.22f},        {"trim", 0.35f, 0.38f, 0.42f},
    };
    for (const Entry& e : table)
        if (tex.find(e.key) != std::string::npos) {
            out[0] = e.r;
            out[1] = e.g;
            out[2] = e.b;
            return;
        }
    out[0] = 1;
    out[1] = 0;
    out[2] = 1;
}

struct Camera {
    V3 eye, fwd, right, up;
    float focal;
    bool ortho;
    float scale;  // ortho: pixels per unit
    V3 centre;
};

S3 Project(const Camera& cam, const Image& img, V3 p) {
    if (cam.ortho) {
        // Looking down -y; x to the right, z down the picture.
        return {img.w / 2 + (p.x - cam.centre.x) * cam.scale, img.h / 2 + (p.z - cam.centre.z) * cam.scale, -p.y, true};
    }
    V3 d = p - cam.eye;
    float z = Dot(d, cam.fwd);
    if (z < 0.5f) return {0, 0, 0, false};
    return {img.w / 2 + Dot(d, cam.right) / z * cam.focal, img.h / 2 - Dot(d, cam.up) / z * cam.focal, z, true};
}

// Draws a world-space triangle, clipped against the camera's near plane.
void DrawClipped(Image& img, const Camera& cam, const V3 p[3], const TexCorner uv[3], const float col[3],
                 const Texture* tex) {
    if (cam.ortho) {
        FillTri(img, Project(cam, img, p[0]), Project(cam, img, p[1]), Project(cam, img, p[2]), col, tex, uv[0], uv[1],
                uv[2], true);
        return;
    }
    const float kNear = 0.51f;  // just inside Project's limit of 0.5
    V3 poly[4];
    TexCorner puv[4];
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        int j = (i + 1) % 3;
        float di = Dot(p[i] - cam.eye, cam.fwd) - kNear, dj = Dot(p[j] - cam.eye, cam.fwd) - kNear;
        if (di >= 0) {
            poly[n] = p[i];
            puv[n++] = uv[i];
        }
        if ((di >= 0) != (dj >= 0)) {
            float t = di / (di - dj);
            poly[n] = {p[i].x + (p[j].x - p[i].x) * t, p[i].y + (p[j].y - p[i].y) * t, p[i].z + (p[j].z - p[i].z) * t};
            puv[n++] = {uv[i].s + (uv[j].s - uv[i].s) * t, uv[i].t + (uv[j].t - uv[i].t) * t};
        }
    }
    for (int k = 1; k + 1 < n; ++k)
        FillTri(img, Project(cam, img, poly[0]), Project(cam, img, poly[k]), Project(cam, img, poly[k + 1]), col, tex,
                puv[0], puv[k], puv[k + 1], false);
}

// Rigid transform: p' = R p + T (rows of R).
struct Xf {
    float r[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    V3 t{0, 0, 0};
    V3 Apply(V3 p) const {
        return {r[0][0] * p.x + r[0][1] * p.y + r[0][2] * p.z + t.x,
                r[1][0] * p.x + r[1][1] * p.y + r[1][2] * p.z + t.y,
                r[2][0] * p.x + r[2][1] * p.y + r[2][2] * p.z + t.z};
    }
    // this * other
    Xf Then(const Xf& o) const {
        Xf out;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) out.r[i][j] = r[i][0] * o.r[0][j] + r[i][1] * o.r[1][j] + r[i][2] * o.r[2][j];
        out.t = Apply(o.t);
        return out;
    }
};
Xf Translate(float x, float y, float z) {
    Xf f;
    f.t = {x, y, z};
    return f;
}
Xf RotateX(float deg) {
    float a = deg * 3.14159265f / 180, c = std::cos(a), s = std::sin(a);
    Xf f;
    f.r[1][1] = c;
    f.r[1][2] = -s;
    f.r[2][1] = s;
    f.r[2][2] = c;
    return f;
}
Xf RotateY(float deg) {
    float a = deg * 3.14159265f / 180, c = std::cos(a), s = std::sin(a);
    Xf f;
    f.r[0][0] = c;
    f.r[0][2] = s;
    f.r[2][0] = -s;
    f.r[2][2] = c;
    return f;
}

// Draws the visible groups of m moved by xf. Back faces are culled as the
// game does, or, `twoSided`, lit from the viewer's side instead (the ground
// seen from any height).
void DrawModelXf(Image& img, const Camera& cam, const testgeo::ParsedMs3d& m, const Xf& xf, bool twoSided = false) {
    V3 sun = Normalized({0.4f, 0.8f, 0.3f});
    for (const auto& g : m.groups) {
        if (g.material < 0) continue;
        const auto& mat = m.materials[size_t(g.material)];
        if (!(mat.transparency > 0.1f)) continue;
        float base[3];
        ColourOf(mat.texture, base);
        const Texture* tex = TextureFor(mat.texture);
        if (tex) base[0] = base[1] = base[2] = 1.0f;
        for (uint16_t ti : g.triangles) {
            const auto& t = m.triangles[ti];
            V3 p[3];
            for (int k = 0; k < 3; ++k) {
                const auto& v = m.vertices[t.v[k]];
                p[k] = xf.Apply({v[0], v[1], v[2]});
            }
            V3 n = Normalized(Cross(p[1] - p[0], p[2] - p[0]));
            bool back = Dot(n, cam.eye - p[0]) < 0;
            float light;
            if (twoSided) {
                if (back && !cam.ortho) n = {-n.x, -n.y, -n.z};
                light = 0.45f + 0.6f * std::max(0.0f, Dot(n, sun));
            } else {
                if (back) continue;
                light = 0.55f + 0.5f * std::max(0.0f, Dot(n, sun));
            }
            float col[3] = {base[0] * light, base[1] * light, base[2] * light};
            TexCorner uv[3] = {{t.s[0], t.t[0]}, {t.s[1], t.t[1]}, {t.s[2], t.t[2]}};
            DrawClipped(img, cam, p, uv, col, tex);
        }
    }
}

void Marker(Image& img, const Camera& cam, V3 p, int r, const float col[3]) {
    S3 s = Project(cam, img, p);
    if (!s.ok) return;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            int x = int(s.x) + dx, y = int(s.y) + dy;
            if (x < 0 || y < 0 || x >= img.w || y >= img.h) continue;
            size_t i = size_t(y) * img.w + x;
            for (int k = 0; k < 3; ++k) img.rgb[i * 3 + k] = uint8_t(col[k] * 255);
        }
}

testgeo::ParsedMs3d LoadModelFile(const std::string& path) { return testgeo::ParseMs3d(basegen_test::ReadAll(path)); }

void Fill(Image& img, uint8_t r, uint8_t g, uint8_t b) {
    for (size_t i = 0; i < img.rgb.size(); i += 3) {
        img.rgb[i] = r;
        img.rgb[i + 1] = g;
        img.rgb[i + 2] = b;
    }
}

// Car type `type`'s body in the frame `at` and its four wheels placed as
// the game places them, `wheelY` below the body's origin; the -z wheels are
// the same model turned 180 degrees about x.
void DrawCar(Image& img, const Camera& cam, const testgeo::ParsedMs3d& body, const testgeo::ParsedMs3d& wheel, int type,
             const Xf& at, float wheelY) {
    DrawModelXf(img, cam, body, at);
    for (float x : {basegen::geo::FrontWheelX(type), basegen::geo::RearWheelX(type)}) {
        DrawModelXf(img, cam, wheel, at.Then(Translate(x, wheelY, 0.95f)));
        DrawModelXf(img, cam, wheel, at.Then(Translate(x, wheelY, -0.95f)).Then(RotateX(-180)));
    }
}

void RenderTrack(int n, const std::string& mode, Image& img, int along = 0) {
    basegen::geo::TrackBuild t = basegen::geo::BuildTrack(n);
    testgeo::ParsedMs3d map = testgeo::ParseMs3d(basegen::geo::SerializeMs3d(t.map));
    Fill(img, 150, 190, 235);
    Camera cam{};
    basegen::geo::Vec3 P = basegen::geo::TrackStartPosition(n);
    if (mode == "top") {
        float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
        for (const auto& v : map.vertices) {
            x0 = std::min(x0, v[0]);
            x1 = std::max(x1, v[0]);
            z0 = std::min(z0, v[2]);
            z1 = std::max(z1, v[2]);
        }
        cam.ortho = true;
        cam.centre = {(x0 + x1) / 2, 0, (z0 + z1) / 2};
        cam.scale = img.w * 0.99f / std::max(x1 - x0, z1 - z0);
    } else {
        cam.ortho = false;
        cam.eye = {P.x - 14.0f, P.y + 3.5f, P.z + 6.75f};
        cam.fwd = Normalized({1, -0.08f, 0});
        if (along > 0) {
            // On the centre line `along` units round the course, looking ahead.
            const auto& c = t.centre;
            size_t i = size_t(along) % c.size(), j = (i + 12) % c.size();
            cam.eye = {c[i].x, c[i].y + 3.5f, c[i].z};
            cam.fwd = Normalized({c[j].x - c[i].x, -0.9f, c[j].z - c[i].z});
        }
        cam.right = Normalized(Cross(cam.fwd, {0, 1, 0}));
        cam.up = Normalized(Cross(cam.right, cam.fwd));
        cam.focal = 520;
    }
    DrawModelXf(img, cam, map, Xf{}, true);
    if (!cam.ortho && along == 0 && !g_runDir.empty()) {
        // The four cars on the grid at rest (0.12 below the start position),
        // types 1 to 4, with their wheels as the game places them.
        for (int car = 0; car < 4; ++car) {
            std::string dir = g_runDir + "/base/cars/" + std::to_string(car + 1) + "/";
            testgeo::ParsedMs3d body = LoadModelFile(dir + "car.ms3d"), wheel = LoadModelFile(dir + "wheel.ms3d");
            if (!body.error.empty() || !wheel.error.empty()) continue;
            DrawCar(img, cam, body, wheel, car + 1, Translate(P.x, P.y - 0.12f, P.z + 4.5f * car), 0.45f - 0.88f);
        }
    }
    float tree[3] = {0.05f, 0.25f, 0.05f}, wp[3] = {1, 0.1f, 0.1f}, start[3] = {1, 1, 0};
    testgeo::ParsedMs3d forest = testgeo::ParseMs3d(basegen::geo::SerializeMs3d(t.forest));
    struct Tree {
        V3 c;
        int type;
        float dist;
    };
    std::vector<Tree> trees;
    for (const auto& g : forest.groups)
        for (uint16_t ti : g.triangles) {
            const auto& tri = forest.triangles[ti];
            V3 c{0, 0, 0};
            for (int k = 0; k < 3; ++k) {
                c.x += forest.vertices[tri.v[k]][0] / 3;
                c.y += forest.vertices[tri.v[k]][1] / 3;
                c.z += forest.vertices[tri.v[k]][2] / 3;
            }
            V3 d = c - cam.eye;
            trees.push_back({c, g.material, Dot(d, d)});
        }
    if (cam.ortho) {
        for (const Tree& tr : trees) Marker(img, cam, tr.c, 1, tree);
    } else {
        // As the game draws vegetation: the 150 nearest, far to near, depth
        // test on and depth writes off, each a diamond 24 wide and 28 high
        // standing upright, the mask multiplied in and the colour added.
        std::sort(trees.begin(), trees.end(), [](const Tree& a, const Tree& b) { return a.dist > b.dist; });
        size_t first = trees.size() > 150 ? trees.size() - 150 : 0;
        g_depthWrite = false;
        for (size_t i = first; i < trees.size(); ++i) {
            const Tree& tr = trees[i];
            if (tr.dist >= 300000) continue;
            char name[64];
            std::snprintf(name, sizeof name, "base/textures/tex%02d.bmp", 80 + 2 * tr.type);
            const Texture* colour = TextureFor(name);
            std::snprintf(name, sizeof name, "base/textures/tex%02d.bmp", 81 + 2 * tr.type);
            const Texture* mask = TextureFor(name);
            V3 eye{cam.eye.x, tr.c.y, cam.eye.z};
            V3 d = Normalized(eye - tr.c);
            V3 R = Cross(d, {0, 1, 0});
            V3 U = Cross(d, R);
            auto at = [&](V3 v, float k) {
                return V3{tr.c.x + v.x * 12 * k, tr.c.y + v.y * 14 * k, tr.c.z + v.z * 12 * k};
            };
            S3 p0 = Project(cam, img, at(R, 1)), p1 = Project(cam, img, at(U, -1)), p2 = Project(cam, img, at(R, -1)),
               p3 = Project(cam, img, at(U, 1));
            float white[3] = {1, 1, 1};
            if (!colour || !mask) {
                float col[3] = {0.1f, 0.35f, 0.1f};
                g_blend = Blend::kReplace;
                FillTri(img, p0, p1, p2, col);
                FillTri(img, p0, p2, p3, col);
                continue;
            }
            g_blend = Blend::kMultiply;
            FillTri(img, p0, p1, p2, white, mask, {0, 0}, {1, 0}, {1, 1});
            FillTri(img, p0, p2, p3, white, mask, {0, 0}, {1, 1}, {0, 1});
            g_blend = Blend::kAdd;
            FillTri(img, p0, p1, p2, white, colour, {0, 0}, {1, 0}, {1, 1});
            FillTri(img, p0, p2, p3, white, colour, {0, 0}, {1, 1}, {0, 1});
        }
        g_blend = Blend::kReplace;
        g_depthWrite = true;
    }
    if (cam.ortho) {
        for (const auto& w : t.waypoints) Marker(img, cam, {float(w.x), float(w.y), float(w.z)}, 2, wp);
        for (int k = 0; k < 4; ++k) Marker(img, cam, {P.x, P.y, P.z + 4.5f * k}, 2, start);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: render_view track N top|grid out.png [runDir] | car runDir K out.png [yaw] | garage "
                     "runDir K out.png [phase] | model file.ms3d out.png [yaw]\n");
        return 2;
    }
    std::string what = argv[1];
    if (what == "track" && argc >= 5) {
        int n = std::atoi(argv[2]);
        if (argc >= 6) g_runDir = argv[5];
        std::string mode = argv[3];
        Image img(mode == "top" ? 1000 : 960, mode == "top" ? 1000 : 600);
        RenderTrack(n, mode, img, argc >= 7 ? std::atoi(argv[6]) : 0);
        WritePng(argv[4], img);
        return 0;
    }
    if (what == "tracks" && argc >= 3) {
        // render_view tracks out.png [runDir]: all twenty tracks from above, 5 x 4.
        if (argc >= 4) g_runDir = argv[3];
        const int cell = 300;
        Image mosaic(cell * 5, cell * 4);
        for (int n = 1; n <= basegen::geo::kTrackCount; ++n) {
            Image img(cell, cell);
            RenderTrack(n, "top", img);
            int ox = ((n - 1) % 5) * cell, oy = ((n - 1) / 5) * cell;
            for (int y = 0; y < cell; ++y)
                std::memcpy(&mosaic.rgb[(size_t(oy + y) * mosaic.w + ox) * 3], &img.rgb[size_t(y) * cell * 3],
                            size_t(cell) * 3);
        }
        WritePng(argv[2], mosaic);
        return 0;
    }
    if (what == "car" && argc >= 5) {
        // render_view car runDir K out.png [yaw]: the body with its four wheels
        // placed as the game places them at rest.
        g_runDir = argv[2];
        std::string dir = std::string(argv[2]) + "/base/cars/" + argv[3] + "/";
        testgeo::ParsedMs3d body = LoadModelFile(dir + "car.ms3d"), wheel = LoadModelFile(dir + "wheel.ms3d");
        int type = std::atoi(argv[3]);
        float yaw = argc >= 6 ? float(std::atof(argv[5])) * 3.14159265f / 180 : 0.6f;
        Image img(800, 600);
        Fill(img, 170, 185, 200);
        Camera cam{};
        float dist = 11;
        cam.eye = {std::cos(yaw) * dist, 4.0f, std::sin(yaw) * dist};
        cam.fwd = Normalized({-cam.eye.x, -cam.eye.y + 0.6f, -cam.eye.z});
        cam.right = Normalized(Cross(cam.fwd, {0, 1, 0}));
        cam.up = Cross(cam.right, cam.fwd);
        cam.focal = 900;
        DrawCar(img, cam, body, wheel, type, Translate(0, 0, 0), -0.43f);
        WritePng(argv[4], img);
        return 0;
    }
    if (what == "garage" && argc >= 5) {
        // render_view garage runDir K out.png [phase]: the menu backdrop with car type K.
        g_runDir = argv[2];
        std::string run = argv[2];
        int type = std::atoi(argv[3]);
        std::string dir = run + "/base/cars/" + argv[3] + "/";
        testgeo::ParsedMs3d garage = LoadModelFile(run + "/base/garage/garage.ms3d"),
                            body = LoadModelFile(dir + "car.ms3d"), wheel = LoadModelFile(dir + "wheel.ms3d");
        float p = argc >= 6 ? float(std::atof(argv[5])) : 40.0f;
        Image img(800, 600);
        Fill(img, 120, 170, 230);
        Camera cam{};
        cam.eye = {0, 0, 0};
        cam.fwd = {0, 0, -1};
        cam.right = {1, 0, 0};
        cam.up = {0, 1, 0};
        cam.focal = 300.0f / std::tan(22.5f * 3.14159265f / 180);
        Xf view = Translate(2.2f, -1.0f, -17.5f)
                      .Then(RotateX(10 + 5 * std::sin(0.017f * p)))
                      .Then(RotateY(-30 - 40 * std::sin(0.01f * p)));
        DrawModelXf(img, cam, garage, view.Then(Translate(0, -0.25f, 0)));
        DrawCar(img, cam, body, wheel, type, view, -0.45f);
        WritePng(argv[4], img);
        return 0;
    }
    if (what == "model") {
        testgeo::ParsedMs3d m = LoadModelFile(argv[2]);
        std::vector<testgeo::ParsedMs3d> extra;
        for (int i = 5; i < argc; ++i) extra.push_back(LoadModelFile(argv[i]));
        float yaw = argc >= 5 ? float(std::atof(argv[4])) * 3.14159265f / 180 : 0.6f;
        Image img(800, 600);
        Fill(img, 170, 185, 200);
        float r0 = 1e9f, r1 = -1e9f;
        for (const auto& v : m.vertices) {
            r0 = std::min({r0, v[0], v[1], v[2]});
            r1 = std::max({r1, v[0], v[1], v[2]});
        }
        float dist = (r1 - r0) * 1.6f;
        Camera cam{};
        cam.eye = {std::cos(yaw) * dist, dist * 0.45f, std::sin(yaw) * dist};
        cam.fwd = Normalized({-cam.eye.x, -cam.eye.y + 0.3f, -cam.eye.z});
        cam.right = Normalized(Cross(cam.fwd, {0, 1, 0}));
        cam.up = Cross(cam.right, cam.fwd);
        cam.focal = 700;
        DrawModelXf(img, cam, m, Xf{});
        for (const auto& e : extra) DrawModelXf(img, cam, e, Xf{});
        WritePng(argv[3], img);
        return 0;
    }
    return 2;
}

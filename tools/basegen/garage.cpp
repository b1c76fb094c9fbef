#include "tools/basegen/garage.h"

#include <cmath>

#include "tools/basegen/texture_paths.h"

namespace basegen {
namespace geo {
namespace {

Ms3dMaterial Material(const char* name, const char* texture) {
    Ms3dMaterial m;
    m.name = name;
    m.texture = texture;
    m.transparency = 1.0f;
    return m;
}

}  // namespace

Ms3dModelData BuildGarage() {
    Ms3dModelData m;
    int floor = m.AddGroup("floor", m.AddMaterial(Material("floor", tex::kGarageFloor)));
    int wall = m.AddGroup("walls", m.AddMaterial(Material("walls", tex::kGarageWall)));
    int trim = m.AddGroup("steel", m.AddMaterial(Material("steel", tex::kGarageTrim)));
    int tyres = m.AddGroup("tyres", m.AddMaterial(Material("tyres", tex::kCarTyre)));
    int rims = m.AddGroup("rims", m.AddMaterial(Material("rims", tex::kCarRim)));

    const float S = kGarageHalfSize, y0 = kGarageFloorY, H = kGarageWallHeight;
    const Vec3 centreHigh{0, y0 + H * 0.5f, 0};
    // Floor in tiles of 4 x 4 units, split into a grid so the lighting varies.
    const int n = 8;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            float xa = -S + 2 * S * i / n, xb = -S + 2 * S * (i + 1) / n;
            float za = -S + 2 * S * j / n, zb = -S + 2 * S * (j + 1) / n;
            AddQuad(m, floor, {xa, y0, za}, {xb, y0, za}, {xb, y0, zb}, {xa, y0, zb}, {xa / 4, za / 4},
                    {xb / 4, za / 4}, {xb / 4, zb / 4}, {xa / 4, zb / 4}, {(xa + xb) / 2, y0 - 1, (za + zb) / 2});
        }
    // Walls facing inwards: the "inside" point lies outside the room, so the
    // faces look towards the middle.
    for (int side = 0; side < 4; ++side) {
        for (int k = 0; k < 4; ++k) {
            float a = -S + 2 * S * k / 4, b = -S + 2 * S * (k + 1) / 4;
            Vec3 p0, p1, out;
            switch (side) {
            case 0:
                p0 = {a, y0, S};
                p1 = {b, y0, S};
                out = {(a + b) / 2, y0 + 1, S + 10};
                break;
            case 1:
                p0 = {a, y0, -S};
                p1 = {b, y0, -S};
                out = {(a + b) / 2, y0 + 1, -S - 10};
                break;
            case 2:
                p0 = {S, y0, a};
                p1 = {S, y0, b};
                out = {S + 10, y0 + 1, (a + b) / 2};
                break;
            default:
                p0 = {-S, y0, a};
                p1 = {-S, y0, b};
                out = {-S - 10, y0 + 1, (a + b) / 2};
                break;
            }
            Vec3 q0{p0.x, y0 + H, p0.z}, q1{p1.x, y0 + H, p1.z};
            float sa = a / 5, sb = b / 5;
            AddQuad(m, wall, p0, p1, q1, q0, {sa, 0}, {sb, 0}, {sb, H / 5}, {sa, H / 5}, out);
        }
    }
    (void)centreHigh;
    // A steel ledge along the top of the walls, corner pillars and roof
    // beams across the open roof.
    AddBox(m, trim, {-S, y0 + H - 0.6f, S - 0.5f}, {S, y0 + H, S}, 2.0f);
    AddBox(m, trim, {-S, y0 + H - 0.6f, -S}, {S, y0 + H, -S + 0.5f}, 2.0f);
    AddBox(m, trim, {S - 0.5f, y0 + H - 0.6f, -S}, {S, y0 + H, S}, 2.0f);
    AddBox(m, trim, {-S, y0 + H - 0.6f, -S}, {-S + 0.5f, y0 + H, S}, 2.0f);
    for (float x : {-S, S})
        for (float z : {-S, S}) AddBox(m, trim, {x - 0.6f, y0, z - 0.6f}, {x + 0.6f, y0 + H, z + 0.6f}, 2.0f);
    for (float x : {-S * 0.5f, S * 0.5f}) AddBox(m, trim, {x - 0.35f, y0 + H - 0.5f, -S}, {x + 0.35f, y0 + H, S}, 2.0f);
    // Pillars along the walls holding the beams.
    for (float x : {-S * 0.5f, S * 0.5f})
        for (float z : {-S + 0.5f, S - 0.5f})
            AddBox(m, trim, {x - 0.35f, y0, z - 0.35f}, {x + 0.35f, y0 + H, z + 0.35f}, 2.0f);
    // Workbench along one wall and a rack of crates.
    AddBox(m, trim, {-8.0f, y0 + 1.0f, -S + 0.5f}, {2.0f, y0 + 1.2f, -S + 2.0f}, 2.0f);
    for (float x : {-7.6f, 1.6f}) AddBox(m, trim, {x, y0, -S + 0.6f}, {x + 0.3f, y0 + 1.0f, -S + 1.9f}, 2.0f);
    for (int i = 0; i < 3; ++i) {
        float x = 8.0f + i * 2.2f;
        AddBox(m, trim, {x, y0, -S + 0.5f}, {x + 1.8f, y0 + 1.6f, -S + 2.3f}, 1.8f);
        if (i != 1) AddBox(m, trim, {x + 0.2f, y0 + 1.6f, -S + 0.6f}, {x + 1.6f, y0 + 2.8f, -S + 2.0f}, 1.4f);
    }
    // Roller doors in the two side walls, with a steel lintel over each.
    for (float x : {-S, S - 0.25f}) {
        AddBox(m, trim, {x, y0, -5.0f}, {x + 0.25f, y0 + 6.5f, 5.0f}, 1.5f);
        AddBox(m, trim, {x - 0.15f, y0 + 6.5f, -5.6f}, {x + 0.4f, y0 + 7.1f, 5.6f}, 2.0f);
    }
    // A second bench with crates along the far wall.
    AddBox(m, trim, {-6.0f, y0 + 1.0f, S - 2.0f}, {6.0f, y0 + 1.2f, S - 0.5f}, 2.0f);
    for (float x : {-5.6f, 5.3f}) AddBox(m, trim, {x, y0, S - 1.9f}, {x + 0.3f, y0 + 1.0f, S - 0.6f}, 2.0f);
    AddBox(m, trim, {-4.0f, y0 + 1.2f, S - 1.8f}, {-2.6f, y0 + 2.2f, S - 0.7f}, 1.2f);
    AddBox(m, trim, {1.5f, y0 + 1.2f, S - 1.8f}, {3.5f, y0 + 1.8f, S - 0.7f}, 1.2f);
    // Stacks of spare tyres in two corners.
    for (Vec3 base : {Vec3{S - 3.0f, y0, S - 3.0f}, Vec3{-S + 3.0f, y0, S - 3.0f}, Vec3{S - 3.0f, y0, -S + 6.0f}}) {
        int count = base.x > 0 && base.z > 0 ? 4 : 3;
        for (int k = 0; k < count; ++k) {
            Ms3dModelData t;
            int g1 = t.AddGroup("t", 0), g2 = t.AddGroup("r", 1);
            AddCylinderZ(t, g1, g2, 0, 0, 0.75f, 0.0f, 0.5f, 14);
            // Tyres lie flat: the wheel's axis z turned onto y (a turn about x).
            AppendTurned(m, t, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {base.x, base.y + 0.5f * k, base.z}, {tyres, rims});
        }
    }
    m.PruneEmptyGroups();
    return m;
}

bool WriteGarage(const std::string& runDir) { return WriteMs3d(runDir + "/base/garage/garage.ms3d", BuildGarage()); }

}  // namespace geo
}  // namespace basegen

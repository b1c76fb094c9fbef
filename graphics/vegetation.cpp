/*
 * Turns the tree meshes of a track model into billboard points and draws them each frame, together
 * with the checkpoint marker, the sun's sphere and debug spheres. ExtractVegetationPoints fills
 * the shared g_vegetationPoints table once per model. DrawVegetation then re-sorts that table by
 * distance every frame, so the nearest points end up at its tail. Only that tail is drawn,
 * farthest first, as masked billboards. g_sunPosition is a homogeneous point (w = 1) shared with
 * the shadow and light-sphere code.
 */
#include "graphics/vegetation.h"

#include "graphics/exchange_sort.h"
#include "graphics/model.h"
#include "graphics/textures.h"
#include "graphics/facing_picture.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>

VegetationPoint g_vegetationPoints[kMaxVegetationPoints];
int g_vegetationPointCount = 0;
float g_sunPosition[4] = {3500, 800, 0, 1};

namespace {

// Squared distance, so sorting and the reach test need no square root.
float SquaredDistance(const VegetationPoint& p, const float centre[3]) {
    const float dx = p.x - centre[0], dy = p.y - centre[1], dz = p.z - centre[2];
    return dx * dx + dy * dy + dz * dz;
}

// Moves by (x, y, z) and back again instead of pushing the matrix. It makes and frees a quadric on
// each call and draws a radius-3 sphere with 8 slices and 8 stacks.
void DrawSphereAt(float x, float y, float z) {
    GLUquadric* quadric = gluNewQuadric();
    gluQuadricNormals(quadric, GLU_SMOOTH);
    gluQuadricTexture(quadric, GL_TRUE);
    glTranslatef(x, y, z);
    gluSphere(quadric, 3, 8, 8);
    glTranslatef(-x, -y, -z);
    gluDeleteQuadric(quadric);
}

}  // namespace

// Fully faces the eye, tilting up or down with it, unlike DrawMaskedBillboard. It uses whatever
// texture, colour and blending are current.
void DrawBillboard(const float eye[3], const float c[3], float sx, float sy, float sz) {
    const Vec3d centre = {c[0], c[1], c[2]};
    DrawFacingPicture(FacingShape::Quad, centre, FacingAxes({eye[0], eye[1], eye[2]}, centre, {0, 1, 0}), sx, sy, sz);
}

// Draws two passes over the same quad. The first pass multiplies the screen by the mask picture at
// 81 + 2 type, which darkens outside the tree. The second adds the colour picture at 80 + 2 type.
// For type 2 that is mask 85, then picture 84. Blending ends as GL_ONE, GL_ONE.
void DrawMaskedBillboard(const float eye[3], const float c[3], float sx, float sy, float sz, int type) {
    if (type < 0 || type >= kTreeTypeCount) return;
    const Vec3d centre = {c[0], c[1], c[2]};
    // The eye is lowered to the centre's height: the picture stands upright.
    const BillboardAxes axes = FacingAxes({eye[0], c[1], eye[2]}, centre, {0, 1, 0});
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    glBindTexture(GL_TEXTURE_2D, g_textures[81 + 2 * type]);
    DrawFacingPicture(FacingShape::Quad, centre, axes, sx, sy, sz);
    glBlendFunc(GL_ONE, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, g_textures[80 + 2 * type]);
    DrawFacingPicture(FacingShape::Quad, centre, axes, sx, sy, sz);
}

// Makes one point per triangle of a tree mesh: its centroid, tagged with the mesh's material as
// the tree type. Corners at y = 0, 3 and 6 give y = 3. It starts from an empty table, so calling
// it again replaces the points.
void ExtractVegetationPoints(const Model& model) {
    g_vegetationPointCount = 0;
    bool cut = false;
    for (int m = 0; m < model.meshCount; ++m) {
        const ModelMesh& mesh = model.meshes[m];
        // A material that is no tree type would pick pictures that are not trees.
        if (mesh.materialIndex < 0 || mesh.materialIndex >= kTreeTypeCount) continue;
        for (int i = 0; i < mesh.triangleCount; ++i) {
            // Once full, every later mesh also stops at once, and the warning is printed only
            // once.
            if (g_vegetationPointCount == kMaxVegetationPoints) {
                cut = true;
                break;
            }
            const ModelTriangle& t = model.triangles[mesh.triangleIndices[i]];
            float sum[3] = {0, 0, 0};
            for (int corner = 0; corner < 3; ++corner)
                for (int k = 0; k < 3; ++k) sum[k] += model.vertices[t.vertexIndices[corner]].position[k];
            VegetationPoint& p = g_vegetationPoints[g_vegetationPointCount++];
            p.x = sum[0] / 3;
            p.y = sum[1] / 3;
            p.z = sum[2] / 3;
            p.type = mesh.materialIndex;
            p.distance = 0;
        }
    }
    if (cut) std::fprintf(stderr, "vegetation: more than %d points; the rest are left out\n", kMaxVegetationPoints);
}

void SortVegetationPoints(const float centre[3]) {
    const int count = g_vegetationPointCount;
    for (int i = 0; i < count; ++i) g_vegetationPoints[i].distance = SquaredDistance(g_vegetationPoints[i], centre);
    // Points at equal distances keep the order earlier frames left them in.
    SortByKeyDescending(g_vegetationPoints, count, [](const VegetationPoint& p) { return p.distance; });
}

void DrawVegetation(const float eye[3], const float centre[3]) {
    SortVegetationPoints(centre);
    // After the descending sort the nearest kDrawnVegetationPoints sit at the end. Drawing from
    // first upward goes farthest to nearest, so nearer trees blend over farther ones. With fewer
    // points than the limit, first is clamped to 0.
    int first = g_vegetationPointCount - kDrawnVegetationPoints;
    if (first < 0) first = 0;
    BeginSeeThroughPictures(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);  // each tree sets its own blending
    glColor4f(1, 1, 1, 1);
    for (int i = first; i < g_vegetationPointCount; ++i) {
        VegetationPoint& p = g_vegetationPoints[i];
        p.distance = SquaredDistance(p, centre);
        if (p.distance < kVegetationReachSquared) {
            const float c[3] = {p.x, p.y, p.z};
            DrawMaskedBillboard(eye, c, 12, 14, 12, p.type);
        }
    }
    EndSeeThroughPictures();
}

void DrawCheckpointMarker(const float eye[3], const float* waypoint) {
    // Additive blending, so the marker brightens what lies behind it. With a null waypoint only
    // the begin and end calls run.
    BeginSeeThroughPictures(GL_SRC_ALPHA, GL_ONE);
    if (waypoint) {
        glColor4f(0.8f, 0.8f, 0, 1);
        glBindTexture(GL_TEXTURE_2D, g_textures[23]);
        // Drawn 4 units below the waypoint.
        const float c[3] = {waypoint[0], waypoint[1] - 4, waypoint[2]};
        DrawBillboard(eye, c, 22, 18, 22);
    }
    EndSeeThroughPictures();
}

void DrawLightSphere() {
    glColor3ub(255, 255, 128);
    glDisable(GL_TEXTURE_2D);
    // Drawn untextured in flat yellow, 4 units above the sun point. Afterwards 2D texturing is
    // left on whatever it was before.
    DrawSphereAt(g_sunPosition[0], g_sunPosition[1] + 4, g_sunPosition[2]);
    glEnable(GL_TEXTURE_2D);
}

void DrawPointSpheres(const float (*points)[3], int count) {
    // Each sphere is textured with g_textures[1], since DrawSphereAt asks the quadric for texture
    // coordinates.
    glBindTexture(GL_TEXTURE_2D, g_textures[1]);
    for (int i = 0; i < count; ++i) DrawSphereAt(points[i][0], points[i][1], points[i][2]);
}

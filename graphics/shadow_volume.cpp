/*
 * Builds stencil shadow volumes for the car bodies and draws their shadows. FillShadowObject
 * copies a model's points and triangles, computes each triangle's plane and joins triangles
 * sharing an edge; at draw time MarkLitTriangles marks triangles facing the light, two volume
 * passes extrude the edges ForEachSilhouetteEdge yields while counting in the stencil buffer, and
 * a full-view quad blends over pixels with a nonzero count. CastVehicleShadow brings the sun into
 * the mesh's frame through InvertMatrix4 and TransformVec4.
 */
#include "graphics/shadow_volume.h"

#include "graphics/car_models.h"
#include "graphics/model.h"
#include "graphics/vegetation.h"  // g_sunPosition

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

ShadowObject g_shadowObjects[kShadowObjectCount];
float g_inverseMatrix[16];
float g_transformedLight[4];

namespace {

// Far enough along the ray from the light that the volume's far end leaves the view.
constexpr float kExtrusion = 100.0f;

// For each point, the lowest index of a point at the same position: split
// vertices of one corner share it, so edges join across material and
// smoothing seams.
std::vector<unsigned> WeldPoints(const ShadowObject& o) {
    std::vector<unsigned> order(o.pointCount);
    for (unsigned i = 0; i < o.pointCount; ++i) order[i] = i;
    // Ties between equal positions fall back to the index, so each run of equal points starts with
    // its lowest index.
    auto less = [&](unsigned a, unsigned b) {
        const float* p = o.points[a];
        const float* q = o.points[b];
        if (p[0] != q[0]) return p[0] < q[0];
        if (p[1] != q[1]) return p[1] < q[1];
        if (p[2] != q[2]) return p[2] < q[2];
        return a < b;
    };
    std::sort(order.begin(), order.end(), less);
    std::vector<unsigned> canonical(o.pointCount);
    for (unsigned i = 0; i < o.pointCount; ++i) {
        const unsigned here = order[i];
        const bool same = i > 0 && std::equal(o.points[here], o.points[here] + 3, o.points[order[i - 1]]);
        // A point takes the canonical index of the one before it in sorted order when their
        // coordinates are equal: points 2 and 5 at the same place both map to 2.
        canonical[here] = same ? canonical[order[i - 1]] : here;
    }
    return canonical;
}

// Direction matters: EdgeKey(2, 7) is 2 << 32 | 7, unlike EdgeKey(7, 2), so a lookup finds only
// edges running the other way.
uint64_t EdgeKey(unsigned from, unsigned to) { return uint64_t(from) << 32 | to; }

// Joins every edge (a, b) to an unjoined edge (b, a) of another triangle:
// the neighbour across an edge of a consistently wound closed mesh.
void JoinNeighbours(ShadowObject* o) {
    const std::vector<unsigned> canonical = WeldPoints(*o);
    auto corner = [&](unsigned t, int k) { return canonical[o->triangles[t].pointIndices[k % 3]]; };
    std::unordered_multimap<uint64_t, unsigned> edges;  // directed edge -> 3 triangle + edge
    edges.reserve(size_t(o->triangleCount) * 3);
    for (unsigned t = 0; t < o->triangleCount; ++t)
        for (int k = 0; k < 3; ++k) {
            // Neighbours hold triangle index plus one, so 0 means none; clearing all first lets a
            // rejoin start clean.
            o->triangles[t].neighbours[k] = 0;
            // Edges whose two corners weld to one point have no length and take no part in
            // joining.
            if (corner(t, k) != corner(t, k + 1)) edges.emplace(EdgeKey(corner(t, k), corner(t, k + 1)), 3 * t + k);
        }
    for (unsigned t = 0; t < o->triangleCount; ++t)
        for (int k = 0; k < 3; ++k) {
            ShadowTriangle& tri = o->triangles[t];
            if (tri.neighbours[k] != 0 || corner(t, k) == corner(t, k + 1)) continue;
            const auto range = edges.equal_range(EdgeKey(corner(t, k + 1), corner(t, k)));
            for (auto it = range.first; it != range.second; ++it) {
                const unsigned u = it->second / 3, e = it->second % 3;
                // The first free match wins; when more than two triangles share an edge, the rest
                // stay without a neighbour there.
                if (u == t || o->triangles[u].neighbours[e] != 0) continue;
                tri.neighbours[k] = u + 1;
                o->triangles[u].neighbours[e] = t + 1;
                break;
            }
        }
}

// The plane through the triangle's corners, its normal of unit length
// (zero for a triangle without area, which then never faces the light).
void SetPlane(const ShadowObject& o, ShadowTriangle* tri) {
    const float* a = o.points[tri->pointIndices[0]];
    const float* b = o.points[tri->pointIndices[1]];
    const float* c = o.points[tri->pointIndices[2]];
    const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double v[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    // The cross product (b - a) x (c - a) points to the side from which a, b, c run
    // counter-clockwise.
    double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (length > 0)
        for (double& x : n) x /= length;
    for (int i = 0; i < 3; ++i) tri->plane[i] = float(n[i]);
    // d = -n·a, so n·p + d is zero for every point p on the plane and positive on the normal's
    // side.
    tri->plane[3] = float(-(n[0] * a[0] + n[1] * a[1] + n[2] * a[2]));
}

void VolumePass(const ShadowObject& o, const float light[4]) {
    ForEachSilhouetteEdge(o, [&](unsigned t, int k) {
        const ShadowTriangle& tri = o.triangles[t];
        const float* p1 = o.points[tri.pointIndices[k]];
        const float* p2 = o.points[tri.pointIndices[(k + 1) % 3]];
        glBegin(GL_TRIANGLE_STRIP);
        glVertex3f(p1[0], p1[1], p1[2]);
        // Each end moves 100 times its offset from the light further away from it; only the
        // light's x, y and z enter here.
        glVertex3f(p1[0] + kExtrusion * (p1[0] - light[0]), p1[1] + kExtrusion * (p1[1] - light[1]),
                   p1[2] + kExtrusion * (p1[2] - light[2]));
        glVertex3f(p2[0], p2[1], p2[2]);
        glVertex3f(p2[0] + kExtrusion * (p2[0] - light[0]), p2[1] + kExtrusion * (p2[1] - light[1]),
                   p2[2] + kExtrusion * (p2[2] - light[2]));
        glEnd();
    });
}

}  // namespace

bool FillShadowObject(const Model& model, ShadowObject* object) {
    // Zeroing the counts first means a rejected model leaves an empty object that draws and casts
    // nothing.
    object->pointCount = 0;
    object->triangleCount = 0;
    if (model.vertexCount < 0 || unsigned(model.vertexCount) > kShadowMaxPoints || model.triangleCount < 0 ||
        unsigned(model.triangleCount) > kShadowMaxTriangles)
        return false;
    for (int i = 0; i < model.vertexCount; ++i)
        std::copy(model.vertices[i].position, model.vertices[i].position + 3, object->points[i]);
    for (int t = 0; t < model.triangleCount; ++t) {
        const ModelTriangle& source = model.triangles[t];
        ShadowTriangle& tri = object->triangles[t];
        for (int k = 0; k < 3; ++k) {
            tri.pointIndices[k] = unsigned(source.vertexIndices[k]);
            std::copy(source.normals[k], source.normals[k] + 3, tri.normals[k]);
        }
        tri.visible = 0;
    }
    object->pointCount = unsigned(model.vertexCount);
    object->triangleCount = unsigned(model.triangleCount);
    // Planes need the points and counts already in place; joining comes last as it reads the
    // triangles' point indices.
    for (unsigned t = 0; t < object->triangleCount; ++t) SetPlane(*object, &object->triangles[t]);
    JoinNeighbours(object);
    return true;
}

int FillCarShadowObjects() {
    int filled = 0;
    for (int type = 0; type < kShadowObjectCount; ++type) {
        ShadowObject& object = g_shadowObjects[type];
        object.pointCount = object.triangleCount = 0;
        const Model* body = g_carModels[type][kCarBody];
        if (body && FillShadowObject(*body, &object)) ++filled;
    }
    return filled;
}

void DrawShadowObject(const ShadowObject& object) {
    glBegin(GL_TRIANGLES);
    for (unsigned t = 0; t < object.triangleCount; ++t) {
        const ShadowTriangle& tri = object.triangles[t];
        for (int k = 0; k < 3; ++k) {
            glNormal3fv(tri.normals[k]);
            glVertex3fv(object.points[tri.pointIndices[k]]);
        }
    }
    glEnd();
}

void MarkLitTriangles(ShadowObject* object, const float light[4]) {
    for (unsigned t = 0; t < object->triangleCount; ++t) {
        ShadowTriangle& tri = object->triangles[t];
        const float* p = tri.plane;
        // With w 0 the sign is that of the normal against the light's direction; with w 1 it is
        // the light's signed distance from the plane, positive on the front side.
        tri.visible = p[0] * light[0] + p[1] * light[1] + p[2] * light[2] + p[3] * light[3] > 0;
    }
}

void CastShadow(ShadowObject* object, const float light[4]) {
    MarkLitTriangles(object, light);

    // The frames clear only colour and depth: every shadow counts from zero.
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_STENCIL_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_ALWAYS, 1, 0xffffffff);
    // The two passes tell front from back faces by culling the others.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);

    glFrontFace(GL_CCW);
    // Counter-clockwise faces pass the cull here and add one where they pass the depth test; the
    // clockwise pass subtracts one, so each pixel ends with the difference between the two
    // windings.
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    VolumePass(*object, light);
    glFrontFace(GL_CW);
    glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    VolumePass(*object, light);

    // Darken every pixel whose count is not zero: one quad over the whole
    // view, whatever its projection.
    glFrontFace(GL_CCW);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glColor4f(0, 0, 0, 0.1f);
    glEnable(GL_BLEND);
    // The blend yields the frame colour times twice the quad colour.
    glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
    glStencilFunc(GL_NOTEQUAL, 0, 0xffffffff);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glBegin(GL_TRIANGLE_STRIP);
    glVertex3f(-1, 1, 0);
    glVertex3f(-1, -1, 0);
    glVertex3f(1, 1, 0);
    glVertex3f(1, -1, 0);
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);

    // The state is set to fixed values, not the caller's: depth test and writes and lighting on,
    // stencil and blending off, culling still on.
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_LIGHTING);
    glDisable(GL_STENCIL_TEST);
    glShadeModel(GL_SMOOTH);
    glColor4f(1, 1, 1, 0.5f);
}

void TransformVec4(const float m[16], float v[4]) {
    float r[4];
    // m is read column by column, as GL stores matrices; r keeps the result until all of v has
    // been read.
    for (int i = 0; i < 4; ++i) r[i] = m[i] * v[0] + m[4 + i] * v[1] + m[8 + i] * v[2] + m[12 + i] * v[3];
    for (int i = 0; i < 4; ++i) v[i] = g_transformedLight[i] = r[i];
}

bool InvertMatrix4(const float m[16]) {
    // Gauss-Jordan elimination on m beside the identity: when the left half becomes the identity,
    // the right half is the inverse.
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // Filling rows from m's consecutive entries works on the transpose; since the inverse
            // of a transpose is the transpose of the inverse, writing back in the same order gives
            // the inverse in m's own layout.
            a[r][c] = m[4 * r + c];
            a[r][4 + c] = r == c ? 1 : 0;
        }
    for (int i = 0; i < 4; ++i) {
        // The largest remaining element of the column as pivot: a rotation
        // often has zeros on its diagonal.
        int pivot = i;
        for (int j = i + 1; j < 4; ++j)
            if (std::fabs(a[j][i]) > std::fabs(a[pivot][i])) pivot = j;
        if (a[pivot][i] == 0) return false;
        if (pivot != i)
            for (int c = 0; c < 8; ++c) std::swap(a[i][c], a[pivot][c]);
        const double d = a[i][i];
        for (int c = 0; c < 8; ++c) a[i][c] /= d;
        for (int j = 0; j < 4; ++j) {
            if (j == i) continue;
            const double f = a[j][i];
            for (int c = 0; c < 8; ++c) a[j][c] -= f * a[i][c];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) g_inverseMatrix[4 * r + c] = float(a[r][4 + c]);
    return true;
}

void CastVehicleShadow(const Matrix4& frame, int type) {
    if (type < 0 || type >= kShadowObjectCount) return;
    // The shadow mesh stands 1.1 below the body's origin at 0.6 of its size.
    Matrix4 offset, scale;
    offset.SetTranslation(Vector3(0, -1.1f, 0));
    scale.SetScale(Vector3(0.6f, 0.6f, 0.6f));
    const Matrix4 meshToWorld = frame * offset * scale;
    // The sun in the mesh's own frame, so that the shadow falls away from it
    // wherever the car and the camera stand.
    if (!InvertMatrix4(meshToWorld.m)) return;
    float light[4] = {g_sunPosition[0], g_sunPosition[1], g_sunPosition[2], g_sunPosition[3]};
    // For an affine frame a w of 0 stays 0, so a sun given as a direction stays a direction in
    // mesh space.
    TransformVec4(g_inverseMatrix, light);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMultMatrixf(meshToWorld.m);
    CastShadow(&g_shadowObjects[type], light);
    glPopMatrix();
}

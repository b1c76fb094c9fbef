// The model drawing variants: reflective (two texture units), the
// sphere-mapped overlay, masked slots, sphere-mapped meshes, the slot sort
// and the small draw list.
#include "graphics/exchange_sort.h"
#include "graphics/gl_features.h"
#include "graphics/model.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>

// Fixed 16-entry list written only through AddToDrawList; g_drawListCount is the next free slot.
int g_drawList[kDrawListSize];
int g_drawListCount;

namespace {

// Textures of the numbered table that the variants use.
constexpr int kFallbackTexture = 49;
constexpr int kReflectionPassTexture = 89;
constexpr int kSphereMapTexture = 34;

// Sends all five lighting parameters to both faces, replacing whatever the previous mesh or slot
// set.
void SetLightingMaterial(const ModelMaterial& m) {
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, m.ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, m.diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, m.specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, m.emissive);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, m.shininess);
}

// Each slot gets its own GL_TRIANGLES block, so GL state can change between slots.
void DrawSlotTriangle(const SortedTriangle& slot) {
    glBegin(GL_TRIANGLES);
    for (const SortedTriangle::Corner& c : slot.corners) {
        glNormal3fv(c.normal);
        glTexCoord2f(c.s, c.t);
        glVertex3fv(c.position);
    }
    glEnd();
}

void SetTexturing(bool on) {
    if (on)
        glEnable(GL_TEXTURE_2D);
    else
        glDisable(GL_TEXTURE_2D);
}

}  // namespace

// Example: out[1] (row 1, column 0) takes m[4] (row 0, column 1). For a pure rotation the
// transpose is also its inverse.
void Transpose4x4(const float m[16], float out[16]) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) out[4 * i + j] = m[4 * j + i];
    }
}

void BeginCubeReflection() {
    glEnable(GL_TEXTURE_CUBE_MAP);
    // S, T and R all get reflection-map generation, which gives a three-component direction for
    // the cube map.
    for (GLenum coord : {GL_S, GL_T, GL_R}) glTexGeni(coord, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glEnable(GL_TEXTURE_GEN_R);
    glBindTexture(GL_TEXTURE_CUBE_MAP, g_reflectionCubeMap);
    glColor4f(1, 0, 0, 1);
    // The reflection vectors come out in eye space; the transposed
    // model-view rotation turns them back into world directions.
    float modelView[16], transposed[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    Transpose4x4(modelView, transposed);
    glMatrixMode(GL_TEXTURE);
    // EndCubeReflection pops this push, so the two calls must come in pairs.
    glPushMatrix();
    glLoadMatrixf(transposed);
}

void EndCubeReflection() {
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_CUBE_MAP);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_GEN_R);
    glPopMatrix();
    // The pop restores the caller's texture matrix, and loading identity then overwrites it, so
    // the texture matrix is left as identity.
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

void Model::DrawReflective() {
    if (!g_glActiveTextureARB || !g_glMultiTexCoord2fARB) {
        Draw();  // no second texture unit to reflect with
        return;
    }
    glDisable(GL_CULL_FACE);
    const bool textured = glIsEnabled(GL_TEXTURE_2D);
    bool reflecting = false;
    for (int i = 0; i < meshCount; ++i) {
        const ModelMesh& mesh = meshes[i];
        const ModelMaterial* material = mesh.materialIndex >= 0 ? &materials[mesh.materialIndex] : nullptr;
        if (material) SetLightingMaterial(*material);
        // A mesh without its own texture gets the fallback texture on whichever unit is active;
        // after an earlier textured mesh, that is unit 0.
        if (!material || material->textureId == 0) {
            glBindTexture(GL_TEXTURE_2D, g_textures[kFallbackTexture]);
        } else {
            glColor4f(1, 1, 1, 1);
            glBlendFunc(GL_ONE, GL_ONE);
            // Unit 1 carries the material's texture; unit 0 carries the reflection texture, with
            // the cube map added by the combine mode.
            g_glActiveTextureARB(GL_TEXTURE1_ARB);
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, material->textureId);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_EXT, GL_REPLACE);
            g_glActiveTextureARB(GL_TEXTURE0_ARB);
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, g_textures[kReflectionPassTexture]);
            // Every textured mesh sets the reflection up again; the texture
            // matrix pushed for the one before is popped first, so a model
            // of many textured meshes cannot overflow the texture stack.
            if (reflecting) glPopMatrix();
            BeginCubeReflection();
            reflecting = true;
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_EXT);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_EXT, GL_ADD);
        }
        glBegin(GL_TRIANGLES);
        for (int j = 0; j < mesh.triangleCount; ++j) {
            const ModelTriangle& tri = triangles[mesh.triangleIndices[j]];
            for (int k = 0; k < 3; ++k) {
                glNormal3fv(tri.normals[k]);
                // Both units get the same s and t; while texgen is on, unit 0 replaces them with
                // generated reflection coordinates.
                g_glMultiTexCoord2fARB(GL_TEXTURE0_ARB, tri.s[k], tri.t[k]);
                g_glMultiTexCoord2fARB(GL_TEXTURE1_ARB, tri.s[k], tri.t[k]);
                glVertex3fv(vertices[tri.vertexIndices[k]].position);
            }
        }
        glEnd();
    }
    // Unit 0's texturing is restored to the saved state, but the lines below then enable it
    // anyway, so unit 0 always ends with texturing on.
    SetTexturing(textured);
    g_glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    g_glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    // Without a textured mesh nothing was pushed: push the matrix that the
    // closing pops, so the stack stays balanced.
    if (!reflecting) {
        glMatrixMode(GL_TEXTURE);
        glPushMatrix();
    }
    EndCubeReflection();
    // Later plain drawing modulates again instead of adding.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_CULL_FACE);
}

void Model::DrawSphereMapped() {
    glDisable(GL_CULL_FACE);
    BeginSphereMap();
    glColor4f(0.1f, 0.1f, 0.1f, 0.01f);
    // Blend factors (1 - destination, 0): the fragment is multiplied by the inverse of the colour
    // already there. This applies only while the caller has GL_BLEND on.
    glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ZERO);
    glBindTexture(GL_TEXTURE_2D, g_textures[kSphereMapTexture]);
    const bool textured = glIsEnabled(GL_TEXTURE_2D);
    // Clamped so a count above the table size cannot index past sortedTriangles.
    const int filled = std::min(sortedTriangleCount, kMaxSortedTriangles);
    for (int i = 0; i < filled; ++i) {
        const SortedTriangle& slot = sortedTriangles[i];
        const bool hasMaterial = slot.materialIndex >= 0;
        if (hasMaterial) SetLightingMaterial(materials[slot.materialIndex]);
        // A slot is textured only if texturing was on at entry and the slot has a material.
        SetTexturing(textured && hasMaterial);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_ADD);
        DrawSlotTriangle(slot);
    }
    SetTexturing(textured);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    EndSphereMap();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void Model::DrawMasked() {
    glDisable(GL_CULL_FACE);
    const bool textured = glIsEnabled(GL_TEXTURE_2D);
    const int filled = std::min(sortedTriangleCount, kMaxSortedTriangles);
    for (int i = 0; i < filled; ++i) {
        const SortedTriangle& slot = sortedTriangles[i];
        // Blending is switched on and off around every slot, so the method ends with it off.
        glEnable(GL_BLEND);
        glColor4f(1, 1, 1, 1);
        const int picture = slot.materialIndex;
        if (picture < 0) {
            // No material: no picture and no mask to draw it with.
            glDisable(GL_TEXTURE_2D);
            glBlendFunc(GL_ONE, GL_ONE);
            DrawSlotTriangle(slot);
            SetTexturing(textured);
        } else {
            // The mask is the material after the picture's; the last
            // material has none and is drawn without a mask pass.
            if (picture + 1 < materialCount) {
                // Pass one multiplies the framebuffer by the mask (destination times source), and
                // pass two adds the picture on top. Example: with four materials, picture 2 uses
                // mask 3, and picture 3 has no mask.
                glBlendFunc(GL_DST_COLOR, GL_ZERO);
                glBindTexture(GL_TEXTURE_2D, materials[picture + 1].textureId);
                DrawSlotTriangle(slot);
            }
            glBlendFunc(GL_ONE, GL_ONE);
            glBindTexture(GL_TEXTURE_2D, materials[picture].textureId);
            DrawSlotTriangle(slot);
        }
        glDisable(GL_BLEND);
    }
    glEnable(GL_CULL_FACE);
}

void Model::DrawSphereMappedMeshes() {
    const bool textured = glIsEnabled(GL_TEXTURE_2D);
    BeginSphereMap();
    for (int i = 0; i < meshCount; ++i) {
        const ModelMesh& mesh = meshes[i];
        const ModelMaterial* material = mesh.materialIndex >= 0 ? &materials[mesh.materialIndex] : nullptr;
        if (material) {
            SetLightingMaterial(*material);
            // A mesh whose material has a texture is drawn with the shared fallback texture, not
            // with its own.
            if (material->textureId != 0) glBindTexture(GL_TEXTURE_2D, g_textures[kFallbackTexture]);
        }
        SetTexturing(material && material->textureId != 0);
        // Meshes without a material are drawn untextured; meshes with one need transparency above
        // 0.9, so exactly 0.9 is skipped.
        if (material && !(material->transparency > 0.9f)) continue;
        DrawMeshTriangles(mesh);
    }
    SetTexturing(textured);
    EndSphereMap();
}

void Model::SortTrianglesByDistance(float x, float y, float z) {
    const int filled = std::min(sortedTriangleCount, kMaxSortedTriangles);
    for (int i = 0; i < filled; ++i) {
        SortedTriangle& slot = sortedTriangles[i];
        // Euclidean distance to the point: a centroid at (3, 4, 0) measured from the origin gives
        // 5.
        const float dx = slot.centroid[0] - x, dy = slot.centroid[1] - y, dz = slot.centroid[2] - z;
        slot.distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    // Larger distances come first, so drawing the slots in order goes from far to near.
    SortByKeyDescending(sortedTriangles, filled, [](const SortedTriangle& t) { return t.distance; });
}

int AddToDrawList(int, int, int, int d) {
    // A negative count is treated like a full list. Example: at count 15, d goes to slot 15 and 15
    // is returned; the next call gets -1.
    if (g_drawListCount < 0 || g_drawListCount >= kDrawListSize) return -1;
    g_drawList[g_drawListCount] = d;
    return g_drawListCount++;
}

// Models, textures and scenery made in memory for the tests that draw: a
// MilkShape model parsed from fixture bytes, one-colour textures, a ground
// square, and a reflection cube map filled with one grey whose red texels are
// counted.
#pragma once

#include "fixtures.h"

#include "graphics/gl_features.h"
#include "graphics/model.h"
#include "graphics/reflection.h"
#include "graphics/textures.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace testsupport {

inline std::unique_ptr<Ms3dModel> LoadModel(const fixtures::MsModel& source) {
    auto model = std::make_unique<Ms3dModel>();
    const fixtures::Bytes bytes = fixtures::Ms3d(source);
    EXPECT_TRUE(model->LoadFromMemory(bytes.data(), bytes.size()));
    return model;
}

// A 2 x 2 RGB texture of one colour, nearest filtering.
inline unsigned SolidRgbTexture(unsigned char r, unsigned char g, unsigned char b) {
    const unsigned char texels[12] = {r, g, b, r, g, b, r, g, b, r, g, b};
    unsigned id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return id;
}

// A closed box (fixtures::Box) whose one material shows the texture.
inline std::unique_ptr<Ms3dModel> TexturedBox(float hx, float hy, float hz, unsigned texture, float cx = 0,
                                              float cy = 0, float cz = 0) {
    auto box = LoadModel(fixtures::Box(hx, hy, hz, cx, cy, cz));
    box->materials[0].textureId = texture;
    return box;
}

// g_reflectionCubeMap made as the window set-up makes it, each face filled
// with grey 77; and the scene state under which lit models show their own
// colour (full ambient light on the colour material, no fog).
inline void MakeGreyReflectionCubeMap() {
    g_reflectionCubeMap = CreateCubeMapTexture(GL_LINEAR);
    std::vector<unsigned char> grey(kReflectionFaceSize * kReflectionFaceSize * 3, 77);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int f = 0; f < kCubeFaceCount; ++f)
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, 0, GL_RGB, kReflectionFaceSize, kReflectionFaceSize, 0, GL_RGB,
                     GL_UNSIGNED_BYTE, grey.data());
    glDisable(GL_TEXTURE_CUBE_MAP);
    const float ambient[4] = {1, 1, 1, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glFogf(GL_FOG_DENSITY, 0);
}

// The RGB texels of one face (0..5) of g_reflectionCubeMap.
inline std::vector<unsigned char> ReflectionFace(int face) {
    std::vector<unsigned char> texels(kReflectionFaceSize * kReflectionFaceSize * 3);
    glBindTexture(GL_TEXTURE_CUBE_MAP, g_reflectionCubeMap);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

// A light grey square of half size `half` on the ground (y = 0), drawn unlit
// and untextured.
inline void DrawGroundSquare(float half) {
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor3f(0.8f, 0.8f, 0.8f);
    glBegin(GL_QUADS);
    glVertex3f(-half, 0, -half);
    glVertex3f(-half, 0, half);
    glVertex3f(half, 0, half);
    glVertex3f(half, 0, -half);
    glEnd();
}

// An orthographic view straight down from 50 above the origin: x from -half
// to half across an 800 x 600 window (400 / half pixels per unit), -z up the
// screen.
inline void LookStraightDown(float half) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-half, half, -0.75 * half, 0.75 * half, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 50, 0, 0, 0, 0, 0, 0, -1);
}

inline int RedTexels(const std::vector<unsigned char>& t) {
    int n = 0;
    for (size_t i = 0; i < t.size(); i += 3) n += t[i] > 200 && t[i + 1] < 50 && t[i + 2] < 50;
    return n;
}

}  // namespace testsupport

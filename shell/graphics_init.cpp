// Graphics initialisation of every new window.
#include "shell/graphics_init.h"

#include "game/career.h"
#include "game/frame_clock.h"
#include "game/screen_state.h"
#include "graphics/fonts.h"
#include "graphics/particles.h"
#include "graphics/rain.h"
#include "graphics/textures.h"
#include "platform/platform.h"
#include "shell/menus.h"
#include "shell/window.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>
#include <ctime>

// Static storage, so all six entries are zero until CreateReflectionCubeMap fills them for a
// window.
int g_cubeFaceTargets[6];

namespace {

// The position of each file is its index in g_tgaTextures. A picture listed at two indices is
// loaded twice, once for each slot.
const char* const kSpriteFiles[kTgaSpriteCount] = {
    "base/textures/dust.tga",  "base/textures/dust_offroad.tga", "base/textures/dust_grass.tga",
    "base/textures/tree1.tga", "base/textures/kapla.tga",        "base/textures/tree1.tga",
    "base/textures/tree2.tga", "base/textures/tree3.tga",        "base/textures/tree4.tga",
    "base/textures/tree5.tga", "base/textures/tree6.tga",        "base/textures/tree7.tga",
    "base/textures/tree8.tga",
};

// Sets the state the frame code builds on: additive blending at half alpha, a depth test that
// passes on equal depth, light 1 at (200, 600, 0), grey fog and sphere-map texture coordinates.
void SetFixedState() {
    glColor4f(1, 1, 1, 0.5f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glClearStencil(0);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

    const GLfloat ambient[4] = {0.9f, 0.9f, 0.9f, 1.0f};
    const GLfloat diffuse[4] = {1, 1, 1, 1};
    const GLfloat specular[4] = {0, 0, 0, 0};
    const GLfloat position[4] = {200, 600, 0, 1};
    glLightfv(GL_LIGHT1, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT1, GL_SPECULAR, specular);
    glLightfv(GL_LIGHT1, GL_POSITION, position);
    glEnable(GL_LIGHT1);

    // The last of these is the one in force.
    glColorMaterial(GL_FRONT, GL_DIFFUSE);
    glColorMaterial(GL_FRONT, GL_AMBIENT);
    glColorMaterial(GL_FRONT, GL_EMISSION);
    glColorMaterial(GL_FRONT, GL_SPECULAR);
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_NORMALIZE);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);

    const GLfloat fogColour[4] = {0.6f, 0.6f, 0.6f, 0.4f};
    // With GL_EXP2 only the density shapes the fog; the start and end set below apply to linear
    // fog only.
    glFogi(GL_FOG_MODE, GL_EXP2);
    glFogfv(GL_FOG_COLOR, fogColour);
    glFogf(GL_FOG_DENSITY, 0.01f);
    glHint(GL_FOG_HINT, GL_DONT_CARE);
    glFogf(GL_FOG_START, 5.0f);
    glFogf(GL_FOG_END, 250.0f);
    glEnable(GL_FOG);

    // Only the generation mode is chosen here; coordinate generation itself stays off until it is
    // enabled.
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
}

void CreateReflectionCubeMap() {
    // The face targets are consecutive enums, so adding i to the +X target steps through +X, -X,
    // +Y, -Y, +Z and -Z.
    for (int i = 0; i < 6; ++i) g_cubeFaceTargets[i] = GL_TEXTURE_CUBE_MAP_POSITIVE_X + i;
    g_reflectionCubeMap = CreateCubeMapTexture(GL_LINEAR_MIPMAP_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // The lower levels are rebuilt each time a face's level 0 changes, so the mipmap filter always
    // has a full chain to sample.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_GENERATE_MIPMAP, 1);
    // Reserves 128 x 128 RGB storage for each face; the null pointer supplies no pixels, so the
    // faces start undefined.
    for (int face : g_cubeFaceTargets) glTexImage2D(face, 0, GL_RGB, 128, 128, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    glDisable(GL_TEXTURE_CUBE_MAP);
}

}  // namespace

int SyncSwapsToDisplay() {
    // Unsynced, the menus would draw as fast as the driver allows and keep
    // several cores busy while nothing moves. Every motion is scaled by the
    // frame step, so the game keeps its pace at whatever rate the display
    // sets; adaptive sync lets a late frame go out at once instead of
    // waiting a whole retrace.
    for (int interval : {-1, 1})
        if (PlatSetSwapInterval(interval)) return interval;
    // Neither sync mode was accepted: ask for none and report 0, whether or not this call
    // succeeds.
    PlatSetSwapInterval(0);
    return 0;
}

bool InitGraphics() {
    SyncSwapsToDisplay();
    // Seeding from the clock gives each window a new random sequence.
    std::srand(unsigned(std::time(nullptr)));
    InitTimer();
    g_hasMultitexture = InitMultitexture();

    for (int i = 0; i < kTgaSpriteCount; ++i) {
        if (!LoadTgaTexture(&g_tgaTextures[i], kSpriteFiles[i])) return false;
    }

    SetFixedState();

    LoadFontTextures();
    BuildFont();
    BuildFont2();

    // Each new window starts on the main menu with car model 0, track 1 and the menu phase at 40.
    g_gameScreen = ScreenMainMenu;
    g_playerCarModel = 0;
    g_careerTrack = 1;
    g_menuPhase = 40.0f;

    CreateReflectionCubeMap();
    ResetDustPuffs();
    ResetRainDrops();
    return true;
}

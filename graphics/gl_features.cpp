/*
 * Holds the multitexture entry points and capability flags, and brackets model draws with
 * sphere-map texture generation.
 */
#include "graphics/gl_features.h"

// False and null until the shell sets them for a context.
bool g_hasMultitexture = false;
// 0 means no cube map texture has been created yet.
unsigned g_reflectionCubeMap = 0;

PFNGLMULTITEXCOORD1FARBPROC g_glMultiTexCoord1fARB = nullptr;
PFNGLMULTITEXCOORD2FARBPROC g_glMultiTexCoord2fARB = nullptr;
PFNGLMULTITEXCOORD3FARBPROC g_glMultiTexCoord3fARB = nullptr;
PFNGLMULTITEXCOORD4FARBPROC g_glMultiTexCoord4fARB = nullptr;
PFNGLACTIVETEXTUREARBPROC g_glActiveTextureARB = nullptr;
PFNGLCLIENTACTIVETEXTUREARBPROC g_glClientActiveTextureARB = nullptr;

void BeginSphereMap() {
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    // Pushes whichever matrix mode is selected; EndSphereMap pops it, so the two calls must pair
    // up under the same mode.
    glPushMatrix();
}

void EndSphereMap() {
    glPopMatrix();
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
}

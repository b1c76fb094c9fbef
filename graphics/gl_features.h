// GL features that the model drawing variants share with the window set-up:
// the multitexture entry points (fetched by the shell for each new context),
// the sphere-map bracket and the reflection cube map.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

extern bool g_hasMultitexture;        // both multitexture extensions and their entry points exist
extern unsigned g_reflectionCubeMap;  // empty 128 x 128 cube map used for car reflections

// The multitexture entry points (null until fetched).
extern PFNGLMULTITEXCOORD1FARBPROC g_glMultiTexCoord1fARB;
extern PFNGLMULTITEXCOORD2FARBPROC g_glMultiTexCoord2fARB;
extern PFNGLMULTITEXCOORD3FARBPROC g_glMultiTexCoord3fARB;
extern PFNGLMULTITEXCOORD4FARBPROC g_glMultiTexCoord4fARB;
extern PFNGLACTIVETEXTUREARBPROC g_glActiveTextureARB;
extern PFNGLCLIENTACTIVETEXTUREARBPROC g_glClientActiveTextureARB;

// Bracket a model draw with sphere-map texture coordinates for S and T
// (pushes / pops the current matrix).
void BeginSphereMap();
void EndSphereMap();

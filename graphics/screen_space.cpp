/*
 * Sets up and takes down an 800 x 600 orthographic frame and draws textured quads in it;
 * BeginScreenSpace and EndScreenSpace must pair, since each pushes or pops one matrix on both
 * stacks.
 */
#include "graphics/screen_space.h"

#include "graphics/textures.h"

#include <GL/gl.h>

void BeginScreenSpace() {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 800, 0, 600, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void EndScreenSpace() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void DrawScreenQuad(float x0, float y0, float x1, float y1, float across, float up) {
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(x0, y0);
    glTexCoord2f(across, 0);
    glVertex2f(x1, y0);
    glTexCoord2f(across, up);
    glVertex2f(x1, y1);
    glTexCoord2f(0, up);
    glVertex2f(x0, y1);
    glEnd();
}

void DrawMaskedScreenQuad(int mask, int picture, float x0, float y0, float x1, float y1) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    glBindTexture(GL_TEXTURE_2D, g_textures[mask]);
    DrawScreenQuad(x0, y0, x1, y1);
    // Adding the picture after the mask has darkened the area lets the picture's black parts leave
    // the masked result unchanged.
    glBlendFunc(GL_ONE, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, g_textures[picture]);
    DrawScreenQuad(x0, y0, x1, y1);
    glDisable(GL_BLEND);
}

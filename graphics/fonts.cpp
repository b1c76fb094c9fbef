// Bitmap fonts: glyph i is cell i of a 16 x 16 grid on the glyph picture;
// text is drawn twice, first the mask (darkening) then the glyphs (adding).
#include "graphics/fonts.h"

#include "graphics/screen_space.h"
#include "graphics/textures.h"

#include <GL/gl.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

unsigned g_fontBase;
unsigned g_fontBase2;

namespace {

unsigned BuildFontLists(float size, float advance) {
    const unsigned base = glGenLists(256);
    glBindTexture(GL_TEXTURE_2D, g_screenTextures[2]);
    for (int i = 0; i < 256; ++i) {
        const float cx = float(i % 16) / 16.0f;
        const float cy = float(i / 16) / 16.0f;
        glNewList(base + i, GL_COMPILE);
        glBegin(GL_QUADS);
        glTexCoord2f(cx, 1 - cy - 0.0625f);
        glVertex2f(0, 0);
        glTexCoord2f(cx + 0.0625f, 1 - cy - 0.0625f);
        glVertex2f(size, 0);
        glTexCoord2f(cx + 0.0625f, 1 - cy);
        glVertex2f(size, size);
        glTexCoord2f(cx, 1 - cy);
        glVertex2f(0, size);
        glEnd();
        glTranslatef(advance, 0, 0);
        glEndList();
    }
    return base;
}

void PrintWithFont(unsigned base, int x, int y, int set, const char* format, va_list args) {
    if (!format) return;
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);  // cuts what does not fit
    if (set > 1) set = 1;
    if (set < 0) set = 0;  // a negative set would call lists below the font
    const GLsizei length = GLsizei(std::strlen(text));

    glDisable(GL_DEPTH_TEST);
    BeginScreenSpace();
    glTranslated(x, y, 0);
    glListBase(base + 128 * set - 32);
    glEnable(GL_BLEND);
    glColor4f(1, 1, 1, 1);

    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    glBindTexture(GL_TEXTURE_2D, g_screenTextures[3]);
    glCallLists(length, GL_BYTE, text);

    glLoadIdentity();
    glTranslated(x, y, 0);
    glBlendFunc(GL_ONE, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, g_screenTextures[2]);
    glCallLists(length, GL_BYTE, text);

    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    EndScreenSpace();
    glEnable(GL_DEPTH_TEST);
}

}  // namespace

void BuildFont() { g_fontBase = BuildFontLists(16, 10); }
void BuildFont2() { g_fontBase2 = BuildFontLists(24, 18); }
// A font that was never built (base 0) deletes nothing: lists 1..255 may
// belong to someone else.
void DeleteFont() {
    if (g_fontBase != 0) glDeleteLists(g_fontBase, 256);
    g_fontBase = 0;
}
void DeleteFont2() {
    if (g_fontBase2 != 0) glDeleteLists(g_fontBase2, 256);
    g_fontBase2 = 0;
}

void PrintText(int x, int y, int set, const char* format, ...) {
    va_list args;
    va_start(args, format);
    PrintWithFont(g_fontBase, x, y, set, format, args);
    va_end(args);
}

void PrintText2(int x, int y, int set, const char* format, ...) {
    va_list args;
    va_start(args, format);
    PrintWithFont(g_fontBase2, x, y, set, format, args);
    va_end(args);
}

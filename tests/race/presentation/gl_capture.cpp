/*
 * Wraps several GL functions in C-linkage versions that store the state each call sets and then
 * pass the call on. glBegin records the current texture, alpha, blend pair and rotation as a
 * Picture. glCallLists records a glyph pass as a Text, using the current list base and
 * translation. Clear empties both lists between draws, and Texts and Pictures expose them.
 */
#include "gl_capture.h"

#include "graphics/fonts.h"

#include <GL/gl.h>
#include <dlfcn.h>

namespace capture {
namespace {

std::vector<Text> g_texts;
std::vector<Picture> g_pictures;
double g_translateX, g_translateY;
GLuint g_listBase, g_texture, g_blendSrc, g_blendDst;
float g_alpha, g_rotation;

// Looks up the symbol in the objects after this one, so each wrapper calls the library's function
// and does not call itself.
template <typename Fn>
Fn Real(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// Only the rotation is reset, so a Picture drawn after Clear with no new glRotatef records 0.
// Texture, alpha and blend values carry over.
void Clear() {
    g_texts.clear();
    g_pictures.clear();
    g_rotation = 0;
}
const std::vector<Text>& Texts() { return g_texts; }
const std::vector<Picture>& Pictures() { return g_pictures; }

}  // namespace capture

using namespace capture;

extern "C" {
void glTranslated(GLdouble x, GLdouble y, GLdouble z) {
    g_translateX = x;
    g_translateY = y;
    Real<void (*)(GLdouble, GLdouble, GLdouble)>("glTranslated")(x, y, z);
}
void glListBase(GLuint base) {
    g_listBase = base;
    Real<void (*)(GLuint)>("glListBase")(base);
}
void glBindTexture(GLenum target, GLuint texture) {
    g_texture = texture;
    Real<void (*)(GLenum, GLuint)>("glBindTexture")(target, texture);
}
void glBlendFunc(GLenum s, GLenum d) {
    g_blendSrc = s;
    g_blendDst = d;
    Real<void (*)(GLenum, GLenum)>("glBlendFunc")(s, d);
}
void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    g_alpha = a;
    Real<void (*)(GLfloat, GLfloat, GLfloat, GLfloat)>("glColor4f")(r, g, b, a);
}
void glRotatef(GLfloat a, GLfloat x, GLfloat y, GLfloat z) {
    g_rotation = a;
    Real<void (*)(GLfloat, GLfloat, GLfloat, GLfloat)>("glRotatef")(a, x, y, z);
}
void glBegin(GLenum mode) {
    g_pictures.push_back({g_texture, g_alpha, g_blendSrc, g_blendDst, g_rotation});
    Real<void (*)(GLenum)>("glBegin")(mode);
}
// Each text is drawn twice (mask, then glyphs); the glyph pass is recorded.
void glCallLists(GLsizei n, GLenum type, const GLvoid* lists) {
    // Mask passes use a blend source other than GL_ONE, so they are not recorded. The text's
    // position is the last glTranslated, cut to int.
    if (type == GL_BYTE && g_blendSrc == GL_ONE) {
        const unsigned first = g_listBase + 32;  // the set's base is the font's base + 128 set
        const bool second = first >= g_fontBase2 && first < g_fontBase2 + 256;
        const unsigned base = second ? g_fontBase2 : g_fontBase;
        const char* codes = static_cast<const char*>(lists);
        // With g_fontBase2 at 500 and a list base of 596, first is 628, which lies in 500 to 755.
        // The text gets font 2 and set (628 - 500) / 128 = 1.
        g_texts.push_back({second ? 2 : 1, int((first - base) / 128), int(g_translateX), int(g_translateY),
                           std::string(codes, codes + n)});
    }
    Real<void (*)(GLsizei, GLenum, const GLvoid*)>("glCallLists")(n, type, lists);
}
}

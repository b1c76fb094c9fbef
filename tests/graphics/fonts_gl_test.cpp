// Text drawing: which display lists are called, in which pass, where the
// glyphs land and what state is left behind.
#include "fixtures.h"
#include "tests/support/gl_window.h"
#include "tests/support/scratch_folder.h"

#include "graphics/fonts.h"
#include "graphics/textures.h"

#include <GL/gl.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace fixtures;
using testsupport::GlWindow;
using testsupport::ScratchFolder;

namespace {

// One intercepted glCallLists: the list base, bound 2D texture and blend factors in force at the
// call, plus the byte codes when the call passes GL_BYTE (left empty for any other type).
struct CallListsRecord {
    GLint listBase;
    GLint texture;
    GLint blendSrc, blendDst;
    std::vector<signed char> codes;
};
// Global because the intercepting glCallLists is a plain C function with no test object to write
// to; SetUp and the tests clear it before the calls they check.
std::vector<CallListsRecord> g_calls;

}  // namespace

// Every glCallLists of the program comes through here first and is recorded
// with the state it runs under, then passed on to GL.
extern "C" void glCallLists(GLsizei n, GLenum type, const GLvoid* lists) {
    using Fn = void (*)(GLsizei, GLenum, const GLvoid*);
    // Looked up once; RTLD_NEXT skips this definition and finds the next glCallLists in load
    // order, so forwarding does not recurse into this function.
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "glCallLists"));
    CallListsRecord r{};
    // State is read before the real call, so each record shows what the lists actually ran under.
    glGetIntegerv(GL_LIST_BASE, &r.listBase);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &r.texture);
    glGetIntegerv(GL_BLEND_SRC, &r.blendSrc);
    glGetIntegerv(GL_BLEND_DST, &r.blendDst);
    if (type == GL_BYTE) {
        const signed char* codes = static_cast<const signed char*>(lists);
        r.codes.assign(codes, codes + n);
    }
    g_calls.push_back(r);
    // Forwarding after recording keeps drawing real, so feedback mode and pixel reads still see
    // the text.
    real(n, type, lists);
}

namespace {

// Each test gets a scratch folder and a GL window; SetUp loads the four font textures, builds both
// fonts and only then clears g_calls so the calls made while building are not counted.
class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok());
        ScratchFolder::MakeDirs("base/textures");
        WriteFile("base/textures/tex98.bmp", Bmp24(4, 4));
        WriteFile("base/textures/tex41.bmp", Bmp24(4, 4));
        WriteFile("base/textures/tex00.bmp", BmpSolid(16, 16, {64, 64, 64}));     // glyphs
        WriteFile("base/textures/tex40.bmp", BmpSolid(16, 16, {128, 128, 128}));  // mask
        ASSERT_TRUE(LoadFontTextures());
        BuildFont();
        BuildFont2();
        glEnable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        // Cleared last so that only the test's own text calls are recorded.
        g_calls.clear();
    }
    void TearDown() override {
        DeleteFont();
        DeleteFont2();
    }
    ScratchFolder folder;
    GlWindow gl;
};

// The left x of every polygon drawn, and the overall x and y extent, from
// GL's feedback mode (window coordinates equal the 800 x 600 text space here).
struct Extent {
    std::set<int> lefts;
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
};
// In GL_2D feedback a polygon is its token, a vertex count n, then n x,y pairs; a pass-through
// token carries one value. If the buffer overflows, glRenderMode returns a negative count and the
// loop does not run, leaving the empty extent.
template <typename Draw>
Extent Feedback(Draw draw) {
    std::vector<GLfloat> buffer(1 << 16);
    glFeedbackBuffer(GLsizei(buffer.size()), GL_2D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint used = glRenderMode(GL_RENDER);
    Extent e;
    for (GLint i = 0; i < used;) {
        const GLint token = GLint(buffer[i++]);
        if (token == GL_POLYGON_TOKEN) {
            const int n = int(buffer[i++]);
            float left = 1e9f;
            for (int k = 0; k < n; ++k, i += 2) {
                const float x = buffer[i], y = buffer[i + 1];
                left = std::min(left, x);
                e.minX = std::min(e.minX, x);
                e.maxX = std::max(e.maxX, x);
                e.minY = std::min(e.minY, y);
                e.maxY = std::max(e.maxY, y);
            }
            // Rounded to the nearest pixel, so a left edge of 109.6 counts as 110.
            e.lefts.insert(int(left + 0.5f));
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            i += 1;
        } else {
            // Other tokens have lengths this parser does not handle, so reading stops here.
            ADD_FAILURE() << "unexpected feedback token " << token;
            break;
        }
    }
    return e;
}

}  // namespace

// For font one at x 100, the lefts are 100 and 110, x runs to 100 + 10 + 16 = 126 and y spans 200
// to 216. 'A' is code 65, so set one's list base lies 96 past the font base (65 + 96 = 161).
TEST_F(FontTest, AbInSetOneCallsLists161And162AndAdvancesByTheFontsStep) {
    const struct {
        void (*print)(int, int, int, const char*, ...);
        unsigned* base;
        int advance;
        int size;
    } fonts[] = {{PrintText, &g_fontBase, 10, 16}, {PrintText2, &g_fontBase2, 18, 24}};
    for (const auto& font : fonts) {
        g_calls.clear();
        const Extent e = Feedback([&] { font.print(100, 200, 1, "AB"); });
        ASSERT_EQ(g_calls.size(), 2u);  // mask pass, glyph pass
        for (const CallListsRecord& call : g_calls) {
            ASSERT_EQ(call.codes.size(), 2u);
            EXPECT_EQ(unsigned(call.listBase + call.codes[0]), *font.base + 161);
            EXPECT_EQ(unsigned(call.listBase + call.codes[1]), *font.base + 162);
        }
        EXPECT_EQ(e.lefts, (std::set<int>{100, 100 + font.advance}));
        EXPECT_FLOAT_EQ(e.minX, 100);
        EXPECT_FLOAT_EQ(e.maxX, 100 + font.advance + font.size);
        EXPECT_FLOAT_EQ(e.minY, 200);
        EXPECT_FLOAT_EQ(e.maxY, 200 + font.size);
    }
}

// Four prints of two calls each, so calls 0, 2, 4 and 6 are the first pass of sets 1, 2, 7 and 0.
// The space (32) maps to g_fontBase, which puts set zero's list base 32 below it.
TEST_F(FontTest, SetTwoAndAboveActAsSetOneAndSetZeroStartsAtGlyphZero) {
    PrintText(0, 0, 1, "A");
    PrintText(0, 0, 2, "A");
    PrintText(0, 0, 7, "A");
    PrintText(0, 0, 0, " ");
    ASSERT_EQ(g_calls.size(), 8u);
    EXPECT_EQ(g_calls[2].listBase, g_calls[0].listBase);
    EXPECT_EQ(g_calls[4].listBase, g_calls[0].listBase);
    EXPECT_EQ(unsigned(g_calls[6].listBase + ' '), g_fontBase);  // space is glyph 0 in set 0
}

// The first pass multiplies the screen by the mask texture, and the second adds the glyph texture
// on top.
TEST_F(FontTest, MaskPassDarkensBeforeTheGlyphPassAdds) {
    PrintText(300, 300, 1, "MM");
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(unsigned(g_calls[0].texture), g_screenTextures[3]);
    EXPECT_EQ(g_calls[0].blendSrc, GL_DST_COLOR);
    EXPECT_EQ(g_calls[0].blendDst, GL_ZERO);
    EXPECT_EQ(unsigned(g_calls[1].texture), g_screenTextures[2]);
    EXPECT_EQ(g_calls[1].blendSrc, GL_ONE);
    EXPECT_EQ(g_calls[1].blendDst, GL_ONE);

    // On grey 128: mask 128 then glyph 64 gives 128 * 0.5 + 64 = 128; the
    // other order would give (128 + 64) * 0.5 = 96.
    glClearColor(128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    PrintText(300, 300, 1, "MM");
    // Inside the first 'M', which starts at 300,300 and is 16 pixels high.
    const testsupport::Pixel p = testsupport::ReadPixel(308, 308);
    EXPECT_NEAR(p.r, 128, 2);
    EXPECT_NEAR(testsupport::ReadPixel(600, 500).r, 128, 1);  // untouched background
}

// A 300-character string is drawn as only 255 codes, and a null format gives no list calls from
// either font.
TEST_F(FontTest, LongTextIsCutAtTheBufferAndNullFormatDrawsNothing) {
    const std::string text(300, 'x');
    PrintText(0, 0, 1, "%s", text.c_str());
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].codes.size(), 255u);
    g_calls.clear();
    PrintText(0, 0, 1, nullptr);
    PrintText2(0, 0, 1, nullptr);
    EXPECT_TRUE(g_calls.empty());
}

// The state is set to the opposite of what printing leaves, so each check shows a change or a
// restore made by PrintText2.
TEST_F(FontTest, TextLeavesDepthTestOnBlendingOffWhiteAndTheModelviewMatrix) {
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glColor4f(0.2f, 0.3f, 0.4f, 0.5f);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glTranslatef(1, 2, 3);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(4, 5, 6);
    PrintText2(10, 10, 1, "Score %d", 42);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 1);
    EXPECT_FLOAT_EQ(colour[3], 1);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_FLOAT_EQ(m[12], 4);  // both matrices are put back
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    EXPECT_FLOAT_EQ(m[13], 2);
    ASSERT_EQ(g_calls.size(), 2u);
    // The recorded codes are the formatted text, not the raw format string.
    EXPECT_EQ(std::string(g_calls[0].codes.begin(), g_calls[0].codes.end()), "Score 42");
}

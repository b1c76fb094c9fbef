// The menus' titles and option values, read back from the drawn frame. The
// glyph picture is made so that every glyph cell is one flat colour that
// names the cell, so the characters on screen can be read from the pixels:
// what the player sees, whole and inside the screen.
#include "tests/graphics/fixtures.h"
#include "tests/support/gl_window.h"
#include "tests/support/scratch_folder.h"

#include "game/screen_state.h"
#include "game/settings.h"
#include "graphics/fonts.h"
#include "graphics/textures.h"
#include "shell/frame.h"
#include "shell/menus.h"
#include "shell/window_proc.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace fixtures;

namespace {

// Glyph cell (column c, row r from the top) is coloured (16 c + 8, 16 r + 8, 40).
Bytes GlyphCodedPicture() {
    Bytes b = Bmp24(256, 256);
    const int stride = 256 * 3;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const int column = x / 16, row = (255 - y) / 16;  // BMP rows run bottom-up
            unsigned char* p = &b[54 + y * stride + x * 3];
            p[0] = 40;
            p[1] = uint8_t(16 * row + 8);
            p[2] = uint8_t(16 * column + 8);
        }
    return b;
}

// Every cell has the same blue, so a pixel of one glyph (even where its
// edge blends with the next cell) has that blue, and the background, a bar or
// two glyphs overlapping have another.
bool InOneGlyph(const testsupport::Pixel& p) { return p.b >= 37 && p.b <= 43; }

// The glyph a pixel inside a cell shows, or -1 when it shows none.
int GlyphAt(int x, int y) {
    const testsupport::Pixel p = testsupport::ReadPixel(x, y);
    if (!InOneGlyph(p) || p.r % 16 < 5 || p.r % 16 > 11 || p.g % 16 < 5 || p.g % 16 > 11) return -1;
    return p.r / 16 + 16 * (p.g / 16);
}

struct Text {
    int x;
    std::string text;
    bool operator==(const Text& o) const { return x == o.x && text == o.text; }
};
std::ostream& operator<<(std::ostream& os, const Text& t) { return os << t.x << ":\"" << t.text << "\""; }

// The Latin texts (glyph set 1) of one font standing on the base line y, left
// to right: each glyph is read where no neighbour overlaps it, a text ends
// where no glyph follows.
std::vector<Text> ReadLine(int y, int font) {
    const int size = font == 1 ? 16 : 24, advance = font == 1 ? 10 : 18;
    const int row = y + size - 4;  // above the other font's glyphs on the same line
    std::vector<Text> texts;
    for (int x = 0; x < 800; ++x) {
        if (!InOneGlyph(testsupport::ReadPixel(x, row))) continue;
        Text t{x, ""};
        for (int g; x + size / 2 < 800 && (g = GlyphAt(x + size / 2, row)) >= 0; x += advance) t.text += char(g - 96);
        texts.push_back(t);
        x += size - advance;
    }
    return texts;
}

class MenuText : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok());
        ScratchFolder::MakeDirs("base/textures");
        ASSERT_TRUE(WriteFile("base/textures/tex98.bmp", BmpSolid(4, 4, {255, 0, 0})));
        ASSERT_TRUE(WriteFile("base/textures/tex41.bmp", BmpSolid(4, 4, {0, 255, 0})));
        ASSERT_TRUE(WriteFile("base/textures/tex00.bmp", GlyphCodedPicture()));
        ASSERT_TRUE(WriteFile("base/textures/tex40.bmp", BmpSolid(4, 4, {0, 0, 0})));  // the mask blacks out
        ASSERT_TRUE(LoadFontTextures());
        BuildFont();
        BuildFont2();
        g_loading = false;
        g_windowWidth = 800;
        g_windowHeight = 600;
        g_resolutionIndex = 1;
        for (float& x : g_menuSlideX) x = 0;  // every item at rest
        for (bool& h : g_menuItemHover) h = false;
        // The pointer out of the way in the lower right corner.
        PlatSetCursorPos(790, 590);
        PlatMessage message;
        for (int i = 0; i < 50 && PlatPeekMessage(&message); ++i) {
        }
    }
    void TearDown() override {
        DeleteFont();
        DeleteFont2();
        g_gameScreen = ScreenMainMenu;
    }
    static void DrawScreen(int screen) {
        g_gameScreen = screen;
        ASSERT_TRUE(RenderFrame());
    }
    using ScratchFolder = testsupport::ScratchFolder;
    ScratchFolder folder;
    testsupport::GlWindow gl;
};

}  // namespace

TEST_F(MenuText, EveryTitleReadsWholeWithinTheScreen) {
    const struct {
        int screen;
        int y;
        Text title;
    } cases[] = {
        // The question is too long for its place at x 400: it stands further left.
        {ScreenQuitConfirm, 300, {306, "Do you really want to quit?"}},
        {ScreenCareer, 300, {400, "Career"}},
        {ScreenGarage, 550, {410, "Career"}},
        {ScreenPause, 300, {400, "  Pause"}},
        {ScreenOptions, 470, {450, "Options"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.text);
        DrawScreen(c.screen);
        const std::vector<Text> line = ReadLine(c.y, 2);
        ASSERT_EQ(line.size(), 1u);
        EXPECT_EQ(line[0], c.title);
        EXPECT_LE(line[0].x + 18 * int(line[0].text.size()) + 6, 800) << "the last letter ends inside the screen";
    }
    // The main menu has no title.
    DrawScreen(ScreenMainMenu);
    EXPECT_TRUE(ReadLine(300, 2).empty());
}

TEST_F(MenuText, TheOptionsScreenShowsEachSettingsValue) {
    const struct {
        int resolution, colourBits, depthBits;
        bool sound, music;
        const char* values[5];  // display, colour, depth, sound, music; "" for none
    } cases[] = {
        {1, 16, 16, true, false, {"640x480", "16 bit", "16 bit", "Yes", "No"}},
        {2, 32, 24, false, true, {"800x600", "32 bit", "24 bit", "No", "Yes"}},
        {3, 32, 16, true, true, {"1024x768", "32 bit", "16 bit", "Yes", "Yes"}},
        // Values the options cannot choose show nothing.
        {4, 24, 32, false, false, {"", "", "", "No", "No"}},
    };
    const struct {
        int y;
        const char* label;
    } rows[] = {
        {350, "Display resolution"}, {300, "Color depth"}, {250, "Depth buffer"}, {150, "Sound"}, {100, "Music"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values[0]);
        g_optionsResolution = c.resolution;
        g_colorBits = c.colourBits;
        g_depthBits = c.depthBits;
        g_soundOn = c.sound;
        g_musicOn = c.music;
        DrawScreen(ScreenOptions);
        for (int r = 0; r < 5; ++r) {
            std::vector<Text> want = {{380, rows[r].label}};
            const std::string value = c.values[r];
            if (!value.empty()) want.push_back({value == "1024x768" ? 620 : r == 0 ? 605 : 610, value});
            std::vector<Text> seen;
            for (const Text& t : ReadLine(rows[r].y, 1))
                if (t.x >= 380) seen.push_back(t);  // right of the items
            EXPECT_EQ(seen, want) << rows[r].label;
        }
    }
    g_soundOn = g_musicOn = false;
    g_colorBits = 32;
    g_depthBits = 24;
}

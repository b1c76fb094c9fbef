// The two bitmap fonts (256 display lists each) and the printf-style text
// functions that draw with them in an 800 x 600 view, y upward.
#pragma once

extern unsigned g_fontBase;   // first of the 256 lists of font 1 (16-unit glyphs, advance 10)
extern unsigned g_fontBase2;  // first of the 256 lists of font 2 (24-unit glyphs, advance 18)

// Builds font 1 into g_fontBase from the glyph picture g_screenTextures[2].
void BuildFont();
// Builds font 2 into g_fontBase2.
void BuildFont2();
// Deletes the lists of font 1 / font 2.
void DeleteFont();
void DeleteFont2();
// Prints formatted text with font 1 (PrintText) or font 2 (PrintText2) with
// its base line's left end at (x, y); set 0 or 1 (above 1 acts as 1). Text
// longer than 255 characters is cut. Leaves depth test on, blending off,
// colour white and the modelview matrix selected.
void PrintText(int x, int y, int set, const char* format, ...) __attribute__((format(printf, 4, 5)));
void PrintText2(int x, int y, int set, const char* format, ...) __attribute__((format(printf, 4, 5)));

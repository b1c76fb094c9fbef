// Texture tables and the BMP and TGA loaders that fill them. Every function
// here must run while the window's GL context is current.
#pragma once

#include "platform/bmp.h"

#include <cstdio>

// A TGA sprite loaded and uploaded by LoadTgaTexture.
struct TgaTexture {
    unsigned char* pixels = nullptr;  // RGB or RGBA bytes, owned, kept after the upload
    unsigned bitsPerPixel = 0;        // 24 or 32
    unsigned width = 0;               // > 0 once loaded
    unsigned height = 0;              // > 0 once loaded
    unsigned textureId = 0;           // GL texture name (0: none)
};

// A TGA picture read into memory by LoadTga (no upload).
struct TgaImage {
    unsigned char* pixels = nullptr;  // RGB or RGBA bytes, owned (new[])
    unsigned bitsPerPixel = 0;        // 24 or 32
    unsigned width = 0;
    unsigned height = 0;
    unsigned textureId = 0;  // GL texture name, set by whoever uploads it
    unsigned format = 0;     // GL_RGB (24 bits) or GL_RGBA (32 bits)
};

constexpr int kNumberedTextureCount = 101;
constexpr int kTgaSpriteCount = 13;

extern unsigned g_textures[kNumberedTextureCount];  // base/textures/tex00.bmp .. tex100.bmp
extern unsigned g_screenTextures[4];                // splash, loading picture, font glyphs, font mask
extern TgaTexture g_tgaTextures[kTgaSpriteCount];   // the sprites loaded by InitGraphics
extern unsigned g_cubeMapTexture;                   // sky cube map, bound by nothing
extern const char g_skyFaceFiles[6][20];            // the six sky faces, +X, -X, +Y, -Y, +Z, -Z

// Reads a BMP file; null for a null name or a file that does not open (silently).
AuxImage* LoadBmp(const char* fileName);
// Releases a picture from LoadBmp (null allowed).
void FreeBmp(AuxImage* image);
// A mipmapped RGB texture from a BMP file; 0 when the picture does not load.
unsigned CreateBmpTexture(const char* fileName);
// Fills g_textures from the 101 numbered files; all or nothing.
bool LoadNumberedTextures();
// Fills g_screenTextures from tex98, tex41, tex00 and tex40; all or nothing.
bool LoadFontTextures();
// A new cube-map texture, bound, with the cube-map target enabled: repeat
// wrapping in S, T and R, linear magnification and the given minification.
unsigned CreateCubeMapTexture(int minFilter);
// Makes g_cubeMapTexture from the six sky faces; false when a face is missing.
bool LoadSkyCubeMap();
// Reads an uncompressed TGA and uploads it mipmapped; false silently on failure.
bool LoadTgaTexture(TgaTexture* texture, const char* fileName);
// Reads an uncompressed or run-length TGA into memory; a box on each failure.
bool LoadTga(TgaImage* image, const char* fileName);
// The two bodies of LoadTga; the file stands just after its 12-byte header.
bool LoadUncompressedTga(TgaImage* image, FILE* file);
bool LoadRleTga(TgaImage* image, FILE* file);

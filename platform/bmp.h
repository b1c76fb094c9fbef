// Reading BMP pictures into packed 24-bit RGB rows, bottom row first.
#pragma once

// A decoded picture: width x height pixels of 3 bytes (R, G, B), rows packed
// without padding, the first row being the bottom row of the picture.
struct AuxImage {
    int width = 0;                  // pixels per row, > 0
    int height = 0;                 // rows, > 0
    unsigned char* data = nullptr;  // width * height * 3 bytes, owned (new[])
};

// Reads an uncompressed 24-bit or 8-bit palettised BMP file (bottom-up or
// top-down). On any failure shows a box captioned "Error" and returns null.
AuxImage* PlatLoadBmpImage(const char* fileName);
// Decodes a BMP held in memory; null (and no box) when it is not a picture
// this reader takes.
AuxImage* PlatDecodeBmp(const unsigned char* bytes, unsigned long long size);
// Releases a picture returned by the two functions above (null is allowed).
void PlatFreeImage(AuxImage* image);

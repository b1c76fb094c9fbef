// Readers for the generated files, written from the formats' definitions so
// that the tests check the bytes rather than the writer's own view of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/basegen/run_folder.h"

namespace art_test {

using namespace basegen_test;

// Reads little-endian integers byte by byte, whatever the host's order. Callers check the length
// first: ReadBmp needs 54 bytes, ReadWav 44.
inline uint32_t U16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }
inline uint32_t U32(const std::vector<uint8_t>& b, size_t at) { return U16(b, at) | (U16(b, at + 2) << 16); }

// True for 8, 16, …, 512. For example 256 & 255 = 0 passes, 48 & 47 = 32 fails, and 1024 is out of
// range. The lower bound also keeps 0 out.
inline bool PowerOfTwo(uint32_t v) { return v >= 8 && v <= 512 && (v & (v - 1)) == 0; }

// A 24-bit bottom-up BMP, decoded to rows from the TOP of the picture.
struct Bmp {
    bool ok = false;
    std::string error;
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes per pixel, first row = top row
    // Returns one channel as 0 to 1, channel 0 being red after ReadBmp's reorder.
    float At(int x, int y, int channel) const {
        return rgb[(static_cast<size_t>(y) * width + x) * 3 + channel] / 255.0f;
    }
    // Plain mean of the three channels, with no perceptual weights.
    float Lum(int x, int y) const { return (At(x, y, 0) + At(x, y, 1) + At(x, y, 2)) / 3.0f; }
};

inline Bmp ReadBmp(const fs::path& p) {
    Bmp bmp;
    std::vector<uint8_t> b = ReadAll(p);
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') {
        bmp.error = "not a BMP";
        return bmp;
    }
    // Header offsets: 10 is the start of the pixel data, 14 the info header size, 18 and 22 the
    // width and height read as signed.
    uint32_t offset = U32(b, 10), infoSize = U32(b, 14);
    int32_t w = static_cast<int32_t>(U32(b, 18)), h = static_cast<int32_t>(U32(b, 22));
    // Requires a 40-byte info header, one plane, 24 bits per pixel and compression 0.
    if (infoSize != 40 || U16(b, 26) != 1 || U16(b, 28) != 24 || U32(b, 30) != 0) {
        bmp.error = "not 24-bit uncompressed";
        return bmp;
    }
    // A negative height marks a top-down file, which this reader refuses.
    if (w <= 0 || h <= 0) {
        bmp.error = "not bottom-up";
        return bmp;
    }
    // Rows are padded to 4 bytes. For example, width 5 gives 15 bytes, rounded up to 16.
    size_t rowBytes = (static_cast<size_t>(w) * 3 + 3) & ~static_cast<size_t>(3);
    // Both the size stored at offset 2 and the end of the last row must equal the real file size,
    // so no trailing bytes are allowed.
    if (U32(b, 2) != b.size() || offset + rowBytes * h != b.size()) {
        bmp.error = "sizes do not add up";
        return bmp;
    }
    bmp.width = w;
    bmp.height = h;
    bmp.rgb.resize(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        // Row y from the top is stored h-1-y rows after the pixel data start.
        const uint8_t* row = &b[offset + rowBytes * (h - 1 - y)];
        for (int x = 0; x < w; ++x) {
            // The file stores each pixel as blue, green, red, so the bytes are swapped into RGB.
            bmp.rgb[(static_cast<size_t>(y) * w + x) * 3 + 0] = row[x * 3 + 2];
            bmp.rgb[(static_cast<size_t>(y) * w + x) * 3 + 1] = row[x * 3 + 1];
            bmp.rgb[(static_cast<size_t>(y) * w + x) * 3 + 2] = row[x * 3 + 0];
        }
    }
    bmp.ok = true;
    return bmp;
}

// A 16-bit PCM WAV.
struct Wav {
    bool ok = false;
    std::string error;
    int channels = 0, rate = 0, bits = 0;
    std::vector<int16_t> samples;
};

// Accepts only the 44-byte canonical layout: RIFF header, a 16-byte fmt chunk, then the data chunk
// at offset 36.
inline Wav ReadWav(const fs::path& p) {
    Wav w;
    std::vector<uint8_t> b = ReadAll(p);
    if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 16) != "WAVEfmt ") {
        w.error = "not a RIFF WAVE file";
        return w;
    }
    // The RIFF size excludes its first 8 bytes, the fmt chunk must be 16 bytes, and format tag 1
    // means PCM.
    if (U32(b, 4) + 8 != b.size() || U32(b, 16) != 16 || U16(b, 20) != 1) {
        w.error = "not plain PCM";
        return w;
    }
    w.channels = U16(b, 22);
    w.rate = static_cast<int>(U32(b, 24));
    w.bits = U16(b, 34);
    // For example, mono 16-bit at 22050 Hz needs a byte rate of 22050 × 1 × 16 / 8 = 44100 and a
    // block size of 2.
    if (U32(b, 28) != static_cast<uint32_t>(w.rate * w.channels * w.bits / 8) ||
        U16(b, 32) != static_cast<uint32_t>(w.channels * w.bits / 8)) {
        w.error = "byte rate or block size wrong";
        return w;
    }
    // The data size plus the 44 header bytes must reach the file's end, so no other chunk may
    // follow.
    if (std::string(b.begin() + 36, b.begin() + 40) != "data" || U32(b, 40) + 44 != b.size()) {
        w.error = "data chunk size wrong";
        return w;
    }
    // Samples are read as 16-bit pairs whatever the header's bits say; an odd last byte is
    // skipped.
    for (size_t i = 44; i + 1 < b.size(); i += 2) w.samples.push_back(static_cast<int16_t>(U16(b, i)));
    w.ok = true;
    return w;
}

}  // namespace art_test

// BMP reader: file header, a BITMAPINFOHEADER-style header of 40 bytes or more,
// an optional palette and the pixel rows (each padded to 4 bytes). Every
// offset and size is checked against the bytes held before it is used.
#include "platform/bmp.h"
#include "platform/file_bytes.h"

#include "platform/platform.h"

#include <cstdint>
#include <new>
#include <string>
#include <vector>

namespace {

// Pictures larger than this are refused rather than allocated.
constexpr uint64_t kMaxPixels = 16384ull * 16384ull;
// Each side is limited on its own, and the pixel count is limited below as well; for example 65536
// x 4096 is exactly 16384 squared and passes, while 65536 x 4097 is refused.
constexpr int kMaxSide = 65536;

// Little-endian read assembled byte by byte, so host byte order and alignment do not matter; the
// caller must already have checked that four bytes are held.
uint32_t Read32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Read16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

AuxImage* PlatDecodeBmp(const unsigned char* bytes, unsigned long long size) {
    // 54 bytes is the 14-byte file header plus the smallest 40-byte info header, so every fixed
    // field read below, up to the four bytes at offset 46, lies inside the buffer.
    if (!bytes || size < 14 + 40) return nullptr;
    if (bytes[0] != 'B' || bytes[1] != 'M') return nullptr;
    const uint64_t pixelOffset = Read32(bytes + 10);
    const uint64_t headerSize = Read32(bytes + 14);
    // headerSize is 64-bit, so 14 + headerSize cannot wrap even for a header size near 2^32.
    if (headerSize < 40 || 14 + headerSize > size) return nullptr;
    const int32_t width = int32_t(Read32(bytes + 18));
    const int32_t rawHeight = int32_t(Read32(bytes + 22));
    const uint16_t planes = Read16(bytes + 26);
    const uint16_t bits = Read16(bytes + 28);
    const uint32_t compression = Read32(bytes + 30);
    const uint32_t coloursUsed = Read32(bytes + 46);
    if (planes != 1 || compression != 0) return nullptr;
    if (bits != 24 && bits != 8) return nullptr;
    // INT32_MIN is refused because its negation has no int32 value; any other negative height
    // means rows stored top-down.
    if (width <= 0 || width > kMaxSide || rawHeight == 0 || rawHeight == INT32_MIN) return nullptr;
    const bool topDown = rawHeight < 0;
    const int64_t height = topDown ? -int64_t(rawHeight) : int64_t(rawHeight);
    // The product is taken in 64 bits, which caps the output buffer at 16384 * 16384 * 3 bytes.
    if (height > kMaxSide || uint64_t(width) * uint64_t(height) > kMaxPixels) return nullptr;

    // Palette (8-bit only): 4 bytes B, G, R, unused per entry, right after the header.
    const unsigned char* palette = nullptr;
    uint64_t paletteCount = 0;
    if (bits == 8) {
        // A count of 0 means a full 256-entry palette; more than 256 entries is refused, since an
        // 8-bit index cannot reach them.
        paletteCount = coloursUsed == 0 ? 256 : coloursUsed;
        if (paletteCount > 256) return nullptr;
        const uint64_t paletteStart = 14 + headerSize;
        if (paletteStart + paletteCount * 4 > size) return nullptr;
        palette = bytes + paletteStart;
    }

    // Bits per row are rounded up to a multiple of 32 and turned into bytes: width 5 at 24 bits
    // gives (120 + 31) / 32 * 4 = 16 bytes, 15 of pixels and 1 of padding.
    const uint64_t stride = (uint64_t(width) * bits + 31) / 32 * 4;
    // pixelOffset is checked first so size - pixelOffset cannot wrap, and the rows are compared
    // with that remainder rather than added to the offset.
    if (pixelOffset > size || stride * uint64_t(height) > size - pixelOffset) return nullptr;

    AuxImage* image = new (std::nothrow) AuxImage;
    if (!image) return nullptr;
    const uint64_t outBytes = uint64_t(width) * uint64_t(height) * 3;
    image->data = new (std::nothrow) unsigned char[outBytes];
    // The record is freed when the pixel buffer cannot be had, so a failed decode leaks nothing.
    if (!image->data) {
        delete image;
        return nullptr;
    }
    image->width = width;
    image->height = int(height);

    for (int64_t row = 0; row < height; ++row) {
        // Output row 0 is the bottom row; a top-down file stores it last.
        const int64_t fileRow = topDown ? height - 1 - row : row;
        // Source rows step by the padded stride, while destination rows are packed at width * 3
        // bytes.
        const unsigned char* src = bytes + pixelOffset + uint64_t(fileRow) * stride;
        unsigned char* dst = image->data + uint64_t(row) * uint64_t(width) * 3;
        for (int32_t x = 0; x < width; ++x, dst += 3) {
            if (bits == 24) {
                // The file stores each pixel as B, G, R; the output takes R, G, B.
                dst[0] = src[x * 3 + 2];
                dst[1] = src[x * 3 + 1];
                dst[2] = src[x * 3 + 0];
            } else {
                const unsigned index = src[x];
                if (index < paletteCount) {
                    dst[0] = palette[index * 4 + 2];
                    dst[1] = palette[index * 4 + 1];
                    dst[2] = palette[index * 4 + 0];
                } else {
                    dst[0] = dst[1] = dst[2] = 0;  // index beyond a short palette: black
                }
            }
        }
    }
    return image;
}

AuxImage* PlatLoadBmpImage(const char* fileName) {
    // A null name becomes empty, so the error text can still be built.
    const std::string name = fileName ? fileName : "";
    AuxImage* image = nullptr;
    std::vector<unsigned char> bytes;
    // A read failure and a decode failure both end in the same box.
    if (PlatReadFileBytes(name.c_str(), &bytes)) image = PlatDecodeBmp(bytes.data(), bytes.size());
    if (!image) {
        const std::string text = "Unable to read the bitmap file \"" + name + "\".";
        PlatMessageBox(nullptr, text.c_str(), "Error", PLAT_MB_OK | PLAT_MB_ICONEXCLAMATION);
    }
    return image;
}

void PlatFreeImage(AuxImage* image) {
    if (!image) return;
    delete[] image->data;
    delete image;
}

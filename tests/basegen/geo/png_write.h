// A PNG writer (8-bit RGB, stored deflate blocks) for pictures made by the
// content checks and the view tool; no compression library needed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace testgeo {

// CRC-32 with the reflected polynomial, computed bit by bit; it returns the register uninverted,
// so chunk XORs the result with 0xffffffff, and passing a previous result as c continues a running
// CRC.
inline uint32_t Crc(const uint8_t* p, size_t n, uint32_t c = 0xffffffffu) {
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is XORed in only then.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c;
}

// rgb must hold at least width * height * 3 bytes, rows top to bottom.
inline void WritePngRgb(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
    std::vector<uint8_t> raw;
    for (int y = 0; y < height; ++y) {
        // Filter type 0 before each scanline, so raw holds height * (width * 3 + 1) bytes; a 2 x 2
        // picture gives 14.
        raw.push_back(0);
        raw.insert(raw.end(), rgb.begin() + long(y) * width * 3, rgb.begin() + long(y + 1) * width * 3);
    }
    // zlib header for deflate with a 32K window; 0x7801 is a multiple of 31, as the header check
    // requires.
    std::vector<uint8_t> z = {0x78, 0x01};
    // Adler-32 of the uncompressed bytes, stored big-endian after the last block.
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block holds at most 65535 bytes: 70000 bytes become 65535 and then 4465.
    for (size_t off = 0; off < raw.size(); off += 65535) {
        size_t n = std::min<size_t>(65535, raw.size() - off);
        // Only the last block sets BFINAL; BTYPE 00 (stored) leaves the rest of the byte zero.
        z.push_back(off + n == raw.size() ? 1 : 0);
        z.push_back(uint8_t(n));
        z.push_back(uint8_t(n >> 8));
        z.push_back(uint8_t(~n));
        z.push_back(uint8_t((~n) >> 8));
        z.insert(z.end(), raw.begin() + long(off), raw.begin() + long(off + n));
    }
    uint32_t ad = (b << 16) | a;
    for (int i = 3; i >= 0; --i) z.push_back(uint8_t(ad >> (8 * i)));
    std::ofstream f(path, std::ios::binary);
    auto be = [&](uint32_t v) {
        uint8_t c[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
        f.write(reinterpret_cast<char*>(c), 4);
    };
    auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        be(uint32_t(data.size()));
        std::vector<uint8_t> td(type, type + 4);
        td.insert(td.end(), data.begin(), data.end());
        f.write(reinterpret_cast<const char*>(td.data()), long(td.size()));
        // The chunk CRC covers the type and the data but not the length.
        be(Crc(td.data(), td.size()) ^ 0xffffffffu);
    };
    const uint8_t sig[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    f.write(reinterpret_cast<const char*>(sig), 8);
    // Width and height big-endian, then bit depth 8, colour type 2 (RGB), and compression, filter
    // and interlace all 0.
    std::vector<uint8_t> hdr = {uint8_t(width >> 24),
                                uint8_t(width >> 16),
                                uint8_t(width >> 8),
                                uint8_t(width),
                                uint8_t(height >> 24),
                                uint8_t(height >> 16),
                                uint8_t(height >> 8),
                                uint8_t(height),
                                8,
                                2,
                                0,
                                0,
                                0};
    chunk("IHDR", hdr);
    chunk("IDAT", z);
    chunk("IEND", {});
}

}  // namespace testgeo

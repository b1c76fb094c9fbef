// Byte output shared by every content writer: little-endian appenders for
// the binary formats (BMP, TGA, WAV, MilkShape 3D, the .inf and .ai files)
// and the one file writer.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace basegen {

// Appends the low 16 bits of v, low byte first.
inline void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v & 255));
    b.push_back(uint8_t((v >> 8) & 255));
}
// Appends v as four bytes, low byte first (signed values as their two's complement).
inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// Appends the IEEE-754 bits of f, low byte first.
inline void PutF32(std::vector<uint8_t>& b, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    Put32(b, u);
}

// Writes `bytes` to `path`, creating the parent folders; false on failure.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace basegen

// The WAV chunk walk made before freealut reads a file.
#include "audio/file_checks.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>

namespace {

// Assembles the four bytes at p as a little-endian value, so the bytes 10 00 00 00 give 16; only
// the top byte is widened to uint32_t before its shift of 24, so that shift runs in unsigned
// arithmetic.
uint32_t Le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// Copies the n bytes at offset into out; false when they are not all there.
using ReadAtFn = std::function<bool(uint64_t offset, unsigned char* out, size_t n)>;

// Needs a 12-byte header with "RIFF" at 0 and "WAVE" at 8, then steps over 8-byte chunk headers
// (four id bytes, then a little-endian length) from offset 12 until it meets "data"; it returns
// true only if every chunk up to and including that one fits in size, and writes a reason into why
// (when given) only on refusal.
bool WalkChunks(const ReadAtFn& readAt, uint64_t size, std::string* why) {
    const auto refuse = [&](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    unsigned char header[12];
    if (!readAt(0, header, 12) || std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0) {
        return refuse("it is not a RIFF WAVE file");
    }
    for (uint64_t at = 12;;) {
        // Every step leaves at no greater than size, so size - at cannot wrap; fewer than 8 bytes
        // left means the walk ran off the end without a data chunk.
        if (size - at < 8 || !readAt(at, header, 8)) return refuse("it has no data chunk");
        const uint64_t length = Le32(header + 4);
        at += 8;
        // With size 100 and a chunk whose length 90 sits after a header ending at 20, 80 bytes
        // remain, so the walk refuses with its id, 90 and 80 in the reason.
        if (length > size - at) {
            return refuse("its \"" + std::string(reinterpret_cast<const char*>(header), 4) + "\" chunk declares " +
                          std::to_string(length) + " bytes where " + std::to_string(size - at) + " remain");
        }
        if (std::memcmp(header, "data", 4) == 0) return true;
        at += length;
        // A chunk of length 3 ending at 23 moves on to 24; the at < size test keeps at from
        // passing size.
        if ((length & 1) != 0 && at < size) ++at;  // the pad byte after a chunk of odd length
    }
}

}  // namespace

bool CheckWavChunks(const unsigned char* bytes, size_t size, std::string* why) {
    return WalkChunks(
        [&](uint64_t offset, unsigned char* out, size_t n) {
            // Testing offset first and then comparing n with size - offset avoids the overflow
            // that offset + n could hit.
            if (offset > size || n > size - offset) return false;
            std::memcpy(out, bytes + offset, n);
            return true;
        },
        size, why);
}

bool CheckWavChunks(const char* fileName, std::string* why) {
    // Opening at the end puts the read position at the file's length, which tellg then reports as
    // its size.
    std::ifstream file(fileName, std::ios::binary | std::ios::ate);
    if (!file) {
        if (why) *why = "it cannot be opened";
        return false;
    }
    const std::streamoff size = file.tellg();
    // tellg gives -1 when it fails, and the walk is skipped then.
    return size >= 0 && WalkChunks(
                            [&](uint64_t offset, unsigned char* out, size_t n) {
                                file.seekg(std::streamoff(offset));
                                file.read(reinterpret_cast<char*>(out), std::streamsize(n));
                                // A short read near the end of the file leaves gcount below n,
                                // which WalkChunks takes as missing bytes.
                                return size_t(file.gcount()) == n;
                            },
                            uint64_t(size), why);
}

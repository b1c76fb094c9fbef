/*
 * Reads and writes flat files of 32-bit integers stored little-endian, building and splitting the
 * bytes by hand so the layout does not depend on the host's byte order. Reading stops at the first
 * incomplete integer. Writing goes through a temporary file that is flushed, synced and renamed,
 * and any failure ends in WriteFailed.
 */
#include "game/int_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

int ReadIntFile(const char* path, int* values, int count) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return 0;
    int got = 0;
    unsigned char b[4];
    // A trailing group of fewer than four bytes ends the loop and is not counted.
    while (got < count && std::fread(b, 1, 4, f) == 4) {
        uint32_t u = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        // Bytes FF FF FF FF give 0xFFFFFFFF, which the cast turns into -1.
        values[got++] = static_cast<int32_t>(u);
    }
    std::fclose(f);
    return got;
}

namespace {

// Says why a write failed: in *failure when asked for, else on stderr.
bool WriteFailed(const char* path, int err, std::string* failure) {
    const std::string line = std::string("Cannot write ") + path + ": " + std::strerror(err);
    if (failure)
        *failure = line;
    else
        std::fprintf(stderr, "%s\n", line.c_str());
    // Returns false so that callers can return its result directly.
    return false;
}

}  // namespace

bool WriteIntFile(const char* path, const int* values, int count, std::string* failure) {
    // The whole file is built in memory first; count 0 gives an empty file.
    std::vector<unsigned char> bytes(static_cast<size_t>(count) * 4);
    for (int i = 0; i < count; ++i) {
        uint32_t u = static_cast<uint32_t>(values[i]);
        for (int k = 0; k < 4; ++k) bytes[size_t(i) * 4 + k] = static_cast<unsigned char>(u >> (8 * k));
    }
    std::string temp = std::string(path) + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return WriteFailed(path, errno, failure);
    int err = 0;
    // Keeps only the first failure's errno, or EIO when errno was not set. Each step still runs
    // after a failure, so the file is always closed.
    auto step = [&err](bool fine) {
        if (!fine && err == 0) err = errno ? errno : EIO;
    };
    step(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
    step(std::fflush(f) == 0);
    // Pushes the data to the disk before the rename, so the renamed file never holds only part of
    // the data.
    step(fsync(fileno(f)) == 0);
    step(std::fclose(f) == 0);
    // The rename happens only when every earlier step succeeded; otherwise the old file stays as
    // it was.
    if (err == 0) step(std::rename(temp.c_str(), path) == 0);
    if (err == 0) return true;
    std::remove(temp.c_str());
    return WriteFailed(path, err, failure);
}

/*
 * Reads a whole file into a byte vector in 64 KiB chunks; a null name or an unopenable file gives
 * false and an empty vector.
 */
#include "platform/file_bytes.h"

#include <cstdio>

bool PlatReadFileBytes(const char* fileName, std::vector<unsigned char>* bytes) {
    bytes->clear();
    FILE* file = fileName ? std::fopen(fileName, "rb") : nullptr;
    if (!file) return false;
    unsigned char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes->insert(bytes->end(), chunk, chunk + got);
    std::fclose(file);
    return true;
}

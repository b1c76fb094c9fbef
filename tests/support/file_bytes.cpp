/*
 * Reads and writes whole files in binary mode and turns 32-bit integers into the little-endian
 * bytes of the game's files. Writing goes through one helper that makes the parent folders first
 * and reports failure from the stream's state after closing.
 */
#include "tests/support/file_bytes.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace testsupport {

// A file that cannot be opened leaves the stream failed, so the two iterators meet at once and the
// result is empty.
Bytes ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string ReadText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Folder errors are ignored here, because a folder that cannot be made makes the open fail.
// Checking bool(f) after close() catches a failed open, write or close.
static bool Write(const std::string& path, const char* data, size_t size) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code ignored;
    if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(data, std::streamsize(size));
    f.close();
    return bool(f);
}

bool WriteBytes(const std::string& path, const Bytes& bytes) {
    return Write(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

bool WriteBytes(const std::string& path, const std::string& bytes) { return Write(path, bytes.data(), bytes.size()); }

bool FileExists(const std::string& path) {
    struct stat st {};
    // A zero result from stat means that something exists at the path, whether a file or a folder.
    return stat(path.c_str(), &st) == 0;
}

Bytes IntBytes(const std::vector<int32_t>& values) {
    Bytes out;
    for (int32_t v : values) {
        // The value is cast to uint32_t before shifting so that negative values shift cleanly; for
        // example, 258 gives the bytes 02 01 00 00.
        for (int k = 0; k < 4; ++k) out.push_back(uint8_t(uint32_t(v) >> (8 * k)));
    }
    return out;
}

}  // namespace testsupport

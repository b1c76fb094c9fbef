/*
 * Writes bytes to a file after creating missing parent folders; a folder error only shows as fopen
 * failing.
 */
#include "tools/basegen/bytes.h"

#include <cstdio>
#include <filesystem>

namespace basegen {

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::path p(path);
    std::error_code ec;
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // A failed close also fails the write.
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

}  // namespace basegen

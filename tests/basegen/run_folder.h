// Scratch run folders and whole-file reads shared by the generator's checks.
#pragma once

#include "tests/support/file_bytes.h"
#include "tests/support/scratch_folder.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace basegen_test {

namespace fs = std::filesystem;

// A fresh folder under the temporary folder, removed again at the end.
struct TempRun {
    testsupport::TempFolder folder;
    fs::path dir;
    explicit TempRun(const std::string& name) : folder("basegen-" + name), dir(folder.path()) {}
    std::string Path() const { return dir.string(); }
};

inline std::vector<uint8_t> ReadAll(const fs::path& p) { return testsupport::ReadBytes(p.string()); }

// Every file under root with its bytes, keyed by the path relative to root.
inline std::map<std::string, std::vector<uint8_t>> Snapshot(const fs::path& root) {
    std::map<std::string, std::vector<uint8_t>> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) out[fs::relative(e.path(), root).string()] = ReadAll(e.path());
    return out;
}

}  // namespace basegen_test

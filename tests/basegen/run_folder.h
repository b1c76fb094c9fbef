// Scratch run folders and whole-file reads shared by the generator's checks.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace basegen_test {

namespace fs = std::filesystem;

// A fresh folder under the temporary folder, removed again at the end.
struct TempRun {
    fs::path dir;
    explicit TempRun(const std::string& name) {
        dir = fs::temp_directory_path() / ("basegen_" + name + "_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~TempRun() { fs::remove_all(dir); }
    TempRun(const TempRun&) = delete;
    TempRun& operator=(const TempRun&) = delete;
    std::string Path() const { return dir.string(); }
};

inline std::vector<uint8_t> ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Every file under root with its bytes, keyed by the path relative to root.
inline std::map<std::string, std::vector<uint8_t>> Snapshot(const fs::path& root) {
    std::map<std::string, std::vector<uint8_t>> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) out[fs::relative(e.path(), root).string()] = ReadAll(e.path());
    return out;
}

}  // namespace basegen_test

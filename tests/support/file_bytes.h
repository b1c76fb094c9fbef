// Whole files as bytes, and the little-endian integers of the game's files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

using Bytes = std::vector<uint8_t>;

// The file's bytes; empty when it cannot be read.
Bytes ReadBytes(const std::string& path);
// The file's bytes as a string; empty when it cannot be read.
std::string ReadText(const std::string& path);
// Replaces the file's bytes, making its folders first; false on failure.
bool WriteBytes(const std::string& path, const Bytes& bytes);
bool WriteBytes(const std::string& path, const std::string& bytes);
// True when something exists at the path.
bool FileExists(const std::string& path);
// 32-bit integers as the game's files store them (little-endian).
Bytes IntBytes(const std::vector<int32_t>& values);

}  // namespace testsupport

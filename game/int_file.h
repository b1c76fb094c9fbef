// Files of little-endian 32-bit integers: the settings and career files.
#pragma once

#include <string>

// Reads up to `count` integers from the start of the file into `values`;
// returns how many whole integers the file held (0 when it cannot be opened).
// Fields past the returned count are left untouched.
int ReadIntFile(const char* path, int* values, int count);
// Writes the integers, replacing the file in one step: a temporary file
// beside it is written and renamed over it, so a failed or interrupted write
// leaves the old file whole. On failure returns false with one line saying
// why ("Cannot write <path>: <reason>") in *failure, or on stderr when
// failure is null.
bool WriteIntFile(const char* path, const int* values, int count, std::string* failure = nullptr);

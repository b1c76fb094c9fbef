// Files of little-endian 32-bit integers: the settings and career files.
#pragma once

// Reads up to `count` integers from the start of the file into `values`;
// returns how many whole integers the file held (0 when it cannot be opened).
// Fields past the returned count are left untouched.
int ReadIntFile(const char* path, int* values, int count);
// Writes the integers, replacing the file in one step: a temporary file
// beside it is written and renamed over it, so a failed or interrupted write
// leaves the old file whole. On failure prints one line to stderr and
// returns false.
bool WriteIntFile(const char* path, const int* values, int count);

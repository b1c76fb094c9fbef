// Reading a whole file into memory, for the readers that decode from bytes.
#pragma once

#include <vector>

// Fills `bytes` with the whole file; false (bytes empty) when it cannot be opened.
bool PlatReadFileBytes(const char* fileName, std::vector<unsigned char>* bytes);

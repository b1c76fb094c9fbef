// WAV and Ogg Vorbis files written on the spot for the sound tests and benchmarks.
#pragma once

#include "tests/support/file_bytes.h"

#include <string>

struct WavSpec {
    int rate = 22050;
    int channels = 1;
    int bits = 16;
    int frames = 2205;
    bool fileLoops = false;  // adds a sampler chunk with one loop over the whole data
};
// Writes a WAV file of a sine tone; false on failure.
bool WriteWav(const std::string& path, const WavSpec& spec);

// Writes an Ogg Vorbis file of a sine tone (quality 0.1); false on failure.
bool WriteOgg(const std::string& path, int rate, int channels, double seconds);

// Writes raw bytes to a file; false on failure.
using testsupport::WriteBytes;

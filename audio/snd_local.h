// Internals of the sound module: the decoded-buffer cache, the OpenAL error
// check, the decoder's stream callbacks, the bounded PCM reader and the WAV
// loading shared by effects and music.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

// Bytes in each of the two buffers of a streamed sound.
constexpr int kStreamBufferBytes = 262144;
// Decoder failures in a row after which a read gives up as if the data ended.
constexpr int kMaxReadErrorsInRow = 16;

// One decoded buffer known to the cache.
struct SoundBufferEntry {
    unsigned int bufferId = 0;  // OpenAL buffer name (also the cache key)
    std::string fileName;       // the file the buffer was decoded from
    int frequency = 0;          // sample rate in hertz
    int alFormat = 0;           // OpenAL format of the samples
    bool streamed = false;      // one of a stream's two buffers: holds only a piece of
                                // the file and is never handed to a whole-file open
};

// Every buffer decoded by a music object, by buffer name. Entries live for the
// whole run (they belong to the one OpenAL device of the run).
extern std::map<unsigned int, SoundBufferEntry> g_soundBufferCache;

// The last whole-file entry (in key order) decoded from fileName, or null.
const SoundBufferEntry* FindWholeFileBuffer(const std::string& fileName);

// Reads alGetError; on an error shows "OpenAL error: <text>" in a box captioned
// "Error" and returns false.
bool CheckAlError();

// The characters after the last '.' of a name, upper-cased (the whole name
// when it has no '.').
std::string UpperExtension(const std::string& fileName);

// The decoder's callbacks over a std::ifstream (the data source).
size_t SoundStreamRead(void* buffer, size_t size, size_t count, void* stream);
int SoundStreamSeek(void* stream, int64_t offset, int whence);
long SoundStreamTell(void* stream);
int SoundStreamClose(void* stream);

// One decoder read with ov_read's contract: bytes written (> 0), 0 at the end
// of the data, negative on a failure.
using PcmReadFn = long (*)(void* decoder, char* out, int bytes);
// Fills out with up to count bytes through read. Stops at count, at the end of
// the data, or after kMaxReadErrorsInRow failures in a row. Returns the bytes
// read; *full tells whether count was reached.
int ReadPcm(PcmReadFn read, void* decoder, char* out, int count, bool* full);

// freealut's WAV loader: the sample bytes with their OpenAL format, size and
// rate (the file's own loop flag is read and ignored). Null, after a line on
// stderr, when the file cannot be read or holds no samples; free the bytes
// with FreeWavSamples.
void* LoadWavSamples(const char* fileName, int* format, int* size, int* frequency);
void FreeWavSamples(void* data, int format, int size, int frequency);
// The distances of a source that plays a WAV file, effect or music: maximum
// gain 0.8, maximum distance 8, reference distance 10.
void SetWavDistances(unsigned int source);

// True when all n values are finite.
bool AllFinite(const float* values, int n);

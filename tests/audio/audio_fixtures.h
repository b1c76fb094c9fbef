// Shared helpers of the sound tests: an OpenAL context on the null backend,
// recorded message boxes, and WAV and Ogg Vorbis files made on the spot.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <AL/alc.h>

struct RecordedBox {
    std::string text;
    std::string caption;
    unsigned int flags;
};

// Opens the default OpenAL device and a current context for each test, empties
// the decoded-buffer cache (its buffers belong to the device), records message
// boxes and gives the test a fresh temporary folder.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A path inside the test's temporary folder.
    std::string Path(const std::string& name) const;
    // The boxes shown since SetUp.
    static std::vector<RecordedBox>& Boxes();

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::string dir;
};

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
bool WriteBytes(const std::string& path, const std::string& bytes);

// Polls cond every 10 ms for up to seconds; true when it became true.
template <typename Cond>
bool WaitFor(double seconds, Cond cond);

#include <chrono>
#include <thread>
template <typename Cond>
bool WaitFor(double seconds, Cond cond) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Shared helpers of the sound tests: an OpenAL context on the null backend,
// recorded message boxes, and WAV and Ogg Vorbis files made on the spot.
#pragma once

#include "audio_files.h"
#include "tests/support/message_boxes.h"
#include "tests/support/openal_probe.h"
#include "tests/support/scratch_folder.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using RecordedBox = testsupport::Box;

// Opens the default OpenAL device and a current context for each test, empties
// the decoded-buffer cache (its buffers belong to the device), records message
// boxes and gives the test a fresh temporary folder.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A path inside the test's temporary folder.
    std::string Path(const std::string& name) const;
    // Makes the test's temporary folder the working folder until TearDown.
    void EnterFolder() {
        if (!dir.empty()) in_ = std::make_unique<testsupport::InFolder>(dir);
    }
    // The boxes shown since SetUp.
    static const std::vector<RecordedBox>& Boxes() { return testsupport::BoxRecorder::boxes(); }

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::string dir;

private:
    std::unique_ptr<testsupport::BoxRecorder> boxes_;
    std::unique_ptr<testsupport::TempFolder> folder_;
    std::unique_ptr<testsupport::InFolder> in_;
};

using testsupport::BufferInt;
using testsupport::SourceFloat;
using testsupport::SourceInt;

// Polls cond every 10 ms for up to seconds; true when it became true.
template <typename Cond>
bool WaitFor(double seconds, Cond cond) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The sound module's own OpenAL device set-up, shutdown and report, on OpenAL
// Soft's null backend (TARNVELO_NO_AUDIO_DEVICE: built for a run with no
// backend, where no device can open).
#include "audio_files.h"
#include "tests/support/message_boxes.h"
#include "tests/support/scratch_folder.h"

#include "audio/snd_local.h"
#include "audio/snd_public.h"
#include "platform/platform.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each test gets a new box recorder and scratch folder. TearDown closes OpenAL even when a test
// stopped early, so no device or context is carried into the next test.
class OpenAlSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The recorder is made before any OpenAL call, so every box shown during the test is
        // recorded.
        boxes_ = std::make_unique<testsupport::BoxRecorder>();
        folder_ = std::make_unique<testsupport::TempFolder>("openal");
        dir = folder_->path();
    }
    void TearDown() override {
        // ShutdownOpenAl runs while the recorder still exists. Its result is ignored because the
        // test may already have shut down, and a second shutdown returns false.
        ShutdownOpenAl();
        boxes_.reset();
        folder_.reset();
    }
    // "caption: text" of each box shown
    static std::vector<std::string> Boxes() { return testsupport::BoxRecorder::Shown(); }
    // Path of the scratch folder. It is valid from SetUp until TearDown resets the folder.
    std::string dir;

private:
    std::unique_ptr<testsupport::BoxRecorder> boxes_;
    std::unique_ptr<testsupport::TempFolder> folder_;
};

#ifndef TARNVELO_NO_AUDIO_DEVICE

TEST_F(OpenAlSetupTest, SetsUpAndShutsDownTwiceInOneRun) {
    const std::string jingle = dir + "/jingle.wav";
    ASSERT_TRUE(WriteWav(jingle, WavSpec{}));
    // The second round shows that shutdown resets the device, the context and the cache, so set-up
    // can run again in the same process.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(InitOpenAl());
        ASSERT_NE(g_alcDevice, nullptr);
        ASSERT_NE(g_alcContext, nullptr);
        EXPECT_EQ(alcGetCurrentContext(), g_alcContext);
        // The arrays start at -1, so a query that writes nothing fails the zero checks instead of
        // passing by chance.
        float position[3] = {-1, -1, -1}, velocity[3] = {-1, -1, -1}, orientation[6] = {};
        alGetListenerfv(AL_POSITION, position);
        alGetListenerfv(AL_VELOCITY, velocity);
        alGetListenerfv(AL_ORIENTATION, orientation);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(position[i], 0.0f);
            EXPECT_EQ(velocity[i], 0.0f);
        }
        // The first three values are the "at" vector and the last three are the "up" vector: the
        // listener looks down -Z with +Y up.
        const float lookingDownZ[6] = {0, 0, -1, 0, 1, 0};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(orientation[i], lookingDownZ[i]) << i;

        // Music decoded whole on this device: the cache holds its buffer,
        // and the second round must decode again rather than reuse a name
        // the first device deleted.
        Sound music;
        ASSERT_TRUE(music.Open(jingle, false, false));
        ASSERT_EQ(g_soundBufferCache.size(), 1u);
        const ALuint buffer = g_soundBufferCache.begin()->first;
        EXPECT_TRUE(alIsBuffer(buffer));
        music.Play();
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
        music.Release();

        // Shutdown returns true when it closed something. It also empties the buffer cache and
        // clears the current context.
        EXPECT_TRUE(ShutdownOpenAl());
        EXPECT_TRUE(g_soundBufferCache.empty());
        EXPECT_EQ(g_alcDevice, nullptr);
        EXPECT_EQ(g_alcContext, nullptr);
        EXPECT_EQ(alcGetCurrentContext(), nullptr);
    }
    EXPECT_FALSE(ShutdownOpenAl()) << "nothing is left to close";
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(OpenAlSetupTest, InfoTextListsTheDeviceThenTheLibrary) {
    ASSERT_TRUE(InitOpenAl());
    // The expected strings are read straight from OpenAL, so the test holds for whatever device
    // and library build are present.
    const auto alc = [](ALCenum what) { return std::string(alcGetString(g_alcDevice, what)); };
    const auto al = [](ALenum what) { return std::string(alGetString(what)); };
    const std::vector<std::string> want = {
        "ALC info: ",
        "DEFAULT_DEVICE_SPECIFIER: " + alc(ALC_DEFAULT_DEVICE_SPECIFIER),
        "DEVICE_SPECIFIER: " + alc(ALC_DEVICE_SPECIFIER),
        "EXTENSIONS: " + alc(ALC_EXTENSIONS),
        "",
        "AL info: ",
        "VERSION: " + al(AL_VERSION),
        "RENDERER: " + al(AL_RENDERER),
        "VENDOR: " + al(AL_VENDOR),
        "EXTENSIONS: " + al(AL_EXTENSIONS),
        "",
    };
    // getline splits at each newline. The two empty entries in want show that each section ends
    // with a blank line.
    std::istringstream text(OpenAlInfoText());
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    EXPECT_EQ(lines, want);
    // want[2] is the DEVICE_SPECIFIER line.
    EXPECT_NE(want[2].find("OpenAL Soft"), std::string::npos) << "the null backend's device is named";
}

TEST_F(OpenAlSetupTest, AlcErrorIsShownInABoxCaptionedError) {
    ASSERT_TRUE(InitOpenAl());
    EXPECT_TRUE(CheckAlcError());
    ALCint value = 0;
    alcGetIntegerv(g_alcDevice, 0x7fff, 1, &value);  // no such property: an error on the device
    EXPECT_FALSE(CheckAlcError());
    ASSERT_EQ(Boxes().size(), 1u);
    // rfind with position 0 returning 0 means the box text starts with the prefix.
    EXPECT_EQ(Boxes()[0].rfind("Error: ALC error: ", 0), 0u) << Boxes()[0];
    // The first check read the device error, so a second check finds none and shows no box.
    EXPECT_TRUE(CheckAlcError()) << "reading the error clears it";
}

#else

TEST_F(OpenAlSetupTest, WithoutADeviceSetUpFailsWithABox) {
    // With no backend, InitOpenAl fails, leaves both handles null and shows exactly one box.
    EXPECT_FALSE(InitOpenAl());
    EXPECT_EQ(g_alcDevice, nullptr);
    EXPECT_EQ(g_alcContext, nullptr);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Error: Default sound device not present"});
    EXPECT_FALSE(ShutdownOpenAl());
}

#endif

}  // namespace

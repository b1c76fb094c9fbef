/*
 * Sets up and tears down the AudioTest fixture. SetUp opens an OpenAL device and current context,
 * clears errors and the buffer cache, then adds box recording and a temporary folder. TearDown
 * undoes this.
 */
#include "audio_fixtures.h"

#include "audio/snd_local.h"
#include "platform/platform.h"

#include <AL/al.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>

void AudioTest::SetUp() {
    device = alcOpenDevice(nullptr);
    ASSERT_NE(device, nullptr) << "no OpenAL device (tests run with ALSOFT_DRIVERS=null)";
    context = alcCreateContext(device, nullptr);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(alcMakeContextCurrent(context));
    alGetError();
    g_soundBufferCache.clear();
    boxes_ = std::make_unique<testsupport::BoxRecorder>();
    folder_ = std::make_unique<testsupport::TempFolder>("audio");
    dir = folder_->path();
}

void AudioTest::TearDown() {
    boxes_.reset();
    // Emptied while the context is still current, before the context and device go.
    g_soundBufferCache.clear();
    alcMakeContextCurrent(nullptr);
    if (context) alcDestroyContext(context);
    if (device) alcCloseDevice(device);
    // Leaves the working folder before the temporary folder is removed.
    in_.reset();
    folder_.reset();
}

std::string AudioTest::Path(const std::string& name) const { return dir + "/" + name; }

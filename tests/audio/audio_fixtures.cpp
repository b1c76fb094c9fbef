#include "audio_fixtures.h"

#include "audio/snd_local.h"
#include "platform/platform.h"

#include <AL/al.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>

std::vector<RecordedBox>& AudioTest::Boxes() {
    static std::vector<RecordedBox> boxes;
    return boxes;
}

void AudioTest::SetUp() {
    device = alcOpenDevice(nullptr);
    ASSERT_NE(device, nullptr) << "no OpenAL device (tests run with ALSOFT_DRIVERS=null)";
    context = alcCreateContext(device, nullptr);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(alcMakeContextCurrent(context));
    alGetError();
    g_soundBufferCache.clear();
    Boxes().clear();
    PlatSetMessageBoxHook([](const char* text, const char* caption, uint32_t flags) {
        Boxes().push_back({text ? text : "", caption ? caption : "", flags});
        return static_cast<int>(PLAT_IDOK);
    });
    char pattern[] = "/tmp/tarnvelo-audio-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
}

void AudioTest::TearDown() {
    PlatSetMessageBoxHook(nullptr);
    g_soundBufferCache.clear();
    alcMakeContextCurrent(nullptr);
    if (context) alcDestroyContext(context);
    if (device) alcCloseDevice(device);
    if (!dir.empty()) std::filesystem::remove_all(dir);
}

std::string AudioTest::Path(const std::string& name) const { return dir + "/" + name; }


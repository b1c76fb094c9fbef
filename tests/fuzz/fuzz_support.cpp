// The harnesses' scratch files, fake platform and null audio device.
#include "fuzz_support.h"

#include "audio/snd_local.h"
#include "audio/snd_public.h"
#include "platform/fake_platform.h"
#include "platform/platform.h"

#include <AL/al.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace fuzz {

// Falls back to /tmp when TMPDIR is unset or empty, and adds the process id so that parallel
// harness processes never share files; a name of ".ogg" in process 42 gives
// /tmp/tarnvelo-fuzz-42.ogg.
std::string ScratchPath(const std::string& name) {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/tarnvelo-fuzz-" + std::to_string(getpid()) + name;
}

namespace {

// A function-local static, so the list exists before the first registration, whatever the order of
// static setup.
std::vector<std::string>& ScratchPaths() {
    static std::vector<std::string> paths;
    return paths;
}

void RemoveScratchPaths() {
    std::error_code ignored;
    for (const std::string& path : ScratchPaths()) std::filesystem::remove_all(path, ignored);
}

}  // namespace

void RemoveAtExit(const std::string& path) {
    // The list is empty only before the first registration, so the exit handler is installed once;
    // repeated paths are skipped.
    if (ScratchPaths().empty()) std::atexit(RemoveScratchPaths);
    if (std::find(ScratchPaths().begin(), ScratchPaths().end(), path) == ScratchPaths().end())
        ScratchPaths().push_back(path);
}

std::string WriteScratchFile(const uint8_t* data, size_t size, const char* extension) {
    const std::string path = ScratchPath(extension);
    RemoveAtExit(path);
    // If the file cannot be opened, the path is still returned.
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size > 0) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

void UseFakePlatform() { PlatUseFakeBackend(true); }

void OpenNullAudio() {
    static bool opened = false;
    if (opened) return;
    setenv("ALSOFT_DRIVERS", "null", 1);
    UseFakePlatform();
    // On failure the process aborts.
    opened = InitOpenAl();
    if (!opened) {
        std::fprintf(stderr, "no OpenAL device on the null backend\n");
        std::abort();
    }
}

void ForgetDecodedSounds() {
    for (const auto& [bufferId, entry] : g_soundBufferCache) {
        ALuint buffer = bufferId;
        alDeleteBuffers(1, &buffer);
    }
    g_soundBufferCache.clear();
    // Reads and so resets the error flag the deletions may have set, keeping it from showing up in
    // the next input's checks.
    alGetError();
}

}  // namespace fuzz

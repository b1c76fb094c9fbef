// The sound module's own OpenAL device set-up, shutdown and identification
// report.
#include "audio/snd_public.h"
#include "audio/snd_local.h"

#include "platform/platform.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <sstream>

ALCdevice* g_alcDevice = nullptr;
ALCcontext* g_alcContext = nullptr;

namespace {

void CloseDevice() {
    if (g_alcDevice != nullptr) alcCloseDevice(g_alcDevice);
    g_alcDevice = nullptr;
}

// alcGetString / alGetString may give null; the report shows an empty value then.
const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

bool CheckAlcError() {
    const ALCenum error = alcGetError(g_alcDevice);
    if (error == ALC_NO_ERROR) return true;
    std::string text = "ALC error: ";
    text += OrEmpty(alcGetString(g_alcDevice, error));
    PlatMessageBox(nullptr, text.c_str(), "Error", PLAT_MB_OK | PLAT_MB_ICONEXCLAMATION);
    return false;
}

bool InitOpenAl() {
    if (g_alcDevice != nullptr) ShutdownOpenAl();  // a second set-up replaces the first
    g_alcDevice = alcOpenDevice(nullptr);
    if (g_alcDevice == nullptr) {
        PlatMessageBox(nullptr, "Default sound device not present", "Error", PLAT_MB_OK | PLAT_MB_ICONEXCLAMATION);
        return false;
    }
    g_alcContext = alcCreateContext(g_alcDevice, nullptr);
    if (!CheckAlcError() || g_alcContext == nullptr) {
        if (g_alcContext != nullptr) alcDestroyContext(g_alcContext);
        g_alcContext = nullptr;
        CloseDevice();  // nothing can use a device without a context
        return false;
    }
    if (!alcMakeContextCurrent(g_alcContext)) {
        CheckAlcError();
        alcDestroyContext(g_alcContext);
        g_alcContext = nullptr;
        CloseDevice();
        return false;
    }
    alGetError();  // drop a stale error

    const ALfloat zero[3] = {0.0f, 0.0f, 0.0f};
    const ALfloat orientation[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};  // at, then up
    alListenerfv(AL_POSITION, zero);
    alListenerfv(AL_VELOCITY, zero);
    alListenerfv(AL_ORIENTATION, orientation);
    return true;
}

bool ShutdownOpenAl() {
    if (g_alcDevice == nullptr) return false;
    if (g_alcContext != nullptr) {
        alcMakeContextCurrent(g_alcContext);  // the buffer names are this context's
        for (const auto& [bufferId, entry] : g_soundBufferCache) {
            ALuint buffer = bufferId;
            alDeleteBuffers(1, &buffer);
        }
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(g_alcContext);
        g_alcContext = nullptr;
    }
    // The names belonged to this device: a later open on a new device must
    // decode afresh instead of being handed a deleted buffer.
    g_soundBufferCache.clear();
    const bool closed = alcCloseDevice(g_alcDevice) == ALC_TRUE;
    g_alcDevice = nullptr;
    return closed;
}

std::string OpenAlInfoText() {
    std::ostringstream out;
    out << "ALC info: \n";
    out << "DEFAULT_DEVICE_SPECIFIER: " << OrEmpty(alcGetString(g_alcDevice, ALC_DEFAULT_DEVICE_SPECIFIER)) << "\n";
    out << "DEVICE_SPECIFIER: " << OrEmpty(alcGetString(g_alcDevice, ALC_DEVICE_SPECIFIER)) << "\n";
    out << "EXTENSIONS: " << OrEmpty(alcGetString(g_alcDevice, ALC_EXTENSIONS)) << "\n\n";
    out << "AL info: \n";
    out << "VERSION: " << OrEmpty(alGetString(AL_VERSION)) << "\n";
    out << "RENDERER: " << OrEmpty(alGetString(AL_RENDERER)) << "\n";
    out << "VENDOR: " << OrEmpty(alGetString(AL_VENDOR)) << "\n";
    out << "EXTENSIONS: " << OrEmpty(alGetString(AL_EXTENSIONS)) << "\n\n";
    return out.str();
}

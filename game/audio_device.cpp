#include "game/audio_device.h"

#include "platform/platform.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdlib>

void OpenAudioDevice() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        // Before any window: the box (and its line on stderr) is all the
        // player sees of the game.
        PlatFailureBox(nullptr, "Tarnvelo needs an audio device to run, and no audio device could be opened.", "Error",
                       PLAT_MB_OK | PLAT_MB_ICONSTOP);
        std::exit(-1);
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    alcMakeContextCurrent(context);
    alGetError();
}

void CloseAudioDevice() {
    ALCcontext* context = alcGetCurrentContext();
    ALCdevice* device = context ? alcGetContextsDevice(context) : nullptr;
    alcMakeContextCurrent(nullptr);
    if (context) alcDestroyContext(context);
    if (device) alcCloseDevice(device);
}

/*
 * Opens the default OpenAL device with one current context, exiting when none opens; closing tears
 * down whichever context is current and its device.
 */
#include "shell/audio_device.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdio>
#include <cstdlib>

void OpenAudioDevice() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        std::fprintf(stderr, "Tarnvelo: no audio device could be opened; the game needs one to run.\n");
        std::exit(-1);
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    alcMakeContextCurrent(context);
    // Reading the error clears any flag left by set-up.
    alGetError();
}

void CloseAudioDevice() {
    ALCcontext* context = alcGetCurrentContext();
    ALCdevice* device = context ? alcGetContextsDevice(context) : nullptr;
    alcMakeContextCurrent(nullptr);
    if (context) alcDestroyContext(context);
    if (device) alcCloseDevice(device);
}

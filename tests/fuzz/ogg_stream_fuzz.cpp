// Ogg Vorbis music streamed through two buffers, over any file: opened,
// played, refilled and rewound (a seek back to the first sample).
#include "fuzz_support.h"

#include "audio/snd_public.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::OpenNullAudio();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Sound music;
    if (music.Open(fuzz::WriteScratchFile(data, size, ".ogg"), true, true)) {
        music.Play();
        music.Update();
        music.Rewind();
        music.Play();
        music.Update();
    }
    music.Release();
    fuzz::ForgetDecodedSounds();
    return 0;
}

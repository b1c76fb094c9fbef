// Ogg Vorbis music decoded whole into one buffer, over any file.
#include "fuzz_support.h"

#include "audio/snd_public.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::OpenNullAudio();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Sound music;
    if (music.Open(fuzz::WriteScratchFile(data, size, ".ogg"), false, false)) music.Play();
    music.Release();
    fuzz::ForgetDecodedSounds();
    return 0;
}

// WAV loading (the chunk check, then freealut) over any file.
#include "fuzz_support.h"

#include "audio/snd_local.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int format = 0, bytes = 0, frequency = 0;
    void* samples = LoadWavSamples(fuzz::WriteScratchFile(data, size, ".wav").c_str(), &format, &bytes, &frequency);
    if (samples) FreeWavSamples(samples, format, bytes, frequency);
    return 0;
}

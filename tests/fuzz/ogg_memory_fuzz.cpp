// The Ogg Vorbis stream player that decodes a file held in memory, over any
// file: opened, started and refilled.
#include "fuzz_support.h"

#include "audio/ogg_stream.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::OpenNullAudio();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    OggStream stream;
    try {
        stream.Open(fuzz::WriteScratchFile(data, size, ".ogg"));
        stream.Start();
        stream.Update();
    } catch (const OggStreamError&) {
        // A refused file: the stream has released everything.
    }
    return 0;
}

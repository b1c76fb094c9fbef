// The TGA reader, uncompressed (type 2) and run-length (type 10), over any
// file.
#include "fuzz_support.h"

#include "graphics/textures.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::UseFakePlatform();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TgaImage image;
    if (LoadTga(&image, fuzz::WriteScratchFile(data, size, ".tga").c_str())) delete[] image.pixels;
    return 0;
}

// The settings file reader over any file.
#include "fuzz_support.h"

#include "game/settings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::UseFakePlatform();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReadMenuSettings(fuzz::WriteScratchFile(data, size, ".inf").c_str());
    return 0;
}

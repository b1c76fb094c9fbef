// The track-object file reader (objects.dat) over any file: it reads the
// file of a track number from base/maps/ under the working folder, here a
// scratch folder of this process.
#include "fuzz_support.h"

#include "race/waypoints.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string folder = fuzz::ScratchPath("-objects");
    fuzz::RemoveAtExit(folder);
    std::filesystem::create_directories(folder + "/base/maps/1/points");
    if (chdir(folder.c_str()) != 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (FILE* f = std::fopen("base/maps/1/points/objects.dat", "wb")) {
        if (size > 0) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    LoadTrackObjects(1);
    return 0;
}

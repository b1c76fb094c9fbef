// The waypoint file reader (level.ai) over any file.
#include "fuzz_support.h"

#include "race/waypoints.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static WaypointFile file;
    ReadWaypointFile(fuzz::WriteScratchFile(data, size, ".ai").c_str(), &file);
    return 0;
}

// The MilkShape 3D model reader over any bytes.
#include "graphics/model.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Ms3dModel model;
    model.LoadFromMemory(data, size);
    return 0;
}

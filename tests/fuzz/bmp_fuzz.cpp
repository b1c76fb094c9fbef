// The BMP reader over any bytes.
#include "platform/bmp.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PlatFreeImage(PlatDecodeBmp(data, size));
    return 0;
}

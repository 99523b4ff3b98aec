// Fuzz target: the bmp reader on arbitrary bytes.
#include "tl/fuzz_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzImage(data, size, bmpType, bmpRead);
}

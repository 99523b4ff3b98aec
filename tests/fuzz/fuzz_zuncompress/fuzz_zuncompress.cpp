// The input is one compressed block of exactly that many bytes.
#include <cstdint>

#include "base/mem.h"
#include "base/pack_format.h"
#include "base/z.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    void *out = nullptr;
    uint32_t len = 0;
    if (SYS_ZUncompressEx(data, size, &out, &len) == 0) {
        // Success means exactly the declared size came out.
        if (!out || len != pkGet32(data))
            __builtin_trap();
        SYS_MemFree(&out);
    } else if (out) {
        __builtin_trap();
    }
    return 0;
}

// The input is a whole pack file: open it, then open and read every entry it lists.
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "base/file.h"
#include "base/file_backend.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *path = FuzzInputPath(data, size);
    if (SYS_FilePackOpen(path) == 0) {
        SYS_PackList_t *p = SYS_PackNewest();
        for (int i = 0; p && i < p->nr && i < 64; i++) {
            SYS_FILE_P f = SYS_FileOpen(p->entries[i].name, 0);
            if (!f)
                continue;
            char buf[4096];
            int n, total = 0;
            while ((n = SYS_FileRead(f, buf, sizeof buf)) > 0)
                total += n;
            if (n < 0 || total != SYS_FileSize(p->entries[i].name))
                __builtin_trap();
            SYS_FileClose(f);
        }
    }
    SYS_FileDone();
    return 0;
}

#include "show/core/loadfile.h"

#include "base/error.h"
#include "base/file.h"
#include "base/mem.h"

void (*LOADING_PROC)(void) = nullptr;

void *LOADFILE(const char *NAME, uint32_t *SIZE)
{
    if (SIZE)
        *SIZE = 0;
    SYS_FILE_P f = SYS_FileOpen(NAME, 0);
    if (!f)
        return nullptr;  // the file layer has told the callback
    int size = SYS_FileHandleSize(f);
    // One zero byte past the data lets text content be parsed in place.
    void *block = size > 0 ? SYS_MemGet((size_t)size + 1, NAME) : nullptr;
    int got = block ? SYS_FileRead(f, block, size) : -1;
    SYS_FileClose(f);
    if (!block || got != size) {
        // Empty or unreadable content is as fatal as a missing file.
        SYS_MemFree(&block);
        errSetLastErrorEx(size > 0 && !block ? SYS_ERR_NOMEM : SYS_ERR_READ, NAME);
        return nullptr;
    }
    if (SIZE)
        *SIZE = (uint32_t)size;
    if (LOADING_PROC)
        LOADING_PROC();
    return block;
}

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
    int size = 0;
    void *block = SYS_FileReadAll(f, &size, NAME);
    if (!block || size == 0) {
        // Empty or unreadable content is as fatal as a missing file.
        int code = block ? SYS_ERR_READ : errGetLastError();
        SYS_MemFree(&block);
        errSetLastErrorEx(code, NAME);
        return nullptr;
    }
    if (SIZE)
        *SIZE = (uint32_t)size;
    if (LOADING_PROC)
        LOADING_PROC();
    return block;
}

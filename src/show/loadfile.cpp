#include <cstdio>

#include "base/error.h"
#include "base/file.h"
#include "show/fw_base.h"
#include "show/fw_wm.h"
#include "show/loading.h"

// The show's file-error callback names the file and ends the program; without one, the same
// message ends it here.
[[noreturn]] static void file_error(int code, const char *NAME)
{
    if (code)
        errSetLastErrorEx(code, NAME);
    char text[320];
    snprintf(text, sizeof text, "File not found: %.255s.", NAME);
    MSGBOX(text);
}

void *LOADFILE(const char *NAME, int *SIZE)
{
    if (SIZE)
        *SIZE = 0;
    SYS_FILE_P f = SYS_FileOpen(NAME, 0);
    if (!f)
        file_error(0, NAME);  // the file layer has told the callback already
    int size = SYS_FileSize(NAME);
    if (size <= 0) {
        SYS_FileClose(f);
        file_error(SYS_ERR_FORMAT, NAME);
    }
    void *block = SYS_MEMGET(size_t(size) + 1, "LOADFILE");
    if (!block) {
        SYS_FileClose(f);
        file_error(SYS_ERR_NOMEM, NAME);
    }
    int got = SYS_FileRead(f, block, size);
    SYS_FileClose(f);
    // A short read would leave zeros standing in for content.
    if (got != size) {
        SYS_MEMFREE(&block);
        file_error(SYS_ERR_OPEN, NAME);
    }
    if (SIZE)
        *SIZE = size;
    LOADING();
    return block;
}

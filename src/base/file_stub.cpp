// End of the file layer: open files, mapped directories and packs are not released.
// The file layer replaces this file with its own unit.
#include "base/base.h"
#include "base/error.h"

int SYS_FileDone(void)
{
    errClear();
    return 0;
}

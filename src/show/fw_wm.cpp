#include "show/fw_wm.h"

#include "base/msgbox.h"
#include "show/fw_base.h"

void MSGBOX(const char *S)
{
    SYS_MessageBox(S, "Error!");
    LOG(S);
    // A fatal error is not a success.
    SYS_SYSEXIT(1);
}

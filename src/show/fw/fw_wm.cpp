#include "show/fw/fw_wm.h"

#include "base/msgbox.h"
#include "show/fw/fw_base.h"
#include "wm/wm_display.h"

void MSGBOX(const char *S)
{
    // A full-screen window would hide the box.
    wmLeaveFullscreen();
    SYS_MessageBox(S, "Error!");
    LOG(S);
    // A fatal error is not a success.
    SYS_SYSEXIT(1);
}

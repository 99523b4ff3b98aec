#include "show/fw/fw_wm.h"

#include "base/msgbox.h"
#include "show/fw/dlg.h"
#include "show/fw/fw_base.h"
#include "wm/wm_display.h"

static void (*msgbox_hook)(void);

void MSGBOX_SetHook(void (*HOOK)(void))
{
    msgbox_hook = HOOK;
}

void MSGBOX(const char *S)
{
    if (msgbox_hook)
        msgbox_hook();
    // A full-screen window would hide the box.
    wmLeaveFullscreen();
    LOG(S);
    // The show's own message dialog where it can be drawn; the system's box (or standard error) else.
    if (SHOWMSG(S) != 0)
        SYS_MessageBox(S, "Error!");
    // A fatal error is not a success.
    SYS_SYSEXIT(1);
}

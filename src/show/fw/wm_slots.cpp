#include "show/fw/slots.h"
#include "show/fw/fw_base.h"
#include "show/fw/fw_wm.h"
#include "wm/wm.h"

void SYSWMINIT(void)
{
    if (wmInit() != 0)
        MSGBOX("WM initialization error.");
}

// The desktop gets its mode and screen saver back on the fatal path too; GL stays loaded.
void SYSWMDONE(void)
{
    wmRestoreDesktop();
}

void FW_WmStart(void)
{
    SYS_REGISTERINITPROC("Window manager ...", SYS_WM, SYSWMINIT);
    SYS_REGISTEREXITPROC("Uninit window manager ...", SYS_WM, SYSWMDONE);
}

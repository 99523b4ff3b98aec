#include "show/fw/dlg.h"

#include "show/fw/fw_wm.h"
#include "show/fw/window.h"

#include "base/error.h"
#include "wm/wm_display.h"

#include <string>

static bool SYS_DOEXIT;

static bool is_file_error(int code)
{
    return code == SYS_ERR_NOTFOUND || code == SYS_ERR_OPEN || code == SYS_ERR_READ || code == SYS_ERR_NOBACKEND;
}

void ERRCB(int CODE, const char *TEXT)
{
    // The exit below releases files, which may fail and call back again.
    if (SYS_DOEXIT)
        return;
    SYS_DOEXIT = true;
    DESTROYWINDOW();
    wmResetVideoMode();
    std::string s = TEXT ? TEXT : "Unknown error.";
    if (is_file_error(CODE))
        s = "File not found: " + s + ".";
    MSGBOX(s.c_str());
}

void FW_DLG_START(void)
{
    errSetCallback(ERRCB);
}

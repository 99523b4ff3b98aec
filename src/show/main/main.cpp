#include "base/msgbox.h"
#include "base/switches.h"
#include "show/fw/fw_base.h"
#include "show/fw/modules.h"
#include "show/main/cmdline.h"
#include "show/main/no_display.h"
#include "show/main/startup.h"
#include "show/offline/offline.h"

int main(int argc, char **argv)
{
    // Help, version and unknown switches are settled before anything starts.
    int code = SHOW_CommandLine(argc, argv);
    if (code >= 0)
        return code;
    SHOW_KeepStartDir();
    SHOW_ModulesStart(argc, argv);
    // An offline render or the bench has no one to click a message away: errors go to standard error.
    if (SHOW_OfflineAsked() || SYS_CfgGet("bench", SYS_CFG_PRESENT))
        SYS_MessageBoxSetUnattended(true);
    SHOW_RequireDisplay();
    SYS_SYSINIT();
    SHOW_Main();
    // The normal end leaves without the shutdown table; the window manager puts the desktop back at exit.
    return 0;
}

#include "show/fw/fw_base.h"
#include "show/fw/modules.h"
#include "show/main/startup.h"
#include "show/offline/offline.h"

int main(int argc, char **argv)
{
    SHOW_KeepStartDir();
    SHOW_MODULES_START(argc, argv);
    SYS_SYSINIT();
    SHOW_MAIN();
    // The normal end leaves without the shutdown table; the window manager puts the desktop back at exit.
    return 0;
}

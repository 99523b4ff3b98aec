#include "show/fw_base.h"
#include "show/modules.h"
#include "show/show_run.h"
#ifdef ORV_SHOW_MAIN
#include "show/startup.h"
#endif

int main(int argc, char **argv)
{
    SHOW_MODULES_START(argc, argv);
    SYS_SYSINIT();
#ifdef ORV_SHOW_MAIN
    SHOW_MAIN();
#else
    SHOW_RUN();
#endif
    // The normal end leaves without the shutdown table; the window manager puts the desktop back at exit.
    return 0;
}

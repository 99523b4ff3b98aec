#include "show/fw_base.h"
#include "show/modules.h"

int main(int argc, char **argv)
{
    SHOW_MODULES_START(argc, argv);
    SYS_SYSINIT();
    // The normal end leaves without the shutdown table.
    return 0;
}

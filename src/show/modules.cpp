#include "show/modules.h"

#include "show/fw_base.h"
#include "show/slots.h"

// Each platform module registers its start-up and shutdown slots here, after the base:
// window manager, GL, GLU, image loader; then the dialogs' error callback and the texture cache.
void SHOW_MODULES_START(int argc, const char *const *argv)
{
    BASEINIT(argc, argv);
    FW_WM_START();
    FW_GL_START();
}

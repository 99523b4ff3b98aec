#include "show/fw/modules.h"

#include "show/fw/fw_base.h"
#include "show/fw/dlg.h"
#include "show/fw/slots.h"

#include "tm/txman.h"

// Each platform module registers its start-up and shutdown slots here, after the base:
// window manager, GL, GLU, image loader; then the dialogs' error callback and the texture cache.
void SHOW_ModulesStart(int argc, const char *const *argv)
{
    BASEINIT(argc, argv);
    FW_WmStart();
    FW_GlStart();
    FW_TlStart();
    FW_DlgStart();
    TXMAN_INIT();
}

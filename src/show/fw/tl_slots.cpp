#include "show/fw/fw_base.h"
#include "show/fw/slots.h"

#include "tl/tx.h"

// txInit reads the image loader's switches ("debug-tl", "disable-dxt1" ...).
void SYSTLINIT(void)
{
    txInit(nullptr);
}

void SYSTLDONE(void)
{}

void FW_TlStart(void)
{
    SYS_REGISTERINITPROC("Texture loader ...", SYS_TL, SYSTLINIT);
    SYS_REGISTEREXITPROC("Uninit texture loader ...", SYS_TL, SYSTLDONE);
}

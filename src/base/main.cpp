/*
 * Brings the base layer up and down in a fixed order. Start-up initialises threads, configuration,
 * the log and memory switches, sockets, CPU details and the timer, then logs two directories;
 * shutdown releases the modules and ends with the log and the memory manager.
 */
#include "base/base.h"

#include "base/cpu.h"
#include "base/dl.h"
#include "base/error.h"
#include "base/info.h"
#include "base/log.h"
#include "base/mem.h"
#include "base/path.h"
#include "base/switches.h"
#include "base/thread.h"
#include "base/timer.h"

int SYS_BaseInit(void *_base, int argc, const char *const *argv, SYS_CPU_t *cpu)
{
    SYS_ThreadInit();  // first: the steps below create mutexes
    // With argc 0 configuration is not read.
    if (argc)
        SYS_CfgInit(argc, argv);
    // SYS_DbgInit already allocates through SYS_StrDup; that works before SYS_MemInit because the
    // memory lock is static.
    SYS_DbgInit();
    SYS_MemInit();
    errClear();
    SYS_SocketInit();
    if (cpu) {
        SYS_CPU_t *c = SYS_GetCPU();
        if (c)
            *cpu = *c;
    }
    SYS_TimerReset();
    if (_base)
        SYS_DlAddLib(_base, "Base");
    char *home = SYS_PathGet(SYS_PATH_HOME, "");
    // Level 2 (plain) when dbg_base is set, 0 (shown only with "debug-all") otherwise.
    SYS_DBG(2 * DBG.dbg_base, "base", "HOME: '%s'\n", home ? home : "");
    SYS_MemFree(&home);
    char *sys = SYS_PathGet(SYS_PATH_PROGRAM, "");
    SYS_DBG(2 * DBG.dbg_base, "base", "SYSTEM DIR: '%s'\n", sys ? sys : "");
    SYS_MemFree(&sys);
    errClear();
    return 0;
}

int SYS_BaseDone(void)
{
    errClear();
    SYS_ThreadDone();
    SYS_RemoveDatas();
    SYS_SocketDone();
    SYS_DlDone();
    SYS_CfgDone();
    SYS_FileDone();
    // Memory goes last, so its leak report lists only blocks no module released.
    SYS_DbgDone();
    SYS_MemDone();
    return 0;
}

/*
 * Keeps the framework's start-up and shutdown procedure tables, starts the framework and describes
 * the processor on a background thread. Modules fill slots through SYS_REGISTERINITPROC and
 * SYS_REGISTEREXITPROC. SYS_SYSINIT then runs the start-up slots upward, and SYS_SYSEXIT runs the
 * shutdown slots downward before it ends the process, so a higher slot shuts down before the lower
 * slots it builds on. All state lives in one static BASE_STATE, which other code can only read
 * through BASE_Get.
 */
#include "show/fw/fw_base.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>

#include "base/base.h"
#include "base/log.h"
#include "base/path.h"

static BASE_STATE BASE;

const BASE_STATE &BASE_Get(void)
{
    return BASE;
}

static void NOTHING(void)
{}

// The processor's description measures its clock over five sleeps of 50 ms: it is made on a thread of
// its own while the window and the content start, and complete before the first frame.
struct CPU_THREAD {
    std::thread t;
    // Destroying a std::thread that is still joinable calls std::terminate, so the destructor
    // joins first. This also covers a process that ends through exit() before BASE_CpuWait ran.
    void wait()
    {
        if (t.joinable())
            t.join();
    }
    ~CPU_THREAD() { wait(); }
};
static CPU_THREAD cpu_thread;

static void describe_cpu(void)
{
    if (const SYS_CPU_t *c = SYS_GetCPU())
        BASE.CPU = *c;
}

void BASE_CpuWait(void)
{
    cpu_thread.wait();
}

void BASEINIT(int argc, const char *const *argv)
{
    SYS_BaseInit(nullptr, argc, argv, nullptr);
    cpu_thread.t = std::thread(describe_cpu);
    // Slot 0 gets an empty shutdown procedure so that SYS_SYSEXIT still lists the base in its log.
    SYS_REGISTEREXITPROC("Release base lib ...", SYS_BASE, NOTHING);
    BASE.BASEDIR = SYS_PathGet(SYS_PATH_PROGRAM, "");
    // Relative content names resolve against the program directory.
    if (BASE.BASEDIR && chdir(BASE.BASEDIR) != 0)
        SYS_DBG(3, "base", "cannot change to '%s'\n", BASE.BASEDIR);
}

static void put(SYS_TEXITLISTENTRY *list, bool *initialized, const char *NAME, int LEVEL, SYS_PROC PROC)
{
    // The first registration zeroes the whole list, so slots that were never registered read VALID
    // 0 and are skipped.
    if (!*initialized) {
        memset(list, 0, sizeof(SYS_TEXITLISTENTRY) * SYS_LISTSIZE);
        *initialized = true;
    }
    if (LEVEL < 0 || LEVEL >= SYS_LISTSIZE)
        return;
    SYS_TEXITLISTENTRY &e = list[LEVEL];
    // %.32s keeps at most 32 characters, which with the terminator fills NAME[33]. A null NAME is
    // stored as empty.
    snprintf(e.NAME, sizeof e.NAME, "%.32s", NAME ? NAME : "");
    e.PROC = PROC;
    e.VALID = -1;
}

void SYS_REGISTERINITPROC(const char *NAME, int LEVEL, SYS_PROC PROC)
{
    put(BASE.INITLIST, &BASE.INITSYSINITIALIZED, NAME, LEVEL, PROC);
}

void SYS_REGISTEREXITPROC(const char *NAME, int LEVEL, SYS_PROC PROC)
{
    put(BASE.EXITLIST, &BASE.EXITSYSINITIALIZED, NAME, LEVEL, PROC);
}

void SYS_ClearProcs(void)
{
    memset(BASE.INITLIST, 0, sizeof BASE.INITLIST);
    memset(BASE.EXITLIST, 0, sizeof BASE.EXITLIST);
    BASE.INITSYSINITIALIZED = BASE.EXITSYSINITIALIZED = false;
}

static void log_joined(const char *a, const char *b)
{
    char line[128];
    snprintf(line, sizeof line, "%s%s", a, b);
    LOG(line);
}

void SYS_SYSINIT(void)
{
    LOG("[init] --- subsystems");
    for (int i = 0; i < SYS_LISTSIZE; i++) {
        if (!BASE.INITLIST[i].VALID)
            continue;
        LOG("[init] -------------------------");
        log_joined("[init] call : ", BASE.INITLIST[i].NAME);
        if (BASE.INITLIST[i].PROC)
            BASE.INITLIST[i].PROC();
    }
    LOG("[init] --- end");
}

void SYS_SYSEXIT(int EXITNUM)
{
    LOG("[exit] --- subsystems");
    for (int i = SYS_LISTSIZE - 1; i >= 0; i--) {
        if (!BASE.EXITLIST[i].VALID)
            continue;
        log_joined("[exit] call : ", BASE.EXITLIST[i].NAME);
        if (BASE.EXITLIST[i].PROC)
            BASE.EXITLIST[i].PROC();
    }
    LOG("[exit]");
    SYS_BaseDone();
    exit(EXITNUM);
}

void LOG(const char *STR)
{
    SYS_DbgPrintf(1, "%s\n", STR ? STR : "");
}

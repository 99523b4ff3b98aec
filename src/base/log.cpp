/*
 * Keeps a debug log: each message is formatted into one shared buffer under a mutex, then appended
 * to a log file and, when asked, copied to standard output. SYS_DbgInit reads the switches into
 * DBG and dFlags, creates the lock, picks the file name, empties the old file unless appending,
 * and writes a start banner; SYS_DbgDone writes a closing line and frees the name and the lock.
 * Every print tests SYS_DBG_ON before taking the lock. The file is reopened for each message, so
 * no handle stays open between calls.
 */
#include "base/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/base.h"
#include "base/error.h"
#include "base/info.h"
#include "base/mem.h"
#include "base/switches.h"
#include "base/thread.h"
#include "base/timer.h"

SYS_DbgSwitches_t DBG;

enum { DBG_BUF = 4096 };

// Read without the lock by every print; SYS_DbgSetFlag may replace it at any time.
static std::atomic<int> dFlags;
static char *dLog;
// Shared by all threads and guarded by logLock; vsnprintf truncates longer messages to DBG_BUF - 1
// characters.
static char dTmp[DBG_BUF];
static SYS_Thread_Mutex_t logLock;

static bool has(const char *sw)
{
    return SYS_CfgGet(sw, SYS_CFG_PRESENT) == 1;
}

void SYS_DbgInit(void)
{
    errLockCreate();
    DBG.dbg_all = has("debug-all");
    DBG.dbg_file = has("debug-file");
    DBG.dbg_dl = has("debug-dl");
    DBG.dbg_z = has("debug-z");
    DBG.dbg_info = has("debug-info");
    DBG.dbg_cpu = has("debug-cpu");
    DBG.dbg_base = has("debug-base");
    DBG.dbg_xml = has("debug-xml");

    int flags = 0;
    if (has("v"))
        flags = SYS_DBG_ON;
    // "c" overrides "v": "v" alone gives 1, "c" (with or without "v") gives 3.
    if (has("c"))
        flags = SYS_DBG_ON | SYS_DBG_STDOUT;
    // The lock exists even with logging off: SYS_DbgSetFlag may switch it on later.
    if (!logLock)
        logLock = SYS_MutexCreate();
    dFlags = flags;
    // Returning here leaves dLog null, so flags switched on later reach standard output only,
    // until SYS_DbgLogFile names a file.
    if (!flags)
        return;
    if (has("debug-ts"))
        dFlags |= SYS_DBG_TIME;
    if (!dLog) {
        const char *name = SYS_CfgGetStr("debug-log");
        dLog = SYS_StrDup(name ? name : "debug.log");
    }
    // Each run starts with an empty file unless "debug-append" is given.
    if (!has("debug-append") && dLog)
        remove(dLog);
    DBG.SYS_dl_UnsupSymbols = has("debug-dlsymbols");
    DBG.SYS_dl_ShowErrors = has("debug-dlerrors");

    char now[32];
    SYS_TimeString(now, sizeof now);
    const char *app = SYS_CfgArgv(0);
    // Timestamp 0, so no time string lands before the blank separator lines.
    SYS_DbgPrintf(0, "\n\n");
    SYS_DbgPrintf(1, "--- Orvelle application framework " SYS_FRAMEWORK_VERSION "\n");
    SYS_DbgPrintf(1, "--- started : %s\n", now);
    SYS_DbgPrintf(1, "--- application : %s\n\n", app ? app : "");
    SYS_DetectSystem();
}

void SYS_DbgDone(void)
{
    errClear();
    SYS_DbgPrintf(1, "\n--- End of log.\n\n");
    // The name is freed under the lock so an emit already running on another thread finishes with
    // it first; logLock is cleared before the mutex is destroyed.
    SYS_MutexLock(logLock);
    SYS_MemFree(&dLog);
    SYS_MutexUnlock(logLock);
    SYS_Thread_Mutex_t m = logLock;
    logLock = nullptr;
    SYS_MutexDestroy(m);
    errLockDestroy();
}

// Writes the formatted message in dTmp to standard output and the log file. Called with the lock held.
// The time string is formatted on the stack: allocating here would re-enter the logger under
// "debug-memalloc".
static void emit(bool stamp)
{
    int flags = dFlags.load(std::memory_order_relaxed);
    char now[32];
    // A time stamp needs both the caller's request and SYS_DBG_TIME.
    stamp = stamp && (flags & SYS_DBG_TIME);
    if (stamp)
        SYS_TimeString(now, sizeof now);
    if (flags & SYS_DBG_STDOUT) {
        if (stamp)
            fprintf(stdout, "%s ", now);
        fputs(dTmp, stdout);
        fflush(stdout);
    }
    if (!dLog)
        return;
    // A failed open drops the file copy silently; standard output has already been written.
    FILE *f = fopen(dLog, "a+");
    if (!f)
        return;
    if (stamp)
        fprintf(f, "%s ", now);
    fputs(dTmp, f);
    fclose(f);
}

void SYS_DbgPrintf(int timestamp, const char *format, ...)
{
    if (!(dFlags.load(std::memory_order_relaxed) & SYS_DBG_ON))
        return;
    SYS_MutexLock(logLock);
    va_list ap;
    va_start(ap, format);
    vsnprintf(dTmp, sizeof dTmp, format, ap);
    va_end(ap);
    emit(timestamp != 0);
    SYS_MutexUnlock(logLock);
}

void SYS_DbgPrintfEx(int level, const char *format, ...)
{
    if (!(dFlags.load(std::memory_order_relaxed) & SYS_DBG_ON) || (level == 0 && !DBG.dbg_all))
        return;
    // Levels 1 and 3 get a prefix, any other level none: level 3 with "x\n" gives "[err]x\n".
    const char *prefix = level == 1 ? "[wrn]" : level == 3 ? "[err]" : "";
    SYS_MutexLock(logLock);
    size_t n = strlen(prefix);
    // Copying the terminator too keeps dTmp a terminated string; vsnprintf then writes after the
    // prefix into the space left.
    memcpy(dTmp, prefix, n + 1);
    va_list ap;
    va_start(ap, format);
    vsnprintf(dTmp + n, sizeof dTmp - n, format, ap);
    va_end(ap);
    emit(true);
    SYS_MutexUnlock(logLock);
}

void SYS_DbgLog(const char *str)
{
    // Passing str as an argument keeps any '%' in it from being read as a format.
    SYS_DbgPrintf(1, "%s", str ? str : "");
}

int SYS_DbgLogFile(const char *name)
{
    errClear();
    if (!name) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    char *copy = SYS_StrDup(name);
    if (!copy) {
        errSetLastError(SYS_ERR_NOMEM);
        return -1;
    }
    SYS_MutexLock(logLock);
    // Takes effect at the next message; no file is created or emptied here.
    SYS_MemFree(&dLog);
    dLog = copy;
    SYS_MutexUnlock(logLock);
    return 0;
}

int SYS_DbgSetFlag(int flags)
{
    errClear();
    // Replaces all bits at once without the lock; the file name is left as it is.
    dFlags = flags;
    return 0;
}

int SYS_DbgGetFlag(void)
{
    return dFlags;
}

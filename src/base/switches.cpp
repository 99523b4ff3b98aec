/*
 * Keeps a process-wide list of its own copies of the arguments, appended by SYS_CfgInit and
 * SYS_CfgAdd and freed by SYS_CfgDone, and answers lookups by scanning it in order. SYS_CfgGet
 * stops at the first argument whose text after '-' or '/' matches the name without case and reads
 * its value from the next argument, so the string form points into the list and lasts until
 * SYS_CfgDone.
 */
#include "base/switches.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <strings.h>

#include "base/error.h"
#include "base/mem.h"

static int cfg_argc;
static char **cfg_argv;

void SYS_CfgInit(int argc, const char *const *argv)
{
    for (int i = 0; i < argc; i++)
        SYS_CfgAdd(argv[i]);
}

void SYS_CfgAdd(const char *name)
{
    if (!name)
        return;
    char *copy = SYS_StrDup(name);
    if (!copy)
        return;
    // Grows by one slot per argument; when that fails the copy is released and the list stays as
    // it was.
    if (!SYS_MemRealloc(&cfg_argv, (cfg_argc + 1) * sizeof(char *), "SYS_CfgAdd: argv")) {
        SYS_MemFree(&copy);
        return;
    }
    cfg_argv[cfg_argc++] = copy;
}

static int leading_int(const char *s)
{
    errno = 0;
    long v = strtol(s, nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return (int)v;
}

static int leading_real(const char *s)
{
    double v = strtod(s, nullptr);
    if (std::isnan(v))
        return 0;
    // Clamped before the cast: "1e10" gives INT_MAX, and "-2.7" gives -2 below.
    if (v >= 2147483647.0)
        return INT_MAX;
    if (v <= -2147483648.0)
        return INT_MIN;
    return (int)v;  // truncates toward zero
}

intptr_t SYS_CfgGet(const char *name, int type)
{
    errClear();
    if (!name) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    for (int i = 0; i < cfg_argc; i++) {
        const char *a = cfg_argv[i];
        if ((a[0] != '-' && a[0] != '/') || strcasecmp(a + 1, name) != 0)
            continue;
        if (type == SYS_CFG_PRESENT)
            return 1;
        // An unknown type moves on to the next match and so ends in 0.
        if (type < SYS_CFG_STRING || type > SYS_CFG_REAL)
            continue;
        if (i + 1 >= cfg_argc) {
            errSetLastError(SYS_ERR_ARG);
            return -1;
        }
        const char *v = cfg_argv[i + 1];
        if (type == SYS_CFG_STRING)
            return (intptr_t)v;
        return type == SYS_CFG_INT ? leading_int(v) : leading_real(v);
    }
    return 0;
}

const char *SYS_CfgGetStr(const char *name)
{
    intptr_t v = SYS_CfgGet(name, SYS_CFG_STRING);
    return (v == 0 || v == -1) ? nullptr : (const char *)v;
}

int SYS_CfgArgc(void)
{
    return cfg_argc;
}

const char *SYS_CfgArgv(int i)
{
    return (i >= 0 && i < cfg_argc) ? cfg_argv[i] : nullptr;
}

void SYS_CfgDone(void)
{
    for (int i = 0; i < cfg_argc; i++)
        SYS_MemFree(&cfg_argv[i]);
    SYS_MemFree(&cfg_argv);
    cfg_argc = 0;
}

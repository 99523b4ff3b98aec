/*
 * Collects the operating-system name, kernel release and distribution name into three heap
 * strings, and reads total and available memory on demand. SYS_DetectSystem frees any earlier
 * strings, fills them and logs them with the memory figures. SYS_GetString hands the strings out
 * afterwards; before the first detection they are null. Memory figures are in bytes, clipped to 32
 * bits.
 */
#include "base/info.h"

#include <cstdio>
#include <cstring>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include "base/cpu.h"
#include "base/error.h"
#include "base/log.h"
#include "base/mem.h"

static char *os_type, *os_distrib, *os_kernel;

// The 32-bit totals saturate instead of wrapping on machines with 4 GiB or more.
static uint32_t saturate(unsigned long long v)
{
    return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)v;
}

uint32_t SYS_MemTotal(void)
{
    struct sysinfo si;
    if (sysinfo(&si) != 0)
        return 0;
    // Total is totalram times mem_unit in bytes, so 8 GiB gives 8589934592, which is clipped to
    // 4294967295.
    return saturate((unsigned long long)si.totalram * si.mem_unit);
}

uint32_t SYS_MemAvail(void)
{
    FILE *f = fopen("/proc/meminfo", "r");
    if (f) {
        char line[256];
        unsigned long long kb;
        // The kernel's MemAvailable estimate, in kB, is preferred; sysinfo's free RAM is used only
        // when the file does not open or has no such line.
        while (fgets(line, sizeof line, f))
            if (sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
                fclose(f);
                return saturate(kb * 1024ull);
            }
        fclose(f);
    }
    struct sysinfo si;
    if (sysinfo(&si) != 0)
        return 0;
    return saturate((unsigned long long)si.freeram * si.mem_unit);
}

static char *os_release_name(void)
{
    FILE *f = fopen("/etc/os-release", "r");
    if (!f)
        f = fopen("/usr/lib/os-release", "r");
    if (!f)
        return SYS_StrDup("unknown");
    char line[512], *result = nullptr;
    while (!result && fgets(line, sizeof line, f)) {
        if (strncmp(line, "PRETTY_NAME=", 12) != 0)
            continue;
        char *v = line + 12;
        v[strcspn(v, "\r\n")] = 0;
        size_t n = strlen(v);
        // Matching outer quotes are dropped, so PRETTY_NAME="Some OS 2" yields Some OS 2; a lone
        // or mismatched quote stays.
        if (n >= 2 && (v[0] == '"' || v[0] == '\'') && v[n - 1] == v[0]) {
            v[n - 1] = 0;
            v++;
        }
        result = SYS_StrDup(v);
    }
    fclose(f);
    return result ? result : SYS_StrDup("unknown");
}

int SYS_DetectSystem(void)
{
    errClear();
    // Earlier strings are freed first, so repeated detection does not leak them.
    SYS_RemoveDatas();
    struct utsname u;
    bool have_uname = uname(&u) == 0;
    os_type = SYS_StrDup(have_uname ? u.sysname : "unknown");
    os_kernel = SYS_StrDup(have_uname ? u.release : "unknown");
    os_distrib = os_release_name();
    int lvl = 2 * DBG.dbg_info;
    SYS_DBG(lvl, "info", "OS type: %s\n", os_type);
    SYS_DBG(lvl, "info", "Distrib: %s\n", os_distrib);
    SYS_DBG(lvl, "info", "Kernel version: %s\n", os_kernel);
    SYS_DBG(lvl, "info", "Total memory: %u KB\n", SYS_MemTotal() / 1024);
    SYS_DBG(lvl, "info", "Free memory: %u KB\n", SYS_MemAvail() / 1024);
    SYS_GetCPU();
    errClear();
    return 0;
}

const char *SYS_GetString(int what)
{
    // One shared buffer, rewritten by each CPUSPEED query, so a speed string returned earlier
    // changes with the next call.
    static char speed[32];
    errClear();
    if (what < 0 || what > SYS_STR_CPU) {
        errSetLastError(SYS_ERR_ARG);
        return nullptr;
    }
    SYS_CPU_t *cpu = SYS_GetCPU();
    switch (what) {
    case SYS_STR_OSTYPE: return os_type;
    case SYS_STR_DISTRIB: return os_distrib;
    case SYS_STR_KERNEL: return os_kernel;
    case SYS_STR_CPUNAME: return cpu ? cpu->name : nullptr;
    case SYS_STR_CPUSPEED: snprintf(speed, sizeof speed, "%.2f MHz", cpu ? cpu->Speed : 0.0f); return speed;
    // After the range check only SYS_STR_CPU reaches here, and it gets the CPU record's address
    // cast to a string pointer.
    default: return (const char *)cpu;
    }
}

void SYS_RemoveDatas(void)
{
    SYS_MemFree(&os_type);
    SYS_MemFree(&os_distrib);
    SYS_MemFree(&os_kernel);
}

/*
 * Identifies the processor once per process and keeps the result in one static record that every
 * caller of SYS_GetCPU shares. The first call runs detect under std::call_once. The identification
 * instruction gives the vendor string, family, model, stepping and feature bits, and the
 * time-stamp counter is timed against the framework timer for a clock estimate. The vendor and
 * model tables then turn these numbers into a display name, and feature flags that command-line
 * switches disable are cleared. Without the instruction no record is built and callers get null.
 */
#include "base/cpu.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "base/error.h"
#include "base/log.h"
#include "base/switches.h"
#include "base/timer.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#include <x86intrin.h>
// Set only on x86 builds, where the compiler's cpuid and rdtsc intrinsics exist; every other build
// compiles detection out.
#define HAVE_CPUID 1
#else
#define HAVE_CPUID 0
#endif

struct cpu_vendor_t {
    const char *id, *display;
};
// Matched by memcmp on the 12 bytes of the leaf-0 vendor string; display is the name the model
// table and the record's name use. No id is repeated, so at most one row matches.
static const cpu_vendor_t vendors[] = {
    {"GenuineIntel", "Intel"},     {"UMC UMC UMC ", "UMC"},       {"AuthenticAMD", "AMD"},
    {"CyrixInstead", "Cyrix/VIA"}, {"NexGenDriven", "NexGen"},    {"CentaurHauls", "IDT/Centaur/VIA"},
    {"RiseRiseRise", "Rise"},      {"GenuineTMx86", "Transmeta"},
};

struct cpu_model_t {
    const char *vendor;
    int family, model;
    const char *name;
};
// Looked up by the vendor's display name and the basic 4-bit family and model fields from leaf 1.
// The first matching row wins, and a cell not listed yields an empty name, apart from the Intel
// fallback in model_name.
static const cpu_model_t models[] = {
    {"Intel", 4, 0, "i486DX-25/33"},
    {"Intel", 4, 1, "i486DX-50"},
    {"Intel", 4, 2, "i486SX"},
    {"Intel", 4, 3, "i486DX2"},
    {"Intel", 4, 4, "i486SL"},
    {"Intel", 4, 5, "i486SX2"},
    {"Intel", 4, 7, "i486DX2"},
    {"Intel", 4, 8, "i486DX4"},
    {"Intel", 4, 9, "i486DX4"},
    {"Intel", 5, 0, "Pentium P5 A-step"},
    {"Intel", 5, 1, "Pentium P5"},
    {"Intel", 5, 2, "Pentium P54C"},
    {"Intel", 5, 3, "Pentium OverDrive P24T"},
    {"Intel", 5, 4, "Pentium MMX P55C"},
    {"Intel", 5, 7, "Pentium P54C (new)"},
    {"Intel", 5, 8, "Pentium MMX P55C (new)"},
    {"Intel", 6, 0, "PentiumPro A-step"},
    {"Intel", 6, 1, "PentiumPro"},
    {"Intel", 6, 3, "Pentium II Klamath/Pentium II OverDrive"},
    {"Intel", 6, 5, "Celeron Covington/Pentium II Deschutes,Tonga/Pentium II Xeon"},
    {"Intel", 6, 6, "Celeron A Mendocino/Pentium II Dixon"},
    {"Intel", 6, 7, "Pentium III Katmai/Pentium III Xeon Tanner"},
    {"Intel", 6, 8, "Celeron 2/Pentium III Coppermine,Geyserville"},
    {"Intel", 6, 9, "Pentium M Banias"},
    {"Intel", 6, 10, "Pentium III Xeon Cascades"},
    {"Intel", 6, 11, "Celeron 2/Pentium III Tualatin"},
    {"Intel", 6, 14, "Core Duo"},
    {"Intel", 6, 15, "Core 2 Duo"},
    {"Intel", 7, 0, "Itanium Merced"},
    {"Intel", 15, 1, "Pentium 4 Willamette"},
    {"Intel", 15, 2, "Pentium 4/Celeron Northwood"},
    {"Intel", 15, 3, "Pentium 4 Xeon/Celeron Foster"},
    {"UMC", 4, 1, "486DX U5D"},
    {"UMC", 4, 2, "486SX U5S"},
    {"AMD", 4, 3, "486DX2"},
    {"AMD", 4, 7, "486DX2"},
    {"AMD", 4, 8, "486DX4/5x86"},
    {"AMD", 4, 9, "486DX4"},
    {"AMD", 4, 14, "5x86"},
    {"AMD", 4, 15, "5x86/write-back"},
    {"AMD", 5, 0, "K5 SSA5 (PR75,PR90,PR100)"},
    {"AMD", 5, 1, "K5 5k86 (PR120,PR133)"},
    {"AMD", 5, 2, "K5 5k86 (PR166)"},
    {"AMD", 5, 3, "K5 5k86 (PR200)"},
    {"AMD", 5, 6, "K6"},
    {"AMD", 5, 7, "K6 Little Foot"},
    {"AMD", 5, 8, "K6-2"},
    {"AMD", 5, 9, "K6-III Chomper"},
    {"AMD", 5, 13, "K6-2+/K6-III+ Sharptooth"},
    {"AMD", 6, 1, "Athlon K7"},
    {"AMD", 6, 2, "Athlon K75 Pluto,Orion"},
    {"AMD", 6, 3, "Duron Spitfire"},
    {"AMD", 6, 4, "Athlon Thunderbird"},
    {"AMD", 6, 6, "Athlon MP/XP Palomino"},
    {"AMD", 6, 7, "Duron MG Morgan"},
    {"AMD", 6, 8, "Athlon MP/XP Thoroughbred"},
    {"AMD", 6, 10, "Athlon MP/XP/XP-M Barton"},
    {"AMD", 15, 4, "Athlon 64 Clawhammer"},
    {"AMD", 15, 5, "Opteron Sledgehammer"},
    {"Cyrix/VIA", 4, 4, "MediaGX"},
    {"Cyrix/VIA", 4, 9, "5x86"},
    {"Cyrix/VIA", 5, 0, "M1 test-sample"},
    {"Cyrix/VIA", 5, 2, "6x86 M1"},
    {"Cyrix/VIA", 5, 3, "6x86L M1"},
    {"Cyrix/VIA", 5, 4, "GXm"},
    {"Cyrix/VIA", 6, 0, "6x86MX M2/M-II"},
    {"Cyrix/VIA", 6, 5, "Cyrix III Joshua (M2 core)"},
    {"NexGen", 5, 0, "Nx586/Nx586FPU"},
    {"IDT/Centaur/VIA", 5, 4, "WinChip C6"},
    {"IDT/Centaur/VIA", 5, 6, "Samuel"},
    {"IDT/Centaur/VIA", 5, 8, "WinChip 2 C6+,W2,W2A,W2B"},
    {"IDT/Centaur/VIA", 5, 9, "WinChip 3 W3"},
    {"IDT/Centaur/VIA", 5, 10, "WinChip 4 W4A"},
    {"IDT/Centaur/VIA", 6, 6, "Cyrix III Samuel (WinChip C5A core)"},
    {"IDT/Centaur/VIA", 6, 7, "C3 Samuel 2 (WinChip C5B core)/C3 Ezra"},
    {"IDT/Centaur/VIA", 6, 8, "C3 Ezra-T"},
    {"IDT/Centaur/VIA", 6, 9, "C3 Nehemiah"},
    {"Rise", 5, 0, "mP6 iDragon 6401,6441 Kirin"},
    {"Rise", 5, 1, "mP6 iDragon 6510 Lynx"},
    {"Rise", 5, 8, "mP6 iDragon II"},
    {"Rise", 5, 9, "mP6 iDragon II (new)"},
    {"Transmeta", 5, 4, "Crusoe TM3x00,TM5x00"},
};

// Zeroed and filled by detect; SYS_GetCPU hands out this one address, so all callers read the same
// record.
static SYS_CPU_t cpu;
static std::once_flag cpu_once;

// The table's name for a vendor's basic family and model field; Intel's families 13-15 name the
// cells they do not list by "family:model".
static void model_name(const char *vendor, int family, int model, char *out, size_t size)
{
    out[0] = 0;
    for (const cpu_model_t &m : models)
        if (!strcmp(m.vendor, vendor) && m.family == family && m.model == model) {
            snprintf(out, size, "%s", m.name);
            return;
        }
    if (!strcmp(vendor, "Intel") && family >= 13)
        snprintf(out, size, "%d:%d", family, model);
}

#if HAVE_CPUID
// Estimates the clock by counting time-stamp ticks across five 50-unit sleeps and averaging. Each
// pass takes the timer difference as milliseconds, divides the ticks by it and then by 1000:
// 150,000,000 ticks over 50 ms is 3,000,000 per ms, reported as 3000 MHz.
static float measure_mhz(void)
{
    float sum = 0;
    for (int i = 0; i < 5; i++) {
        unsigned long long c0 = __rdtsc();
        uint32_t t0 = SYS_TimerGet();
        SYS_Sleep(50);
        unsigned long long c1 = __rdtsc();
        uint32_t t1 = SYS_TimerGet();
        // Unsigned subtraction still gives the right difference if the 32-bit timer wraps between
        // the two reads; a zero difference is raised to 1 so no pass divides by zero.
        uint32_t ms = t1 - t0;
        if (ms == 0)
            ms = 1;
        sum += (float)((double)(c1 - c0) / ms / 1000.0);
    }
    return sum / 5;
}
#endif

// A switch counts as given only when the query answers exactly 1; any other answer leaves the
// feature on.
static bool has_switch(const char *name)
{
    return SYS_CfgGet(name, SYS_CFG_PRESENT) == 1;
}

static void detect(void)
{
#if HAVE_CPUID
    // Starting from zero gives defined values to the fields this code never detects (SSSE3, SSE4,
    // x64, AltiVec) and an empty name to a vendor outside the table.
    memset(&cpu, 0, sizeof cpu);
    SYS_DBG(2 * DBG.dbg_cpu, "cpu", "--- CPU\n");
    unsigned a, b, c, d;
    __cpuid(0, a, b, c, d);
    unsigned max_leaf = a;
    char vendor[13];
    // Leaf 0 returns the vendor string in EBX, EDX, ECX order, four bytes each; the 13-byte buffer
    // holds the 12 characters and the terminator.
    snprintf(vendor, sizeof vendor, "%.4s%.4s%.4s", (char *)&b, (char *)&d, (char *)&c);
    int family = 0;
    // Leaf 1 is read only when leaf 0 reports it; otherwise family, model and every leaf-1 flag
    // stay 0.
    if (max_leaf >= 1) {
        __cpuid(1, a, b, c, d);
        cpu.Stepping = (int)(a & 15);
        cpu.Model = (int)((a >> 4) & 15);
        family = (int)((a >> 8) & 15);
        // Family 15 adds the extended family field to 8, so extended family 1 gives Type 9; lower
        // families are used as they are. The table lookup still gets the basic family.
        cpu.Type = family == 15 ? 8 + (int)((a >> 20) & 255) : family;
        cpu.MMX = (d >> 23) & 1;
        cpu.SSE = (d >> 25) & 1;
        cpu.SSE2 = (d >> 26) & 1;
        cpu.SSE3 = c & 1;
        cpu.TSC = (d >> 4) & 1;
    }
    char speed[32] = "";
    // The clock is measured only with a time-stamp counter; without one, Speed stays 0 and the
    // name gets no MHz suffix.
    if (cpu.TSC) {
        cpu.Speed = measure_mhz();
        snprintf(speed, sizeof speed, " %.2f MHz", cpu.Speed);
    }
    for (const cpu_vendor_t &v : vendors)
        if (!memcmp(v.id, vendor, 12)) {
            char mname[96];
            model_name(v.display, family, cpu.Model, mname, sizeof mname);
            // The name joins display name, table name and speed, for example "Intel Core 2 Duo
            // 2400.00 MHz".
            snprintf(cpu.name, sizeof cpu.name, "%s %s%s", v.display, mname, speed);
        }
    SYS_DBG(2 * DBG.dbg_cpu, "cpu", "%s (%d:%d:%d)\n", cpu.name, cpu.Type, cpu.Model, cpu.Stepping);
    // Leaf 0x80000000 reports the highest extended leaf. The extended feature bits are read only
    // when 0x80000001 exists, and MMX there is OR-ed with the standard bit.
    __cpuid(0x80000000, a, b, c, d);
    if (a >= 0x80000001) {
        __cpuid(0x80000001, a, b, c, d);
        cpu.MMX |= (d >> 23) & 1;
        cpu.MMXext |= (d >> 22) & 1;
        cpu._3DNow = (d >> 31) & 1;
        cpu._3DNowExt = (d >> 30) & 1;
    }
    struct mask_t {
        const char *sw;
        int *field;
        const char *tag;
    } masks[] = {
        {"disable-mmx", &cpu.MMX, "[mmx] "},
        {"disable-mmxext", &cpu.MMXext, "[mmx2] "},
        {"disable-sse", &cpu.SSE, "[sse] "},
        {"disable-sse2", &cpu.SSE2, "[sse2] "},
        {"disable-sse3", &cpu.SSE3, "[sse3] "},
        {"disable-3dnow", &cpu._3DNow, "[3dnow] "},
        {"disable-3dnowext", &cpu._3DNowExt, "[3dnowext]"},
    };
    // All seven tags together take 51 characters, so the list stays inside its 128 bytes.
    char list[128] = "";
    for (const mask_t &m : masks) {
        // A disable switch clears the field before the field is listed, so both the record and the
        // log show the feature as absent.
        if (has_switch(m.sw))
            *m.field = 0;
        if (*m.field)
            strcat(list, m.tag);
    }
    SYS_DBG(2 * DBG.dbg_cpu, "cpu", " - ");
    // The feature list continues the " - " line and is printed only when CPU or all-module
    // debugging is on.
    if (DBG.dbg_cpu || DBG.dbg_all)
        SYS_DbgPrintf(0, "%s\n", list[0] ? list : "instruction set extensions not found.");
#endif
}

SYS_CPU_t *SYS_GetCPU(void)
{
    errClear();
#if HAVE_CPUID
    // Once, whichever thread asks first; the others wait for the record.
    std::call_once(cpu_once, detect);
    return &cpu;
#else
    // Builds without the instruction never make a record: every call logs, sets error 100 and
    // returns null.
    SYS_DBG(2 * DBG.dbg_cpu, "cpu", "This processor dosent have CPUID instruction.\n");
    errSetLastError(SYS_ERR_NOCPUID);
    return nullptr;
#endif
}

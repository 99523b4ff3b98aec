// Processor description, detected once.
#pragma once

struct SYS_CPU_t {
    int Type, Model, Stepping;
    int MMX, MMXext, _3DNow, _3DNowExt, SSE, SSE2, SSE3, SSSE3, SSE4, x64, TSC, AltiVec;
    float Speed;  // MHz
    char name[255];
};

enum { SYS_ERR_NOCPUID = 100 };

// The record (detected on the first call), or null with error 100 without an identification instruction.
SYS_CPU_t *SYS_GetCPU(void);

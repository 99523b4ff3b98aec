// Operating-system description for the log and for callers that ask.
#pragma once

enum {
    SYS_STR_OSTYPE = 0,
    SYS_STR_DISTRIB = 1,
    SYS_STR_KERNEL = 2,
    SYS_STR_CPUNAME = 3,
    SYS_STR_CPUSPEED = 4,
    SYS_STR_CPU = 5
};

int SYS_DetectSystem(void);
// 0-2 exist only after SYS_DetectSystem; 5 returns the SYS_CPU_t record itself.
const char *SYS_GetString(int what);
void SYS_RemoveDatas(void);

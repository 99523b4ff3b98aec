// Command-line switch store: every argument starting with '-' or '/' is a switch, matched without case;
// its value is the next argument.
#pragma once
#include <cstdint>

enum {
    SYS_CFG_PRESENT = 0,  // 1 when present
    SYS_CFG_STRING = 1,   // the next argument (owned by the store), as a pointer-sized value
    SYS_CFG_INT = 2,      // the next argument read as a decimal integer
    SYS_CFG_REAL = 3,     // the next argument read as a real number, truncated toward zero
};

void SYS_CfgInit(int argc, const char *const *argv);
void SYS_CfgAdd(const char *name);
// 0 when absent; -1 with SYS_ERR_ARG for a null name or a missing value (types 1-3).
intptr_t SYS_CfgGet(const char *name, int type);
void SYS_CfgDone(void);

// Convenience for the string form: the value or null (absent or no value).
const char *SYS_CfgGetStr(const char *name);
int SYS_CfgArgc(void);
const char *SYS_CfgArgv(int i);  // null outside 0..argc-1

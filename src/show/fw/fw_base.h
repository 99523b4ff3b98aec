// The show's binding to the framework base: start-up and shutdown tables, log and memory shortcuts.
#pragma once
#include <cstddef>

#include "base/cpu.h"
#include "base/mem.h"

typedef void (*SYS_PROC)(void);

struct SYS_TEXITLISTENTRY {
    int VALID;      // -1 registered, 0 removed or never used
    char NAME[33];  // at most 32 characters
    SYS_PROC PROC;
};

enum { SYS_LISTSIZE = 32 };

// Slots of the tables.
enum { SYS_BASE = 0, SYS_WM = 1, SYS_GL = 2, SYS_GLU = 3, SYS_TL = 4, SYS_AL = 5, SYS_VORBIS = 6, SYS_SOUND = 7 };

// The module's whole state; written by the functions below only, read through BASE_Get.
struct BASE_STATE {
    SYS_TEXITLISTENTRY INITLIST[SYS_LISTSIZE], EXITLIST[SYS_LISTSIZE];
    bool INITSYSINITIALIZED, EXITSYSINITIALIZED;  // each list is zeroed at its first registration
    char *BASEDIR;                                // program directory, with a trailing '/'
    SYS_CPU_t CPU;
};
const BASE_STATE &BASE_Get(void);

// Starts the framework with the program's arguments and moves into the program directory. CPU is
// filled on a thread of its own: BASE_CpuWait waits for it (done before the first frame).
void BASEINIT(int argc, const char *const *argv);
void BASE_CpuWait(void);

// LEVEL must be 0..31; a used slot is overwritten.
void SYS_REGISTERINITPROC(const char *NAME, int LEVEL, SYS_PROC PROC);
void SYS_REGISTEREXITPROC(const char *NAME, int LEVEL, SYS_PROC PROC);
// Calls the registered start-up procedures in slot order.
void SYS_SYSINIT(void);
// Calls the shutdown procedures 31..0, shuts the framework down and ends the process.
[[noreturn]] void SYS_SYSEXIT(int EXITNUM);

void LOG(const char *STR);  // with a line feed
// Forgets every registration (for tests that build the tables more than once); BASEDIR and CPU stay.
void SYS_ClearProcs(void);

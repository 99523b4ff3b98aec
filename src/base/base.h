// Bringing the framework up and down.
#pragma once

struct SYS_CPU_t;

// The framework's version, as the log header and "--version" show it.
#define SYS_FRAMEWORK_VERSION "0.85"

// Always 0. _base: an optional module handle registered as "Base"; cpu: optional, receives the CPU record.
int SYS_BaseInit(void *_base, int argc, const char *const *argv, SYS_CPU_t *cpu);
int SYS_BaseDone(void);

// Parts of start-up and shutdown owned by other units.
void SYS_SocketInit(void);
void SYS_SocketDone(void);
int SYS_FileDone(void);

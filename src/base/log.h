// The debug log: off unless "v" (file) or "c" (file and standard output) is given.
#pragma once

// dFlags bits
enum { SYS_DBG_ON = 1, SYS_DBG_STDOUT = 2, SYS_DBG_TIME = 4 };

// Message levels of SYS_DbgPrintfEx: 0 only with "debug-all", 1 "[wrn]", 2 plain, 3 "[err]".
enum { SYS_LVL_DETAIL = 0, SYS_LVL_WARN = 1, SYS_LVL_INFO = 2, SYS_LVL_ERROR = 3 };

// Per-module detail switches, one object read directly by the modules' log lines; SYS_DbgInit
// sets them from the switches.
struct SYS_DbgSwitches_t {
    int dbg_all, dbg_file, dbg_dl, dbg_z, dbg_info, dbg_cpu, dbg_base, dbg_xml;
    int SYS_dl_UnsupSymbols, SYS_dl_ShowErrors;
};
extern SYS_DbgSwitches_t DBG;

void SYS_DbgInit(void);
void SYS_DbgDone(void);
void SYS_DbgPrintf(int timestamp, const char *format, ...) __attribute__((format(printf, 2, 3)));
void SYS_DbgPrintfEx(int level, const char *format, ...) __attribute__((format(printf, 2, 3)));
void SYS_DbgLog(const char *str);
int SYS_DbgLogFile(const char *name);
int SYS_DbgSetFlag(int flags);
int SYS_DbgGetFlag(void);

// Fills the "[%s:%d:%s()] " fields of a module message with the call's source position:
//   SYS_DbgPrintfEx(2 * dbg_file, "[file][%s:%d:%s()] opening %s...\n", SYS_POS, name);
#define SYS_POS __FILE__, __LINE__, __func__

// Module message with its tag: SYS_DBG(2 * dbg_file, "file", "opening %s...\n", name);
#define SYS_DBG(level, tag, format, ...)                                                                               \
    SYS_DbgPrintfEx((level), "[" tag "][%s:%d:%s()] " format, SYS_POS __VA_OPT__(, ) __VA_ARGS__)

// Loadable modules: shared libraries by name, the framework's own plug-ins from the program's "Modules" folder.
#pragma once

typedef void *dlLib;

struct SYS_dl_Module_t {
    char *name;
    dlLib hnd;
    int refs;  // opens not yet closed; the library is unloaded at the last close
    SYS_dl_Module_t *next;
};

struct SYS_dl_Func_t {
    const char *name;
    void *proc;
};

// A plug-in's entry "dllInit" receives GetProc, through which it finds every public framework function.
typedef void *(*SYS_dl_GetProc_t)(const char *name);
typedef void (*SYS_dl_Init_t)(SYS_dl_GetProc_t getproc);

enum { SYS_ERR_DL_MISSING = 200, SYS_ERR_DL_LOAD = 201, SYS_ERR_DL_HANDLE = 202, SYS_ERR_DL_UNLOAD = 203 };

// File name suffix of the framework's plug-ins on this platform.
#define SYS_DL_SUFFIX "-linux64.so"

extern const SYS_dl_Func_t SYS_BaseFunctionList[];

dlLib SYS_DlOpen(const char *name);
void *SYS_DlGetProc(dlLib handle, const char *name);
int SYS_DlClose(dlLib handle);
int SYS_DlAddLib(dlLib handle, const char *name);
SYS_dl_Module_t *SYS_DlGetList(void);
void *GetProc(const char *name);

// Forgets the registry at framework end; the libraries stay loaded.
void SYS_DlDone(void);

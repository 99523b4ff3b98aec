/*
 * Keeps a registry of loaded shared libraries as a singly linked list with a use count per name.
 * SYS_DlOpen answers a name already registered from the registry; otherwise it loads the library,
 * runs its dllInit with GetProc and adds an entry. SYS_DlClose unloads only at the last release,
 * and SYS_DlDone forgets the list without unloading. GetProc is the lookup plug-ins use to reach
 * the framework's public functions.
 */
#include "base/dl.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <sys/stat.h>

#include "base/error.h"
#include "base/log.h"
#include "base/mem.h"
#include "base/path.h"

// Newest entry first; entries are keyed by the name handed to SYS_DlOpen or SYS_DlAddLib, not by
// the path that was loaded.
static SYS_dl_Module_t *dl_modules;

static SYS_dl_Module_t *find_name(const char *name)
{
    for (SYS_dl_Module_t *m = dl_modules; m; m = m->next)
        if (!strcmp(m->name, name))
            return m;
    return nullptr;
}

// New entries go to the head with one use, so when names repeat, find_name sees the newest entry
// first.
static int add_entry(dlLib handle, const char *name)
{
    SYS_dl_Module_t *m = (SYS_dl_Module_t *)SYS_MemGet(sizeof(SYS_dl_Module_t), "SYS_DlAddLib: new entry");
    char *copy = SYS_StrDup(name);
    if (!m || !copy) {
        SYS_MemFree(&m);
        SYS_MemFree(&copy);
        errSetLastError(SYS_ERR_NOMEM);
        return -1;
    }
    m->name = copy;
    m->hnd = handle;
    m->refs = 1;
    m->next = dl_modules;
    dl_modules = m;
    return 0;
}

// Missing file or something else; dlerror gives only text.
static int load_error(const char *name, const char *text)
{
    struct stat st;
    // A name holding '/' is a path, so whether the file exists decides; a bare name has only the
    // loader's message to go on.
    if (strchr(name, '/'))
        return stat(name, &st) != 0 ? SYS_ERR_DL_MISSING : SYS_ERR_DL_LOAD;
    return (text && strstr(text, "No such file or directory")) ? SYS_ERR_DL_MISSING : SYS_ERR_DL_LOAD;
}

dlLib SYS_DlOpen(const char *name)
{
    errClear();
    if (!name) {
        errSetLastError(SYS_ERR_ARG);
        return nullptr;
    }
    int lvl = 2 * DBG.dbg_dl;
    if (SYS_dl_Module_t *m = find_name(name)) {
        SYS_DBG(lvl, "dl", "preloaded module: %s\n", name);
        m->refs++;
        return m->hnd;
    }
    // Plug-ins come from the program's own folder, never from the working directory.
    std::string first;
    // A name containing the suffix is used as given; otherwise "gl" becomes the Modules folder
    // path followed by "gl-linux64.so".
    if (strstr(name, SYS_DL_SUFFIX)) {
        first = name;
    } else {
        char *dir = SYS_PathGet(SYS_PATH_PROGRAM, "Modules/");
        first = std::string(dir ? dir : "Modules/") + name + SYS_DL_SUFFIX;
        SYS_MemFree(&dir);
    }
    SYS_DBG(lvl, "dl", "Load lib: %s\n", first.c_str());
    dlLib h = dlopen(first.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        SYS_DBG(lvl, "dl", "failed,  try %s.\n", name);
        // A bare name is looked up on the system's library path only.
        h = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    }
    if (!h) {
        // errno is saved before dlerror runs and is used only in the log message.
        int saved = errno;
        const char *text = dlerror();
        int code = load_error(name, text);
        SYS_DBG(lvl, "dl", "error: ");
        if (lvl || DBG.dbg_all) {
            if (code == SYS_ERR_DL_MISSING)
                SYS_DbgPrintf(0, "lib (%s) not found.\n", name);
            else
                SYS_DbgPrintf(0, "unknown error (%d)\n", saved);
        }
        errSetLastError(code);
        return nullptr;
    }
    // dllInit runs only if the library exports it, and it runs before the library is registered.
    if (SYS_dl_Init_t init = (SYS_dl_Init_t)dlsym(h, "dllInit"))
        init(GetProc);
    // When the entry cannot be recorded, the library is closed again and the NOMEM code set by
    // add_entry stays.
    if (add_entry(h, name) != 0) {
        dlclose(h);
        return nullptr;
    }
    SYS_DBG(lvl, "dl", "address: %p\n", h);
    // dllInit may have set the last error, so a successful open ends with it cleared.
    errClear();
    return h;
}

void *SYS_DlGetProc(dlLib handle, const char *name)
{
    errClear();
    if (!handle) {
        errSetLastError(SYS_ERR_DL_HANDLE);
        return nullptr;
    }
    if (!name) {
        errSetLastError(SYS_ERR_ARG);
        return nullptr;
    }
    // Clears any pending loader message so it cannot be taken for this lookup's; a missing symbol
    // returns null with the last error left at 0.
    dlerror();
    void *p = dlsym(handle, name);
    if (!p && DBG.SYS_dl_UnsupSymbols)
        SYS_DBG(2 * DBG.dbg_dl, "dl", "symbol not found: %s (%d)\n", name, 0);
    return p;
}

int SYS_DlClose(dlLib handle)
{
    errClear();
    if (!handle) {
        errSetLastError(SYS_ERR_DL_HANDLE);
        return -1;
    }
    // Walks by link pointer so the matching entry can be unlinked without keeping a previous
    // pointer.
    SYS_dl_Module_t **link = &dl_modules;
    while (*link && (*link)->hnd != handle)
        link = &(*link)->next;
    if (SYS_dl_Module_t *m = *link) {
        SYS_DBG(2 * DBG.dbg_dl, "dl", "release: %s\n", m->name);
        // Several users may share a library (the window manager and the GL unit share the driver).
        if (--m->refs > 0)
            return 0;
        *link = m->next;
        SYS_MemFree(&m->name);
        SYS_MemFree(&m);
    }
    // A handle that is not in the registry is still closed directly.
    if (dlclose(handle) != 0) {
        errSetLastError(SYS_ERR_DL_UNLOAD);
        return -1;
    }
    return 0;
}

int SYS_DlAddLib(dlLib handle, const char *name)
{
    errClear();
    if (!handle || !name) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    return add_entry(handle, name);
}

SYS_dl_Module_t *SYS_DlGetList(void)
{
    return dl_modules;
}

// Scans linearly up to the row whose name is null; a name must match exactly.
void *GetProc(const char *name)
{
    if (!name)
        return nullptr;
    for (const SYS_dl_Func_t *f = SYS_BaseFunctionList; f->name; f++)
        if (!strcmp(f->name, name))
            return f->proc;
    return nullptr;
}

void SYS_DlDone(void)
{
    while (dl_modules) {
        SYS_dl_Module_t *m = dl_modules;
        dl_modules = m->next;
        SYS_MemFree(&m->name);
        SYS_MemFree(&m);
    }
}

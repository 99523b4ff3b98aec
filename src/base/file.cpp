/*
 * Opens named files through four backends tried in a fixed order and wraps each open file in a
 * SYS_File_t that carries the chosen backend's functions. SYS_FileOpen picks the backend, copies
 * its functions into the handle, lets the backend open the file and records the handle in a list.
 * The other calls check their arguments and dispatch through the handle. SYS_FileDone closes
 * whatever is still listed before each backend's own teardown, and SYS_Glob lists a directory by
 * wildcard in two passes, first counting and then storing names.
 */
#include "base/file.h"

#include <dirent.h>
#include <fnmatch.h>

#include <cstdarg>
#include <cstring>

#include "base/error.h"
#include "base/file_backend.h"
#include "base/list.h"
#include "base/log.h"
#include "base/mem.h"

// Search order: mapped names, plain files, mapped directories, packs.
static const SYS_FileHandler_t *const handlers[] = {&SYS_FileHandler_map, &SYS_FileHandler_reg, &SYS_FileHandler_dir,
                                                    &SYS_FileHandler_pack};

// Open handles, newest first; SYS_FileDone closes through it and SYS_FileOpenCount counts it.
static SYS_List_t *file_list;

// A write never goes through the map: the working copies it points at are the creator's sources.
static const SYS_FileHandler_t *file_find_handler(const char *name, bool writing = false)
{
    // The first handler whose exist returns 0 serves the name, so a plain file shadows a mapped
    // directory or pack entry of the same name.
    for (const SYS_FileHandler_t *h : handlers)
        if (!(writing && h == &SYS_FileHandler_map) && h->exist(name) == 0)
            return h;
    return nullptr;
}

SYS_FILE_P SYS_FileOpen(const char *name, int type)
{
    errClear();
    if (!name) {
        errSetLastError(SYS_ERR_ARG);
        return nullptr;
    }
    SYS_DBG(2 * DBG.dbg_file, "file", "opening %s...\n", name);
    // Write and append opens skip the map.
    const SYS_FileHandler_t *h = file_find_handler(name, (type & (SYS_FILE_WRITE | SYS_FILE_APPEND)) != 0);
    // Failed exist probes may have set a code; it is cleared so only this call's outcome remains.
    errClear();
    if (!h) {
        // A name no backend has fails unless the write bit is set; a write falls back to plain
        // files, while append alone still fails.
        if (!(type & SYS_FILE_WRITE)) {
            errSetLastErrorEx(SYS_ERR_NOBACKEND, name);
            return nullptr;
        }
        h = &SYS_FileHandler_reg;
    }
    // Which backend serves the name shows when a plain file shadows a pack entry.
    SYS_DBG(2 * DBG.dbg_file, "file", " - %s, kind %d: %s\n", h->name, type, name);
    SYS_FILE_P f = static_cast<SYS_FILE_P>(SYS_MemGet(sizeof(SYS_File_t), "SYS_FileOpen"));
    char *copy = SYS_StrDup(name);
    if (!f || !copy) {
        SYS_MemFree(&copy);
        SYS_MemFree(&f);
        errSetLastErrorEx(SYS_ERR_NOMEM, name);
        return nullptr;
    }
    f->name = copy;
    f->type = type;
    f->handler = h;
    // Copied into the handle so each wrapper calls through f without consulting the handler again.
    f->f_seek = h->seek;
    f->f_read = h->read;
    f->f_getstr = h->getstr;
    f->f_putstr = h->putstr;
    f->f_write = h->write;
    f->f_eof = h->eof;
    f->f_tell = h->tell;
    f->f_close = h->close;
    f->f_exist = h->exist;
    f->f_size = h->size;
    // The backend's code is consumed and set again with the name, so the callback also sees which
    // file failed.
    if (h->open(f) != 0) {
        int code = errGetLastError();
        SYS_MemFree(&f->name);
        SYS_MemFree(&f);
        errSetLastErrorEx(code, name);
        return nullptr;
    }
    // file_list changes only on success; when the list cannot grow, the already opened backend
    // file is closed again.
    SYS_List_t *head = SYS_ListAddFirst(file_list, f);
    if (!head) {
        f->f_close(f);
        SYS_MemFree(&f->name);
        SYS_MemFree(&f);
        errSetLastErrorEx(SYS_ERR_NOMEM, name);
        return nullptr;
    }
    file_list = head;
    return f;
}

void SYS_FileClose(SYS_FILE_P f)
{
    errClear();
    if (!f)
        return;
    // Unlinked before the backend close runs.
    file_list = SYS_ListDelItem(file_list, f);
    f->f_close(f);
    SYS_MemFree(&f->name);
    SYS_MemFree(&f);
}

int SYS_FileSeek(SYS_FILE_P f, int pos)
{
    errClear();
    if (!f || !f->hnd) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    return f->f_seek(f, pos);
}

int SYS_FileRead(SYS_FILE_P f, void *buffer, int size)
{
    errClear();
    if (!f || !f->hnd || !buffer || size < 0) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    return f->f_read(f, buffer, size);
}

char *SYS_FileGetStr(SYS_FILE_P f, char *str, int size)
{
    errClear();
    // A one-byte buffer holds no character: a read loop would never get past the line.
    if (!f || !f->hnd || !str || size < 2) {
        errSetLastError(SYS_ERR_ARG);
        return nullptr;
    }
    return f->f_getstr(f, str, size);
}

int SYS_FilePutStr(SYS_FILE_P f, const char *format, ...)
{
    errClear();
    if (!f || !f->hnd || !format) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    char buf[2048];
    va_list ap;
    va_start(ap, format);
    // Longer output is cut at 2047 characters.
    vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    return f->f_putstr(f, buf);
}

int SYS_FileWrite(SYS_FILE_P f, const void *buffer, int size)
{
    errClear();
    if (!f || !f->hnd || !buffer || size < 0) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    return f->f_write(f, buffer, size);
}

int SYS_FileEOF(SYS_FILE_P f)
{
    errClear();
    if (!f || !f->hnd) {
        errSetLastError(SYS_ERR_ARG);
        return 0;
    }
    return f->f_eof(f);
}

int SYS_FileTell(SYS_FILE_P f)
{
    errClear();
    if (!f || !f->hnd) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    return f->f_tell(f);
}

int SYS_FileHandleSize(SYS_FILE_P f)
{
    errClear();
    if (!f) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    // A negative size means the backend does not know the length.
    if (f->size < 0) {
        errSetLastError(SYS_ERR_NOBACKEND);
        return -1;
    }
    return f->size;
}

// Takes ownership of f: every path past the null check closes it. The block gets one extra byte
// for a terminator, so a 10-byte file gives an 11-byte block with block[10] = 0 and *size = 10; an
// empty file gives a one-byte block holding 0.
void *SYS_FileReadAll(SYS_FILE_P f, int *size, const char *tag)
{
    if (size)
        *size = 0;
    if (!f) {
        errSetLastError(SYS_ERR_ARG);
        return nullptr;
    }
    int n = SYS_FileHandleSize(f);
    char *block = n >= 0 ? static_cast<char *>(SYS_MemGet(size_t(n) + 1, tag)) : nullptr;
    int code = n < 0 ? SYS_ERR_READ : !block ? SYS_ERR_NOMEM : 0;
    if (!code && n > 0 && SYS_FileRead(f, block, n) != n)
        code = SYS_ERR_READ;
    SYS_FileClose(f);  // clears the last error: the outcome is set after it
    if (code) {
        SYS_MemFree(&block);
        errSetLastError(code);
        return nullptr;
    }
    block[n] = 0;
    if (size)
        *size = n;
    return block;
}

int SYS_FileExist(const char *name)
{
    errClear();
    if (name && file_find_handler(name)) {
        errClear();
        return 0;
    }
    errSetLastError(SYS_ERR_NOTFOUND);
    return -1;
}

// Unlike opening, size queries also ask the map first.
int SYS_FileSize(const char *name)
{
    errClear();
    if (name) {
        for (const SYS_FileHandler_t *h : handlers) {
            if (h->exist(name) == 0) {
                errClear();
                return h->size(name);
            }
        }
    }
    errSetLastError(SYS_ERR_NOTFOUND);
    return -1;
}

// Returns at the first backend that accepts the pack; otherwise the last backend's code, or
// SYS_ERR_NOBACKEND when none set one or none handles packs.
int SYS_FilePackOpen(const char *name)
{
    errClear();
    int code = 0;
    for (const SYS_FileHandler_t *h : handlers) {
        if (!h->pack)
            continue;
        errClear();
        if (h->pack(name) == 0) {
            errClear();
            return 0;
        }
        code = errGetLastError();
    }
    errSetLastError(code ? code : SYS_ERR_NOBACKEND);
    return -1;
}

int SYS_FileDone(void)
{
    // Everything the layer holds is released here rather than left to the memory manager, so
    // that a framework started again (tests, fuzzing) begins with empty lists and no open files.
    while (file_list)
        SYS_FileClose(static_cast<SYS_FILE_P>(file_list->data));
    // Runs after every open file is closed, so no backend is torn down under a live handle.
    SYS_FileDone_pack();
    SYS_FileDone_dir();
    SYS_FileDone_map();
    errClear();
    return 0;
}

int SYS_FileOpenCount(void)
{
    int n = 0;
    for (SYS_List_t *l = file_list; l; l = l->next)
        n++;
    return n;
}

// ---- wildcard listing

static void glob_split(const char *pattern, char **dir, const char **mask, size_t *base_len)
{
    const char *slash = strrchr(pattern, '/');
    *base_len = slash ? size_t(slash - pattern) + 1 : 0;
    *mask = pattern + *base_len;
    *dir = nullptr;
    if (slash) {
        *dir = static_cast<char *>(SYS_MemGet(*base_len + 1, "SYS_Glob: dir"));
        if (*dir)
            memcpy(*dir, pattern, *base_len);
    }
}

// Calls fn for each matching name other than "." and ".."; returns the count, -1 if the
// directory cannot be listed.
template <class F>
static int glob_walk(const char *dir, const char *mask, F fn)
{
    DIR *d = opendir(dir ? dir : ".");
    if (!d)
        return -1;
    int n = 0;
    // readdir returns names in no set order, so the list is unsorted.
    while (struct dirent *e = readdir(d)) {
        if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, ".."))
            continue;
        if (fnmatch(mask, e->d_name, 0) != 0)
            continue;
        // fn returning false ends the walk; n counts only the names fn accepted.
        if (!fn(n, e->d_name))
            break;
        n++;
    }
    closedir(d);
    return n;
}

int SYS_Glob(const char *pattern, SYS_Glob_t **globs)
{
    errClear();
    if (globs)
        *globs = nullptr;
    if (!globs || !pattern || !*pattern) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    SYS_Glob_t *g = static_cast<SYS_Glob_t *>(SYS_MemGet(sizeof(SYS_Glob_t), "SYS_Glob"));
    char *pat = SYS_StrDup(pattern);
    if (!g || !pat) {
        SYS_MemFree(&g);
        SYS_MemFree(&pat);
        errSetLastError(SYS_ERR_NOMEM);
        return -1;
    }
    *globs = g;
    SYS_FileNativeName(pat);
    // "*.*" also matches names without a dot on the system these patterns were written for.
    size_t len = strlen(pat);
    if (len >= 3 && !strcmp(pat + len - 3, "*.*") && (len == 3 || pat[len - 4] == '/'))
        pat[len - 2] = '\0';
    SYS_DBG(2 * DBG.dbg_file, "file", "[glob] filter: %s\n", pat);

    char *dir;
    const char *mask;
    size_t base_len;
    glob_split(pat, &dir, &mask, &base_len);
    // First pass only counts, to size the list.
    int count = glob_walk(dir, mask, [](int, const char *) { return true; });
    // An unlistable directory is reported as no matches, and the call still returns 0.
    if (count < 0) {
        SYS_DBG(2 * DBG.dbg_file, "file", "[glob] !!! FindFirstFile returned with NULL.\n");
        count = 0;
    } else {
        SYS_DBG(2 * DBG.dbg_file, "file", "[glob] %d file(s) found.\n", count);
    }
    int rc = 0;
    if (count > 0) {
        g->list = static_cast<char **>(SYS_MemGet(sizeof(char *) * size_t(count), "SYS_Glob: list"));
        if (!g->list) {
            rc = -1;
        } else {
            SYS_DBG(2 * DBG.dbg_file, "file", "[glob] base: %.*s\n", int(base_len), pat);
            // The directory may change between the passes: store at most count names and
            // report how many were stored.
            glob_walk(dir, mask, [&](int i, const char *found) {
                // Stops at count in case entries appeared after the first pass.
                if (i >= count)
                    return false;
                size_t flen = strlen(found);
                char *s = static_cast<char *>(SYS_MemGet(base_len + flen + 1, "SYS_Glob: name"));
                if (!s) {
                    rc = -1;
                    return false;
                }
                // Each stored name keeps the pattern's directory part, so entries can be opened as
                // they are.
                memcpy(s, pat, base_len);
                memcpy(s + base_len, found, flen);
                g->list[i] = s;
                // nr grows only after a name is stored, so SYS_GlobFree frees exactly the stored
                // names.
                g->nr = i + 1;
                SYS_DBG(2 * DBG.dbg_file, "file", "[glob] entry %d: %s\n", i, s);
                return true;
            });
        }
    }
    SYS_MemFree(&dir);
    SYS_MemFree(&pat);
    if (rc) {
        // SYS_GlobFree clears the last error first, so NOMEM is set after it.
        SYS_GlobFree(globs);
        errSetLastError(SYS_ERR_NOMEM);
    }
    return rc;
}

int SYS_GlobFree(SYS_Glob_t **globs)
{
    errClear();
    if (!globs || !*globs) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    SYS_Glob_t *g = *globs;
    // Only the first nr slots are freed, matching how SYS_Glob fills the list.
    for (int i = 0; i < g->nr; i++)
        SYS_MemFree(&g->list[i]);
    SYS_MemFree(&g->list);
    SYS_MemFree(globs);
    return 0;
}

// Directory trees mapped with SYS_FilePackOpen: the tree is listed once, its files then open by
// their path relative to the mapped directory.
#include <sys/stat.h>

#include <cstring>

#include "base/error.h"
#include "base/file_backend.h"
#include "base/list.h"
#include "base/log.h"
#include "base/mem.h"

// Each node holds a SYS_FilePack_t. dir_pack puts new trees at the head, so dir_find asks the most
// recently mapped tree first, and a relative name found in two trees opens from the newer one.
static SYS_List_t *dir_list;  // SYS_FilePack_t, newest first

// stat follows links, so a link to a directory counts as a directory here. A path that cannot be
// stat'ed gives false.
static bool dir_is_dir(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Grows entry_list by one slot per entry. On failure the new entry and its name are freed and d
// keeps its earlier entries and count, so dir_free can still release a half-built record. Only
// name and size are set here.
static int dir_add_entry(SYS_FilePack_t *d, const char *rel, uint32_t size)
{
    SYS_FilePackEntry_t *e = static_cast<SYS_FilePackEntry_t *>(SYS_MemGet(sizeof(SYS_FilePackEntry_t), "dir: entry"));
    if (!e)
        return -1;
    e->name = SYS_StrDup(rel);
    if (!e->name ||
        !SYS_MemRealloc(&d->entry_list, sizeof(SYS_FilePackEntry_t *) * size_t(d->entries + 1), "dir: entries")) {
        SYS_MemFree(&e->name);
        SYS_MemFree(&e);
        return -1;
    }
    e->size = size;
    d->entry_list[d->entries++] = e;
    return 0;
}

// Adds the regular files below path; root_len is the length of the mapped directory plus its
// separator. Links to directories are not followed, so a link to a parent cannot loop.
static int dir_walk(SYS_FilePack_t *d, const char *path, size_t root_len)
{
    size_t plen = strlen(path);
    char *pattern = static_cast<char *>(SYS_MemGet(plen + 3, "dir: pattern"));
    if (!pattern)
        return -1;
    memcpy(pattern, path, plen);
    if (plen && path[plen - 1] == '/')
        memcpy(pattern + plen, "*", 2);
    else
        memcpy(pattern + plen, "/*", 3);
    SYS_Glob_t *g = nullptr;
    // SYS_Glob prefixes each match with the pattern's directory part, so every list entry is a
    // full path usable by lstat and by the recursive call.
    int rc = SYS_Glob(pattern, &g);
    SYS_MemFree(&pattern);
    if (rc != 0)
        return -1;
    // The walk stops at the first failing entry, and that rc is returned after the list is freed.
    for (int i = 0; i < g->nr && rc == 0; i++) {
        const char *name = g->list[i];
        struct stat lst, st;
        // A name that vanished between the glob and lstat is skipped, not treated as an error.
        if (lstat(name, &lst) != 0)
            continue;
        // lstat reports a link as a link, not a directory, so it is not recursed. The stat that
        // follows does follow it, so a link to a regular file is listed with its target's size.
        if (S_ISDIR(lst.st_mode))
            rc = dir_walk(d, name, root_len);
        else if (stat(name, &st) == 0 && S_ISREG(st.st_mode) && strlen(name) > root_len)
            rc = dir_add_entry(d, name + root_len, st.st_size > UINT32_MAX ? UINT32_MAX : uint32_t(st.st_size));
    }
    SYS_GlobFree(&g);
    return rc;
}

static void dir_free(SYS_FilePack_t **pd)
{
    SYS_FilePack_t *d = *pd;
    for (int i = 0; i < d->entries; i++) {
        SYS_MemFree(&d->entry_list[i]->name);
        SYS_MemFree(&d->entry_list[i]);
    }
    SYS_MemFree(&d->entry_list);
    SYS_MemFree(&d->name);
    SYS_MemFree(pd);
}

// Mapping a name already in dir_list returns 0 without listing it again. The comparison is an
// exact string match, so "data" and "data/" are mapped separately.
static int dir_pack(const char *name)
{
    if (!name || !dir_is_dir(name)) {
        errSetLastError(SYS_ERR_NOTFOUND);
        return -1;
    }
    for (SYS_List_t *n = dir_list; n; n = n->next)
        if (!strcmp(static_cast<SYS_FilePack_t *>(n->data)->name, name))
            return 0;
    SYS_DBG(2 * DBG.dbg_file, "file-dir", "open new pack: %s\n", name);
    SYS_FilePack_t *d = static_cast<SYS_FilePack_t *>(SYS_MemGet(sizeof(SYS_FilePack_t), "dir: pack"));
    if (!d) {
        errSetLastError(SYS_ERR_NOMEM);
        return -1;
    }
    d->name = SYS_StrDup(name);
    // The walk works on the name as given; a trailing separator must not be cut twice.
    size_t root_len = d->name ? strlen(name) : 0;
    if (root_len && name[root_len - 1] != '/')
        root_len++;
    SYS_List_t *head = nullptr;
    // A failed name copy, walk or list node frees the whole record and reports SYS_ERR_NOMEM.
    // dir_list is replaced only once all three have succeeded.
    if (!d->name || dir_walk(d, name, root_len) != 0 || !(head = SYS_ListAddFirst(dir_list, d))) {
        dir_free(&d);
        errSetLastError(SYS_ERR_NOMEM);
        return -1;
    }
    dir_list = head;
    return 0;
}

// Returns the first match, newest tree first and then in listing order, with '\' and '/' treated
// alike. *entry is set only on a match.
static SYS_FilePack_t *dir_find(const char *name, SYS_FilePackEntry_t **entry)
{
    for (SYS_List_t *n = dir_list; n; n = n->next) {
        SYS_FilePack_t *d = static_cast<SYS_FilePack_t *>(n->data);
        for (int i = 0; i < d->entries; i++) {
            if (SYS_FileEntrySame(d->entry_list[i]->name, name)) {
                *entry = d->entry_list[i];
                return d;
            }
        }
    }
    return nullptr;
}

// a + b + 2 holds the joining '/' and the terminator, and the b + 1 bytes copied include the entry
// name's terminator.
static char *dir_join(const SYS_FilePack_t *d, const SYS_FilePackEntry_t *e)
{
    size_t a = strlen(d->name), b = strlen(e->name);
    char *path = static_cast<char *>(SYS_MemGet(a + b + 2, "dir: path"));
    if (path) {
        memcpy(path, d->name, a);
        path[a] = '/';
        memcpy(path + a + 1, e->name, b + 1);
    }
    return path;
}

static int dir_exist(const char *name)
{
    SYS_FilePackEntry_t *e;
    return dir_find(name, &e) ? 0 : -1;
}

// The size comes from stat at call time, not from the listing. A file removed since mapping gives
// SYS_FileStatSize's -1.
static int dir_size(const char *name)
{
    SYS_FilePackEntry_t *e;
    SYS_FilePack_t *d = dir_find(name, &e);
    char *path = d ? dir_join(d, e) : nullptr;
    if (!path) {
        errSetLastError(d ? SYS_ERR_NOMEM : SYS_ERR_NOTFOUND);
        return -1;
    }
    int size = SYS_FileStatSize(path);
    SYS_MemFree(&path);
    return size;
}

// f->name is swapped for the real path only during SYS_FileOpen_reg, then restored. The handle
// keeps the caller's name, and the joined path can be freed at once.
static int dir_open(SYS_FILE_P f)
{
    SYS_FilePackEntry_t *e;
    SYS_FilePack_t *d = dir_find(f->name, &e);
    if (!d) {
        errSetLastError(SYS_ERR_NOTFOUND);
        return -1;
    }
    char *path = dir_join(d, e);
    if (!path) {
        errSetLastError(SYS_ERR_NOMEM);
        return -1;
    }
    SYS_DBG(2 * DBG.dbg_file, "file-dir", "[SYS_FileOpen_dir] open : %s -> %s\n", f->name, path);
    char *name = f->name;
    f->name = path;
    int rc = SYS_FileOpen_reg(f);
    f->name = name;
    SYS_MemFree(&path);
    return rc;
}

// After dir_open the handle is a plain-file handle, so this and every operation below are the
// plain backend's own.
static int dir_seek(SYS_FILE_P f, int pos)
{
    return SYS_FileHandler_reg.seek(f, pos);
}
static int dir_read(SYS_FILE_P f, void *b, int n)
{
    return SYS_FileHandler_reg.read(f, b, n);
}
static char *dir_getstr(SYS_FILE_P f, char *s, int n)
{
    return SYS_FileHandler_reg.getstr(f, s, n);
}
static int dir_putstr(SYS_FILE_P f, const char *s)
{
    return SYS_FileHandler_reg.putstr(f, s);
}
static int dir_write(SYS_FILE_P f, const void *b, int n)
{
    return SYS_FileHandler_reg.write(f, b, n);
}
static int dir_eof(SYS_FILE_P f)
{
    return SYS_FileHandler_reg.eof(f);
}
static int dir_tell(SYS_FILE_P f)
{
    return SYS_FileHandler_reg.tell(f);
}
static int dir_close(SYS_FILE_P f)
{
    return SYS_FileHandler_reg.close(f);
}

const SYS_FileHandler_t SYS_FileHandler_dir = {
    "Dir pack handler", dir_pack, dir_open, dir_seek,  dir_read,  dir_getstr, dir_putstr,
    dir_write,          dir_eof,  dir_tell, dir_close, dir_exist, dir_size,
};

// Pops each tree off the head and frees it, entries included, leaving dir_list null.
void SYS_FileDone_dir(void)
{
    while (dir_list) {
        SYS_FilePack_t *d = static_cast<SYS_FilePack_t *>(dir_list->data);
        dir_list = SYS_ListDelItem(dir_list, d);
        dir_free(&d);
    }
}

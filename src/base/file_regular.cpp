// Plain files, relative to the working directory or absolute.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "base/error.h"
#include "base/file_backend.h"
#include "base/log.h"
#include "base/mem.h"

// Rewrites every backslash to '/' in place, so the caller's buffer must be writable.
void SYS_FileNativeName(char *name)
{
    for (; *name; name++)
        if (*name == '\\')
            *name = '/';
}

static char sep_native(char c)
{
    return c == '\\' ? '/' : c;
}

// True when both names have the same characters, counting '\' and '/' alike, and end together:
// "a\b" matches "a/b" but not "a/bc".
bool SYS_FileEntrySame(const char *entry, const char *name)
{
    for (; *entry && *name; entry++, name++)
        if (sep_native(*entry) != sep_native(*name))
            return false;
    return *entry == *name;
}

// stat() of name written with either separator.
static int reg_stat(const char *name, struct stat *st)
{
    // A name with no backslash goes straight to stat(). Any other name is copied, converted and
    // freed, and a failed copy gives -1, like a failed stat().
    if (!strchr(name, '\\'))
        return stat(name, st);
    char *native = SYS_StrDup(name);
    if (!native)
        return -1;
    SYS_FileNativeName(native);
    int rc = stat(native, st);
    SYS_MemFree(&native);
    return rc;
}

int SYS_FileStatSize(const char *name)
{
    struct stat st;
    // A missing file and a file over INT32_MAX bytes both give -1, so the caller cannot tell them
    // apart.
    if (reg_stat(name, &st) != 0 || st.st_size > INT32_MAX)
        return -1;
    return int(st.st_size);
}

static int reg_exist(const char *name)
{
    struct stat st;
    return reg_stat(name, &st) == 0 ? 0 : -1;
}

static int reg_size(const char *name)
{
    return SYS_FileStatSize(name);
}

int SYS_FileOpen_reg(SYS_FILE_P f)
{
    char *native = SYS_StrDup(f->name);
    if (!native) {
        errSetLastError(SYS_ERR_NOMEM);
        return -1;
    }
    SYS_FileNativeName(native);
    SYS_DBG(2 * DBG.dbg_file, "file-regularfile", "[SYS_FileOpen_reg] open : %s -> %s\n", f->name, native);
    // Text and byte mode are alike here, so no 't'.
    char mode[4] = {0};
    int m = 0;
    // Write wins over append. WRITE gives "wb+" (truncating, and readable too), APPEND alone gives
    // "ab", and neither gives "rb".
    mode[m++] = (f->type & SYS_FILE_WRITE) ? 'w' : (f->type & SYS_FILE_APPEND) ? 'a' : 'r';
    mode[m++] = 'b';
    if (f->type & SYS_FILE_WRITE)
        mode[m++] = '+';
    FILE *fp = fopen(native, mode);
    struct stat st;
    // fopen() can open a directory for reading, so the descriptor is checked. A directory, or a
    // failed fstat, closes the stream and is reported as EISDIR.
    if (fp && (fstat(fileno(fp), &st) != 0 || S_ISDIR(st.st_mode))) {
        fclose(fp);
        fp = nullptr;
        errno = EISDIR;
    }
    if (!fp) {
        int e = errno;
        SYS_DBG(2 * DBG.dbg_file, "file-regularfile", "file open error: %s (%s) -> %s (%d)\n", native, mode,
                strerror(e), e);
        SYS_MemFree(&native);
        // A failed write or append open is reported as SYS_ERR_CREATE, and a failed read open as
        // SYS_ERR_OPEN.
        errSetLastError((f->type & (SYS_FILE_WRITE | SYS_FILE_APPEND)) ? SYS_ERR_CREATE : SYS_ERR_OPEN);
        return -1;
    }
    SYS_MemFree(&native);
    f->hnd = fp;
    // A size past INT32_MAX is stored as -1. A write open has already truncated the file, so its
    // size is 0.
    f->size = st.st_size > INT32_MAX ? -1 : int(st.st_size);
    return 0;
}

static FILE *fp_of(SYS_FILE_P f)
{
    return static_cast<FILE *>(f->hnd);
}

static int reg_seek(SYS_FILE_P f, int pos)
{
    return fseek(fp_of(f), pos, SEEK_SET) == 0 ? 0 : -1;
}

static int reg_read(SYS_FILE_P f, void *buffer, int size)
{
    return int(fread(buffer, 1, size_t(size), fp_of(f)));
}

static char *reg_getstr(SYS_FILE_P f, char *str, int size)
{
    if (!fgets(str, size, fp_of(f)))
        return nullptr;
    size_t len = strlen(str);
    // At most two trailing line-end characters are cut, so "abc\r\n" becomes "abc". A line longer
    // than size-1 comes back in pieces, and only the last piece has an end to strip.
    for (int i = 0; i < 2 && len > 0 && (str[len - 1] == '\r' || str[len - 1] == '\n'); i++)
        str[--len] = '\0';
    return str;
}

static int reg_putstr(SYS_FILE_P f, const char *str)
{
    return fputs(str, fp_of(f)) < 0 ? -1 : 0;
}

static int reg_write(SYS_FILE_P f, const void *buffer, int size)
{
    return fwrite(buffer, 1, size_t(size), fp_of(f)) == size_t(size) ? 0 : -1;
}

static int reg_eof(SYS_FILE_P f)
{
    return feof(fp_of(f));
}

static int reg_tell(SYS_FILE_P f)
{
    long pos = ftell(fp_of(f));
    // A failed ftell() (-1) passes through as -1, and so does a position past INT32_MAX.
    return pos > INT32_MAX ? -1 : int(pos);
}

static int reg_close(SYS_FILE_P f)
{
    int rc = 0;
    // hnd is cleared, so a second close does nothing and returns 0.
    if (f->hnd)
        rc = fclose(fp_of(f)) == 0 ? 0 : -1;
    f->hnd = nullptr;
    return rc;
}

// The entries are positional, so their order must follow the field order of SYS_FileHandler_t.
const SYS_FileHandler_t SYS_FileHandler_reg = {
    "Regular file handler",
    nullptr,
    SYS_FileOpen_reg,
    reg_seek,
    reg_read,
    reg_getstr,
    reg_putstr,
    reg_write,
    reg_eof,
    reg_tell,
    reg_close,
    reg_exist,
    reg_size,
};

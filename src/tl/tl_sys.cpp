// The framework services behind the loader's seam.
#include "tl/tl_sys.h"

#include <cstdarg>
#include <cstdio>

#include "base/error.h"
#include "base/file.h"
#include "base/file_save.h"
#include "base/log.h"
#include "base/mem.h"
#include "base/switches.h"
#include "base/z.h"

void tlErrClear(void)
{
    errClear();
}
void tlErrSet(int code)
{
    errSetLastError(code);
}
int tlErrGet(void)
{
    return errGetLastError();
}
void *tlMemGet(size_t size, const char *file, int line, const char *info)
{
    return _SYS_MemGet(size, file, line, info);
}
void tlMemFree(void *pp, const char *file, int line)
{
    _SYS_MemFree(pp, file, line);
}

void tlLog(int level, const char *fmt, ...)
{
    // Nothing is formatted unless the framework's debug flag is on.
    if (!(SYS_DbgGetFlag() & SYS_DBG_ON))
        return;
    char msg[4096];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(msg, sizeof msg, fmt, ap);
    va_end(ap);
    // The finished text is passed as an argument to "%s", so a '%' inside it is not read again as
    // a format; text longer than 4095 bytes is cut.
    SYS_DbgPrintfEx(level, "%s", msg);
}

int tlSwitch(const char *name)
{
    // txInit treats a value above 0 as "switch present".
    return int(SYS_CfgGet(name, SYS_CFG_PRESENT));
}

long tlFileSize(const char *name)
{
    return SYS_FileSize(name);
}
void *tlFileOpenRead(const char *name)
{
    return SYS_FileOpen(name, 0);
}
void *tlFileCreate(const char *name)
{
    return SYS_FileSaveBegin(name);
}
long tlFileRead(void *f, void *buf, long n)
{
    return SYS_FileRead(static_cast<SYS_FILE_P>(f), buf, int(n));
}
int tlFileWrite(void *f, const void *buf, long n)
{
    // A negative count is refused before the conversion to size_t, where it would become huge.
    return n < 0 ? -1 : SYS_FileSaveWrite(static_cast<SYS_FileSave_t *>(f), buf, size_t(n));
}
int tlFileEnd(void *f, bool keep)
{
    auto *s = static_cast<SYS_FileSave_t *>(f);
    // When KEEP is false, the file is cancelled and -1 is returned, whatever the writes did.
    if (keep)
        return SYS_FileSaveEnd(s);
    SYS_FileSaveCancel(s);
    return -1;
}
void tlFileClose(void *f)
{
    SYS_FileClose(static_cast<SYS_FILE_P>(f));
}

int tlZCompress(const void *src, long n, void **dst, long *dst_size)
{
    uint32_t size = 0;
    // An empty source is refused before any compression is tried.
    if (n <= 0 || SYS_ZCompress(src, uint32_t(n), dst, &size) != 0)
        return -1;
    *dst_size = long(size);
    return 0;
}

int tlZUncompress(const void *src, long avail, void **dst, long *dst_size)
{
    uint32_t size = 0;
    // Fewer than 12 bytes cannot hold the block header, so such input is refused before decoding.
    if (avail < 12 || SYS_ZUncompressEx(src, size_t(avail), dst, &size) != 0)
        return -1;
    *dst_size = long(size);
    return 0;
}

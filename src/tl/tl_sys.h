// The few framework services the loader uses (last error, named allocations, log, switches),
// behind one seam.
#pragma once

#include <cstddef>

void tlErrClear(void);
void tlErrSet(int code);
int tlErrGet(void);  // reads and clears, like the framework's query
void *tlMemGet(size_t size, const char *file, int line, const char *info);
void tlMemFree(void *pp, const char *file, int line);  // pp: address of the caller's pointer
void tlLog(int level, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
int tlSwitch(const char *name);

// Files, through the framework file layer. Handles are opaque.
long tlFileSize(const char *name);  // negative when the name is not there
void *tlFileOpenRead(const char *name);
// A file being written goes to a temporary name beside NAME; tlFileEnd puts it in place only when
// KEEP and every write worked (0), else removes it (-1), the old file untouched either way.
void *tlFileCreate(const char *name);
long tlFileRead(void *f, void *buf, long n);
int tlFileWrite(void *f, const void *buf, long n);  // 0 when all bytes were written
int tlFileEnd(void *f, bool keep);                  // null: -1
void tlFileClose(void *f);                          // a file opened for reading

// Framework compressed blocks (12-byte header, then a zlib stream). tlZUncompress is given the
// bytes available and refuses a block whose stream runs past them. Both return 0 or -1.
int tlZCompress(const void *src, long n, void **dst, long *dst_size);
int tlZUncompress(const void *src, long avail, void **dst, long *dst_size);

#define TL_ALLOC(size, info) tlMemGet((size), __FILE__, __LINE__, (info))
#define TL_FREE(pp) tlMemFree((pp), __FILE__, __LINE__)

// The framework services behind the loader's seam.
#include "tl/tl_sys.h"

#include <cstdarg>
#include <cstdio>

#include "base/error.h"
#include "base/log.h"
#include "base/mem.h"
#include "base/switches.h"

void tlErrClear(void) { errClear(); }
void tlErrSet(int code) { errSetLastError(code); }
int tlErrGet(void) { return errGetLastError(); }
void *tlMemGet(size_t size, const char *file, int line, const char *info) { return _SYS_MemGet(size, file, line, info); }
void tlMemFree(void *pp, const char *file, int line) { _SYS_MemFree(pp, file, line); }

void tlLog(int level, const char *fmt, ...) {
  if (!(SYS_DbgGetFlag() & SYS_DBG_ON)) return;
  char msg[4096];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(msg, sizeof msg, fmt, ap);
  va_end(ap);
  SYS_DbgPrintfEx(level, "%s", msg);
}

int tlSwitch(const char *name) { return int(SYS_CfgGet(name, SYS_CFG_PRESENT)); }

// Temporary stand-ins for the file layer and compressed blocks, until they are merged.
#include <cstdio>

long tlFileSize(const char *name) {
  FILE *f = fopen(name, "rb");
  if (!f) return -1;
  fseek(f, 0, SEEK_END);
  long n = ftell(f);
  fclose(f);
  return n;
}
void *tlFileOpenRead(const char *name) { return fopen(name, "rb"); }
void *tlFileCreate(const char *name) { return fopen(name, "wb"); }
long tlFileRead(void *f, void *buf, long n) { return long(fread(buf, 1, size_t(n), static_cast<FILE *>(f))); }
int tlFileWrite(void *f, const void *buf, long n) {
  return fwrite(buf, 1, size_t(n), static_cast<FILE *>(f)) == size_t(n) ? 0 : -1;
}
void tlFileClose(void *f) { if (f) fclose(static_cast<FILE *>(f)); }

#include <zlib.h>

int tlZCompress(const void *src, long n, void **dst, long *dst_size) {
  uLongf cap = compressBound(uLong(n));
  unsigned char *out = static_cast<unsigned char *>(SYS_MemGet(12 + cap, "zblock"));
  if (!out) return -1;
  if (compress2(out + 12, &cap, static_cast<const Bytef *>(src), uLong(n), 9) != Z_OK) { SYS_MemFree(&out); return -1; }
  auto w32 = [](unsigned char *p, unsigned long v) { for (int i = 0; i < 4; i++) p[i] = (unsigned char)(v >> (8 * i)); };
  w32(out, (unsigned long)n);
  w32(out + 4, cap);
  w32(out + 8, crc32(0, out + 12, uInt(cap)));
  *dst = out;
  *dst_size = long(12 + cap);
  return 0;
}

int tlZUncompress(const void *src, long avail, void **dst, long *dst_size) {
  const unsigned char *s = static_cast<const unsigned char *>(src);
  if (avail < 12) return -1;
  auto r32 = [](const unsigned char *p) { return (unsigned long)p[0] | (unsigned long)p[1] << 8 | (unsigned long)p[2] << 16 | (unsigned long)p[3] << 24; };
  unsigned long size = r32(s), len = r32(s + 4);
  if (size == 0 || len > (unsigned long)(avail - 12)) return -1;
  unsigned char *out = static_cast<unsigned char *>(SYS_MemGet(size, "zblock"));
  if (!out) return -1;
  uLongf outlen = size;
  if (uncompress(out, &outlen, s + 12, len) != Z_OK) { SYS_MemFree(&out); return -1; }
  *dst = out;
  *dst_size = long(size);
  return 0;
}

// Temporary stand-ins until the framework base is merged; swapped for the base calls then.
#include "tl/tl_sys.h"

#include <climits>
#include <cstdarg>
#include <cstdlib>

static int tl_err;

void tlErrClear(void) { tl_err = 0; }
void tlErrSet(int code) { tl_err = code; }
int tlErrGet(void) { int c = tl_err; tl_err = 0; return c; }

void *tlMemGet(size_t size, const char *, int, const char *) {
  if (size == 0 || size > size_t(INT_MAX)) return nullptr;
  return calloc(1, size);
}

void tlMemFree(void *pp, const char *, int) {
  void **p = static_cast<void **>(pp);
  if (!p || !*p) return;
  free(*p);
  *p = nullptr;
}

void tlLog(int, const char *, ...) {}
int tlSwitch(const char *) { return 0; }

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
  unsigned char *out = static_cast<unsigned char *>(calloc(1, 12 + cap));
  if (!out) return -1;
  if (compress2(out + 12, &cap, static_cast<const Bytef *>(src), uLong(n), 9) != Z_OK) { free(out); return -1; }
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
  unsigned char *out = static_cast<unsigned char *>(calloc(1, size));
  if (!out) return -1;
  uLongf outlen = size;
  if (uncompress(out, &outlen, s + 12, len) != Z_OK) { free(out); return -1; }
  *dst = out;
  *dst_size = long(size);
  return 0;
}

/*
 * Packs buffers into compressed blocks, unpacks them, and computes two zlib checksums.
 * SYS_ZCompress deflates into an oversized work buffer at the process-wide level set by
 * SYS_ZSetCompLevel. It then copies the stream into an exact-size block, behind a header of
 * uncompressed size, stream length and the stream's CRC-32. SYS_ZUncompressEx checks that header
 * against the given length, rejects a declared size too large for the stream, and inflates into a
 * buffer of exactly the declared size. SYS_ZUncompress does the same with no length limit. Every
 * entry point clears the last error first and sets it on failure.
 */
#include "base/z.h"

#include <zlib.h>

#include <cmath>
#include <cstring>

#include "base/error.h"
#include "base/mem.h"
#include "base/pack_format.h"

// Shared by every later compression; only SYS_ZSetCompLevel changes it.
static int z_level = 9;

void SYS_ZSetCompLevel(unsigned level)
{
    errClear();
    if (level > 9) {
        errSetLastError(SYS_ERR_RANGE);
        return;
    }
    z_level = int(level);
}

uint32_t SYS_ZCrc32(const void *buffer, uint32_t size)
{
    errClear();
    if (!buffer || !size) {
        errSetLastError(SYS_ERR_ARG);
        // A real checksum can also equal 0xFFFFFFFF, so callers tell failure apart by the last
        // error.
        return uint32_t(-1);
    }
    return uint32_t(crc32(0, static_cast<const Bytef *>(buffer), size));
}

uint32_t SYS_ZAdler(const void *buffer, uint32_t size)
{
    errClear();
    if (!buffer || !size) {
        errSetLastError(SYS_ERR_ARG);
        return uint32_t(-1);
    }
    // adler32(0, nullptr, 0) yields zlib's starting value for the sum.
    return uint32_t(adler32(adler32(0, nullptr, 0), static_cast<const Bytef *>(buffer), size));
}

// Feeds src in one piece; the stream must end inside out. Returns the stream length or -1.
static long z_deflate(const void *src, uint32_t src_size, uint8_t *out, size_t out_size)
{
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (deflateInit2(&zs, z_level, Z_DEFLATED, ZB_WINDOW_BITS, ZB_MEM_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK)
        return -1;
    zs.next_in = const_cast<Bytef *>(static_cast<const Bytef *>(src));
    zs.avail_in = src_size;
    zs.next_out = out;
    zs.avail_out = uInt(out_size);
    // A single call with Z_FINISH: if out is too small the stream never reaches Z_STREAM_END, and
    // the result is -1.
    int rc = deflate(&zs, Z_FINISH);
    long n = long(zs.total_out);
    deflateEnd(&zs);
    return rc == Z_STREAM_END ? n : -1;
}

int SYS_ZCompress(const void *src, uint32_t src_size, void **dst, uint32_t *dst_size)
{
    errClear();
    if (!src || !src_size || !dst || !dst_size) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    // 0.1 % and 12 bytes over the input; deflateBound covers the worst case when that is too
    // small for tiny or incompressible inputs.
    uint64_t work_size = uint64_t(std::lround(float(src_size) * 1.001f)) + 12;
    // For 10 input bytes the estimate above is lround(10.01) + 12 = 22; the bound replaces it when
    // larger.
    uint64_t bound = compressBound(src_size);
    if (work_size < bound)
        work_size = bound;
    uint8_t *work = static_cast<uint8_t *>(SYS_MemGet(work_size, "ZCompress: work"));
    if (!work) {
        errSetLastError(SYS_ERR_NOMEM);
        return -1;
    }
    long n = z_deflate(src, src_size, work, work_size);
    if (n < 0) {
        SYS_MemFree(&work);
        errSetLastError(SYS_ERR_ZLIB);
        return -1;
    }
    // The work buffer is larger than the stream, so the result goes into a block of exactly header
    // plus n bytes.
    uint8_t *block = static_cast<uint8_t *>(SYS_MemGet(ZB_HEADER_SIZE + size_t(n), "ZCompress: block"));
    if (!block) {
        SYS_MemFree(&work);
        errSetLastError(SYS_ERR_NOMEM);
        return -1;
    }
    pkPut32(block, src_size);
    pkPut32(block + 4, uint32_t(n));
    // The CRC covers the compressed stream, not the input.
    pkPut32(block + 8, uint32_t(crc32(0, work, uInt(n))));
    std::memcpy(block + ZB_HEADER_SIZE, work, size_t(n));
    SYS_MemFree(&work);
    *dst = block;
    *dst_size = uint32_t(ZB_HEADER_SIZE + n);
    return 0;
}

// Inflates exactly usize bytes from the n-byte stream at in; anything else is a failure.
static bool z_inflate(const uint8_t *in, uint32_t n, uint8_t *out, uint32_t usize)
{
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    zs.next_in = const_cast<Bytef *>(in);
    zs.avail_in = n;
    if (inflateInit(&zs) != Z_OK)
        return false;
    zs.next_out = out;
    zs.avail_out = usize;
    // Repeats while inflate reports progress and both input and output room remain.
    int rc;
    do
        rc = inflate(&zs, Z_SYNC_FLUSH);
    while (rc == Z_OK && zs.avail_in > 0 && zs.avail_out > 0);
    // A stream that stopped exactly at the end of its output may still hold its end marker.
    if (rc == Z_OK && zs.avail_out == 0)
        rc = inflate(&zs, Z_SYNC_FLUSH);
    uLong produced = zs.total_out;
    inflateEnd(&zs);
    // Example: a header declaring 100 bytes whose stream ends after 99 reaches Z_STREAM_END but
    // fails the size test. A stream that would give 101 fills the buffer, and the extra call
    // cannot end the stream.
    return rc == Z_STREAM_END && produced == usize;
}

int SYS_ZUncompressEx(const void *src, size_t src_len, void **dst, uint32_t *dst_size)
{
    errClear();
    if (!src || !dst || !dst_size) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    *dst = nullptr;
    *dst_size = 0;
    // The outputs are nulled first, so every failure below leaves *dst null and *dst_size 0.
    zbHeader h;
    const uint8_t *block = static_cast<const uint8_t *>(src);
    if (!zbParseHeader(block, src_len, &h)) {
        errSetLastError(SYS_ERR_ZLIB);
        return -1;
    }
    if (!h.usize) {
        errSetLastError(SYS_ERR_NOMEM);
        return -1;
    }
    // A declared size above zbMaxInflated for the header's stream length is refused before
    // anything is allocated.
    if (h.usize > zbMaxInflated(h.n)) {
        errSetLastError(SYS_ERR_ZLIB);
        return -1;
    }
    uint8_t *out = static_cast<uint8_t *>(SYS_MemGet(h.usize, "ZUncompress"));
    if (!out) {
        errSetLastError(SYS_ERR_NOMEM);
        return -1;
    }
    if (!z_inflate(block + ZB_HEADER_SIZE, h.n, out, h.usize)) {
        SYS_MemFree(&out);
        errSetLastError(SYS_ERR_ZLIB);
        return -1;
    }
    *dst = out;
    *dst_size = h.usize;
    return 0;
}

int SYS_ZUncompress(const void *src, void **dst, uint32_t *dst_size)
{
    // SIZE_MAX means the header's own stream length is accepted without a bound.
    return SYS_ZUncompressEx(src, SIZE_MAX, dst, dst_size);
}

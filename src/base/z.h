// Compressed blocks: a 12-byte header (uncompressed size, stream length, CRC-32 of the stream)
// followed by a zlib stream. Buffers handed out are released with SYS_MemFree.
#pragma once
#include <cstddef>
#include <cstdint>

// 0, or -1 with SYS_ERR_ARG, SYS_ERR_NOMEM or SYS_ERR_ZLIB (compressor failure).
int SYS_ZCompress(const void *src, uint32_t src_size, void **dst, uint32_t *dst_size);
// Trusts the block's own stream length; use SYS_ZUncompressEx when the block's length is known.
// 0, or -1 with SYS_ERR_ARG, SYS_ERR_NOMEM (also for uncompressed size 0) or SYS_ERR_ZLIB (*dst is null then).
int SYS_ZUncompress(const void *src, void **dst, uint32_t *dst_size);
// Same, for a block of src_len bytes: a header or stream running past them is SYS_ERR_ZLIB, as is a
// stream that does not give exactly the declared number of bytes.
int SYS_ZUncompressEx(const void *src, size_t src_len, void **dst, uint32_t *dst_size);
// 0..9, default 9; anything larger is SYS_ERR_RANGE and keeps the level.
void SYS_ZSetCompLevel(unsigned level);
// zlib checksums; 0xFFFFFFFF (-1) with SYS_ERR_ARG for a null buffer or size 0.
uint32_t SYS_ZCrc32(const void *buffer, uint32_t size);
uint32_t SYS_ZAdler(const void *buffer, uint32_t size);

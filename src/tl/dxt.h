// DXT block decoding and the level bookkeeping shared by the DDS and DDZ filters.
#pragma once

#include <cstdint>

#include "tl/tx.h"

// Decode a level's blocks into width × height pixels of bpp/8 bytes, red first, top row first.
// `src` must hold dxtLevelBytes(width, height, block size) bytes.
void dxt1Decompress(const uint8_t *src, uint8_t *dst, int width, int height, int bpp);
void dxt3Decompress(const uint8_t *src, uint8_t *dst, int width, int height, int bpp);
void dxt5Decompress(const uint8_t *src, uint8_t *dst, int width, int height, int bpp);

// Bytes of blocks in a level of w × h: max(1,(w+3)/4) · max(1,(h+3)/4) · block bytes.
uint64_t dxtLevelBytes(int64_t w, int64_t h, int block_bytes);

// What a FourCC means to the readers.
struct DxtFormat {
    uint32_t fourcc;
    const char *name;
    int gl_format;  // subtype of a compressed record
    int bpp;
    int block_bytes;
    void (*decompress)(const uint8_t *, uint8_t *, int, int, int);
};
const DxtFormat *dxtFormat(uint32_t fourcc);  // null for anything but DXT1, DXT3, DXT5
const char *dxtName(uint32_t fourcc);         // "DXT1", "DXT3", "DXT5" or "unknown"
bool dxtKeep(const DxtFormat *f);             // the caller said the GPU takes these blocks
// Leading levels that texture quality drops; never all of them.
int dxtDropped(int count);

// Puts one kept level into the record: the blocks as they are, or decoded pixels.
// `blocks` holds at least dxtLevelBytes(w, h, ...) bytes. False when memory runs out.
bool dxtStoreLevel(PXBITMAP bmp, int k, const DxtFormat *f, bool keep, const uint8_t *blocks, int64_t w, int64_t h);
// Fills the fields common to both readers once the levels are stored.
void dxtFinish(PXBITMAP bmp, const DxtFormat *f, bool keep, int64_t w, int64_t h, int levels);

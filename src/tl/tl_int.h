// Internals shared by the loader core and its format filters.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tl/tl_sys.h"
#include "tl/tx.h"

// The loader's whole state, one object shared by the core and its format filters: the settings of
// txOptions, the file being read, and the file functions of txInit.
struct tx_state_t {
    int txLevel = 0;
    int txQuality = TXHQUALITY;
    int txByteOrder = TXRGB;
    int txFlip = 0;
    int txDecompression = 1;
    int txCMDParam = 0;
    int ddsDXT1 = 0, ddsDXT3 = 0, ddsDXT5 = 0;
    int jpeg_quality = 75;
    int jpeg_optimize = 100;
    int jpeg_progressive_mode = 1;
    int jpeg_baseline = 1;
    int jpeg_smooth = 0;
    int png_zcompression = 9;
    const char *txFileName = "";
    // Largest pixel buffer a reader will allocate: bounds what a small hostile header can ask for
    // (fuzzers lower it to keep runs fast).
    uint64_t txMaxBytes = uint64_t(1) << 28;
    int FirstLoop = 1;  // 0 while a companion image is read: no post-processing of its own
    txFunctions tx_io = {txIOpen, txIRead, txIFSize, txIClose, txIFExist};
};
extern tx_state_t TX;

// Detail lines of the loader: written when txLevel is on (or with "debug-all").
#define TL_LOG(tag, fmt, ...)                                                                                          \
    tlLog(TX.txLevel ? 2 : 0, "[TL]" tag "[%s:%d:%s()] " fmt, __FILE__, __LINE__, __func__, ##__VA_ARGS__)
// Lines that always appear when logging is on.
#define TL_LOGA(lvl, tag, fmt, ...)                                                                                    \
    tlLog(lvl, "[TL]" tag "[%s:%d:%s()] " fmt, __FILE__, __LINE__, __func__, ##__VA_ARGS__)

inline uint16_t rd16(const uint8_t *p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t rd32(const uint8_t *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void wr16(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void wr32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// A new zero-filled record with mipmap 1, or null with SYS_ERR_NOMEM.
PXBITMAP tlNewBitmap(void);
// w × h × bytes per pixel in 64 bits; 0 when a side is not positive or the result is above txMaxBytes.
uint64_t tlImageBytes(int64_t w, int64_t h, int64_t bytes_per_pixel);
// Releases a record and everything it holds (no error handling).
void tlFreeBitmap(PXBITMAP bmp);
// Swaps rows r and height-1-r of a packed buffer; false when the row buffer cannot be had.
bool tlFlipRows(uint8_t *data, int height, size_t row_bytes);
// Swaps bytes 0 and 2 of every pixel of level 0 (writers that store the other channel order).
void tlSwapLevel0(PXBITMAP smp);
// Companion file name: "%s_a.%s" around the extension's '.', or "%s_a" without one.
void tlCompanionName(const char *name, char *out, size_t out_size);
// Writes a whole file through the file layer; false when it cannot be created or written.
bool tlWriteFile(const char *name, const void *data, size_t size);
bool tlWriteFile2(const char *name, const void *a, size_t na, const void *b, size_t nb);

// The filters.
int tgaType(const char *b);
PXBITMAP tgaRead(const char *b, long size);
int tgaWrite(const char *name, PXBITMAP smp);
int bmpType(const char *b);
PXBITMAP bmpRead(const char *b, long size);
int pnmType(const char *b);
PXBITMAP pnmRead(const char *b, long size);
int pnmWrite(const char *name, PXBITMAP smp);
int dicomType(const char *b);
PXBITMAP read_img(const char *b, long size);
int pngType(const char *b);
PXBITMAP pngRead(const char *b, long size);
int pngWrite(const char *name, PXBITMAP smp);
int jpegType(const char *b);
PXBITMAP jpegRead(const char *b, long size);
int jpegWrite(const char *name, PXBITMAP smp);
int JPGWRITE(const char *name, const uint8_t *data, int width, int height, int components);
int ddsType(const char *b);
PXBITMAP ddsRead(const char *b, long size);
int ddzType(const char *b);
PXBITMAP ddzRead(const char *b, long size);
int ddzWrite(const char *name, PXBITMAP smp);

extern tx_register_t tx_modules[9];

// Bytes the read layer guarantees after a file's data (zero-filled), so detectors may look at
// fixed offsets of short files.
constexpr long TX_READ_SLACK = 132;

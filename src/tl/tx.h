// Image loader: reads image files into txBitmap records through a table of format filters,
// writes records back, and converts pixel layouts.
#pragma once

#include <cstdint>

// Channel order (type) and pixel layout (subtype).
enum {
    TXUNKNOWN = -1,
    TXRGB = 0,  // as type: blue byte first
    TXBGR = 1,  // as type: red byte first
    TXRGBA = 2,
    TXLUMINANCE = 3,
    TXPALETTED = 4,
    TXCOMPRESSED = 5,  // type only: levels hold GPU blocks, subtype is the GL format code
};

// Filter ids (source, and the first argument of txSave). The DICOM filter is 7.
enum { TXUNKNOW = -1, TXTGA = 0, TXJPEG = 1, TXBMP = 2, TXPNG = 3, TXDDS = 4, TXDDZ = 5, TXPPM = 6 };
#define TXDICOM 7

// Channel numbers for tx24to8.
enum { TXRED = 0, TXGREEN = 1, TXBLUE = 2, TXALPHA = 3 };

// txOptions codes.
enum {
    TXDECOMPRESSDDS = 0,
    TXSETVERBOSE = 1,
    TXSETQUALITY = 2,
    TXSETBYTEORDER = 3,
    TXHORIZONTALFLIP = 4,
    TXJPEGBASELINE = 5,
    TXJPEGPROGRESSIVE = 6,
    TXJPEGOPTIMIZE = 7,
    TXJPEGSMOOTH = 8,
    TXJPEGQUALITY = 9,
    TXSETRESIZE = 10,
    TXSETPNGCOMP = 11,
    TXGETBYTEORDER = 12,
    TXDXT1 = 0x83F0,
    TXDXT3 = 0x83F2,
    TXDXT5 = 0x83F3,
};
enum { TXDECOMPRESS = 0, TXNODECOMPRESS = 1 };
enum { TXHQUALITY = 0, TXMQUALITY = 1, TXLQUALITY = 2 };

#define TX_MAXLEVELS 13

struct txBitmap {
    int32_t type;
    int32_t subtype;
    int32_t source;
    int32_t fourcc;
    int32_t width, height;
    int32_t bpp;
    int32_t mipmap;
    uint8_t *palette;  // 256 entries of 4 bytes, or null
    uint32_t imagesize[TX_MAXLEVELS];
    uint8_t *image[TX_MAXLEVELS];
};
typedef txBitmap *PXBITMAP;

// One format filter: detector returns 0 when it recognises the bytes.
struct tx_register_t {
    int type;
    const char *name;
    const char *type_name;
    int (*image_type)(const char *buffer);
    PXBITMAP (*decoder)(const char *buffer, long size);
    int (*encoder)(const char *name, PXBITMAP smp);
};

// Replaceable file functions of the loader.
struct txFunctions {
    int (*Open)(const char *name);
    char *(*Read)(void);
    long (*FSize)(void);
    int (*Close)(void);
    long (*FExist)(const char *name);
};

int txInit(txFunctions *st);
int txOptions(int opt, int param);
PXBITMAP txLoad(const char *name);
int txSave(int type, const char *name, PXBITMAP smp);
// Writes WIDTH x HEIGHT packed RGB rows (top first, red byte first, as GL reads them) as the PNG file
// NAME at zlib LEVEL (0 .. 9), through the PNG writer, whole or not at all (an old file stays as it was).
// 0, or -1 when the size is unusable or the file cannot be written (SYS_FileSaveWhy: why). The level
// stays set for later PNG writes.
int txSavePNG(const char *name, int width, int height, const uint8_t *rgb, int level);
int txFree(PXBITMAP *smp);
PXBITMAP txDup(PXBITMAP smp);
PXBITMAP txCreateDummy(int type, int width, int height);
tx_register_t *txImageType(const char *buffer);
int txAddAlphaChannel(const char *name, PXBITMAP smp);
int txGetDepth(PXBITMAP smp);
uint8_t *txGetImage(PXBITMAP smp, int level);
uint32_t txGetImageSize(PXBITMAP smp, int level);
int txGetResult(void);
int txGetVersion(void);

// Converters; each changes the record in place unless stated.
int txBGR2RGB(PXBITMAP bf);
int tx32to24(PXBITMAP bf);
int tx24to32(PXBITMAP bf);
int tx24to8(PXBITMAP bf, int type);
int tx8to24(PXBITMAP bf);
PXBITMAP txIntensity(PXBITMAP bf, int type);  // new record
void txPalette8toRBG24(const uint8_t *src, uint8_t *dst, long num_pixels, const uint8_t *palette);
int txInvert(PXBITMAP smp);
int txScale(PXBITMAP smp, int w, int h);
// Releases level 0 of a record with more than one level and moves the others down, halving
// width and height (at least 1); -1 with SYS_ERR_ARG when there is only one level.
int txDropLevel(PXBITMAP smp);

// Default read layer over the framework file layer.
int txIOpen(const char *name);
char *txIRead(void);
long txIFSize(void);
int txIClose(void);
long txIFExist(const char *name);

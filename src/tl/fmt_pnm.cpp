// Portable pixmap: binary grey (P5) and colour (P6) with a maximum value of 255.
#include <cstdio>
#include <cstring>

#include "tl/tl_int.h"

static const char *const PNM_COMMENT = "Created by Orvelle's PNM output filter";

// Returns 0 only when the data starts with "P5" or "P6" followed at once by a newline.
int pnmType(const char *b)
{
    return (b[0] == 'P' && (b[1] == '6' || b[1] == '5') && b[2] == '\n') ? 0 : 1;
}

// Next header line into `line` (without its '\n'); false at the end of the data or for a
// line of more than 128 characters.
static bool nextLine(const char *b, long size, long *pos, char line[130])
{
    // n stops at 128, so line[130] always has room for the terminator. A final line without a
    // newline is refused.
    long p = *pos, n = 0;
    while (p < size && b[p] != '\n') {
        if (n >= 128)
            return false;
        line[n++] = b[p++];
    }
    if (p >= size)
        return false;
    line[n] = 0;
    *pos = p + 1;
    return true;
}

// Lines beginning with '#' are skipped as comments.
static bool nextContentLine(const char *b, long size, long *pos, char line[130])
{
    do {
        if (!nextLine(b, size, pos, line))
            return false;
    } while (line[0] == '#');
    return true;
}

// Parses the header; returns the kind (1..6) or 0, and the data position.
static int readHeader(const char *b, long size, int *w, int *h, long *data)
{
    char line[130];
    long pos = 0;
    if (!nextContentLine(b, size, &pos, line))
        return 0;
    // Only a line holding exactly "P1" to "P6" counts. Any trailing text gives 0.
    int kind = (line[0] == 'P' && line[1] >= '1' && line[1] <= '6' && line[2] == 0) ? line[1] - '0' : 0;
    // Width and height must share one line.
    if (!kind || !nextContentLine(b, size, &pos, line) || sscanf(line, "%d %d", w, h) != 2)
        return 0;
    // Lines after the size are skipped until one reads exactly "255", and the data begins right
    // after it. For "P6\n# c\n2 1\n255\n" the data position is 15.
    do {
        if (!nextLine(b, size, &pos, line))
            return 0;
    } while (strcmp(line, "255") != 0);
    *data = pos;
    return kind;
}

PXBITMAP pnmRead(const char *b, long size)
{
    tlErrClear();
    int w = 0, h = 0;
    long data = 0;
    int kind = b ? readHeader(b, size, &w, &h, &data) : 0;
    if (kind != 5 && kind != 6) {
        tlErrSet(1000);
        return nullptr;
    }
    int bpp = kind == 5 ? 8 : 24;
    uint64_t n = tlImageBytes(w, h, bpp / 8);
    // The pixel bytes must fit in the buffer. In the example above, 2 × 1 × 3 = 6 bytes need a
    // size of at least 21.
    if (!n || uint64_t(data) + n > uint64_t(size)) {
        tlErrSet(1000);
        return nullptr;
    }
    PXBITMAP bmp = tlNewBitmap();
    if (!bmp)
        return nullptr;
    bmp->type = TXRGB;
    bmp->subtype = kind == 5 ? TXLUMINANCE : TXRGB;
    bmp->width = w;
    bmp->height = h;
    bmp->bpp = bpp;
    bmp->imagesize[0] = uint32_t(n);
    TL_LOG("[pnm]", "PNM: %s\n", TX.txFileName);
    TL_LOG("[pnm]", " size: %dx%d bits: %d\n", w, h, bpp);
    TL_LOG("[pnm]", " imagesize[0]: %lu\n", (unsigned long)n);
    bmp->image[0] = static_cast<uint8_t *>(TL_ALLOC(n, "pnm image"));
    if (!bmp->image[0]) {
        tlFreeBitmap(bmp);
        tlErrSet(5);
        return nullptr;
    }
    memcpy(bmp->image[0], b + data, n);
    if (kind == 6)
        tlSwapLevel0(bmp);  // file is red first, the record blue first
    return bmp;
}

int pnmWrite(const char *name, PXBITMAP smp)
{
    tlErrClear();
    if (!smp || !name) {
        tlErrSet(10);
        return -1;
    }
    bool grey = smp->subtype == TXLUMINANCE;
    // Only 8-bit grey or 24-bit TXRGB/TXBGR can be written.
    bool ok = (grey && smp->bpp == 8) || ((smp->subtype == TXRGB || smp->subtype == TXBGR) && smp->bpp == 24);
    if (!ok || !smp->image[0] || smp->width <= 0 || smp->height <= 0) {
        tlErrSet(1000);
        return -1;
    }
    char hdr[256];
    int hn =
        snprintf(hdr, sizeof hdr, "%s\n# %s\n%d %d\n255\n", grey ? "P5" : "P6", PNM_COMMENT, smp->width, smp->height);
    TL_LOG("[pnm]", "filename ( write ): %s\n", name);
    TL_LOG("[pnm]", " size: %dx%d\n", smp->width, smp->height);
    TL_LOG("[pnm]", " bits: %d\n", smp->bpp);
    TL_LOG("[pnm]", " imagesize[0]: %u\n", smp->imagesize[0]);
    TL_LOG("[pnm]", " comment: %s\n", PNM_COMMENT);
    // TXRGB is swapped to file order for the write and swapped back, so the caller's buffer ends
    // unchanged.
    bool swap = smp->subtype == TXRGB;
    if (swap)
        tlSwapLevel0(smp);
    // Writes imagesize[0] bytes after the header.
    ok = tlWriteFile2(name, hdr, size_t(hn), smp->image[0], smp->imagesize[0]);
    if (swap)
        tlSwapLevel0(smp);
    if (!ok) {
        tlErrSet(9);
        return -1;
    }
    return 0;
}

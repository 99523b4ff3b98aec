// Targa: uncompressed true-colour, grey and 8-bit colour-mapped images.
#include <cstring>

#include "tl/tl_int.h"

static const char *const TGA_COMMENT = "Created by Orvelle's TGA output filter. v0.3";

// Compares header bytes 1 to 7 against three layouts: true-colour, colour-mapped and grey, each
// followed by zero bytes. For colour-mapped only bytes 1 to 5 are compared. The caller must supply
// 8 readable bytes.
int tgaType(const char *buf)
{
    const uint8_t *b = reinterpret_cast<const uint8_t *>(buf);
    static const uint8_t truecolor[7] = {0, 2, 0, 0, 0, 0, 0};
    static const uint8_t mapped[5] = {1, 1, 0, 0, 0};
    static const uint8_t grey[7] = {0, 3, 0, 0, 0, 0, 0};
    if (!memcmp(b + 1, truecolor, 7) || !memcmp(b + 1, mapped, 5) || !memcmp(b + 1, grey, 7))
        return 0;
    return 1;
}

// Colour map of at most 256 24-bit entries, expanded into blue-first pixels.
static bool readMapped(PXBITMAP bmp, const uint8_t *b, long size, long off, int maplen, int entry)
{
    // Accepts only 24-bit map entries, at most 256 of them, over an 8-bit index image.
    if (entry != 24 || maplen > 256 || bmp->bpp != 8)
        return false;
    long mapbytes = long(maplen) * 3;
    uint64_t px = tlImageBytes(bmp->width, bmp->height, 1);
    // The map plus one index byte per pixel must fit after the header. With 16 entries and a 4×2
    // image, that is off + 48 + 8 bytes, and the output is 24 bytes.
    if (!px || px * 3 > TX.txMaxBytes || off + mapbytes + long(px) > size)
        return false;
    // Entries go into four-byte slots, the stride txPalette8toRBG24 reads. Indices past maplen
    // read zeroed slots.
    uint8_t pal[1024] = {};
    for (int i = 0; i < maplen; i++)
        memcpy(pal + 4 * i, b + off + 3 * i, 3);
    bmp->image[0] = static_cast<uint8_t *>(TL_ALLOC(px * 3, "tga image"));
    if (!bmp->image[0])
        return false;
    txPalette8toRBG24(b + off + mapbytes, bmp->image[0], long(px), pal);
    bmp->imagesize[0] = uint32_t(px * 3);
    bmp->subtype = TXRGB;
    // bpp is set to 24 here, so tgaRead's row flip uses the expanded row length.
    bmp->bpp = 24;
    return true;
}

PXBITMAP tgaRead(const char *buf, long size)
{
    tlErrClear();
    const uint8_t *b = reinterpret_cast<const uint8_t *>(buf);
    if (!b || size < 18) {
        tlErrSet(1002);
        return nullptr;
    }
    PXBITMAP bmp = tlNewBitmap();
    if (!bmp)
        return nullptr;
    bmp->width = rd16(b + 12);
    bmp->height = rd16(b + 14);
    bmp->bpp = b[16];
    int desc = b[17], maplen = rd16(b + 5), entry = b[7];
    // Pixels start after the 18-byte header and the ID field, whose length is byte 0.
    long off = 18 + long(b[0]);
    bmp->type = TXRGB;
    bmp->subtype = bmp->bpp == 8    ? (maplen ? TXPALETTED : TXLUMINANCE)
                   : bmp->bpp == 24 ? TXRGB
                   : bmp->bpp == 32 ? TXRGBA
                                    : TXUNKNOWN;
    bool ok;
    int err = 1000;
    if (maplen) {
        ok = readMapped(bmp, b, size, off, maplen, entry);
    } else {
        // Depths that are not whole bytes give n = 0, which is reported as 1000.
        uint64_t n = (bmp->bpp % 8 == 0) ? tlImageBytes(bmp->width, bmp->height, bmp->bpp / 8) : 0;
        ok = n && off + long(n) <= size;
        if (ok) {
            bmp->image[0] = static_cast<uint8_t *>(TL_ALLOC(n, "tga image"));
            if (bmp->image[0]) {
                memcpy(bmp->image[0], b + off, n);
                bmp->imagesize[0] = uint32_t(n);
            } else {
                ok = false, err = 5;
            }
        }
    }
    // Without descriptor bit 0x20 the rows are stored bottom first, so they are flipped in place.
    // A flip failure is reported as 5.
    if (ok && !(desc & 0x20) && !tlFlipRows(bmp->image[0], bmp->height, size_t(bmp->width) * size_t(bmp->bpp / 8)))
        ok = false, err = 5;
    if (!ok) {
        tlFreeBitmap(bmp);
        tlErrSet(err);
        return nullptr;
    }
    return bmp;
}

// Writes an uncompressed file whose ID field is the comment. Only RGB, RGBA and BGR subtypes map
// to image type 2, and luminance to 3.
int tgaWrite(const char *name, PXBITMAP smp)
{
    tlErrClear();
    if (!smp || !name) {
        tlErrSet(10);
        return -1;
    }
    TL_LOGA(2, "[tga]", "%s: %d\n", "smp->type", smp->type);
    TL_LOGA(2, "[tga]", "%s: %d\n", "smp->subtype", smp->subtype);
    int imgtype;
    switch (smp->subtype) {
    case TXRGB:
    case TXRGBA:
    case TXBGR: imgtype = 2; break;
    case TXLUMINANCE: imgtype = 3; break;
    default: imgtype = 0;
    }
    if (smp->type < 0 || smp->type > 1 || !imgtype || !smp->image[0] || smp->width <= 0 || smp->height <= 0 ||
        smp->width > 0xffff || smp->height > 0xffff) {
        tlErrSet(1005);
        return -1;
    }
    size_t clen = strlen(TGA_COMMENT);
    // Holds the 18 header bytes and up to 64 comment bytes, with the colour-map fields left zero.
    uint8_t hdr[18 + 64] = {};
    hdr[0] = uint8_t(clen);
    hdr[2] = uint8_t(imgtype);
    wr16(hdr + 12, uint32_t(smp->width));
    wr16(hdr + 14, uint32_t(smp->height));
    hdr[16] = uint8_t(smp->bpp);
    hdr[17] = 0x20;  // top row first
    memcpy(hdr + 18, TGA_COMMENT, clen);
    TL_LOG("[tga]", "filename (write): %s\n", name);
    TL_LOG("[tga]", " size: %dx%d\n", smp->width, smp->height);
    TL_LOG("[tga]", " bits: %d\n", smp->bpp);
    TL_LOG("[tga]", " imagesize[0]: %u\n", smp->imagesize[0]);
    TL_LOG("[tga]", " comment: %s\n", TGA_COMMENT);
    // TXBGR is swapped for the write and swapped back afterwards. A write failure is reported as
    // 2.
    if (smp->subtype == TXBGR)
        tlSwapLevel0(smp);
    bool ok = tlWriteFile2(name, hdr, 18 + clen, smp->image[0], smp->imagesize[0]);
    if (smp->subtype == TXBGR)
        tlSwapLevel0(smp);
    if (!ok) {
        tlErrSet(2);
        return -1;
    }
    return 0;
}

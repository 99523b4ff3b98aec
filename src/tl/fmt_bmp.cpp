// Windows bitmap input: uncompressed 8, 24 and 32 bits per pixel.
#include <cstring>

#include "tl/tl_int.h"

// Returns 0 for the bitmap signature and 1 otherwise. It reads two bytes.
int bmpType(const char *b)
{
    return (b[0] == 'B' && b[1] == 'M') ? 0 : 1;
}

// Frees the partly built bitmap, records the error code and returns the reader's null result.
static PXBITMAP fail(PXBITMAP bmp, int code)
{
    tlFreeBitmap(bmp);
    tlErrSet(code);
    return nullptr;
}

PXBITMAP bmpRead(const char *buf, long size)
{
    tlErrClear();
    const uint8_t *b = reinterpret_cast<const uint8_t *>(buf);
    // The fixed offsets read below all lie within the first 54 bytes.
    if (!b || size < 54) {
        tlErrSet(1002);
        return nullptr;
    }
    int bpp = rd16(b + 28);
    // Depths below 8 and 16-bit are refused before logging. Other unsupported depths are refused
    // after it.
    if (bpp < 8 || bpp == 16) {
        tlErrSet(1004);
        return nullptr;
    }
    int32_t width = int32_t(rd32(b + 18)), height = int32_t(rd32(b + 22));
    uint32_t compression = rd32(b + 30), clrused = rd32(b + 46), offset = rd32(b + 10);
    TL_LOG("[bmp]", "BMP: %s\n", TX.txFileName);
    TL_LOG("[bmp]", " size: %dx%d bits: %d\n", width, height, bpp);
    TL_LOG("[bmp]", " clr used: %d\n", int(clrused));
    TL_LOG("[bmp]", " compression: %d\n", int(compression));
    // Run-length and bit-field data is not raw rows; a negative height means top row first.
    if (bpp != 8 && bpp != 24 && bpp != 32) {
        tlErrSet(1004);
        return nullptr;
    }
    if (compression != 0) {
        tlErrSet(1000);
        return nullptr;
    }
    bool topdown = height < 0;
    // The height is widened before negating, so even the most negative int32 value turns positive.
    int64_t h = topdown ? -int64_t(height) : height;
    size_t c = size_t(bpp / 8);
    // A zero n is refused together with the other header checks.
    uint64_t n = tlImageBytes(width, h, int64_t(c));
    // Source rows are padded to 4 bytes: three 24-bit pixels take 9 bytes with a stride of 12.
    size_t row = size_t(width) * c, stride = (row + 3) & ~size_t(3);
    // All h padded rows after offset must lie inside the buffer.
    if (!n || offset < 54 || uint64_t(offset) + stride * uint64_t(h) > uint64_t(size)) {
        tlErrSet(1000);
        return nullptr;
    }

    PXBITMAP bmp = tlNewBitmap();
    if (!bmp)
        return nullptr;
    bmp->type = TXRGB;
    bmp->width = width;
    bmp->height = int32_t(h);
    bmp->bpp = bpp;
    bmp->subtype = bpp == 8 ? (clrused ? TXPALETTED : TXLUMINANCE) : bpp == 24 ? TXRGB : TXRGBA;
    bmp->imagesize[0] = uint32_t(n);
    TL_LOG("[bmp]", " imagesize[0]: %lu\n", (unsigned long)n);
    if (clrused) {
        bmp->palette = static_cast<uint8_t *>(TL_ALLOC(1024, "bmp palette"));
        if (!bmp->palette)
            return fail(bmp, 5);
        // The palette is the gap between the 54 header bytes and the pixels, copied up to 1024
        // bytes.
        size_t pn = offset - 54 > 1024 ? 1024 : offset - 54;
        memcpy(bmp->palette, b + 54, pn);
    }
    bmp->image[0] = static_cast<uint8_t *>(TL_ALLOC(n, "bmp image"));
    if (!bmp->image[0])
        return fail(bmp, 5);
    // stored bottom row first, each row padded to 4 bytes
    for (int64_t r = 0; r < h; r++) {
        // Output rows run top first and without padding, so bottom-up files are flipped here.
        int64_t src = topdown ? r : h - 1 - r;
        memcpy(bmp->image[0] + size_t(r) * row, b + offset + size_t(src) * stride, row);
    }
    return bmp;
}

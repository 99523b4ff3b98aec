// DirectDraw surface input: DXT1/3/5 levels, kept as blocks or decoded.
#include <cstring>

#include "tl/dxt.h"
#include "tl/tl_int.h"

int ddsType(const char *b)
{
    // Returns 0 for the DDS magic and 1 otherwise.
    return memcmp(b, "DDS ", 4) ? 1 : 0;
}

// A level whose pixels would exceed the reader's limit cannot be decoded.
static bool decodable(const DxtFormat *f, bool keep, int64_t w, int64_t h)
{
    // Kept blocks always pass. Decoded pixels must get a nonzero tlImageBytes, with zero sides
    // raised to 1.
    return keep || tlImageBytes(w < 1 ? 1 : w, h < 1 ? 1 : h, f->bpp / 8) != 0;
}

PXBITMAP ddsRead(const char *buf, long size)
{
    tlErrClear();
    const uint8_t *b = reinterpret_cast<const uint8_t *>(buf);
    // The header fields read below all lie within the first 128 bytes.
    if (!b || size < 128) {
        tlErrSet(1002);
        return nullptr;
    }
    uint32_t height = rd32(b + 12), width = rd32(b + 16), count = rd32(b + 28), fourcc = rd32(b + 84);
    // A level count of zero means one level.
    if (count == 0)
        count = 1;
    const DxtFormat *f = dxtFormat(fourcc);
    TL_LOG("[dds]", "DDS: %s\n", TX.txFileName);
    TL_LOG("[dds]", " size: %dx%d bits: %d (%s)\n", int(width), int(height), f ? f->bpp : 0, dxtName(fourcc));
    TL_LOG("[dds]", " mipmap level: %d\n", int(count));
    TL_LOG("[dds]", " size: %d\n", int(size - 128));
    // Sides are capped so that they fit int64_t shifts and the int casts that follow.
    if (!f || width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff) {
        tlErrSet(1000);
        return nullptr;
    }
    bool keep = dxtKeep(f);
    TL_LOG("[dds]", " decode: %s\n", keep ? "no" : "yes");
    // Levels present: as many as the header says, while a side is left and the blocks are in the file.
    int levels = 0;
    uint64_t pos = 128;
    // Counts at most 64 levels, stopping when both sides reach zero or a level's blocks run past
    // the buffer. For example, 8×2 gives four levels: 8×2, 4×1, 2×0 and 1×0.
    for (int64_t w = width, h = height; levels < int(count > 64 ? 64 : count) && (w || h); w >>= 1, h >>= 1) {
        uint64_t n = dxtLevelBytes(w, h, f->block_bytes);
        if (pos + n > uint64_t(size))
            break;
        pos += n;
        levels++;
    }
    int drop = dxtDropped(levels);
    PXBITMAP bmp = tlNewBitmap();
    if (!bmp)
        return nullptr;
    // In the second pass, kw and kh take the size of the first kept level, which becomes the
    // bitmap's size.
    int64_t w = width, h = height, kw = 0, kh = 0;
    pos = 128;
    int kept = 0;
    for (int i = 0; i < levels && kept < TX_MAXLEVELS; i++, w >>= 1, h >>= 1) {
        if (i >= drop) {
            // A level too big to decode ends the list and keeps the levels before it. If no level
            // was kept yet, this becomes the error below.
            if (!decodable(f, keep, w, h))
                break;
            if (kept == 0)
                kw = w, kh = h;
            if (!dxtStoreLevel(bmp, kept, f, keep, b + pos, w, h)) {
                tlFreeBitmap(bmp);
                tlErrSet(5);
                return nullptr;
            }
            kept++;
        }
        // pos steps over every level, dropped or kept, by the same size the first pass used.
        pos += dxtLevelBytes(w, h, f->block_bytes);
    }
    if (kept == 0) {
        tlFreeBitmap(bmp);
        tlErrSet(1000);
        return nullptr;
    }
    dxtFinish(bmp, f, keep, kw, kh, kept);
    bmp->fourcc = int32_t(fourcc);
    return bmp;
}

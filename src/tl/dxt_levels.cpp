// Level bookkeeping shared by the DDS and DDZ readers.
#include <cstring>

#include "tl/dxt.h"
#include "tl/tl_int.h"

// Builds a four-character code with the same rd32 that reads header words, so the table entries
// compare equal to them.
static uint32_t cc(const char *s)
{
    return rd32(reinterpret_cast<const uint8_t *>(s));
}

const DxtFormat *dxtFormat(uint32_t fourcc)
{
    // bpp is the size of a decoded pixel: 24 for DXT1 and 32 for DXT3 and DXT5. block_bytes is the
    // size of one compressed block.
    static const DxtFormat formats[3] = {
        {cc("DXT1"), "DXT1", TXDXT1, 24, 8, dxt1Decompress},
        {cc("DXT3"), "DXT3", TXDXT3, 32, 16, dxt3Decompress},
        {cc("DXT5"), "DXT5", TXDXT5, 32, 16, dxt5Decompress},
    };
    for (const DxtFormat &f : formats)
        if (f.fourcc == fourcc)
            return &f;
    return nullptr;
}

const char *dxtName(uint32_t fourcc)
{
    const DxtFormat *f = dxtFormat(fourcc);
    return f ? f->name : "unknown";
}

bool dxtKeep(const DxtFormat *f)
{
    // Any format other than DXT1 or DXT3 follows the DXT5 switch.
    switch (f->gl_format) {
    case TXDXT1: return TX.ddsDXT1 != 0;
    case TXDXT3: return TX.ddsDXT3 != 0;
    default: return TX.ddsDXT5 != 0;
    }
}

int dxtDropped(int count)
{
    if (count <= 1)
        return 0;
    // Medium quality drops one leading level and low quality drops two, capped so that one level
    // is left. Two levels at low quality therefore drop one.
    int d = TX.txQuality == TXMQUALITY ? 1 : TX.txQuality == TXLQUALITY ? 2 : 0;
    return d > count - 1 ? count - 1 : d;
}

static int64_t atLeast1(int64_t v)
{
    return v < 1 ? 1 : v;
}

bool dxtStoreLevel(PXBITMAP bmp, int k, const DxtFormat *f, bool keep, const uint8_t *blocks, int64_t w, int64_t h)
{
    uint64_t n;
    if (keep) {
        n = dxtLevelBytes(w, h, f->block_bytes);
    } else {
        // The decoded size raises zero sides to 1, as the decode call below does.
        n = uint64_t(atLeast1(w)) * uint64_t(atLeast1(h)) * uint64_t(f->bpp / 8);
        if (n < 64)
            n = 64;  // room for one whole decoded block
    }
    bmp->image[k] = static_cast<uint8_t *>(TL_ALLOC(n, "dxt level"));
    if (!bmp->image[k])
        return false;
    // imagesize records what was allocated, which is 64 for a small decoded level.
    bmp->imagesize[k] = uint32_t(n);
    if (keep)
        memcpy(bmp->image[k], blocks, n);
    else
        f->decompress(blocks, bmp->image[k], int(atLeast1(w)), int(atLeast1(h)), f->bpp);
    return true;
}

void dxtFinish(PXBITMAP bmp, const DxtFormat *f, bool keep, int64_t w, int64_t h, int levels)
{
    bmp->width = int32_t(atLeast1(w));
    bmp->height = int32_t(atLeast1(h));
    bmp->bpp = f->bpp;
    bmp->mipmap = levels;
    bmp->type = keep ? TXCOMPRESSED : TXBGR;
    // For blocks the subtype is the compressed format. For pixels it is RGB or RGBA, chosen by
    // bpp.
    bmp->subtype = keep ? f->gl_format : f->bpp == 24 ? TXRGB : TXRGBA;
}

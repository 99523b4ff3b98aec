// Pixel converters and the box-filter shrink.
#include <cstring>

#include "tl/tl_int.h"

// Level 0 holds at least width × height pixels of c bytes.
static bool holdsPixels(PXBITMAP bf, int c)
{
    // A zero from tlImageBytes counts as not holding the pixels.
    uint64_t n = tlImageBytes(bf->width, bf->height, c);
    return bf->image[0] && n && bf->imagesize[0] >= n;
}

static uint8_t *newLevel(uint64_t n)
{
    return static_cast<uint8_t *>(TL_ALLOC(n, "txConvert"));
}

// Frees the old level 0 and takes ownership of data.
static void replaceLevel0(PXBITMAP bf, uint8_t *data, uint64_t n)
{
    TL_FREE(&bf->image[0]);
    bf->image[0] = data;
    bf->imagesize[0] = uint32_t(n);
}

// Swaps bytes 0 and 2 of each pixel in every allocated level below both mipmap and TX_MAXLEVELS.
// The stride is bpp/8, so the fourth byte of 32-bit pixels stays. i + 2 < size stops before a
// partial pixel: with 7 bytes, offsets 0 and 3 are swapped.
int txBGR2RGB(PXBITMAP bf)
{
    tlErrClear();
    if (!bf || bf->bpp < 24 || bf->type == TXCOMPRESSED) {
        tlErrSet(1000);
        return -1;
    }
    size_t c = size_t(bf->bpp / 8);
    for (int l = 0; l < bf->mipmap && l < TX_MAXLEVELS; l++) {
        uint8_t *p = bf->image[l];
        if (!p)
            continue;
        for (size_t i = 0; i + 2 < bf->imagesize[l]; i += c) {
            uint8_t t = p[i];
            p[i] = p[i + 2];
            p[i + 2] = t;
        }
    }
    return 0;
}

// Does the same swap on level 0 only and returns silently below 24 bpp. Applying it twice restores
// the data, which the writers rely on.
void tlSwapLevel0(PXBITMAP smp)
{
    uint8_t *p = smp->image[0];
    size_t c = size_t(smp->bpp / 8);
    if (!p || c < 3)
        return;
    for (size_t i = 0; i + 2 < smp->imagesize[0]; i += c) {
        uint8_t t = p[i];
        p[i] = p[i + 2];
        p[i + 2] = t;
    }
}

// Keeps the first three bytes of each level 0 pixel and drops the fourth. A bitmap of any other
// depth returns 0 unchanged.
int tx32to24(PXBITMAP bf)
{
    tlErrClear();
    if (!bf || bf->bpp != 32)
        return 0;
    if (!holdsPixels(bf, 4)) {
        tlErrSet(1004);
        return -1;
    }
    uint64_t px = uint64_t(bf->width) * uint64_t(bf->height);
    uint8_t *d = newLevel(px * 3);
    if (!d) {
        tlErrSet(5);
        return -1;
    }
    for (uint64_t i = 0; i < px; i++)
        memcpy(d + i * 3, bf->image[0] + i * 4, 3);
    replaceLevel0(bf, d, px * 3);
    bf->bpp = 24;
    bf->subtype = TXRGB;
    return 0;
}

int tx24to32(PXBITMAP bf)
{
    tlErrClear();
    if (!bf || bf->bpp != 24)
        return 0;
    if (!holdsPixels(bf, 3)) {
        tlErrSet(1004);
        return -1;
    }
    uint64_t px = uint64_t(bf->width) * uint64_t(bf->height);
    // The new size is checked against txMaxBytes before allocating.
    if (px * 4 > TX.txMaxBytes) {
        tlErrSet(5);
        return -1;
    }
    uint8_t *d = newLevel(px * 4);
    if (!d) {
        tlErrSet(5);
        return -1;
    }
    for (uint64_t i = 0; i < px; i++) {
        memcpy(d + i * 4, bf->image[0] + i * 3, 3);
        // Each added fourth byte is 255, and the subtype is left as it was.
        d[i * 4 + 3] = 255;
    }
    replaceLevel0(bf, d, px * 4);
    bf->bpp = 32;
    return 0;
}

// Keeps channel type of each pixel as a grey image. For example, with 32 bpp, type 3 selects the
// fourth byte.
int tx24to8(PXBITMAP bf, int type)
{
    tlErrClear();
    if (!bf || bf->bpp < 24 || type < 0 || type >= bf->bpp / 8 || !holdsPixels(bf, bf->bpp / 8)) {
        tlErrSet(1004);
        return -1;
    }
    size_t c = size_t(bf->bpp / 8);
    uint64_t px = uint64_t(bf->width) * uint64_t(bf->height);
    uint8_t *d = newLevel(px);
    if (!d) {
        tlErrSet(5);
        return -1;
    }
    for (uint64_t i = 0; i < px; i++)
        d[i] = bf->image[0][i * c + size_t(type)];
    replaceLevel0(bf, d, px);
    bf->bpp = 8;
    bf->subtype = TXLUMINANCE;
    return 0;
}

int tx8to24(PXBITMAP bf)
{
    tlErrClear();
    if (!bf || bf->bpp != 8 || !holdsPixels(bf, 1)) {
        tlErrSet(1004);
        return -1;
    }
    uint64_t px = uint64_t(bf->width) * uint64_t(bf->height);
    if (px * 3 > TX.txMaxBytes) {
        tlErrSet(5);
        return -1;
    }
    uint8_t *d = newLevel(px * 3);
    if (!d) {
        tlErrSet(5);
        return -1;
    }
    for (uint64_t i = 0; i < px; i++)
        d[i * 3] = d[i * 3 + 1] = d[i * 3 + 2] = bf->image[0][i];
    replaceLevel0(bf, d, px * 3);
    bf->bpp = 24;
    bf->subtype = TXRGB;
    return 0;
}

// Returns a new grey bitmap and leaves bf untouched. A 32-bit source steps 4 bytes per pixel and
// ignores the fourth.
PXBITMAP txIntensity(PXBITMAP bf, int type)
{
    tlErrClear();
    if (!bf) {
        tlErrSet(1000);
        return nullptr;
    }
    int c = bf->bpp == 32 ? 4 : 3;
    if (bf->bpp < 24 || bf->type == TXCOMPRESSED || !holdsPixels(bf, c)) {
        tlErrSet(1004);
        return nullptr;
    }
    PXBITMAP r = txCreateDummy(TXLUMINANCE, bf->width, bf->height);
    if (!r) {
        tlErrSet(5);
        return nullptr;
    }
    const uint8_t *s = bf->image[0];
    for (uint64_t i = 0; i < r->imagesize[0]; i++, s += c)
        r->image[0][i] = type ? uint8_t((77 * s[0] + 150 * s[1] + 29 * s[2]) >> 8) : uint8_t((s[0] + s[1] + s[2]) / 3);
    return r;
}

// The palette holds four bytes per entry, of which three are copied. Any index from 0 to 255 can
// be looked up, so the palette needs 1024 bytes.
void txPalette8toRBG24(const uint8_t *src, uint8_t *dst, long num_pixels, const uint8_t *palette)
{
    for (long i = 0; i < num_pixels; i++)
        memcpy(dst + 3 * i, palette + 4 * src[i], 3);
}

// Inverts every byte of level 0, alpha included.
int txInvert(PXBITMAP smp)
{
    tlErrClear();
    if (!smp || !smp->image[0]) {
        tlErrSet(10);
        return -1;
    }
    for (uint32_t i = 0; i < smp->imagesize[0]; i++)
        smp->image[0][i] = uint8_t(~smp->image[0][i]);
    return 0;
}

// Box filter of level 0 down to w × h.
static int shrink(PXBITMAP smp, int w, int h)
{
    const int c = smp->bpp / 8;
    // Grey averages one channel, 24-bit three and 32-bit four. acc keeps four sums and a pixel
    // count per target pixel.
    const int nch = c <= 1 ? 1 : c < 4 ? 3 : 4;
    uint64_t n = tlImageBytes(w, h, c);
    int64_t *acc =
        n ? static_cast<int64_t *>(TL_ALLOC(uint64_t(w) * uint64_t(h) * 5 * sizeof(int64_t), "txScale")) : nullptr;
    uint8_t *dst = n ? newLevel(n) : nullptr;
    if (!acc || !dst) {
        TL_FREE(&acc);
        TL_FREE(&dst);
        tlErrSet(5);
        return -1;
    }
    // ix is about w / width, so source column x lands in floor(x × w / width), clamped to w - 1.
    // Shrinking 5 columns to 2 maps them to 0, 0, 0, 1, 1.
    const float ix = 1.0f / (float(smp->width) / float(w));
    const float iy = 1.0f / (float(smp->height) / float(h));
    const uint8_t *src = smp->image[0];
    for (int y = 0; y < smp->height; y++) {
        int ty = int(float(y) * iy);
        if (ty >= h)
            ty = h - 1;
        for (int x = 0; x < smp->width; x++) {
            int tx = int(float(x) * ix);
            if (tx >= w)
                tx = w - 1;
            int64_t *cell = acc + (size_t(ty) * size_t(w) + size_t(tx)) * 5;
            const uint8_t *p = src + (size_t(y) * size_t(smp->width) + size_t(x)) * size_t(c);
            for (int k = 0; k < nch; k++)
                cell[k] += p[k];
            cell[4]++;
        }
    }
    for (size_t i = 0; i < size_t(w) * size_t(h); i++) {
        const int64_t *cell = acc + i * 5;
        // A cell that received no pixels becomes 0.
        float inv = cell[4] ? 1.0f / float(cell[4]) : 0.0f;
        for (int k = 0; k < nch && k < c; k++) {
            float v = float(cell[k]) * inv;
            dst[i * size_t(c) + size_t(k)] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
        }
    }
    TL_FREE(&acc);
    // Only level 0 is replaced, and width and height change with it.
    replaceLevel0(smp, dst, n);
    smp->width = w;
    smp->height = h;
    return 0;
}

// Only shrinks. If either target dimension is larger, it returns 0 with nothing changed. A zero
// target size gives n = 0 in shrink and then error 5.
int txScale(PXBITMAP smp, int w, int h)
{
    tlErrClear();
    TL_LOGA(2, "", "!!! --- scale to %dx%d\n", w, h);
    if (!smp) {
        tlErrSet(10);
        return -1;
    }
    if (w > smp->width && h > smp->height) {
        TL_LOGA(2, "", "!!! Magnify ... please implement me.\n");
        return 0;
    }
    if (w > smp->width || h > smp->height) {
        TL_LOGA(2, "", "!!! Scale ... please implement me.\n");
        return 0;
    }
    // block data and odd layouts cannot be filtered as pixels
    if (smp->type == TXCOMPRESSED || (smp->bpp != 8 && smp->bpp != 24 && smp->bpp != 32) ||
        !holdsPixels(smp, smp->bpp / 8)) {
        tlErrSet(1004);
        return -1;
    }
    return shrink(smp, w, h);
}

int txDropLevel(PXBITMAP smp)
{
    tlErrClear();
    // At least two levels are needed, so that level 1 can become level 0.
    if (!smp || smp->mipmap < 2) {
        tlErrSet(10);
        return -1;
    }
    TL_FREE(&smp->image[0]);
    // Shifts level pointers and sizes down by one and clears the last slot. The dimensions then
    // halve with a floor of 1, so 5×1 becomes 2×1.
    memmove(smp->image, smp->image + 1, sizeof smp->image[0] * (TX_MAXLEVELS - 1));
    memmove(smp->imagesize, smp->imagesize + 1, sizeof smp->imagesize[0] * (TX_MAXLEVELS - 1));
    smp->image[TX_MAXLEVELS - 1] = nullptr;
    smp->imagesize[TX_MAXLEVELS - 1] = 0;
    smp->mipmap--;
    smp->width = smp->width / 2 < 1 ? 1 : smp->width / 2;
    smp->height = smp->height / 2 < 1 ? 1 : smp->height / 2;
    return 0;
}

// Software decoding of DXT1/3/5 blocks into red-first pixels.
#include "tl/dxt.h"

#include "tl/tl_int.h"

namespace {

// Channels are ints so that the weighted sums in palette cannot wrap.
struct Rgba {
    int r, g, b, a;
};

// Widens 5:6:5 to 8 bits per channel by shifting, so the brightest values are 248, 252 and 248,
// not 255, and alpha is opaque.
Rgba expand565(unsigned c)
{
    return {int((c >> 11) << 3), int(((c >> 5) & 63) << 2), int((c & 31) << 3), 255};
}

// The four colours of a colour block; `dxt1` allows the three-colour mode with transparent black.
void palette(const uint8_t *blk, bool dxt1, Rgba col[4])
{
    unsigned c0 = rd16(blk), c1 = rd16(blk + 2);
    col[0] = expand565(c0);
    col[1] = expand565(c1);
    const Rgba &a = col[0], &b = col[1];
    // Four-colour mode takes the points one third and two thirds of the way between the ends,
    // rounded. With red 248 and 0 this gives 165 and 83. DXT3 and DXT5 colour blocks always use
    // this mode, whatever the order of c0 and c1.
    if (!dxt1 || c0 > c1) {
        col[2] = {(2 * a.r + b.r + 1) / 3, (2 * a.g + b.g + 1) / 3, (2 * a.b + b.b + 1) / 3, 255};
        col[3] = {(a.r + 2 * b.r + 1) / 3, (a.g + 2 * b.g + 1) / 3, (a.b + 2 * b.b + 1) / 3, 255};
    } else {
        col[2] = {(a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2, 255};
        col[3] = {0, 0, 0, 0};
    }
}

// alpha[16] per pixel of the block, row by row.
void alphaDxt3(const uint8_t *blk, int alpha[16])
{
    // Each 16-bit row holds four 4-bit alphas, lowest nibble first, and multiplying by 17 maps 15
    // to 255.
    for (int y = 0; y < 4; y++) {
        unsigned row = rd16(blk + 2 * y);
        for (int x = 0; x < 4; x++)
            alpha[4 * y + x] = int((row >> (4 * x)) & 15) * 17;
    }
}

void alphaDxt5(const uint8_t *blk, int alpha[16])
{
    // t holds the eight levels that the 3-bit indices address. When a0 > a1, six are interpolated
    // (a0 255 and a1 0 give t[2] = 219). Otherwise four are interpolated and the last two are
    // fixed at 0 and 255.
    int a0 = blk[0], a1 = blk[1], t[8] = {a0, a1};
    if (a0 > a1) {
        for (int i = 2; i < 8; i++)
            t[i] = ((8 - i) * a0 + (i - 1) * a1 + 3) / 7;
    } else {
        for (int i = 2; i < 6; i++)
            t[i] = ((6 - i) * a0 + (i - 1) * a1 + 2) / 5;
        t[6] = 0;
        t[7] = 255;
    }
    // The 48 index bits are read as two 24-bit groups: pixels 0 to 7 come from bytes 2 to 4,
    // pixels 8 to 15 from bytes 5 to 7.
    for (int half = 0; half < 2; half++) {
        const uint8_t *p = blk + 2 + 3 * half;
        uint32_t bits = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
        for (int k = 0; k < 8; k++)
            alpha[8 * half + k] = t[(bits >> (3 * k)) & 7];
    }
}

enum Kind { K1, K3, K5 };

void decode(Kind kind, const uint8_t *src, uint8_t *dst, int width, int height, int bpp)
{
    // c is the number of bytes per output pixel. Blocks are 8 bytes for DXT1 and 16 for the
    // others, whose first 8 bytes hold the alpha.
    const size_t c = size_t(bpp / 8), bs = kind == K1 ? 8 : 16;
    for (int y0 = 0; y0 < height; y0 += 4) {
        // One block is read per 4×4 tile in row order, partial tiles at the right and bottom edges
        // included.
        for (int x0 = 0; x0 < width; x0 += 4, src += bs) {
            const uint8_t *cb = kind == K1 ? src : src + 8;
            Rgba col[4];
            int alpha[16];
            palette(cb, kind == K1, col);
            if (kind == K3)
                alphaDxt3(src, alpha);
            if (kind == K5)
                alphaDxt5(src, alpha);
            uint32_t idx = rd32(cb + 4);
            // Pixels past the edge are skipped, so a 5×3 image reads 2×1 blocks but writes only 15
            // pixels.
            for (int y = 0; y < 4 && y0 + y < height; y++) {
                for (int x = 0; x < 4 && x0 + x < width; x++) {
                    // Each pixel has a 2-bit palette index, with pixel 0 in the lowest bits.
                    const Rgba &p = col[(idx >> (2 * (4 * y + x))) & 3];
                    uint8_t *o = dst + (size_t(y0 + y) * size_t(width) + size_t(x0 + x)) * c;
                    o[0] = uint8_t(p.r);
                    o[1] = uint8_t(p.g);
                    o[2] = uint8_t(p.b);
                    // Only 4-byte output gets alpha. For DXT1 it comes from the palette and is 0
                    // only at the transparent index.
                    if (c > 3)
                        o[3] = uint8_t(kind == K1 ? p.a : alpha[4 * y + x]);
                }
            }
        }
    }
}

}  // namespace

void dxt1Decompress(const uint8_t *src, uint8_t *dst, int width, int height, int bpp)
{
    TL_LOGA(2, "[dds]", "wxh %dx%d\n", width, height);
    TL_LOGA(2, "[dds]", "d: %d\n", bpp / 8);
    decode(K1, src, dst, width, height, bpp);
}

void dxt3Decompress(const uint8_t *src, uint8_t *dst, int width, int height, int bpp)
{
    decode(K3, src, dst, width, height, bpp);
}

void dxt5Decompress(const uint8_t *src, uint8_t *dst, int width, int height, int bpp)
{
    decode(K5, src, dst, width, height, bpp);
}

// A partial tile costs a whole block, and so does a zero side: 5×1 in DXT1 is 2·1·8 = 16 bytes,
// and 0×0 is 8.
uint64_t dxtLevelBytes(int64_t w, int64_t h, int block_bytes)
{
    int64_t bw = (w + 3) / 4, bh = (h + 3) / 4;
    return uint64_t(bw < 1 ? 1 : bw) * uint64_t(bh < 1 ? 1 : bh) * uint64_t(block_bytes);
}

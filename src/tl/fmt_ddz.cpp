// "KRV " container: DXT levels, each stored raw or as a framework compressed block.
#include <cstring>

#include "tl/dxt.h"
#include "tl/tl_int.h"

int ddzType(const char *b)
{
    // Accepts either four-byte tag and returns 0 on a match.
    return (memcmp(b, "KRV ", 4) && memcmp(b, "DDZ ", 4)) ? 1 : 0;
}

namespace {

struct Level {
    int64_t n;     // stored length: > 0 compressed block, <= 0 raw blocks
    uint64_t pos;  // where its bytes start
};

// The blocks of one level, inflated when needed into *tmp; null when they are not all there.
const uint8_t *levelBlocks(const uint8_t *b, const Level &lv, uint64_t need, uint8_t **tmp)
{
    // A raw level is used in place in the file buffer, and its length -n must cover need.
    if (lv.n <= 0)
        return uint64_t(-lv.n) >= need ? b + lv.pos : nullptr;
    // A compressed block under 12 bytes is refused. Otherwise its leading word is checked against
    // need and txMaxBytes before anything is inflated.
    if (lv.n < 12)
        return nullptr;
    uint64_t orig = rd32(b + lv.pos);
    if (orig < need || orig > TX.txMaxBytes)
        return nullptr;
    void *out = nullptr;
    long outn = 0;
    // On success *tmp takes the inflated buffer even when it turns out short, so the caller frees
    // it in every case.
    if (tlZUncompress(b + lv.pos, long(lv.n), &out, &outn) != 0)
        return nullptr;
    *tmp = static_cast<uint8_t *>(out);
    return uint64_t(outn) >= need ? *tmp : nullptr;
}

}  // namespace

PXBITMAP ddzRead(const char *buf, long size)
{
    tlErrClear();
    const uint8_t *b = reinterpret_cast<const uint8_t *>(buf);
    if (!b || size < 14) {
        tlErrSet(1002);
        return nullptr;
    }
    // The 16-bit width, height and count are read as signed, so values above 0x7fff come out
    // negative and are refused below. The level records start at byte 14.
    int width = int16_t(rd16(b + 4)), height = int16_t(rd16(b + 6)), count = int16_t(rd16(b + 12));
    uint32_t fourcc = rd32(b + 8);
    const DxtFormat *f = dxtFormat(fourcc);
    TL_LOG("[ddz]", "DDZ: %s\n", TX.txFileName);
    TL_LOG("[ddz]", " size: %dx%d bits: %d (%s)\n", width, height, f ? f->bpp : 0, dxtName(fourcc));
    TL_LOG("[ddz]", " mipmap level: %d\n", count);
    TL_LOG("[ddz]", " size: %d\n", int(size - 14));
    if (!f || width <= 0 || height <= 0 || count <= 0) {
        tlErrSet(1000);
        return nullptr;
    }
    // Blocks are kept only when the GPU takes them and txDecompression is set; otherwise they are
    // decoded.
    bool keep = dxtKeep(f) && TX.txDecompression;
    TL_LOG("[ddz]", " decode: %s\n", keep ? "no" : "yes");

    // Levels whose length and bytes lie in the file.
    Level lv[TX_MAXLEVELS + 2];
    int levels = 0;
    uint64_t pos = 14;
    // Each record is a 4-byte length followed by |n| bytes. The scan stops at the header count, at
    // the array size, or at the first record that runs past the buffer.
    while (levels < count && levels < TX_MAXLEVELS + 2 && pos + 4 <= uint64_t(size)) {
        // The sign gives the kind: -100 means 100 raw bytes, and 100 means a 100-byte compressed
        // block.
        int64_t n = int32_t(rd32(b + pos));
        uint64_t len = uint64_t(n < 0 ? -n : n);
        if (pos + 4 + len > uint64_t(size))
            break;
        lv[levels++] = {n, pos + 4};
        pos += 4 + len;
    }
    int drop = dxtDropped(levels);
    PXBITMAP bmp = tlNewBitmap();
    if (!bmp)
        return nullptr;
    int64_t w = width, h = height, kw = 0, kh = 0;
    int kept = 0;
    // w and h halve at every level, dropped ones included, so level i is the header size shifted
    // right by i.
    for (int i = 0; i < levels && kept < TX_MAXLEVELS; i++, w >>= 1, h >>= 1) {
        if (i < drop)
            continue;
        // tmp stays null for raw levels. It is freed after every level.
        uint8_t *tmp = nullptr;
        const uint8_t *blocks = levelBlocks(b, lv[i], dxtLevelBytes(w, h, f->block_bytes), &tmp);
        bool ok = blocks != nullptr;
        if (ok) {
            if (kept == 0)
                kw = w, kh = h;
            // dxtStoreLevel copies or decodes out of blocks into its own allocation, so tmp can be
            // freed right after.
            if (!dxtStoreLevel(bmp, kept, f, keep, blocks, w, h)) {
                TL_FREE(&tmp);
                tlFreeBitmap(bmp);
                tlErrSet(5);
                return nullptr;
            }
            kept++;
        }
        TL_FREE(&tmp);
        if (!ok)
            break;  // keep the good levels before it
    }
    if (kept == 0) {
        tlFreeBitmap(bmp);
        tlErrSet(1000);
        return nullptr;
    }
    dxtFinish(bmp, f, keep, kw, kh, kept);
    return bmp;
}

// Writes a DDS-sourced compressed bitmap in the layout ddzRead reads: header, then one length word
// and its bytes per level.
int ddzWrite(const char *name, PXBITMAP smp)
{
    tlErrClear();
    if (!smp || !name) {
        tlErrSet(10);
        return -1;
    }
    // sizes are stored in 16 bits
    if (smp->source != TXDDS || smp->type != TXCOMPRESSED || smp->width > 0x7fff || smp->height > 0x7fff ||
        smp->mipmap < 1 || smp->mipmap > TX_MAXLEVELS) {
        tlErrSet(1000);
        return -1;
    }
    TL_LOG("[ddz]", " write : %s\n", name);
    TL_LOG("[ddz]", "  - size : %dx%d\n", smp->width, smp->height);
    TL_LOG("[ddz]", "  - mipmap level: %d\n", smp->mipmap);
    TL_LOG("[ddz]", "  - fourcc : %s\n", dxtName(uint32_t(smp->fourcc)));
    void *f = tlFileCreate(name);
    if (!f) {
        tlErrSet(2);
        return -1;
    }
    uint8_t hdr[14];
    memcpy(hdr, "KRV ", 4);
    // wr16 keeps the low 16 bits, which is why the sides were capped at 0x7fff above.
    wr16(hdr + 4, uint32_t(smp->width));
    wr16(hdr + 6, uint32_t(smp->height));
    wr32(hdr + 8, uint32_t(smp->fourcc));
    wr16(hdr + 12, uint32_t(smp->mipmap));
    bool ok = tlFileWrite(f, hdr, 14) == 0;
    double raw_total = 0, stored_total = 0;
    for (int l = 0; ok && l < smp->mipmap; l++) {
        long raw = long(smp->imagesize[l]);
        void *blk = nullptr;
        long bn = 0;
        // a level that does not compress, or whose compression fails, is stored raw
        bool packed = raw > 0 && tlZCompress(smp->image[l], raw, &blk, &bn) == 0 && bn < raw;
        uint8_t len[4];
        // The length word holds the compressed size when the level is packed, or the negated raw
        // size otherwise, matching Level.n on reading. A level of 0 bytes writes a length of 0 and
        // no data.
        wr32(len, uint32_t(packed ? int32_t(bn) : -int32_t(raw)));
        // The conditional picks which data write to check. With raw at 0, it yields 0 and only the
        // length is written.
        ok = tlFileWrite(f, len, 4) == 0 && (packed ? tlFileWrite(f, blk, bn)
                                             : raw  ? tlFileWrite(f, smp->image[l], raw)
                                                    : 0) == 0;
        if (packed)
            TL_LOG("[ddz]", "  - level %d : %d -> %d (%.2f%%)\n", l, int(raw), int(bn),
                   double(bn) / double(raw) * 100.0);
        else
            TL_LOG("[ddz]", "  - level %d : not compressed\n", l);
        raw_total += double(raw);
        stored_total += double(packed ? bn : raw);
        // blk is freed every level, whether or not compression gave a buffer.
        TL_FREE(&blk);
    }
    TL_LOG("[ddz]", "  - compressed : %.2f%%\n",
           raw_total > 0 ? double(float(stored_total) / float(raw_total) * 100.0f) : 0.0);
    // tlFileEnd is called even after a failed write, and ok tells it whether the file is complete.
    if (tlFileEnd(f, ok) != 0)
        ok = false;
    tlErrClear();  // a level that did not compress was stored raw; that is no failure
    if (!ok) {
        tlErrSet(2);
        return -1;
    }
    return 0;
}

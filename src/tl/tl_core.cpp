// Loader core: settings, load with post-processing, save, record lifetime.
#include <cstdio>
#include <cstring>

#include "tl/tl_int.h"

// The one loader state. Its defaults come from the member initialisers of tx_state_t; txInit and
// txOptions overwrite parts of it.
tx_state_t TX;

// Keeps an error code that a lower layer already set. tlErrGet clears the code on reading, so it
// is stored again here; only when none was set (0) is FALLBACK stored instead.
static void passOn(int fallback)
{
    int c = tlErrGet();
    tlErrSet(c ? c : fallback);
}

int txInit(txFunctions *st)
{
    tlErrClear();
    // A null ST selects the default read layer, so readWhole always has functions to call.
    if (st)
        TX.tx_io = *st;
    else
        TX.tx_io = {txIOpen, txIRead, txIFSize, txIClose, txIFExist};
    TX.txLevel = tlSwitch("debug-tl");
    // Each disable-dxt switch that is present (value above 0) sets one bit. txOptions then ignores
    // the matching TXDXT code; for example, only disable-dxt3 present gives txCMDParam 2.
    TX.txCMDParam = 0;
    if (tlSwitch("disable-dxt1") > 0)
        TX.txCMDParam |= 1;
    if (tlSwitch("disable-dxt3") > 0)
        TX.txCMDParam |= 2;
    if (tlSwitch("disable-dxt5") > 0)
        TX.txCMDParam |= 4;
    return 0;
}

// Returns 0 after storing a setting, the current byte order for TXGETBYTEORDER, and -1 with error
// 10 for any other code.
int txOptions(int opt, int param)
{
    tlErrClear();
    switch (opt) {
    case TXDECOMPRESSDDS: TX.txDecompression = param; break;
    case TXSETVERBOSE: TX.txLevel = param; break;
    case TXSETQUALITY:
        TX.txQuality = param;
        TL_LOGA(2, "", "Set texture quality: %d\n", param);
        break;
    case TXSETBYTEORDER: TX.txByteOrder = param; break;
    case TXHORIZONTALFLIP: TX.txFlip = param; break;
    case TXJPEGBASELINE: TX.jpeg_baseline = param; break;
    case TXJPEGPROGRESSIVE: TX.jpeg_progressive_mode = param; break;
    case TXJPEGOPTIMIZE: TX.jpeg_optimize = param; break;
    case TXJPEGSMOOTH: TX.jpeg_smooth = param; break;
    case TXJPEGQUALITY: TX.jpeg_quality = param; break;
    case TXSETPNGCOMP: TX.png_zcompression = param; break;
    case TXGETBYTEORDER: return TX.txByteOrder;
    // When the matching disable-dxt switch was present at txInit, the value is dropped and the
    // call still returns 0.
    case TXDXT1:
        if (!(TX.txCMDParam & 1))
            TX.ddsDXT1 = param;
        break;
    case TXDXT3:
        if (!(TX.txCMDParam & 2))
            TX.ddsDXT3 = param;
        break;
    case TXDXT5:
        if (!(TX.txCMDParam & 4))
            TX.ddsDXT5 = param;
        break;
    default: tlErrSet(10); return -1;  // includes TXSETRESIZE
    }
    return 0;
}

PXBITMAP tlNewBitmap(void)
{
    PXBITMAP b = static_cast<PXBITMAP>(TL_ALLOC(sizeof(txBitmap), "txBitmap"));
    if (!b) {
        tlErrSet(5);
        return nullptr;
    }
    // A mipmap of 1 marks a single-level record; postProcess only shrinks such records.
    b->mipmap = 1;
    return b;
}

uint64_t tlImageBytes(int64_t w, int64_t h, int64_t c)
{
    // 0 is the answer both for an unusable side and for a size over the cap. With the default cap
    // of 2^28, 1024×1024×4 = 4194304 passes, while 16384×16384×4 = 2^30 gives 0.
    if (w <= 0 || h <= 0 || c <= 0 || w > (1 << 24) || h > (1 << 24))
        return 0;
    uint64_t n = uint64_t(w) * uint64_t(h) * uint64_t(c);
    return n > TX.txMaxBytes ? 0 : n;
}

void tlFreeBitmap(PXBITMAP b)
{
    if (!b)
        return;
    // Walks every level slot rather than only mipmap levels, then the palette, then the record
    // itself.
    for (int i = 0; i < TX_MAXLEVELS; i++)
        TL_FREE(&b->image[i]);
    TL_FREE(&b->palette);
    TL_FREE(&b);
}

bool tlFlipRows(uint8_t *data, int height, size_t row)
{
    // No data, fewer than two rows or zero-width rows leave nothing to swap, and count as success.
    if (!data || height < 2 || row == 0)
        return true;
    uint8_t *tmp = static_cast<uint8_t *>(TL_ALLOC(row, "flip row"));
    if (!tmp)
        return false;
    // With height 5, rows 0↔4 and 1↔3 swap and the middle row 2 stays.
    for (int r = 0; r < height / 2; r++) {
        // The size_t products keep row offsets of large images from overflowing int.
        uint8_t *a = data + size_t(r) * row, *b = data + size_t(height - 1 - r) * row;
        memcpy(tmp, a, row);
        memcpy(a, b, row);
        memcpy(b, tmp, row);
    }
    TL_FREE(&tmp);
    return true;
}

void tlCompanionName(const char *name, char *out, size_t n)
{
    // The later of the last '/' and '\\' ends the directory part. For example, "tex/wall.tga"
    // gives "tex/wall_a.tga" and "my.dir/wall" gives "my.dir/wall_a"; snprintf cuts the result to
    // N.
    const char *dot = strrchr(name, '.');
    const char *sep = strrchr(name, '/');
    const char *bsl = strrchr(name, '\\');
    if (bsl > sep)
        sep = bsl;
    if (dot && (!sep || dot > sep))  // a dot in a directory name is no extension
        snprintf(out, n, "%.*s_a.%s", int(dot - name), name, dot + 1);
    else
        snprintf(out, n, "%s_a", name);
}

bool tlWriteFile2(const char *name, const void *a, size_t na, const void *b, size_t nb)
{
    void *f = tlFileCreate(name);
    if (!f)
        return false;
    // An empty part is skipped. The && chain stops after the first failed write, and tlFileEnd
    // keeps the file only when everything worked.
    bool ok = (na == 0 || tlFileWrite(f, a, long(na)) == 0) && (nb == 0 || tlFileWrite(f, b, long(nb)) == 0);
    return tlFileEnd(f, ok) == 0;
}

bool tlWriteFile(const char *name, const void *data, size_t size)
{
    return tlWriteFile2(name, data, size, nullptr, 0);
}

// Copies the first byte of each companion pixel into the alpha byte of a 32-bit image,
// over the smaller of the two pixel counts.
static void mergeAlpha(PXBITMAP smp, PXBITMAP alpha)
{
    // Bytes per companion pixel. With an 8-bit companion, dst[3]=src[0], dst[7]=src[1], and so on.
    int step = alpha->bpp == 8 ? 1 : alpha->bpp == 24 ? 3 : 4;
    const uint8_t *src = alpha->image[0];
    uint8_t *dst = smp->image[0];
    for (size_t i = 3, j = 0; i < smp->imagesize[0] && j < alpha->imagesize[0]; i += 4, j += size_t(step))
        dst[i] = src[j];
    smp->subtype = TXRGBA;
}

static bool alphaUsable(PXBITMAP a)
{
    // A compressed companion holds GPU blocks, not bytes that can be sampled one per pixel.
    return a && a->type != TXCOMPRESSED && a->image[0] && a->imagesize[0] > 0;
}

// Companion alpha file; only plain 24/32-bit images take one.
static bool applyCompanion(const char *name, PXBITMAP smp)
{
    // Other depths simply take no companion; this is not a failure.
    if (smp->bpp != 24 && smp->bpp != 32)
        return true;
    char cname[512];
    tlCompanionName(name, cname, sizeof cname);
    // With FirstLoop 0, the nested txLoad returns the companion unprocessed, so it never searches
    // for a companion of its own.
    TX.FirstLoop = 0;
    PXBITMAP alpha = txLoad(cname);
    TX.FirstLoop = 1;
    bool ok = true;
    if (alphaUsable(alpha)) {
        // Only a failed widening to 32 bits fails the load; postProcess then frees the image and
        // reports error 5.
        if (smp->bpp == 24 && tx24to32(smp) != 0)
            ok = false;
        else
            mergeAlpha(smp, alpha);
    } else {
        TL_LOG("", "alpha map not found.\n");
    }
    tlFreeBitmap(alpha);
    // The nested txLoad replaced txFileName with the companion's name.
    TX.txFileName = name;
    // A missing companion is no error for the caller, so the error left by the nested load is
    // dropped.
    tlErrClear();
    TL_LOG("", "---\n");
    return ok;
}

static char *readWhole(const char *name, long *size)
{
    // Goes through tx_io, so a read layer given to txInit replaces file access. The codes 1 and 3
    // apply only when that layer set none.
    if (TX.tx_io.Open(name) != 0) {
        TL_LOG("", " ! unable to open texture (%s).\n", name);
        passOn(1);
        return nullptr;
    }
    char *buf = TX.tx_io.Read();
    if (!buf) {
        TL_LOG("", " ! unable to read texture (%s).\n", name);
        passOn(3);
        TX.tx_io.Close();
        return nullptr;
    }
    *size = TX.tx_io.FSize();
    TX.tx_io.Close();
    return buf;
}

static tx_register_t *detect(const char *buf)
{
    // In table order, the first filter whose detector returns 0 wins; the terminating row has a
    // null name.
    for (tx_register_t *m = tx_modules; m->name; m++)
        if (m->image_type && m->image_type(buf) == 0)
            return m;
    return nullptr;
}

static PXBITMAP postProcess(const char *name, PXBITMAP bmp)
{
    // The companion comes first because it may turn a 24-bit image into 32 bits, and the later
    // steps use the new depth.
    if (!applyCompanion(name, bmp)) {
        tlFreeBitmap(bmp);
        tlErrSet(5);
        return nullptr;
    }
    // Channels are swapped only for 24/32-bit records whose order differs from the requested
    // txByteOrder.
    if (bmp->type != TX.txByteOrder && bmp->bpp >= 24)
        txBGR2RGB(bmp);
    if (TX.txFlip) {
        TL_LOG("", "Horizontal flipping.\n");
        // The row length in bytes is width × bpp/8, for example 640 × 3 = 1920 at 24 bits. Only
        // level 0 is flipped.
        if (!tlFlipRows(bmp->image[0], bmp->height, size_t(bmp->width) * size_t(bmp->bpp / 8))) {
            tlFreeBitmap(bmp);
            tlErrSet(5);
            return nullptr;
        }
    }
    if (TX.txQuality != 0 && bmp->mipmap == 1) {
        // TXMQUALITY halves each side, and any other non-zero quality quarters it, so 1024×512
        // becomes 256×128.
        int d = TX.txQuality == TXMQUALITY ? 2 : 4;
        txScale(bmp, bmp->width / d, bmp->height / d);  // a failed shrink keeps the loaded image
    }
    // Drops any error left over from the steps above, because the image is returned anyway.
    tlErrClear();
    return bmp;
}

PXBITMAP txLoad(const char *name)
{
    tlErrClear();
    if (!name) {
        tlErrSet(10);
        return nullptr;
    }
    TX.txFileName = name;
    TL_LOG("", "Load bitmap: %s\n", name);
    long size = 0;
    char *buf = readWhole(name, &size);
    if (!buf)
        return nullptr;
    tx_register_t *m = detect(buf);
    if (!m) {
        TL_FREE(&buf);
        tlErrSet(1000);
        return nullptr;
    }
    TL_LOG("", "type: %s\n", m->type_name);
    PXBITMAP bmp = m->decoder(buf, size);
    if (!bmp) {
        passOn(5);
        TL_FREE(&buf);
        return nullptr;
    }
    // Records which filter decoded the image.
    bmp->source = m->type;
    TL_FREE(&buf);
    TL_LOG("", "size: %dx%d bits: %d\n", bmp->width, bmp->height, bmp->bpp);
    TL_LOG("", "imagesize: %u\n", bmp->imagesize[0]);
    // Companion loads (FirstLoop 0) and GPU-block images are returned as decoded.
    if (!TX.FirstLoop || bmp->type == TXCOMPRESSED)
        return bmp;
    return postProcess(name, bmp);
}

int txSave(int type, const char *name, PXBITMAP smp)
{
    tlErrClear();
    // Rows with the right id but no writer are skipped. The arguments are checked only once a
    // writer is found, so an unknown type reports 1000 even when the arguments are null.
    for (tx_register_t *m = tx_modules; m->name; m++) {
        if (m->type != type)
            continue;
        TL_LOG("", " ! saving with %s\n", m->name);
        if (!m->encoder)
            continue;
        if (!smp || !name) {
            tlErrSet(10);
            return -1;
        }
        int r = m->encoder(name, smp);
        if (r != 0) {
            // tlErrGet clears the code, so it is set again for txGetResult.
            int c = tlErrGet();
            TL_LOG("", " ! returned with error, code: %d\n", c);
            tlErrSet(c);
        }
        return r;
    }
    TL_LOG("", " ! unknown format.\n");
    tlErrSet(1000);
    return -1;
}

int txFree(PXBITMAP *smp)
{
    tlErrClear();
    if (!smp || !*smp) {
        tlErrSet(10);
        return -1;
    }
    // The caller's pointer is nulled so it cannot be freed twice through txFree.
    tlFreeBitmap(*smp);
    *smp = nullptr;
    return 0;
}

static uint8_t *dupBytes(const uint8_t *src, size_t n, bool *ok)
{
    // A null or empty source gives null without touching OK; only a failed allocation clears OK.
    if (!src || n == 0)
        return nullptr;
    uint8_t *d = static_cast<uint8_t *>(TL_ALLOC(n, "txDup"));
    if (!d) {
        *ok = false;
        return nullptr;
    }
    memcpy(d, src, n);
    return d;
}

PXBITMAP txDup(PXBITMAP smp)
{
    tlErrClear();
    if (!smp) {
        tlErrSet(1001);
        return nullptr;
    }
    PXBITMAP d = tlNewBitmap();
    if (!d)
        return nullptr;
    *d = *smp;
    bool ok = true;
    // every buffer is copied, so both records can be released
    for (int i = 0; i < TX_MAXLEVELS; i++)
        d->image[i] = dupBytes(smp->image[i], smp->imagesize[i], &ok);
    // The palette is copied as 256 entries of 4 bytes.
    d->palette = dupBytes(smp->palette, 1024, &ok);
    if (!ok) {
        tlFreeBitmap(d);
        tlErrSet(5);
        return nullptr;
    }
    return d;
}

PXBITMAP txCreateDummy(int type, int width, int height)
{
    tlErrClear();
    int bpp = (type == TXRGB || type == TXBGR) ? 24 : type == TXRGBA ? 32 : type == TXLUMINANCE ? 8 : 0;
    if (!bpp || width <= 0 || height <= 0) {
        tlErrSet(10);
        return nullptr;
    }
    // For example, 256×256 RGBA gives 262144 bytes.
    uint64_t n = tlImageBytes(width, height, bpp / 8);
    if (!n) {
        tlErrSet(5);
        return nullptr;
    }
    PXBITMAP b = tlNewBitmap();
    if (!b)
        return nullptr;
    b->image[0] = static_cast<uint8_t *>(TL_ALLOC(n, "txCreateDummy"));
    if (!b->image[0]) {
        tlFreeBitmap(b);
        tlErrSet(5);
        return nullptr;
    }
    b->type = b->subtype = type;
    b->width = width;
    b->height = height;
    b->bpp = bpp;
    b->imagesize[0] = uint32_t(n);
    return b;
}

tx_register_t *txImageType(const char *buffer)
{
    tlErrClear();
    tx_register_t *m = buffer ? detect(buffer) : nullptr;
    if (!m)
        tlErrSet(1000);
    return m;
}

// NAME is the companion file itself. It is loaded with full post-processing, and if it is missing
// the call fails with 1003.
int txAddAlphaChannel(const char *name, PXBITMAP smp)
{
    tlErrClear();
    if (!smp || !smp->image[0] || smp->type == TXCOMPRESSED || (smp->bpp != 24 && smp->bpp != 32)) {
        tlErrSet(1004);
        return -1;
    }
    PXBITMAP alpha = txLoad(name);
    if (!alphaUsable(alpha)) {
        tlFreeBitmap(alpha);
        TL_LOG("", "alpha map not found.\n");
        tlErrSet(1003);
        return -1;
    }
    // A failed widening keeps the error that tx24to32 left.
    if (smp->bpp == 24 && tx24to32(smp) != 0) {
        tlFreeBitmap(alpha);
        return -1;
    }
    mergeAlpha(smp, alpha);
    tlFreeBitmap(alpha);
    return 0;
}

int txGetDepth(PXBITMAP smp)
{
    // A null record has depth 0.
    return smp ? smp->bpp : 0;
}
uint8_t *txGetImage(PXBITMAP smp, int level)
{
    return smp->image[level];
}
uint32_t txGetImageSize(PXBITMAP smp, int level)
{
    return smp->imagesize[level];
}
int txGetResult(void)
{
    // Reading the code also clears it.
    return tlErrGet();
}
int txGetVersion(void)
{
    return 96;
}

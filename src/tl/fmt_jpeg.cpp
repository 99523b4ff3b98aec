// JPEG through libjpeg (62 interface): decode from memory, encode through the file layer.
#include <cstdio>
#include <cstdlib>
#include <csetjmp>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "tl/tl_int.h"

// Returns 0 when the four bytes at offset 6 read "JFIF", and 1 otherwise. The caller must supply
// at least ten readable bytes.
int jpegType(const char *b)
{
    return memcmp(b + 6, "JFIF", 4) ? 1 : 0;
}

namespace {

// Extends libjpeg's error manager with a jump target. pub must stay the first member, because
// jpegExit casts cinfo->err back to ErrMgr.
struct ErrMgr {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// Formats each library message and sends it to the log instead of the library's default output.
void jpegMessage(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    TL_LOG("[jpeg]", "libjpeg: %s\n", text);
}

// Replaces the library's exit on fatal errors. The message is logged, then control jumps back to
// the setjmp in jpegRead or compress, which destroys the codec object and reports error 5.
[[noreturn]] void jpegExit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    longjmp(reinterpret_cast<ErrMgr *>(cinfo->err)->jump, 1);
}

// Must run before jpeg_create_*, since creation can itself raise an error through these handlers.
void setupErrors(ErrMgr *e)
{
    jpeg_std_error(&e->pub);
    e->pub.error_exit = jpegExit;
    e->pub.output_message = jpegMessage;
}

// Source over the whole file buffer; past its end it hands out an end-of-image marker so the
// decoder finishes instead of asking again.
const JOCTET EOI[2] = {0xFF, JPEG_EOI};

// Nothing to prepare, because jpegRead hands over the whole file as the buffer.
void srcInit(j_decompress_ptr)
{}
// Runs only once the file's bytes are used up. Each call supplies the two-byte end marker again,
// so truncated data ends the image instead of stalling the decoder.
boolean srcFill(j_decompress_ptr cinfo)
{
    cinfo->src->next_input_byte = EOI;
    cinfo->src->bytes_in_buffer = 2;
    return TRUE;
}
// Once the real data runs out, skipping moves through fake end markers. Example: with 10 bytes
// left and n = 15, n drops to 5, then three refills of 2 bytes take it to 3 and then 1, and the
// last step advances by 1.
void srcSkip(j_decompress_ptr cinfo, long n)
{
    if (n <= 0)
        return;
    while (size_t(n) > cinfo->src->bytes_in_buffer) {
        n -= long(cinfo->src->bytes_in_buffer);
        srcFill(cinfo);
    }
    cinfo->src->next_input_byte += n;
    cinfo->src->bytes_in_buffer -= size_t(n);
}
void srcTerm(j_decompress_ptr)
{}

// Progressive files with endless tiny scans would keep the decoder busy for minutes.
void scanGuard(j_common_ptr cinfo)
{
    j_decompress_ptr d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > 1000)
        ERREXIT(cinfo, JERR_NOT_COMPILED);
}

int subtypeFor(int bpp)
{
    return bpp == 24 ? TXRGB : bpp == 8 ? TXLUMINANCE : bpp == 32 ? TXRGBA : TXUNKNOWN;
}

int decode(jpeg_decompress_struct *cinfo, PXBITMAP *out)
{
    // The header is read first, then calc_output_dimensions, so the output width, height and
    // components are final before the buffer size is taken from them.
    jpeg_read_header(cinfo, TRUE);
    jpeg_calc_output_dimensions(cinfo);
    uint64_t n = tlImageBytes(cinfo->output_width, cinfo->output_height, cinfo->output_components);
    // A zero size from tlImageBytes rejects the image with 1000 before decompression starts or
    // memory is taken.
    if (!n)
        return 1000;
    jpeg_start_decompress(cinfo);
    // The bitmap goes into *out at once, so jpegRead frees it both after a returned error and
    // after a library jump.
    PXBITMAP b = *out = tlNewBitmap();
    if (!b)
        return 5;
    b->image[0] = static_cast<uint8_t *>(TL_ALLOC(n, "jpeg image"));
    if (!b->image[0])
        return 5;
    b->width = int32_t(cinfo->output_width);
    b->height = int32_t(cinfo->output_height);
    b->bpp = cinfo->output_components * 8;
    b->type = TXBGR;
    b->subtype = subtypeFor(b->bpp);
    b->imagesize[0] = uint32_t(n);
    TL_LOG("[jpeg]", "JPEG: %s\n", TX.txFileName);
    TL_LOG("[jpeg]", " size: %dx%d bits: %d\n", b->width, b->height, b->bpp);
    TL_LOG("[jpeg]", " imagesize[0]: %lu\n", (unsigned long)n);
    // Rows are packed with no padding: row y starts at y × width × components.
    size_t row = size_t(b->width) * size_t(cinfo->output_components);
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW r = b->image[0] + size_t(cinfo->output_scanline) * row;
        // Reads one scanline per call. output_scanline advances inside the library, which ends the
        // loop.
        jpeg_read_scanlines(cinfo, &r, 1);
    }
    jpeg_finish_decompress(cinfo);
    return 0;
}

}  // namespace

// Decodes a whole JPEG held in memory, or returns null with 1002 for no data, 1000 for a rejected
// size, or 5 for an allocation or library failure.
PXBITMAP jpegRead(const char *buf, long size)
{
    tlErrClear();
    if (!buf || size <= 0) {
        tlErrSet(1002);
        return nullptr;
    }
    jpeg_decompress_struct cinfo;
    ErrMgr err;
    jpeg_source_mgr src;
    jpeg_progress_mgr progress;
    PXBITMAP bmp = nullptr;
    PXBITMAP *out = &bmp;
    cinfo.err = &err.pub;
    setupErrors(&err);
    // jpegExit lands here. Everything made so far, including a half-filled bitmap, is released.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        tlFreeBitmap(*out);
        tlErrSet(5);
        return nullptr;
    }
    jpeg_create_decompress(&cinfo);
    src.init_source = srcInit;
    src.fill_input_buffer = srcFill;
    src.skip_input_data = srcSkip;
    src.resync_to_restart = jpeg_resync_to_restart;
    src.term_source = srcTerm;
    src.next_input_byte = reinterpret_cast<const JOCTET *>(buf);
    src.bytes_in_buffer = size_t(size);
    cinfo.src = &src;
    progress.progress_monitor = scanGuard;
    cinfo.progress = &progress;
    // Both decode's own error returns and a normal finish come back here, where the codec object
    // is destroyed once.
    int code = decode(&cinfo, out);
    jpeg_destroy_decompress(&cinfo);
    if (code) {
        tlFreeBitmap(*out);
        tlErrSet(code);
        return nullptr;
    }
    return *out;
}

namespace {

// Encodes packed rows into a memory block from jpeg_mem_dest. A comps of 1 is encoded as greyscale
// and any other value as RGB. Returns 0, or 5 after a library error.
int compress(const char *name, const uint8_t *data, int width, int height, int comps, unsigned char **mem,
             unsigned long *memsize)
{
    jpeg_compress_struct cinfo;
    ErrMgr err;
    cinfo.err = &err.pub;
    setupErrors(&err);
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return 5;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, mem, memsize);
    TL_LOG("[jpeg]", "JPEG name: %s\n", name);
    TL_LOG("[jpeg]", " size: %dx%d %dbits\n", width, height, comps * 8);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = comps;
    cinfo.in_color_space = comps == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The colour space must already be set here. Quality and progression are applied afterwards,
    // because the defaults overwrite them.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, TX.jpeg_quality, TX.jpeg_baseline ? TRUE : FALSE);
    cinfo.optimize_coding = TX.jpeg_optimize ? TRUE : FALSE;
    // Smoothing is clamped to 0..100 here, while quality is clamped by jpegWrite.
    cinfo.smoothing_factor = TX.jpeg_smooth < 0 ? 0 : TX.jpeg_smooth > 100 ? 100 : TX.jpeg_smooth;
    if (TX.jpeg_progressive_mode)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    size_t row = size_t(width) * size_t(comps);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW r = const_cast<JSAMPROW>(data + size_t(cinfo.next_scanline) * row);
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return 0;
}

}  // namespace

// Compresses to memory first and writes the file only if that worked. tlFileEnd is told whether
// every step before it succeeded. Returns 0, or -1 with 5 or 9 set.
int JPGWRITE(const char *name, const uint8_t *data, int width, int height, int components)
{
    tlErrClear();
    void *f = tlFileCreate(name);
    if (!f) {
        tlErrSet(9);
        return -1;
    }
    unsigned char *mem = nullptr;
    unsigned long memsize = 0;
    int code = compress(name, data, width, height, components, &mem, &memsize);
    // A write or finishing failure becomes 9, but an earlier compression error is kept.
    if (!code && tlFileWrite(f, mem, long(memsize)) != 0)
        code = 9;
    free(mem);  // the library's memory destination uses malloc
    if (tlFileEnd(f, code == 0) != 0 && !code)
        code = 9;
    if (code) {
        tlErrSet(code);
        return -1;
    }
    return 0;
}

int jpegWrite(const char *name, PXBITMAP smp)
{
    tlErrClear();
    if (!smp || !name) {
        tlErrSet(10);
        return -1;
    }
    static const int bpps[4] = {24, 24, 32, 8};
    // Only type 0..1 and subtype 0..3 pass, the range the bpps table covers.
    if (smp->type > 1 || smp->type < 0 || smp->subtype < 0 || smp->subtype > 3) {
        tlErrSet(1005);
        return -1;
    }
    uint64_t need = tlImageBytes(smp->width, smp->height, bpps[smp->subtype] / 8);
    if (smp->bpp != bpps[smp->subtype] || !need || !smp->image[0] || smp->imagesize[0] < need) {
        tlErrSet(1005);
        return -1;
    }
    // The clamped value is stored back into TX, so the shared setting stays within 0..100 for
    // later calls too.
    TX.jpeg_quality = TX.jpeg_quality < 0 ? 0 : TX.jpeg_quality > 100 ? 100 : TX.jpeg_quality;
    int w = smp->width, h = smp->height;
    switch (smp->subtype) {
    case TXRGB: {
        // The byte order is swapped for encoding and swapped back afterwards, leaving the caller's
        // pixels as they were. The error code from the write is carried across the second swap.
        tlSwapLevel0(smp);
        int r = JPGWRITE(name, smp->image[0], w, h, 3);
        int code = tlErrGet();
        tlSwapLevel0(smp);
        tlErrSet(code);
        return r;
    }
    case TXBGR: return JPGWRITE(name, smp->image[0], w, h, 3);
    case TXLUMINANCE: return JPGWRITE(name, smp->image[0], w, h, 1);
    default: break;
    }
    // Colour and alpha go to two files: name and its companion.
    uint64_t px = uint64_t(w) * uint64_t(h);
    // One buffer serves both passes. It first holds px × 3 colour bytes, then its first px bytes
    // are overwritten with alpha. A 2×2 image uses 12 bytes, then 4.
    uint8_t *tmp = static_cast<uint8_t *>(TL_ALLOC(px * 3, "jpeg rgba"));
    if (!tmp) {
        tlErrSet(5);
        return -1;
    }
    for (uint64_t i = 0; i < px; i++)
        memcpy(tmp + i * 3, smp->image[0] + i * 4, 3);
    int r = JPGWRITE(name, tmp, w, h, 3);
    if (r == 0) {
        for (uint64_t i = 0; i < px; i++)
            tmp[i] = smp->image[0][i * 4 + 3];
        char cname[512];
        // The alpha file is written only after the colour file succeeds.
        tlCompanionName(name, cname, sizeof cname);
        r = JPGWRITE(cname, tmp, w, h, 1);
    }
    int code = tlErrGet();
    TL_FREE(&tmp);
    tlErrSet(code);
    return r;
}

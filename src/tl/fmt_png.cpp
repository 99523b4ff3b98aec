// PNG through libpng: read from memory, write through the file layer.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "tl/tl_int.h"

// Returns 0 when the first four bytes are 0x89 followed by "PNG". The rest of the eight-byte
// signature is not compared.
int pngType(const char *b)
{
    return (uint8_t(b[0]) == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') ? 0 : 1;
}

namespace {

// Holds the state shared by pngRead, decode and the read callback. pos never exceeds size. pixels
// and rows belong to this context until decode hands pixels to the bitmap.
struct ReadCtx {
    const uint8_t *data;
    size_t size, pos;
    png_bytep pixels;
    png_bytepp rows;
    PXBITMAP bmp;
};

void pngReadData(png_structp png, png_bytep out, size_t n)
{
    ReadCtx *c = static_cast<ReadCtx *>(png_get_io_ptr(png));
    // Comparing n with the bytes left keeps pos + n from overflowing. Running short raises a
    // library error, which pngRead reports as 5.
    if (n > c->size - c->pos)
        png_error(png, "read past the end of the data");
    memcpy(out, c->data + c->pos, n);
    c->pos += n;
}

// Logs the message and jumps back to the setjmp in pngRead or pngWrite, so it never returns.
void pngError(png_structp png, png_const_charp msg)
{
    TL_LOG("[png]", "libpng: %s\n", msg);
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp)
{}

// Used on the error path only. It frees the row table, any pixels still owned and the bitmap.
void releaseRead(ReadCtx *c)
{
    TL_FREE(&c->rows);
    TL_FREE(&c->pixels);
    tlFreeBitmap(c->bmp);
    c->bmp = nullptr;
}

int subtypeFor(int bpp, bool palette)
{
    if (bpp == 8)
        return palette ? TXPALETTED : TXLUMINANCE;
    return bpp == 24 ? TXRGB : bpp == 32 ? TXRGBA : TXUNKNOWN;
}

// Everything after the signature; returns 0 or an error code. Runs under the library's jump buffer.
int decode(png_structp png, png_infop info, ReadCtx *c)
{
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, ctype = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &ctype, nullptr, nullptr, nullptr);
    size_t rowbytes = png_get_rowbytes(png, info);
    int channels = png_get_channels(png, info);
    // The total is computed in 64 bits. Zero sizes, dimensions beyond int32 and totals above
    // txMaxBytes are rejected with 1000 before anything is allocated.
    uint64_t total = uint64_t(rowbytes) * h;
    if (!w || !h || w > 0x7fffffff || h > 0x7fffffff || !rowbytes || total > TX.txMaxBytes)
        return 1000;
    c->bmp = tlNewBitmap();
    c->pixels = static_cast<png_bytep>(TL_ALLOC(total, "png image"));
    c->rows = static_cast<png_bytepp>(TL_ALLOC(sizeof(png_bytep) * h, "png rows"));
    if (!c->bmp || !c->pixels || !c->rows)
        return 5;
    // The row table points into one contiguous block, rowbytes apart, so the decoded image ends up
    // in a single buffer.
    for (png_uint_32 y = 0; y < h; y++)
        c->rows[y] = c->pixels + size_t(y) * rowbytes;
    PXBITMAP b = c->bmp;
    if (ctype == PNG_COLOR_TYPE_PALETTE) {
        png_colorp pal = nullptr;
        int n = 0;
        // Allocates 256 four-byte slots. Only the first three bytes of each are filled from PLTE,
        // for at most 256 entries.
        b->palette = static_cast<uint8_t *>(TL_ALLOC(1024, "png palette"));
        if (!b->palette)
            return 5;
        if (png_get_PLTE(png, info, &pal, &n) == PNG_INFO_PLTE)
            for (int i = 0; i < n && i < 256; i++) {
                b->palette[4 * i] = pal[i].red;
                b->palette[4 * i + 1] = pal[i].green;
                b->palette[4 * i + 2] = pal[i].blue;
            }
    }
    // No transforms are set, so samples arrive as stored: palette indices, packed sub-byte samples
    // or 16-bit samples. 16-bit RGB gives bpp 48 and subtype TXUNKNOWN.
    png_read_image(png, c->rows);
    b->width = int32_t(w);
    b->height = int32_t(h);
    b->bpp = channels * depth;
    b->type = TXBGR;
    b->subtype = subtypeFor(b->bpp, ctype == PNG_COLOR_TYPE_PALETTE);
    // packed rows of sub-byte depths are never longer than the library's row bytes
    b->imagesize[0] = uint32_t(uint64_t(w) * h * uint64_t(b->bpp) / 8);
    // Ownership moves to the bitmap, and nulling c->pixels keeps releaseRead from freeing it.
    b->image[0] = c->pixels;
    c->pixels = nullptr;
    return 0;
}

}  // namespace

// Returns a new bitmap, or null with 1002 for short input, 1000 for a rejected size, or 5 for a
// library, allocation or read failure.
PXBITMAP pngRead(const char *buf, long size)
{
    tlErrClear();
    if (!buf || size < 8) {
        tlErrSet(1002);
        return nullptr;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    png_infop end = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || !end) {
        png_destroy_read_struct(&png, &info, &end);
        tlErrSet(5);
        return nullptr;
    }
    ReadCtx ctx = {reinterpret_cast<const uint8_t *>(buf), size_t(size), 8, nullptr, nullptr, nullptr};
    ReadCtx *c = &ctx;
    png_set_read_fn(png, c, pngReadData);
    // Reading starts at byte 8, matching ctx.pos, since the signature is treated as already read.
    png_set_sig_bytes(png, 8);
    int err;
    // A library error lands here with err = 5, while decode's own return codes take the other
    // branch.
    if (setjmp(png_jmpbuf(png)))
        err = 5;
    else
        err = decode(png, info, c);
    // The row table is only needed during reading and is freed on both paths.
    TL_FREE(&c->rows);
    png_destroy_read_struct(&png, &info, &end);
    if (err) {
        releaseRead(c);
        tlErrSet(err);
        return nullptr;
    }
    return c->bmp;
}

namespace {

// rows points into the caller's level 0, so no pixels are copied.
struct WriteCtx {
    void *file;
    png_bytepp rows;
};

void pngWriteData(png_structp png, png_bytep data, size_t n)
{
    WriteCtx *c = static_cast<WriteCtx *>(png_get_io_ptr(png));
    // A failed file write becomes a library error, which pngWrite reports as 5.
    if (tlFileWrite(c->file, data, long(n)) != 0)
        png_error(png, "write failed");
}

void pngFlush(png_structp)
{}

// Always writes 8-bit samples without interlacing. The BGR transform set after png_write_info
// applies to the image rows.
int encode(png_structp png, png_infop info, WriteCtx *c, PXBITMAP smp, int ctype)
{
    png_set_write_fn(png, c, pngWriteData, pngFlush);
    int level = TX.png_zcompression < 0 ? 0 : TX.png_zcompression > 9 ? 9 : TX.png_zcompression;
    png_set_compression_level(png, level);
    png_set_IHDR(png, info, png_uint_32(smp->width), png_uint_32(smp->height), 8, ctype, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    if (smp->subtype == TXRGB || smp->subtype == TXRGBA)
        png_set_bgr(png);  // record is blue first
    size_t row = size_t(smp->width) * size_t(smp->bpp / 8);
    for (int y = 0; y < smp->height; y++)
        c->rows[y] = smp->image[0] + size_t(y) * row;
    png_write_image(png, c->rows);
    png_write_end(png, info);
    return 0;
}

}  // namespace

int pngWrite(const char *name, PXBITMAP smp)
{
    tlErrClear();
    if (!smp || !name) {
        tlErrSet(10);
        return -1;
    }
    TL_LOG("[png]", "PNG write: %s\n", name);
    TL_LOG("[png]", " size: %dx%d %dbits\n", smp->width, smp->height, smp->bpp);
    TL_LOG("[png]", " type: %d subtype: %d\n", smp->type, smp->subtype);
    // Colour type and required bits per pixel, both indexed by subtype.
    static const int ctypes[4] = {PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA,
                                  PNG_COLOR_TYPE_GRAY};
    static const int bpps[4] = {24, 24, 32, 8};
    if (smp->type > 2 || smp->type < 0 || smp->subtype < 0 || smp->subtype > 3) {
        tlErrSet(1005);
        return -1;
    }
    uint64_t need = tlImageBytes(smp->width, smp->height, bpps[smp->subtype] / 8);
    if (smp->bpp != bpps[smp->subtype] || !need || !smp->image[0] || smp->imagesize[0] < need) {
        tlErrSet(1005);
        return -1;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png) {
        tlErrSet(10000);
        return -1;
    }
    png_infop info = png_create_info_struct(png);
    WriteCtx ctx = {nullptr, nullptr};
    WriteCtx *c = &ctx;
    int err = 0;
    // Each step runs only if every earlier step succeeded, so the cleanup below runs on every
    // path. tlFileEnd is told whether encoding worked, and its failure becomes 9.
    if (!info)
        err = 9;
    if (!err)
        c->file = tlFileCreate(name);
    if (!err && !c->file)
        err = 9;
    if (!err)
        c->rows = static_cast<png_bytepp>(TL_ALLOC(sizeof(png_bytep) * size_t(smp->height), "png rows"));
    if (!err && !c->rows)
        err = 5;
    if (!err) {
        if (setjmp(png_jmpbuf(png)))
            err = 5;
        else
            encode(png, info, c, smp, ctypes[smp->subtype]);
    }
    png_destroy_write_struct(&png, &info);
    TL_FREE(&c->rows);
    if (c->file && tlFileEnd(c->file, err == 0) != 0 && !err)
        err = 9;
    if (err) {
        tlErrSet(err);
        return -1;
    }
    return 0;
}

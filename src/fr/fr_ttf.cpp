// TrueType face plugin: FreeType faces made from the fonts held in memory, and the line renderer.
#include "fr/fr_ttf.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_MODULE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/error.h"
#include "base/log.h"
#include "base/mem.h"
#include "base/miniconv.h"

static FT_Library library = nullptr;

#define TTF_LOG(format, ...)                                                                                           \
    do {                                                                                                               \
        if (FR.FR_debug)                                                                                               \
            SYS_DbgPrintfEx(SYS_LVL_INFO, format, SYS_POS __VA_OPT__(, ) __VA_ARGS__);                                 \
    } while (0)

// FreeType allocates through the memory manager, so its blocks show in the leak report and the live count.
static void *FtAlloc(FT_Memory, long size)
{
    return _SYS_MemGet(size_t(size), __FILE__, __LINE__, "freetype");
}

static void FtFree(FT_Memory, void *block)
{
    SYS_MemFree(&block);
}

static void *FtRealloc(FT_Memory, long, long size, void *block)
{
    return SYS_MemRealloc(&block, size_t(size), "freetype");
}

static FT_MemoryRec_ memory = {nullptr, FtAlloc, FtFree, FtRealloc};

int FR_Init(void)
{
    errClear();
    if (library)
        return 0;
    if (FT_New_Library(&memory, &library) != 0) {
        library = nullptr;
        errSetLastError(SYS_ERR_LIBSTART);
        return -1;
    }
    FT_Add_Default_Modules(library);
    FT_Set_Default_Properties(library);
    errClear();
    return 0;
}

int FR_Done(void)
{
    errClear();
    for (SYS_List_t *l = FR.FR_Fonts; l; l = l->next) {
        ftFontFace_t *face = static_cast<ftFontFace_t *>(l->data);
        if (face->type == 0 && face->face) {
            FT_Done_Face(face->face);
            face->face = nullptr;
            face->render = nullptr;
        }
    }
    if (library)
        FT_Done_Library(library);  // the library and its modules; the memory record is ours
    library = nullptr;
    return 0;
}

int FR_AddFontFace(ftFontFace_t *face)
{
    errClear();
    FT_Face ft = nullptr;
    if (!library || !face || !face->buffer || face->buffer_size <= 0 ||
        FT_New_Memory_Face(library, face->buffer, face->buffer_size, 0, &ft) != 0) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    face->face = ft;
    face->type = 0;
    face->render = FR_Render;
    face->bold = (ft->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    face->italic = (ft->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    face->scalable = FT_IS_SCALABLE(ft) != 0;
    face->kerning = FT_HAS_KERNING(ft) != 0;
    TTF_LOG("[fr][ttf][%s:%d:%s()] New font: '%s' (b: %d i: %d s: %d k: %d)\n", face->name, face->bold, face->italic,
            face->scalable, face->kerning);
    if (FT_IS_FIXED_WIDTH(ft))
        TTF_LOG("[fr][ttf][%s:%d:%s()]  ! added font is fixed width\n");
    TTF_LOG("[fr][ttf][%s:%d:%s()]  - encodings:\n");
    for (int i = 0; i < ft->num_charmaps; i++) {
        FT_Encoding tag = ft->charmaps[i]->encoding;
        TTF_LOG("[fr][ttf][%s:%d:%s()]    - %.4s\n", reinterpret_cast<const char *>(&tag));
    }
    FT_Select_Charmap(ft, FT_ENCODING_UNICODE);
    return 0;
}

// v truncated towards zero into a range whose sums and differences stay within an int.
static int64_t Clamp(double v)
{
    return int64_t(std::clamp(v, -1e9, 1e9));
}

// Line height in pixels of the face at size. Zero denominators of a malformed font fall back to the size itself.
static int LineHeight(FT_Face face, int size)
{
    int px = int(size * 0.7654320987654321) + 1;
    if (px == 0)
        px = 16;
    const TT_OS2 *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const TT_HoriHeader *hori = static_cast<const TT_HoriHeader *>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    const long upem = face->units_per_EM;
    float ppem;
    if (!os2) {
        TTF_LOG("[fr][ttf][%s:%d:%s()]  ! Warning: pOS2 table is NULL.\n");
        ppem = 1.0f;
    } else if (!hori) {
        TTF_LOG("[fr][ttf][%s:%d:%s()]  ! Warning: pHori table is NULL.\n");
        ppem = 1.0f;
    } else if (px > 0) {
        long d = long(os2->usWinAscent) + long(os2->usWinDescent);
        if (d == 0)
            d = long(hori->Ascender) - long(hori->Descender);
        ppem = d != 0 ? float((px * upem) / d) : float(px);
    } else {
        ppem = float(-px);
    }
    if (upem == 0) {
        long pixels = face->size ? face->size->metrics.height >> 6 : 0;
        return int(pixels > 0 && pixels < INT_MAX - 5 ? pixels : px > 0 ? px : -px) + 5;
    }
    const double scale = (1.0 / double(upem)) * ppem;
    return int(Clamp(face->bbox.yMax * scale + 1.0) - Clamp(face->bbox.yMin * scale - 1.0) + 5);
}

// Decodes UTF-8 into UCS-2 units (one per character; anything beyond the basic plane or malformed is U+FFFD).
static int Utf8ToUnits(const uint8_t *s, int n, uint16_t *out)
{
    int count = 0;
    for (int i = 0; i < n;) {
        uint32_t c = s[i];
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        int j = 1;
        if (extra > 0) {
            c &= 0x3F >> extra;
            for (; j <= extra && i + j < n && (s[i + j] & 0xC0) == 0x80; j++)
                c = (c << 6) | (s[i + j] & 0x3F);
        }
        bool bad = extra < 0 || j != extra + 1 || c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF);
        out[count++] = bad ? 0xFFFD : uint16_t(c);
        i += extra < 0 ? 1 : j;
    }
    return count;
}

// The text as UCS-2 code points in a new "temp str" block; *count receives their number. Null on failure.
static uint16_t *ToUnits(const ftFont_t *font, const char *text, int n, int *count)
{
    uint16_t *units = static_cast<uint16_t *>(SYS_MemGet(size_t(n) * 2 + 1, "temp str"));
    if (!units) {
        errSetLastError(SYS_ERR_NOMEM);
        return nullptr;
    }
    const uint8_t *s = reinterpret_cast<const uint8_t *>(text);
    if (font->encoding == FR_ENC_UTF8) {
        *count = Utf8ToUnits(s, n, units);
    } else if (font->encoding == FR_ENC_UCS2) {
        *count = n / 2;  // big-endian pairs; an odd last byte is dropped
        for (int i = 0; i < *count; i++)
            units[i] = uint16_t(s[2 * i] << 8 | s[2 * i + 1]);
    } else {
        int size = 0;
        if (SYS_IConvToUCS(font->encoding, SYS_ICONV_UCS2, text, n, units, &size) != 0)
            memset(units, 0, size_t(n) * 2);
        for (int i = 0; i < n; i++) {
            const uint8_t *be = reinterpret_cast<const uint8_t *>(units + i);
            units[i] = uint16_t(be[0] << 8 | be[1]);
        }
        *count = n;
    }
    errClear();
    return units;
}

// Largest glyph bitmap drawn, in pixels; a bigger one comes from a malformed font.
static const int64_t kMaxGlyphPixels = int64_t(1) << 24;

// True when the slot's outline renders to a bitmap of a sane size.
static bool SaneOutline(FT_GlyphSlot slot)
{
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
        return true;
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    const int64_t w = (int64_t(box.xMax) - box.xMin) / 64 + 2, h = (int64_t(box.yMax) - box.yMin) / 64 + 2;
    return w <= kMaxGlyphPixels && h <= kMaxGlyphPixels && w * h <= kMaxGlyphPixels;
}

struct Glyph {
    FT_BitmapGlyph bitmap;
    int left, top, rest, kern;
};

struct Layout {
    Glyph *glyphs;
    int count;
    int64_t width;  // W
    int rows, top;  // R, T
};

static void ReleaseGlyphs(Glyph *glyphs, int count)
{
    for (int i = 0; i < count; i++)
        if (glyphs[i].bitmap)
            FT_Done_Glyph(reinterpret_cast<FT_Glyph>(glyphs[i].bitmap));
}

// Loads and renders glyph i of the text into out. -1 with last error 10 when FreeType fails.
static int TakeGlyph(FT_Face face, const ftFontFace_t *ff, const uint16_t *units, int i, const char *text, Glyph *out)
{
    FT_UInt g = FT_Get_Char_Index(face, units[i]);
    FT_GlyphSlot slot = face->glyph;
    // Loaded as an outline first, so a malformed glyph's size is known before FreeType allocates its bitmap.
    bool ok = FT_Load_Glyph(face, g, FT_LOAD_NO_HINTING) == 0;
    out->kern = 0;
    if (ok && i > 0 && ff->kerning && units[i] && units[i - 1]) {
        FT_Vector delta = {0, 0};
        FT_Get_Kerning(face, FT_Get_Char_Index(face, units[i - 1]), g, FT_KERNING_DEFAULT, &delta);
        out->kern = int((delta.x + 32) >> 6);
    }
    if (ok && slot->format != FT_GLYPH_FORMAT_BITMAP)
        ok = SaneOutline(slot) && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0;
    FT_Glyph glyph = nullptr;
    if (ok)
        ok = FT_Get_Glyph(slot, &glyph) == 0;
    if (ok && FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
        FT_Done_Glyph(glyph);
        ok = false;
    }
    if (!ok) {
        TTF_LOG("[fr][ttf][%s:%d:%s()]  ! FT_Render_Glyph 0x%04x (char '%c') failed.\n", units[i],
                i < int(strlen(text)) ? text[i] : '?');
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    out->bitmap = reinterpret_cast<FT_BitmapGlyph>(glyph);
    out->left = out->bitmap->left;
    out->top = out->bitmap->top;
    out->rest = int(slot->advance.x >> 6) - out->left;
    return 0;
}

// The glyph pass: every glyph taken and measured. On failure the glyphs already taken are released.
static int LayOut(FT_Face face, const ftFontFace_t *ff, const uint16_t *units, const char *text, Layout *lay)
{
    lay->width = 0;
    lay->rows = 0;
    lay->top = INT_MAX;
    for (int i = 0; i < lay->count; i++) {
        Glyph *g = &lay->glyphs[i];
        if (TakeGlyph(face, ff, units, i, text, g) != 0) {
            ReleaseGlyphs(lay->glyphs, i);
            return -1;
        }
        lay->width += g->rest + g->left;
        if (int(g->bitmap->bitmap.rows) > lay->rows)
            lay->rows = int(g->bitmap->bitmap.rows);
        if (g->top != 0 && g->top < lay->top)
            lay->top = g->top;
    }
    return 0;
}

// Coverage 0..255 of column l in row k of a glyph bitmap.
static int Coverage(const FT_Bitmap &bm, unsigned k, unsigned l)
{
    const unsigned char *row = bm.buffer + long(k) * bm.pitch;
    if (bm.pitch < 0)
        row = bm.buffer + long(bm.rows - 1 - k) * -bm.pitch;
    if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
        return (row[l >> 3] >> (7 - (l & 7))) & 1 ? 255 : 0;
    if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
        return row[l];
    return 0;
}

struct Target {
    uint8_t *pixels;
    int width, height, bpp;  // bpp in bytes
    int c[3], a;
};

static void BlendPixel(const Target &t, int x, int y, int coverage)
{
    if (x < 0 || y < 0 || x >= t.width || y >= t.height)
        return;
    uint8_t *p = t.pixels + (long(y) * t.width + x) * t.bpp;
    int C = (coverage * t.a) / 255, D = 255 - C;
    p[0] = uint8_t((t.c[0] * C + p[0] * D) / 255);
    if (t.bpp != 1) {
        p[1] = uint8_t((t.c[1] * C + p[1] * D) / 255);
        p[2] = uint8_t((t.c[2] * C + p[2] * D) / 255);
    }
    if (t.bpp != 1 && t.bpp != 3)
        p[3] = uint8_t((p[3] * D + 255 * C) / 255);
}

// Draws one glyph with its bitmap's top-left corner at x, y; only the rows and columns inside the image are visited.
static void BlendGlyph(const Target &t, const FT_Bitmap &bm, int64_t x, int64_t y)
{
    const int64_t k0 = std::max<int64_t>(0, -y), k1 = std::min<int64_t>(bm.rows, t.height - y);
    const int64_t l0 = std::max<int64_t>(0, -x), l1 = std::min<int64_t>(bm.width, t.width - x);
    for (int64_t k = k0; k < k1; k++)
        for (int64_t l = l0; l < l1; l++)
            if (int b = Coverage(bm, unsigned(k), unsigned(l)))
                BlendPixel(t, int(x + l), int(y + k), b);
}

static void BlendGlyphs(const Target &t, const Layout &lay, int64_t x0, int64_t y0)
{
    int64_t pen = x0;
    for (int i = 0; i < lay.count; i++) {
        const Glyph &g = lay.glyphs[i];
        if (i >= 1)
            pen += g.kern + g.left;
        BlendGlyph(t, g.bitmap->bitmap, pen, y0 + lay.rows - g.top);
        pen += g.rest;
    }
}

// The image's drawing target, or -1 with 1005 for a layout the renderer cannot draw into, 10 for a record
// whose level 0 is smaller than its sides say.
static int MakeTarget(const ftFont_t *font, PXBITMAP bmp, Target *t)
{
    int b = bmp->bpp / 8;
    if (uint32_t(bmp->type) > TXLUMINANCE || uint32_t(bmp->subtype) > TXLUMINANCE || (b != 1 && b != 3 && b != 4)) {
        errSetLastError(FR_ERR_IMAGE);
        return -1;
    }
    if (bmp->width <= 0 || bmp->height <= 0 || !bmp->image[0] ||
        int64_t(bmp->width) * bmp->height * b > int64_t(bmp->imagesize[0])) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    *t = {bmp->image[0], bmp->width, bmp->height, b, {}, int(font->color & 255)};
    t->c[0] = int(font->color >> 24);
    t->c[1] = int((font->color >> 16) & 255);
    t->c[2] = int((font->color >> 8) & 255);
    return 0;
}

static int64_t OriginX(const ftFont_t *font, int image_w, int64_t text_w)
{
    switch (font->h_align) {
    case FR_ALIGN_LEFT: return 0;
    case FR_ALIGN_RIGHT: return image_w - text_w;
    case FR_ALIGN_CENTER: return (image_w - text_w) / 2;
    default: return font->x;
    }
}

static int64_t OriginY(const ftFont_t *font, int image_h, int64_t lineheight)
{
    switch (font->v_align) {
    case FR_ALIGN_MIDDLE: return (image_h - lineheight) / 2;
    case FR_ALIGN_TOP: return 0;
    case FR_ALIGN_BOTTOM: return image_h - lineheight;
    default: return font->y;
    }
}

int FR_Render(ftFont_t *font, PXBITMAP bmp, const char *text, int *w, int *h)
{
    errClear();
    if (!font || !bmp || !text || !font->font || !font->font->face) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    Target target;
    if (MakeTarget(font, bmp, &target) != 0)
        return -1;
    TTF_LOG("[fr][ttf][%s:%d:%s()]  - rendering: %s...\n", text);
    FT_Face face = font->font->face;
    if (FT_IS_SCALABLE(face))
        FT_Set_Char_Size(face, 0, FT_F26Dot6(font->size) * 64, 0, 0);
    else
        TTF_LOG("[fr][ttf][%s:%d:%s()] !!!! WARNING : unable to set font size.\n");
    const int lineheight = LineHeight(face, font->size);

    size_t len = strlen(text);
    if (len > size_t(INT_MAX / 64)) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    const int n = int(len);
    Layout lay = {nullptr, 0, 0, 0, 0};
    uint16_t *units = ToUnits(font, text, n, &lay.count);
    if (!units)
        return -1;
    if (lay.count > 0) {
        lay.glyphs = static_cast<Glyph *>(SYS_MemGet(size_t(lay.count) * sizeof(Glyph), "cache"));
        if (!lay.glyphs) {
            SYS_MemFree(&units);
            errSetLastError(SYS_ERR_NOMEM);
            return -1;
        }
        if (LayOut(face, font->font, units, text, &lay) != 0) {
            SYS_MemFree(&lay.glyphs);
            SYS_MemFree(&units);
            return -1;
        }
    }
    // A text whose glyphs all sit on the baseline (spaces only) keeps its height at twice the tallest glyph.
    const int top = lay.top == INT_MAX ? 0 : lay.top;
    const int64_t height = 2 * int64_t(lay.rows) - top;
    const int width = int(std::clamp<int64_t>(lay.width, INT_MIN, INT_MAX));
    if (w)
        *w = width;
    if (h)
        *h = int(std::clamp<int64_t>(height, INT_MIN, INT_MAX));
    TTF_LOG("[fr][ttf][%s:%d:%s()]  - bitmap size: %dx%d, top: %d\n", width, int(height), top);

    BlendGlyphs(target, lay, OriginX(font, target.width, lay.width), OriginY(font, target.height, lineheight));
    ReleaseGlyphs(lay.glyphs, lay.count);
    SYS_MemFree(&lay.glyphs);
    SYS_MemFree(&units);
    return 0;
}

// Font renderer core: the face list, fonts, and dispatch to the face plugins.
#include "fr/fr.h"

#include <cstring>

#include "base/error.h"
#include "base/file.h"
#include "base/log.h"
#include "base/mem.h"
#include "base/switches.h"
#include "fr/fr_ttf.h"

// Process-wide state: the list of loaded faces and the debug switch, shared by every function
// here.
FR_State_t FR;

static ftFontPlugin_t plugin_ttf = {"TTF", FR_Init, FR_Done, FR_AddFontFace, FR_Render};
// Null-terminated; ftInit, ftDone and ftAddFontFace walk it in this order and stop at the null.
static ftFontPlugin_t *plugins[] = {&plugin_ttf, nullptr};

// Prints only while the debug switch is on. SYS_POS goes before the caller's arguments, so every
// format starts with the three position fields.
#define FR_LOG(format, ...)                                                                                            \
    do {                                                                                                               \
        if (FR.FR_debug)                                                                                               \
            SYS_DbgPrintfEx(SYS_LVL_INFO, format, SYS_POS __VA_OPT__(, ) __VA_ARGS__);                                 \
    } while (0)

static bool EncodingOk(int encoding)
{
    return encoding == FR_ENC_ISO88591 || encoding == FR_ENC_ISO88592 || encoding == FR_ENC_UTF8 ||
           encoding == FR_ENC_UCS2;
}

// -1 with last error 10 for a null font, else 0.
static int CheckFont(const ftFont_t *font)
{
    errClear();
    if (!font) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    return 0;
}

int ftInit(void)
{
    errClear();
    // Read before the loop, so the plugins' own start-up is logged too.
    FR.FR_debug = SYS_CfgGet("debug-fr", SYS_CFG_PRESENT) == 1;
    for (ftFontPlugin_t **p = plugins; *p; p++) {
        FR_LOG("[fr][%s:%d:%s()]  - initialize: %s\n", (*p)->name);
        if ((*p)->init() != 0) {
            // ftDone ends by clearing the last error, so the plugin's code is saved here and set
            // again afterwards.
            int code = errGetLastError();
            ftDone();
            errSetLastError(code);
            return -1;
        }
    }
    FR_LOG("[fr][%s:%d:%s()]  ...done.\n");
    return 0;
}

static void FreeFace(ftFontFace_t *face)
{
    SYS_MemFree(&face->name);
    SYS_MemFree(&face->buffer);
    SYS_MemFree(&face);
}

// Calls done on every plugin even after one fails, only logging the error. It then frees each
// face's name, buffer and record, and finally the list itself. It always returns 0 with the error
// cleared.
int ftDone(void)
{
    errClear();
    for (ftFontPlugin_t **p = plugins; *p; p++) {
        FR_LOG("[fr][%s:%d:%s()]  - closing: %s\n", (*p)->name);
        if ((*p)->done() != 0)
            FR_LOG("[fr][%s:%d:%s()]   - error code: %d\n", errGetLastError());
    }
    for (SYS_List_t *l = FR.FR_Fonts; l; l = l->next)
        FreeFace(static_cast<ftFontFace_t *>(l->data));
    if (FR.FR_Fonts)
        SYS_ListRemove(FR.FR_Fonts);
    FR.FR_Fonts = nullptr;
    errClear();
    return 0;
}

static ftFontFace_t *FindFace(const char *name)
{
    // A linear search by exact name; ftAddFontFace keeps names unique, so the first match is the
    // only one.
    for (SYS_List_t *l = FR.FR_Fonts; l; l = l->next) {
        ftFontFace_t *face = static_cast<ftFontFace_t *>(l->data);
        if (!strcmp(face->name, name))
            return face;
    }
    return nullptr;
}

ftFontFace_t *ftGetByName(const char *name)
{
    errClear();
    ftFontFace_t *face = name ? FindFace(name) : nullptr;
    if (!face)
        errSetLastError(SYS_ERR_NOITEM);
    return face;
}

// Ownership of data: the face keeps it on success, it is freed when the name already exists, and
// it stays with the caller on every failure. The face goes to the first plugin whose add_font
// returns 0.
int ftAddFontFace(const char *name, uint8_t *data, int size)
{
    errClear();
    if (!name || !data || size <= 0) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    if (FindFace(name)) {
        SYS_MemFree(&data);  // taken over: the face that exists keeps its own data
        return 0;
    }
    ftFontFace_t *face = static_cast<ftFontFace_t *>(SYS_MemGet(sizeof(ftFontFace_t), "new font face"));
    if (!face) {
        errSetLastError(SYS_ERR_NOMEM);
        return -1;
    }
    face->name = SYS_StrDup(name);
    if (!face->name) {
        SYS_MemFree(&face);
        errSetLastError(SYS_ERR_NOMEM);
        return -1;
    }
    face->buffer = data;
    face->buffer_size = size;
    for (ftFontPlugin_t **p = plugins; *p; p++) {
        if ((*p)->add_font(face) == 0) {
            // The list head can change, so FR.FR_Fonts is updated only once the insertion has
            // succeeded.
            SYS_List_t *list = SYS_ListAddFirst(FR.FR_Fonts, face);
            if (!list) {
                face->buffer = nullptr;  // still the caller's
                FreeFace(face);
                errSetLastError(SYS_ERR_NOMEM);
                return -1;
            }
            FR.FR_Fonts = list;
            errClear();
            return 0;
        }
    }
    // No plugin took the face: the buffer is detached so the caller keeps it, and the error is
    // SYS_ERR_NOBACKEND.
    face->buffer = nullptr;
    FreeFace(face);
    errSetLastError(SYS_ERR_NOBACKEND);
    return -1;
}

// The path itself becomes the face's name, so loading the same path twice reads the file only
// once.
int ftAddFontFile(const char *path)
{
    errClear();
    if (!path) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    if (FindFace(path))
        return 0;
    SYS_FILE_P f = SYS_FileOpen(path, 0);
    if (!f)
        return -1;
    int size = 0;
    uint8_t *buffer = static_cast<uint8_t *>(SYS_FileReadAll(f, &size, "font buffer"));
    if (!buffer)
        return -1;  // the reader has set the error
    // An empty file is reported as SYS_ERR_FORMAT; ftAddFontFace would otherwise reject size 0 as
    // an argument error.
    if (size == 0) {
        SYS_MemFree(&buffer);
        errSetLastError(SYS_ERR_FORMAT);
        return -1;
    }
    if (ftAddFontFace(path, buffer, size) != 0) {
        // On failure the buffer still belongs to this function; the error code is kept across the
        // free.
        int code = errGetLastError();
        SYS_MemFree(&buffer);
        errSetLastError(code);
        return -1;
    }
    return 0;
}

ftFont_t *ftNewfont(int encoding, uint32_t color, int h_align, int v_align)
{
    errClear();
    if (!EncodingOk(encoding)) {
        errSetLastError(SYS_ERR_ARG);
        return nullptr;
    }
    ftFont_t *font = static_cast<ftFont_t *>(SYS_MemGet(sizeof(ftFont_t), "new font"));
    if (!font) {
        errSetLastError(SYS_ERR_NOMEM);
        return nullptr;
    }
    font->encoding = encoding;
    font->color = color;
    font->h_align = h_align;
    font->v_align = v_align;
    // Starts at size 10 with no face; ftSetFont must pick one before ftRender can draw.
    font->size = 10;
    return font;
}

int ftFree(ftFont_t *font)
{
    if (CheckFont(font))
        return -1;
    // Only the font's copy of the name is freed; the face belongs to the face list and lives until
    // ftDone.
    SYS_MemFree(&font->name);
    SYS_MemFree(&font);
    return 0;
}

int ftSetSize(ftFont_t *font, int size)
{
    if (CheckFont(font))
        return -1;
    font->size = size;
    return 0;
}

int ftSetColor(ftFont_t *font, uint32_t color)
{
    if (CheckFont(font))
        return -1;
    font->color = color;
    return 0;
}

int ftSetWeight(ftFont_t *font, int weight)
{
    if (CheckFont(font))
        return -1;
    font->weight = weight;
    return 0;
}

int ftSetItalic(ftFont_t *font, int italic)
{
    if (CheckFont(font))
        return -1;
    font->italic = italic;
    return 0;
}

// Stores value in *field when it lies in lo..hi; else -1 with last error 10.
static int SetInRange(ftFont_t *font, int32_t *field, int value, int lo, int hi)
{
    if (CheckFont(font))
        return -1;
    // The bounds are inclusive: with lo 0 and hi 2, a value of 2 is stored and 3 is rejected.
    if (value < lo || value > hi) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    *field = value;
    return 0;
}

int ftSetEncoding(ftFont_t *font, int encoding)
{
    if (CheckFont(font))
        return -1;
    if (!EncodingOk(encoding)) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    font->encoding = encoding;
    return 0;
}

int ftSetHAlign(ftFont_t *font, int h_align)
{
    // The null test comes first because the field's address is taken through font; a null font
    // goes to CheckFont for SYS_ERR_ARG.
    return font ? SetInRange(font, &font->h_align, h_align, FR_ALIGN_LEFT, FR_ALIGN_CENTER) : CheckFont(font);
}

int ftSetVAlign(ftFont_t *font, int v_align)
{
    return font ? SetInRange(font, &font->v_align, v_align, FR_ALIGN_MIDDLE, FR_ALIGN_BOTTOM) : CheckFont(font);
}

int ftSetPos(ftFont_t *font, int x, int y)
{
    if (CheckFont(font))
        return -1;
    // Both alignments become -1; a later ftSetHAlign or ftSetVAlign call replaces them.
    font->h_align = -1;
    font->v_align = -1;
    font->x = x;
    font->y = y;
    return 0;
}

int ftSetFont(ftFont_t *font, const char *name, int size, int weight, int italic)
{
    if (CheckFont(font))
        return -1;
    if (!name) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    // Copied before anything changes, so a failed copy leaves the font as it was.
    char *copy = SYS_StrDup(name);
    if (!copy) {
        errSetLastError(SYS_ERR_NOMEM);
        return -1;
    }
    font->size = size;
    font->weight = weight;
    font->italic = italic;
    SYS_MemFree(&font->name);
    font->name = copy;
    // Size, weight, italic and name stay set even when no face matches. font->font is then null,
    // and ftRender answers SYS_ERR_NOBACKEND until a known name is set.
    font->font = FindFace(copy);
    if (!font->font) {
        errSetLastError(SYS_ERR_NOITEM);
        return -1;
    }
    FR_LOG("[fr][%s:%d:%s()] ! set font: %s (handler: %p)\n", font->font->name,
           reinterpret_cast<void *>(font->font->render));
    return 0;
}

int ftRender(ftFont_t *font, PXBITMAP bmp, const char *text, int *w, int *h)
{
    errClear();
    if (!font || !bmp || !text) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    // Empty text succeeds before the face is checked and leaves *w and *h untouched.
    if (!*text)
        return 0;
    if (!font->font || !font->font->render) {
        errSetLastError(SYS_ERR_NOBACKEND);
        return -1;
    }
    // The face's render function gets the whole font, with its size, colour, alignment and
    // position.
    return font->font->render(font, bmp, text, w, h);
}

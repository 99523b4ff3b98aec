// Font renderer: named TrueType faces loaded whole into memory, fonts that name a face, and one line of text
// laid out and blended into an image record.
#pragma once

#include <cstdint>

#include "base/list.h"
#include "tl/tx.h"

struct FT_FaceRec_;
struct ftFont_t;

// Encodings of the texts given to a font.
enum { FR_ENC_ISO88591 = 1, FR_ENC_ISO88592 = 2, FR_ENC_UTF8 = 20, FR_ENC_UCS2 = 30 };
// Alignments; any other value places the text at the font's x, y.
enum { FR_ALIGN_LEFT = 0, FR_ALIGN_RIGHT = 1, FR_ALIGN_CENTER = 2 };
enum { FR_ALIGN_MIDDLE = 2, FR_ALIGN_TOP = 3, FR_ALIGN_BOTTOM = 4 };
// Last error of an image layout the renderer cannot draw into.
enum { FR_ERR_IMAGE = 1005 };

typedef int (*ftRenderFunc_t)(ftFont_t *font, PXBITMAP bmp, const char *text, int *w, int *h);

struct ftFontFace_t {
    char *name;  // owned
    int32_t bold, italic;
    int32_t scalable;
    int32_t kerning;
    uint8_t *buffer;  // owned: the font file, alive as long as the face
    int32_t buffer_size;
    int32_t type;  // the plugin's own value
    FT_FaceRec_ *face;
    ftRenderFunc_t render;
};

struct ftFont_t {
    ftFontFace_t *font;  // null until ftSetFont finds the face
    int32_t encoding;
    uint32_t color;  // bits 24-31 first pixel byte, 16-23 second, 8-15 third, 0-7 opacity
    int32_t h_align;
    int32_t v_align;
    int32_t x, y;
    char *name;      // owned
    int32_t size;    // pixels
    int32_t weight;  // stored only
    int32_t italic;  // stored only
};

struct ftFontPlugin_t {
    const char *name;
    int (*init)(void);
    int (*done)(void);
    int (*add_font)(ftFontFace_t *face);  // 0 when the plugin takes the face
    ftRenderFunc_t render;
};

// The renderer's whole state, one object.
struct FR_State_t {
    SYS_List_t *FR_Fonts = nullptr;  // all faces, newest first
    int FR_debug = 0;                // non-zero with the "debug-fr" switch: the debug lines are written
};
extern FR_State_t FR;

// Every operation clears the last error first; failures set it (10 bad argument, 14 not found).

// Starts every plugin. 0, or -1 with the failing plugin's code after closing them all.
int ftInit(void);
// Closes the plugins and releases every face. 0.
int ftDone(void);
// The face named exactly name, or null with last error 14.
ftFontFace_t *ftGetByName(const char *name);
// Registers data (a memory-manager block of size bytes) as the face name. The data is taken over when the result
// is 0, also when a face of that name exists already (the data is then released). -1 with last error 11 when no
// plugin takes the data, which then stays the caller's.
int ftAddFontFace(const char *name, uint8_t *data, int size);
// Reads the file at path through the file layer and registers it under path; 0 at once when already there.
// -1 with the file layer's or memory manager's error, or 11.
int ftAddFontFile(const char *path);
// A new font of size 10 and no face; null with last error 10 for an unknown encoding, 5 without memory.
ftFont_t *ftNewfont(int encoding, uint32_t color, int h_align, int v_align);
int ftFree(ftFont_t *font);
int ftSetSize(ftFont_t *font, int size);
int ftSetColor(ftFont_t *font, uint32_t color);
int ftSetWeight(ftFont_t *font, int weight);
int ftSetItalic(ftFont_t *font, int italic);
int ftSetEncoding(ftFont_t *font, int encoding);
int ftSetHAlign(ftFont_t *font, int h_align);  // 0..2
int ftSetVAlign(ftFont_t *font, int v_align);  // 2..4
// Places the text at x, y (the baseline then lies at y plus the tallest glyph's height).
int ftSetPos(ftFont_t *font, int x, int y);
// Sets size, weight, italic and the face name and binds the face of that name: 0, or -1 with last error 14 (the
// font is then without a face).
int ftSetFont(ftFont_t *font, const char *name, int size, int weight, int italic);
// Blends text into bmp with the font's face; *w and *h (each may be null) receive the text's size. An empty text
// is 0 and touches nothing. -1 with 10 for null arguments, 11 for a font without a face, else the face's error.
int ftRender(ftFont_t *font, PXBITMAP bmp, const char *text, int *w, int *h);

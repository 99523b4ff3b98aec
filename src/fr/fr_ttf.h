// The TrueType face plugin of the font renderer, on FreeType.
#pragma once

#include "fr/fr.h"

// Starts FreeType: 0, or -1 with last error 13.
int FR_Init(void);
// Releases every TrueType face's FreeType object and FreeType itself. 0.
int FR_Done(void);
// Makes the FreeType face of face->buffer: 0, or -1 with last error 10 when FreeType rejects the data.
int FR_AddFontFace(ftFontFace_t *face);
// Lays text out on one line and blends it into level 0 of bmp. -1 with 1005 for a compressed, paletted or
// unknown layout, 10 for an image too small for its size or a glyph that cannot be rendered, 5 without memory.
int FR_Render(ftFont_t *font, PXBITMAP bmp, const char *text, int *w, int *h);
